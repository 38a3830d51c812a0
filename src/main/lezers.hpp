#pragma once
// Strict readers for command arguments. A missing required key, a value of the wrong JSON type, a
// fraction or a negative number for an unsigned field, a value out of range and a key given twice all
// refuse the call with the argument error, before the command runs.
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

#include "oproep.hpp"

namespace norvi {

template <class T>
using Gelezen = tl::expected<T, std::string>;

// "invalid args `{key}` for command `{command}`: {description}"
std::string argument_fout(std::string_view sleutel, std::string_view opdracht, std::string_view beschrijving);
// "command {command} missing required key {key}"
std::string ontbrekende_sleutel(std::string_view opdracht, std::string_view sleutel);

// How a JSON value is named in a type error: `string "x"`, "integer `-1`", "floating point `1.5`" ...
std::string onverwacht(const nlohmann::json& waarde);

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};

template <class T>
std::string verwacht() {
    if constexpr (std::is_same_v<T, std::string>) return "a string";
    else if constexpr (std::is_same_v<T, bool>) return "a boolean";
    else if constexpr (std::is_same_v<T, uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, uint64_t>) return "u64";
    else if constexpr (std::is_same_v<T, int64_t>) return "i64";
    else if constexpr (IsVector<T>::value) return "a sequence";
    else static_assert(sizeof(T) == 0, "no reader for this type");
}

}  // namespace detail

// Converts one JSON value, or describes why it cannot be.
template <class T>
Gelezen<T> zet_om(const nlohmann::json& waarde) {
    auto fout_type = [&] { return tl::unexpected(fmt::format("invalid type: {}, expected {}", onverwacht(waarde), detail::verwacht<T>())); };
    if constexpr (std::is_same_v<T, std::string>) {
        if (!waarde.is_string()) return fout_type();
        return waarde.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!waarde.is_boolean()) return fout_type();
        return waarde.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        // Only whole numbers as JSON integers: 1.0 and 1e3 are fractions to the parser and refused.
        if (waarde.is_number_unsigned()) {
            auto n = waarde.get<uint64_t>();
            if (n > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                return tl::unexpected(fmt::format("invalid value: integer `{}`, expected {}", n, detail::verwacht<T>()));
            return static_cast<T>(n);
        }
        if (waarde.is_number_integer()) {
            auto n = waarde.get<int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                // "-0" is a signed zero to the parser, and zero all the same.
                if (n < 0 || static_cast<uint64_t>(n) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                    return tl::unexpected(fmt::format("invalid value: integer `{}`, expected {}", n, detail::verwacht<T>()));
            }
            return static_cast<T>(n);
        }
        return fout_type();
    } else if constexpr (detail::IsVector<T>::value) {
        if (!waarde.is_array()) return fout_type();
        T uit;
        uit.reserve(waarde.size());
        for (const auto& element : waarde) {
            auto e = zet_om<typename T::value_type>(element);
            if (!e) return tl::unexpected(e.error());
            uit.push_back(std::move(*e));
        }
        return uit;
    } else {
        static_assert(sizeof(T) == 0, "no reader for this type");
    }
}

// Reads the members of one record argument (a Filter, a ScanVraag): every member optional; absent
// and null mean the same; unknown members are ignored.
class RecordLezer {
public:
    RecordLezer(std::string_view record, const nlohmann::json& object, std::vector<std::string> dubbele_leden)
        : record_(record), object_(object), dubbel_(std::move(dubbele_leden)) {}

    template <class T>
    Gelezen<std::optional<T>> lid(std::string_view naam) const {
        for (const auto& d : dubbel_)
            if (d == naam) return tl::unexpected(fmt::format("duplicate field `{}` of struct {}", naam, record_));
        auto it = object_.find(naam);
        if (it == object_.end() || it->is_null()) return std::optional<T>{};
        auto waarde = zet_om<T>(*it);
        if (!waarde) return tl::unexpected(fmt::format("{} for field `{}` of struct {}", waarde.error(), naam, record_));
        return std::optional<T>(std::move(*waarde));
    }

private:
    std::string record_;
    const nlohmann::json& object_;
    std::vector<std::string> dubbel_;
};

// Reads the keys of one call.
class Lezer {
public:
    explicit Lezer(const Oproep& oproep) : oproep_(oproep) {}

    template <class T>
    Gelezen<T> verplicht(std::string_view sleutel) const {
        auto waarde = optioneel<T>(sleutel, false);
        if (!waarde) return tl::unexpected(waarde.error());
        if (!*waarde) return tl::unexpected(fout(sleutel, ontbrekende_sleutel(oproep_.naam, sleutel)));
        return std::move(**waarde);
    }

    template <class T>
    Gelezen<std::optional<T>> optioneel(std::string_view sleutel) const {
        return optioneel<T>(sleutel, true);
    }

    // A required record argument; lees_leden(RecordLezer&) -> Gelezen<R> reads its members.
    template <class F>
    auto record(std::string_view sleutel, std::string_view naam, F&& lees_leden) const
        -> decltype(lees_leden(std::declval<const RecordLezer&>())) {
        if (auto d = dubbel(sleutel)) return tl::unexpected(*d);
        const auto* waarde = zoek(sleutel);
        if (!waarde) return tl::unexpected(fout(sleutel, ontbrekende_sleutel(oproep_.naam, sleutel)));
        if (!waarde->is_object())
            return tl::unexpected(
                fout(sleutel, fmt::format("invalid type: {}, expected struct {}", onverwacht(*waarde), naam)));
        std::vector<std::string> dubbele_leden;
        for (const auto& pad : oproep_.args.dubbel)
            if (pad.size() == 2 && pad[0] == sleutel) dubbele_leden.push_back(pad[1]);
        RecordLezer leden(naam, *waarde, std::move(dubbele_leden));
        auto uit = lees_leden(leden);
        if (!uit) return tl::unexpected(fout(sleutel, uit.error()));
        return uit;
    }

private:
    template <class T>
    Gelezen<std::optional<T>> optioneel(std::string_view sleutel, bool null_is_afwezig) const {
        if (auto d = dubbel(sleutel)) return tl::unexpected(*d);
        const auto* waarde = zoek(sleutel);
        if (!waarde || (null_is_afwezig && waarde->is_null())) return std::optional<T>{};
        auto omgezet = zet_om<T>(*waarde);
        if (!omgezet) return tl::unexpected(fout(sleutel, omgezet.error()));
        return std::optional<T>(std::move(*omgezet));
    }

    const nlohmann::json* zoek(std::string_view sleutel) const {
        const auto& args = oproep_.args.waarde;
        if (!args.is_object()) return nullptr;
        auto it = args.find(sleutel);
        return it == args.end() ? nullptr : &*it;
    }

    std::optional<std::string> dubbel(std::string_view sleutel) const {
        for (const auto& pad : oproep_.args.dubbel)
            if (pad.size() == 1 && pad[0] == sleutel)
                return fout(sleutel, fmt::format("duplicate field `{}`", sleutel));
        return std::nullopt;
    }

    std::string fout(std::string_view sleutel, std::string_view beschrijving) const {
        return argument_fout(sleutel, oproep_.naam, beschrijving);
    }

    const Oproep& oproep_;
};

}  // namespace norvi
