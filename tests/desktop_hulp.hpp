#pragma once
// Shared by the desktop program's tests: a recording window and a way to call a command as the
// page does and wait for its answer.
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "oproep.hpp"
#include "toestand.hpp"
#include "venster.hpp"
#include "verdeler.hpp"
#include "werkers.hpp"

namespace proef {

struct NepVenster : norvi::Venster {
    std::mutex slot;
    std::vector<std::pair<std::string, nlohmann::json>> gebeurtenissen;
    std::vector<std::string> titels;
    std::vector<int> einde;
    int focus = 0;
    bool hoofdvenster = true;

    void stuur(std::string_view naam, const nlohmann::json& payload) override {
        std::lock_guard s(slot);
        gebeurtenissen.emplace_back(std::string(naam), payload);
    }
    bool beeindig(int code) override {
        std::lock_guard s(slot);
        einde.push_back(code);
        return true;
    }
    bool zet_titel(const std::string& titel) override {
        std::lock_guard s(slot);
        if (!hoofdvenster) return false;
        titels.push_back(titel);
        return true;
    }
    void herstel_en_focus() override {
        std::lock_guard s(slot);
        if (hoofdvenster) ++focus;
    }
};

// An Omgeving with a fresh state, a recording window and a pool of two workers.
struct Programma {
    std::shared_ptr<NepVenster> venster = std::make_shared<NepVenster>();
    std::unique_ptr<norvi::Werkers> werkers = std::make_unique<norvi::Werkers>(2);
    norvi::Omgeving omgeving;

    explicit Programma(std::vector<std::string> argumenten = {"/usr/bin/norvi_salv"}) {
        omgeving.toestand = std::make_shared<norvi::Toestand>();
        omgeving.venster = venster;
        omgeving.argumenten = std::move(argumenten);
        omgeving.werkers = werkers.get();
    }
    ~Programma() { werkers.reset(); }

    // Calls a command with the JSON text of its arguments and waits for the answer.
    norvi::Uitslag roep(const std::string& naam, const std::string& args = "{}") {
        auto gelezen = norvi::lees_argumenten(args);
        EXPECT_TRUE(gelezen.has_value()) << args;
        auto belofte = std::make_shared<std::promise<norvi::Uitslag>>();
        auto uitkomst = belofte->get_future();
        norvi::Oproep oproep{naam, gelezen.value_or(norvi::Argumenten{}),
                             [belofte](norvi::Uitslag u) { belofte->set_value(std::move(u)); }};
        norvi::verwerk_oproep(omgeving, std::move(oproep));
        return uitkomst.get();
    }
};

}  // namespace proef
