/*
 * Keeps one constant row per file extension and finds it by binary search. The rows are written
 * grouped by kind, then sorted and checked at compile time, so a duplicate extension or a
 * misplaced MIME type stops the build. Rows point to shared head tests, and a test may rely on
 * having at least its nodig bytes, so that length has to be checked before past is called. Nothing
 * here changes at run time, so lookups need no lock.
 */
#include "kern/bestandssoort.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace kern {

namespace {

using K = std::span<const uint8_t>;

// For heads with a zero or a byte that is not text, which a string literal cannot carry well: a
// string_view made from a literal stops at its first zero. A head shorter than the list is simply
// no match, so nothing past the span is read.
bool begint_met(K kop, std::initializer_list<uint8_t> bytes) {
    if (kop.size() < bytes.size()) return false;
    size_t i = 0;
    for (uint8_t b : bytes)
        if (kop[i++] != b) return false;
    return true;
}

// The cast matters where char is signed: a text byte of 0x80 or higher would otherwise compare as
// a negative number and never equal the unsigned head byte.
bool begint_met(K kop, std::string_view tekst) {
    if (kop.size() < tekst.size()) return false;
    for (size_t i = 0; i < tekst.size(); ++i)
        if (kop[i] != static_cast<uint8_t>(tekst[i])) return false;
    return true;
}

// Each lambda captures nothing, so it converts to the plain function pointer in Kopregel, and each
// rule has static storage, so the constexpr rows below can hold its address.
constexpr Kopregel JPEG{3, [](K k) { return begint_met(k, {0xFF, 0xD8, 0xFF}); }};
constexpr Kopregel PNG{4, [](K k) { return begint_met(k, {0x89, 0x50, 0x4E, 0x47}); }};
constexpr Kopregel GIF{4, [](K k) { return begint_met(k, "GIF8"); }};
constexpr Kopregel BMP{2, [](K k) { return begint_met(k, "BM"); }};
constexpr Kopregel PDF{4, [](K k) { return begint_met(k, "%PDF"); }};
// For ai, which may start as either PDF or PostScript, while the pdf row accepts the first alone.
constexpr Kopregel PDF_OF_PS{4, [](K k) { return begint_met(k, "%PDF") || begint_met(k, "%!PS"); }};
constexpr Kopregel EPS{4, [](K k) { return begint_met(k, "%!PS") || begint_met(k, {0xC5, 0xD0, 0xD3, 0xC6}); }};
constexpr Kopregel PSD{4, [](K k) { return begint_met(k, "8BPS"); }};
// Shared by the archives and all office, design and program types packed as one. A pass says the
// start fits the extension, not which of those types it is: a docx and a jar give the same answer.
constexpr Kopregel ZIP{2, [](K k) { return begint_met(k, "PK"); }};
constexpr Kopregel OLE{4, [](K k) { return begint_met(k, {0xD0, 0xCF, 0x11, 0xE0}); }};
// Both byte orders, little-endian first. The camera types built on TIFF use this rule too.
constexpr Kopregel TIFF{4, [](K k) {
    return begint_met(k, {0x49, 0x49, 0x2A, 0x00}) || begint_met(k, {0x4D, 0x4D, 0x00, 0x2A});
}};
// Tests the container's tag alone, so webp, wav and avi share it; the form type that follows at
// byte 8 is not looked at.
constexpr Kopregel RIFF{4, [](K k) { return begint_met(k, "RIFF"); }};
constexpr Kopregel RAR{4, [](K k) { return begint_met(k, "Rar!"); }};
constexpr Kopregel EBML{4, [](K k) { return begint_met(k, {0x1A, 0x45, 0xDF, 0xA3}); }};
constexpr Kopregel MZ{2, [](K k) { return begint_met(k, "MZ"); }};
constexpr Kopregel ZEVEN_Z{4, [](K k) { return begint_met(k, {0x37, 0x7A, 0xBC, 0xAF}); }};
// Either an ID3 tag or a bare audio frame, whose sync is eleven set bits: 0xFF, then a byte with
// its top three bits set. FF FB passes; FF D8, the start of a JPEG, fails because D8 is below E0.
// Indexing k[0] and k[1] is covered by nodig being 2; with just two bytes the ID3 branch is
// skipped.
constexpr Kopregel MP3{2, [](K k) {
    if (k.size() >= 3 && begint_met(k, "ID3")) return true;
    return k[0] == 0xFF && k[1] >= 0xE0;
}};
// The first four bytes are the box's size and can differ per file, so the test looks at the type
// in bytes 4 to 7. Taking that subspan of a shorter head would be undefined, hence nodig 8.
// Besides ftyp it accepts other boxes a file can open with. The brand is not read, so heic, cr3,
// mp4 and mov share the rule.
constexpr Kopregel ISO_BMFF{8, [](K k) {
    auto box = k.subspan(4, 4);
    return begint_met(box, "ftyp") || begint_met(box, "free") || begint_met(box, "wide") || begint_met(box, "mdat") ||
           begint_met(box, "moov");
}};

using S = Soort;
using R = VoorbeeldRoute;

// One row per extension: category, preview road, MIME type, head test, thumbnail (default yes; only
// read for the picture and video roads).
constexpr auto RIJEN = std::to_array<Bestandssoort>({
    // Pictures shown as they are.
    {"jpg", S::Foto, R::Beeld, "image/jpeg", &JPEG},
    {"jpeg", S::Foto, R::Beeld, "image/jpeg", &JPEG},
    {"jfif", S::Foto, R::Beeld, "image/jpeg", &JPEG},
    {"png", S::Foto, R::Beeld, "image/png", &PNG},
    {"gif", S::Foto, R::Beeld, "image/gif", &GIF},
    {"bmp", S::Foto, R::Beeld, "image/bmp", &BMP},
    {"ico", S::Foto, R::Beeld, "image/x-icon"},
    {"webp", S::Foto, R::Beeld, "image/webp", &RIFF},
    {"avif", S::Foto, R::Beeld, "image/avif", &ISO_BMFF},
    // Pictures converted for the preview.
    {"heic", S::Foto, R::Omgezet, {}, &ISO_BMFF},
    {"heif", S::Foto, R::Omgezet},
    {"tif", S::Foto, R::Omgezet, {}, &TIFF},
    {"tiff", S::Foto, R::Omgezet, {}, &TIFF},
    {"jxr", S::Overig, R::Omgezet},
    {"wdp", S::Overig, R::Omgezet},
    {"hdp", S::Overig, R::Omgezet, {}, nullptr, false},
    {"psd", S::Ontwerp, R::Omgezet, {}, &PSD},
    {"psb", S::Ontwerp, R::Omgezet, {}, &PSD},
    {"eps", S::Ontwerp, R::Omgezet, {}, &EPS},
    // Camera files: their embedded preview, else the camera-file reader.
    {"dng", S::Foto, R::Raw, {}, &TIFF},
    {"cr2", S::Foto, R::Raw, {}, &TIFF},
    {"cr3", S::Foto, R::Raw, {}, &ISO_BMFF},
    {"nef", S::Foto, R::Raw, {}, &TIFF},
    {"nrw", S::Overig, R::Raw},
    {"arw", S::Foto, R::Raw, {}, &TIFF},
    {"srf", S::Overig, R::Raw},
    {"sr2", S::Overig, R::Raw},
    {"pef", S::Foto, R::Raw},
    {"orf", S::Foto, R::Raw},
    {"rw2", S::Foto, R::Raw},
    {"raf", S::Foto, R::Raw},
    // PDF and what is written as one.
    {"pdf", S::Document, R::Pdf, {}, &PDF},
    {"ai", S::Ontwerp, R::Pdf, {}, &PDF_OF_PS},
    // Clips and sound played as they are.
    {"mp4", S::Video, R::Video, "video/mp4", &ISO_BMFF},
    {"m4v", S::Video, R::Video, "video/mp4", &ISO_BMFF},
    {"webm", S::Video, R::Video, "video/webm", &EBML},
    {"mp3", S::Muziek, R::Audio, "audio/mpeg", &MP3},
    {"wav", S::Muziek, R::Audio, "audio/wav", &RIFF},
    {"m4a", S::Muziek, R::Audio, "audio/mp4", &ISO_BMFF},
    {"ogg", S::Muziek, R::Audio, "audio/ogg"},
    {"flac", S::Muziek, R::Audio, "audio/flac"},
    // Text shown as text.
    {"txt", S::Document, R::Tekst},
    {"csv", S::Document, R::Tekst},
    {"htm", S::Document, R::Tekst},
    {"html", S::Document, R::Tekst},
    {"md", S::Document, R::Tekst},
    {"xml", S::Overig, R::Tekst},
    {"log", S::Overig, R::Tekst},
    {"ini", S::Overig, R::Tekst},
    {"css", S::Overig, R::Tekst},
    {"json", S::Overig, R::Tekst},
    {"js", S::Overig, R::Tekst},
    {"ps", S::Overig, R::Tekst},
    // Documents.
    {"doc", S::Document, R::Geen, {}, &OLE},
    {"xls", S::Document, R::Geen, {}, &OLE},
    {"ppt", S::Document, R::Geen, {}, &OLE},
    {"msg", S::Document, R::Geen, {}, &OLE},
    {"odt", S::Document, R::Geen, {}, &ZIP},
    {"ods", S::Document, R::Geen, {}, &ZIP},
    {"odp", S::Document, R::Geen, {}, &ZIP},
    {"docx", S::Document, R::Geen, {}, &ZIP},
    {"xlsx", S::Document, R::Geen, {}, &ZIP},
    {"pptx", S::Document, R::Geen, {}, &ZIP},
    {"epub", S::Document, R::Geen, {}, &ZIP},
    {"xlsm", S::Document},
    {"rtf", S::Document},
    {"eml", S::Document},
    {"key", S::Document},
    {"pages", S::Document},
    {"numbers", S::Document},
    // Video not played in the preview.
    {"mov", S::Video, R::Geen, {}, &ISO_BMFF},
    {"3gp", S::Video, R::Geen, {}, &ISO_BMFF},
    {"avi", S::Video, R::Geen, {}, &RIFF},
    {"mkv", S::Video, R::Geen, {}, &EBML},
    {"wmv", S::Video},
    {"mts", S::Video},
    {"flv", S::Video},
    {"mpg", S::Video},
    {"m2ts", S::Video},
    {"mpeg", S::Video},
    // Sound not played in the preview.
    {"wma", S::Muziek},
    {"aac", S::Muziek},
    {"aif", S::Muziek},
    {"aiff", S::Muziek},
    {"opus", S::Muziek},
    // Archives.
    {"zip", S::Archief, R::Geen, {}, &ZIP},
    {"rar", S::Archief, R::Geen, {}, &RAR},
    {"7z", S::Archief, R::Geen, {}, &ZEVEN_Z},
    {"gz", S::Archief},
    {"xz", S::Archief},
    {"tar", S::Archief},
    {"bz2", S::Archief},
    {"iso", S::Archief},
    {"cab", S::Archief},
    // Design.
    {"3mf", S::Ontwerp, R::Geen, {}, &ZIP},
    {"idml", S::Ontwerp, R::Geen, {}, &ZIP},
    {"xd", S::Ontwerp},
    {"svg", S::Ontwerp},
    {"cdr", S::Ontwerp},
    {"fig", S::Ontwerp},
    {"stl", S::Ontwerp},
    {"obj", S::Ontwerp},
    {"fbx", S::Ontwerp},
    {"dxf", S::Ontwerp},
    {"dwg", S::Ontwerp},
    {"indd", S::Ontwerp},
    {"blend", S::Ontwerp},
    {"sketch", S::Ontwerp},
    {"afphoto", S::Ontwerp},
    {"afdesign", S::Ontwerp},
    // Others whose start is tested.
    {"apk", S::Overig, R::Geen, {}, &ZIP},
    {"jar", S::Overig, R::Geen, {}, &ZIP},
    {"exe", S::Overig, R::Geen, {}, &MZ},
    {"dll", S::Overig, R::Geen, {}, &MZ},
});

// Sorts a copy, since RIJEN itself is constant. Order is by byte value, digits before letters:
// 3gp, 3mf, 7z, aac. The lookup compares with the same operator, and the two must stay the same or
// the binary search misses rows.
constexpr auto GESORTEERD = [] {
    auto rijen = RIJEN;
    std::sort(rijen.begin(), rijen.end(), [](const Bestandssoort& a, const Bestandssoort& b) { return a.ext < b.ext; });
    return rijen;
}();
// Sorting has made equal extensions neighbours, so comparing adjacent rows finds every duplicate.
// Without this check the lookup would return one of the two rows and the other would silently have
// no effect.
static_assert(std::adjacent_find(GESORTEERD.begin(), GESORTEERD.end(),
                                 [](const Bestandssoort& a, const Bestandssoort& b) { return a.ext == b.ext; }) ==
                  GESORTEERD.end(),
              "an extension has two rows");
// A picture, clip or sound shown as it is goes to the page with its MIME type; without one the page
// could not show it.
static_assert(std::all_of(RIJEN.begin(), RIJEN.end(),
                          [](const Bestandssoort& r) {
                              // Text is deliberately outside this set, so a txt row has to leave
                              // its MIME type empty.
                              const bool getoond = r.route == VoorbeeldRoute::Beeld || r.route == VoorbeeldRoute::Video ||
                                                   r.route == VoorbeeldRoute::Audio;
                              // Works in both directions: a jpg row without a MIME type (true
                              // against false) and a zip row with one (false against true) both
                              // stop the build.
                              return getoond == !r.mime.empty();
                          }),
              "a type shown as it is needs its MIME type, and only such a type has one");

}  // namespace

// lower_bound gives the first row not below ext, which for an unknown extension is its neighbour
// or the end, so both tests are needed: "jpf" lands on the jpg row and returns null. An upper-case
// "JPG" returns null too. The pointer is into the static table, so it stays valid for the whole
// run.
const Bestandssoort* bestandssoort(std::string_view ext) {
    auto plek = std::lower_bound(GESORTEERD.begin(), GESORTEERD.end(), ext,
                                 [](const Bestandssoort& rij, std::string_view e) { return rij.ext < e; });
    return plek != GESORTEERD.end() && plek->ext == ext ? &*plek : nullptr;
}

// A view of the static table in lookup order, not in the grouped order the rows are written in.
std::span<const Bestandssoort> bestandssoorten() { return GESORTEERD; }

}  // namespace kern
