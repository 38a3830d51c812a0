#include "kern/mod.hpp"

#include <array>
#include <initializer_list>

namespace kern {

std::string_view woord(Staat staat) {
    static constexpr std::array<std::string_view, 4> woorden{"goed", "deels", "overschreven", "onbekend"};
    return woorden[static_cast<size_t>(staat)];
}

std::string_view woord(Herkomst herkomst) {
    static constexpr std::array<std::string_view, 5> woorden{"snel", "diep", "prullenbak", "versie", "bestaand"};
    return woorden[static_cast<size_t>(herkomst)];
}

std::string_view woord(Soort soort) {
    static constexpr std::array<std::string_view, 7> woorden{"foto",    "document", "video", "muziek",
                                                             "archief", "ontwerp",  "overig"};
    return woorden[static_cast<size_t>(soort)];
}

std::string_view naam_van(Staat staat) {
    static constexpr std::array<std::string_view, 4> namen{"Goed", "Deels", "Overschreven", "Onbekend"};
    return namen[static_cast<size_t>(staat)];
}

std::string_view naam_van(Herkomst herkomst) {
    static constexpr std::array<std::string_view, 5> namen{"Snel", "Diep", "Prullenbak", "Versie", "Bestaand"};
    return namen[static_cast<size_t>(herkomst)];
}

std::optional<Staat> staat_uit_woord(std::string_view w) {
    for (uint8_t i = 0; i < 4; ++i)
        if (woord(static_cast<Staat>(i)) == w) return static_cast<Staat>(i);
    return std::nullopt;
}

std::optional<Herkomst> herkomst_uit_woord(std::string_view w) {
    for (uint8_t i = 0; i < 5; ++i)
        if (woord(static_cast<Herkomst>(i)) == w) return static_cast<Herkomst>(i);
    return std::nullopt;
}

std::optional<Soort> soort_uit_woord(std::string_view w) {
    for (uint8_t i = 0; i < 7; ++i)
        if (woord(static_cast<Soort>(i)) == w) return static_cast<Soort>(i);
    return std::nullopt;
}

namespace {

bool een_van(std::string_view ext, std::initializer_list<std::string_view> woorden) {
    for (auto w : woorden)
        if (w == ext) return true;
    return false;
}

}  // namespace

std::string extensie_van(std::string_view naam) {
    auto punt = naam.rfind('.');
    if (punt == std::string_view::npos || punt == 0) return {};
    std::string ext(naam.substr(punt + 1));
    if (ext.empty() || ext.size() > 8) return {};
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

Soort soort_van(std::string_view ext) {
    switch (ext.size()) {
        case 2:
            if (een_van(ext, {"md"})) return Soort::Document;
            if (een_van(ext, {"7z", "gz", "xz"})) return Soort::Archief;
            if (een_van(ext, {"ai", "xd"})) return Soort::Ontwerp;
            break;
        case 3:
            if (een_van(ext, {"jpg", "png", "gif", "bmp", "tif", "cr2", "cr3", "nef", "arw", "dng", "orf", "rw2", "raf",
                              "pef", "ico"}))
                return Soort::Foto;
            if (een_van(ext, {"pdf", "doc", "xls", "ppt", "odt", "ods", "odp", "txt", "rtf", "csv", "msg", "eml", "key",
                              "htm"}))
                return Soort::Document;
            if (een_van(ext, {"mp4", "mov", "avi", "mkv", "wmv", "m4v", "3gp", "mts", "flv", "mpg"})) return Soort::Video;
            if (een_van(ext, {"mp3", "wav", "m4a", "ogg", "wma", "aac", "aif"})) return Soort::Muziek;
            if (een_van(ext, {"zip", "rar", "tar", "bz2", "iso", "cab"})) return Soort::Archief;
            if (een_van(ext, {"psd", "psb", "eps", "svg", "cdr", "fig", "stl", "obj", "fbx", "3mf", "dxf", "dwg"}))
                return Soort::Ontwerp;
            break;
        case 4:
            if (een_van(ext, {"jpeg", "webp", "tiff", "heic", "heif", "jfif", "avif"})) return Soort::Foto;
            if (een_van(ext, {"docx", "xlsx", "xlsm", "pptx", "epub", "html"})) return Soort::Document;
            if (een_van(ext, {"webm", "m2ts", "mpeg"})) return Soort::Video;
            if (een_van(ext, {"flac", "aiff", "opus"})) return Soort::Muziek;
            if (een_van(ext, {"indd", "idml"})) return Soort::Ontwerp;
            break;
        case 5:
            if (ext == "pages") return Soort::Document;
            if (ext == "blend") return Soort::Ontwerp;
            break;
        case 6:
            if (ext == "sketch") return Soort::Ontwerp;
            break;
        case 7:
            if (ext == "numbers") return Soort::Document;
            if (ext == "afphoto") return Soort::Ontwerp;
            break;
        case 8:
            if (ext == "afdesign") return Soort::Ontwerp;
            break;
        default:
            break;
    }
    return Soort::Overig;
}

namespace {

bool begint_met(std::span<const uint8_t> kop, std::initializer_list<uint8_t> bytes) {
    if (kop.size() < bytes.size()) return false;
    size_t i = 0;
    for (uint8_t b : bytes)
        if (kop[i++] != b) return false;
    return true;
}

bool begint_met(std::span<const uint8_t> kop, std::string_view tekst) {
    if (kop.size() < tekst.size()) return false;
    for (size_t i = 0; i < tekst.size(); ++i)
        if (kop[i] != static_cast<uint8_t>(tekst[i])) return false;
    return true;
}

struct Toets {
    size_t nodig;
    bool (*past)(std::span<const uint8_t>);
};

std::optional<Toets> toets_voor(std::string_view ext) {
    using K = std::span<const uint8_t>;
    if (een_van(ext, {"jpg", "jpeg", "jfif"})) return Toets{3, [](K k) { return begint_met(k, {0xFF, 0xD8, 0xFF}); }};
    if (ext == "png") return Toets{4, [](K k) { return begint_met(k, {0x89, 0x50, 0x4E, 0x47}); }};
    if (ext == "gif") return Toets{4, [](K k) { return begint_met(k, "GIF8"); }};
    if (ext == "bmp") return Toets{2, [](K k) { return begint_met(k, "BM"); }};
    if (ext == "pdf") return Toets{4, [](K k) { return begint_met(k, "%PDF"); }};
    if (ext == "ai") return Toets{4, [](K k) { return begint_met(k, "%PDF") || begint_met(k, "%!PS"); }};
    if (ext == "eps")
        return Toets{4, [](K k) { return begint_met(k, "%!PS") || begint_met(k, {0xC5, 0xD0, 0xD3, 0xC6}); }};
    if (een_van(ext, {"psd", "psb"})) return Toets{4, [](K k) { return begint_met(k, "8BPS"); }};
    if (een_van(ext, {"zip", "odt", "ods", "odp", "apk", "3mf", "jar", "docx", "xlsx", "pptx", "epub", "idml"}))
        return Toets{2, [](K k) { return begint_met(k, "PK"); }};
    if (een_van(ext, {"doc", "xls", "ppt", "msg"}))
        return Toets{4, [](K k) { return begint_met(k, {0xD0, 0xCF, 0x11, 0xE0}); }};
    if (een_van(ext, {"tif", "tiff", "cr2", "nef", "arw", "dng"}))
        return Toets{4, [](K k) {
                         return begint_met(k, {0x49, 0x49, 0x2A, 0x00}) || begint_met(k, {0x4D, 0x4D, 0x00, 0x2A});
                     }};
    if (een_van(ext, {"wav", "avi", "webp"})) return Toets{4, [](K k) { return begint_met(k, "RIFF"); }};
    if (ext == "rar") return Toets{4, [](K k) { return begint_met(k, "Rar!"); }};
    if (een_van(ext, {"mkv", "webm"})) return Toets{4, [](K k) { return begint_met(k, {0x1A, 0x45, 0xDF, 0xA3}); }};
    if (een_van(ext, {"exe", "dll"})) return Toets{2, [](K k) { return begint_met(k, "MZ"); }};
    if (ext == "7z") return Toets{4, [](K k) { return begint_met(k, {0x37, 0x7A, 0xBC, 0xAF}); }};
    if (ext == "mp3")
        return Toets{2, [](K k) {
                         if (k.size() >= 3 && begint_met(k, "ID3")) return true;
                         return k[0] == 0xFF && k[1] >= 0xE0;
                     }};
    if (een_van(ext, {"mp4", "mov", "m4a", "m4v", "3gp", "cr3", "heic", "avif"}))
        return Toets{8, [](K k) {
                         auto box = k.subspan(4, 4);
                         return begint_met(box, "ftyp") || begint_met(box, "free") || begint_met(box, "wide") ||
                                begint_met(box, "mdat") || begint_met(box, "moov");
                     }};
    return std::nullopt;
}

}  // namespace

uint8_t begin_past_bij_soort(std::string_view ext, std::span<const uint8_t> kop) {
    if (ext.size() < 2 || ext.size() > 4) return 2;
    auto toets = toets_voor(ext);
    if (!toets) return 2;
    if (kop.size() < toets->nodig) return 0;
    return toets->past(kop) ? 1 : 0;
}

Vondst kloon_vondst(const Vondst& vondst) { return vondst; }

}  // namespace kern
