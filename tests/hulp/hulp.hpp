#pragma once
// Shared helpers of the tests: fixtures, temporary folders, running commands, hashing files.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hulp {

// The folder the fixture builders wrote to (NORVI_FIXTURES, else the build tree's fixtures/).
std::filesystem::path fixtures();
// A fixture by name; the test is skipped with a clear reason when the builder did not make it.
std::filesystem::path fixture(const std::string& naam);
std::filesystem::path bronmap();   // the source tree
std::filesystem::path bouwmap();   // the build tree

// A fresh empty folder below the system's temporary folder, removed when the object goes.
struct TijdelijkeMap {
    TijdelijkeMap();
    ~TijdelijkeMap();
    TijdelijkeMap(const TijdelijkeMap&) = delete;
    TijdelijkeMap& operator=(const TijdelijkeMap&) = delete;
    std::filesystem::path pad;
    std::filesystem::path operator/(const std::string& naam) const { return pad / naam; }
};

struct Uitvoer {
    int status = -1;  // exit status, or -1 when the program did not end normally
    std::string uit;
    std::string fout;
};
// Runs argv (no shell) with extra environment entries "K=V"; captures both streams.
Uitvoer voer_uit(const std::vector<std::string>& argv, const std::vector<std::string>& omgeving = {});

std::vector<uint8_t> lees_bestand(const std::filesystem::path& pad);
void schrijf_bestand(const std::filesystem::path& pad, const std::vector<uint8_t>& data);
std::string sha256(const std::filesystem::path& pad);
bool heeft_programma(const std::string& naam);
// The file's pages out of the system's cache (written back first), so that the next read waits for the disk.
void uit_de_cache(const std::filesystem::path& pad);

// Sets (or, with nullptr, removes) an environment variable for the life of the object, then puts the
// previous value back.
struct Omgeving {
    Omgeving(const char* naam, const char* waarde);
    ~Omgeving();
    Omgeving(const Omgeving&) = delete;
    Omgeving& operator=(const Omgeving&) = delete;
    std::string naam;
    bool had_waarde = false;
    std::string vorige;
};

// Makes `map` the working folder for the life of the object, then goes back. Relative names such as
// "C:\Windows\x" are files in the working folder here, and a clone below a protected folder
// (/var, /home ...) must not change what the rules say of them.
struct InMap {
    explicit InMap(const std::filesystem::path& map);
    ~InMap();
    InMap(const InMap&) = delete;
    InMap& operator=(const InMap&) = delete;
    std::filesystem::path vorige;
};

// Writes text to a file, creating its parent folders.
void schrijf_tekst(const std::filesystem::path& pad, const std::string& inhoud);
bool is_root();
// Whether this build runs under AddressSanitizer (which reserves terabytes of address space).
constexpr bool met_adres_controle() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// Loop devices and ntfs-3g mounts a test makes (root only), taken away in reverse order when the
// object goes, however the test ends.
struct Koppelingen {
    Koppelingen() = default;
    ~Koppelingen();
    Koppelingen(const Koppelingen&) = delete;
    Koppelingen& operator=(const Koppelingen&) = delete;
    // A new loop device over the file (extra: losetup options such as "-r" or "-P"); "" when none was made.
    std::string lus(const std::filesystem::path& bestand, const std::vector<std::string>& extra = {});
    // Mounts an image or device with ntfs-3g at waar (made when missing); false when it failed.
    bool koppel(const std::string& wat, const std::filesystem::path& waar);
    std::vector<std::string> lussen;
    std::vector<std::filesystem::path> punten;
};

// One planted file of an NTFS fixture's manifest (<image>.manifest, written by ntfs_bouwer; the
// columns are described in tests/fixtures/bouw_ntfs.sh): fields by column name.
struct ManifestRegel {
    std::map<std::string, std::string> veld;
    const std::string& operator[](const std::string& kolom) const { return veld.at(kolom); }
    // a word of the kenmerken column: "attrlijst", or "dosnaam" for "dosnaam=KORT"
    bool kenmerk(const std::string& woord) const;
};
// The manifest beside the image (image + ".manifest"); empty, with a test failure, when missing.
std::vector<ManifestRegel> lees_manifest(const std::filesystem::path& beeld);
// The line of the file with this name; throws when there is none.
const ManifestRegel& manifest_regel(const std::vector<ManifestRegel>& manifest, const std::string& naam);

}  // namespace hulp
