#pragma once
// Small NTFS volumes made at test time by the real tools: mkntfs, then a shell script run inside an
// ntfs-3g mount of the image (writes, deletions, ntfs-3g's own attributes), then unmounted. Needs
// root for the FUSE mount; tests skip cleanly without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "hulp/hulp.hpp"
#include "kern/bron.hpp"
#include "kern/ntfs.hpp"

namespace ntfs_hulp {

namespace fs = std::filesystem;

inline bool kan_bouwen() { return hulp::is_root() && hulp::heeft_programma("ntfs-3g") && hulp::heeft_programma("mkntfs"); }

#define NTFS_VEREIST()                                                                         \
    do {                                                                                       \
        if (!ntfs_hulp::kan_bouwen()) GTEST_SKIP() << "ntfs-3g-volumes vragen root en ntfs-3g"; \
    } while (0)

// Makes <map>/<naam>.img of `mib` MiB and runs each step with a fresh mount as working folder (a new
// mount per step, so a later step sees the volume as written, not ntfs-3g's memory of it); `opties`
// go to ntfs-3g (for example "compression"), `mkntfs_opties` to mkntfs (for example "-s 4096").
inline fs::path bouw_volume(const fs::path& map, const std::string& naam, const std::vector<std::string>& stappen,
                            int mib = 32, const std::string& opties = "", const std::string& mkntfs_opties = "") {
    fs::path beeld = map / (naam + ".img");
    fs::path koppel = map / (naam + ".mnt");
    fs::create_directories(koppel);
    std::string o = opties.empty() ? "" : "-o " + opties;
    std::string b = "'" + beeld.string() + "'", k = "'" + koppel.string() + "'";
    std::string opdracht = "set -e; export PATH=$PATH:/usr/sbin:/sbin; truncate -s " + std::to_string(mib) + "M " + b +
                           "; mkntfs -F -q -f " + mkntfs_opties + " " + b + " >/dev/null 2>&1; ";
    for (size_t i = 0; i < stappen.size(); ++i) {
        fs::path script = map / (naam + ".stap" + std::to_string(i) + ".sh");
        std::string tekst = stappen[i];
        hulp::schrijf_bestand(script, std::vector<uint8_t>(tekst.begin(), tekst.end()));
        opdracht += "ntfs-3g " + o + " " + b + " " + k + "; (cd " + k + " && bash -e '" + script.string() +
                    "') || { umount " + k + "; exit 1; }; umount " + k + "; ";
    }
    auto uit = hulp::voer_uit({"bash", "-c", opdracht});
    EXPECT_EQ(uit.status, 0) << "bouwen mislukt: " << uit.fout;
    return beeld;
}

inline kern::Bron open_beeld(const fs::path& beeld) {
    auto bron = kern::open_kopie(beeld.string());
    EXPECT_TRUE(bron);
    return std::move(*bron);
}

struct Scan {
    kern::NtfsVolume volume;
    std::vector<kern::Vondst> vondsten;
    std::vector<kern::Voortgang> voortgang;
};

inline Scan scan(const kern::Bron& bron, bool ook_bestaand = false) {
    Scan s;
    auto volume = kern::ntfs_open(bron);
    EXPECT_TRUE(volume) << (volume ? "" : volume.error());
    if (!volume) return s;
    s.volume = std::move(*volume);
    std::atomic<bool> stop{false};
    s.vondsten = kern::snelle_scan(s.volume, bron, ook_bestaand, stop,
                                   [&s](kern::Voortgang v, std::vector<kern::Vondst> partij) {
                                       EXPECT_TRUE(partij.empty());
                                       s.voortgang.push_back(std::move(v));
                                   });
    return s;
}

inline const kern::Vondst* zoek(const std::vector<kern::Vondst>& lijst, const std::string& naam) {
    auto it = std::find_if(lijst.begin(), lijst.end(), [&](const kern::Vondst& v) { return v.naam == naam; });
    return it == lijst.end() ? nullptr : &*it;
}

// The byte offset in the image of the base file record whose file name is this (ASCII) name.
inline std::optional<size_t> record_met_naam(const std::vector<uint8_t>& beeld, const std::string& naam,
                                             size_t recordgrootte = 1024) {
    for (size_t pos = 0; pos + recordgrootte <= beeld.size(); pos += recordgrootte) {
        if (std::memcmp(beeld.data() + pos, "FILE", 4) != 0) continue;
        std::vector<uint8_t> record(beeld.begin() + static_cast<std::ptrdiff_t>(pos),
                                    beeld.begin() + static_cast<std::ptrdiff_t>(pos + recordgrootte));
        if (!kern::fixups_toepassen(record)) continue;
        for (const auto& a : kern::attributen(record)) {
            if (a.code != 0x30 || a.waarde.size() < 66) continue;
            std::string gevonden;
            for (size_t i = 0; i < a.waarde[64] && 67 + 2 * i < a.waarde.size(); ++i) gevonden += static_cast<char>(a.waarde[66 + 2 * i]);
            if (gevonden == naam) return pos;
        }
    }
    return std::nullopt;
}

}  // namespace ntfs_hulp
