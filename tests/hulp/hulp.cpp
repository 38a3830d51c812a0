/*
 * Gives tests surroundings that clean up after themselves: temporary folders, a changed working
 * folder or environment variable, mounts and loop devices, each undone in a destructor, also when
 * a test stops early. Outside programs run through voer_uit, which captures their output and exit
 * status; hashing, mounting and the check for a program build on it. The rest reads and writes
 * small files and turns the tab-separated manifest beside an image into rows looked up by column
 * name. The working folder and the environment belong to the whole process, so such changes must
 * be undone in reverse order.
 */
#include "hulp/hulp.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/koppelpunt.hpp"

extern char** environ;

namespace hulp {
namespace fs = std::filesystem;

fs::path fixtures() {
    // A variable that is set but empty counts as not set; then the path fixed at build time is
    // used.
    if (const char* e = std::getenv("NORVI_FIXTURES"); e && *e) return e;
    return NORVI_FIXTURES;
}

fs::path fixture(const std::string& naam) {
    fs::path pad = fixtures() / naam;
    if (!fs::exists(pad)) {
        // Records a failure without stopping the test; the path is returned all the same, so the
        // caller goes on with a file that does not exist.
        ADD_FAILURE() << "fixture ontbreekt: " << pad << " (bouw ze met: cmake --build <bouwmap> --target fixtures)";
    }
    return pad;
}

fs::path bronmap() { return NORVI_BRON; }
fs::path bouwmap() { return NORVI_BUILD; }

TijdelijkeMap::TijdelijkeMap() {
    std::random_device rd;
    for (;;) {
        pad = fs::temp_directory_path() / ("norvi-test-" + std::to_string(rd()));
        std::error_code fout;
        // create_directory returns false for a folder that already exists, so a number used before
        // leads to a new try and two tests cannot share a folder.
        if (fs::create_directory(pad, fout)) break;
    }
}

// vorige is filled in before the body changes the working folder; the destructor uses the
// error_code form because it must not throw.
InMap::InMap(const fs::path& map) : vorige(fs::current_path()) { fs::current_path(map); }
InMap::~InMap() {
    std::error_code fout;
    fs::current_path(vorige, fout);
}

namespace {

// Mount points at or below `map`, deepest first.
std::vector<std::string> koppelpunten_onder(const fs::path& map) {
    std::vector<std::string> punten;
    const std::string wortel = map.string();
    // The added "/" keeps a neighbour out: for /tmp/a it accepts /tmp/a/b but not /tmp/ab.
    for (const auto& koppeling : platform::koppelinfo())
        if (koppeling.punt == wortel || koppeling.punt.rfind(wortel + "/", 0) == 0) punten.push_back(koppeling.punt);
    // A mount inside another has the longer path, so sorting by length puts it first, and it is
    // gone before the mount that holds it.
    std::sort(punten.begin(), punten.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return punten;
}

// Removes a tree without ever leaving its own file system: a folder on another device (a mount a
// test left behind) is not entered, so its contents, wherever they really live, are never touched.
void verwijder_binnen_apparaat(const fs::path& pad, dev_t apparaat) {
    // lstat looks at a link itself, so a link to a folder is unlinked below and not entered.
    struct stat st {};
    if (lstat(pad.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (st.st_dev != apparaat) return;
        std::error_code fout;
        std::vector<fs::path> kinderen;
        // The names are gathered before anything is removed, because deleting entries during the
        // walk may make the iterator skip or repeat some.
        for (fs::directory_iterator it(pad, fout), eind; !fout && it != eind; it.increment(fout)) kinderen.push_back(it->path());
        for (const auto& kind : kinderen) verwijder_binnen_apparaat(kind, apparaat);
        // rmdir fails on a folder that is not empty, so a folder that still holds a skipped mount
        // stays where it is.
        rmdir(pad.c_str());
    } else {
        unlink(pad.c_str());
    }
}

}  // namespace

TijdelijkeMap::~TijdelijkeMap() {
    // Tests mount into their folders; take any mount left behind away first, and then remove only
    // what lies on the folder's own file system (a bind mount of a real folder must never be emptied).
    for (const auto& punt : koppelpunten_onder(pad)) umount2(punt.c_str(), MNT_DETACH);
    struct stat st {};
    if (lstat(pad.c_str(), &st) == 0) verwijder_binnen_apparaat(pad, st.st_dev);
}

Uitvoer voer_uit(const std::vector<std::string>& argv, const std::vector<std::string>& omgeving) {
    int uit_pijp[2], fout_pijp[2];
    // Close-on-exec keeps the pipe ends themselves out of the child; the copies that dup2 puts on
    // 1 and 2 do not carry that flag and stay open.
    if (pipe2(uit_pijp, O_CLOEXEC) != 0 || pipe2(fout_pijp, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t acties;
    posix_spawn_file_actions_init(&acties);
    posix_spawn_file_actions_adddup2(&acties, uit_pijp[1], 1);
    posix_spawn_file_actions_adddup2(&acties, fout_pijp[1], 2);
    posix_spawn_file_actions_addopen(&acties, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const auto& extra : omgeving) {
        // The key includes the "=", so an extra "PAD=x" replaces "PAD=y" but leaves "PADEN=z"
        // alone.
        auto sleutel = extra.substr(0, extra.find('=') + 1);
        std::erase_if(env, [&](const std::string& bestaand) { return bestaand.rfind(sleutel, 0) == 0; });
        env.push_back(extra);
    }
    std::vector<char*> cargv, cenv;
    // These arrays point into the strings of argv and env, so neither may change until the child
    // has started.
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, cargv[0], &acties, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&acties);
    // The parent must close its write ends; while it held them, the reads below would never see
    // the end of the output.
    close(uit_pijp[1]);
    close(fout_pijp[1]);
    Uitvoer uitvoer;
    if (rc != 0) {
        close(uit_pijp[0]);
        close(fout_pijp[0]);
        uitvoer.fout = "kan niet starten: " + argv[0];
        return uitvoer;
    }
    pollfd pijpen[2] = {{uit_pijp[0], POLLIN, 0}, {fout_pijp[0], POLLIN, 0}};
    int open_pijpen = 2;
    char buf[65536];
    // Both pipes are drained together. Reading one to its end first could hang: a child that fills
    // the other pipe blocks until someone reads it.
    while (open_pijpen > 0) {
        if (poll(pijpen, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A closed write end can show up as POLLHUP alone; the read then returns 0 and the
            // pipe is counted off. poll skips entries whose fd is -1.
            if (pijpen[i].fd < 0 || !(pijpen[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(pijpen[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(pijpen[i].fd);
                pijpen[i].fd = -1;
                --open_pijpen;
            } else {
                (i == 0 ? uitvoer.uit : uitvoer.fout).append(buf, static_cast<size_t>(n));
            }
        }
    }
    int status = 0;
    // Waiting comes after reading, because a child with more output than a pipe holds cannot exit
    // until it has been read.
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1.
    uitvoer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return uitvoer;
}

std::vector<uint8_t> lees_bestand(const fs::path& pad) {
    std::ifstream in(pad, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void schrijf_bestand(const fs::path& pad, const std::vector<uint8_t>& data) {
    std::ofstream out(pad, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string sha256(const fs::path& pad) {
    auto uit = voer_uit({"sha256sum", pad.string()});
    // sha256sum prints 64 hexadecimal digits followed by the file name; only the digits are kept.
    return uit.uit.substr(0, 64);
}

void uit_de_cache(const std::filesystem::path& pad) {
    int fd = ::open(pad.c_str(), O_RDONLY | O_CLOEXEC);
    // Dropping pages from the cache works for those already on disk, so fsync comes first; the
    // length 0 in the advice means up to the end of the file.
    ASSERT_GE(fd, 0) << pad;
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

bool heeft_programma(const std::string& naam) { return voer_uit({"sh", "-c", "command -v " + naam}).status == 0; }

bool is_root() { return geteuid() == 0; }

Koppelingen::~Koppelingen() {
    // Mounts go before loop devices, since a mounted device is in use, and each list is undone
    // from the last added to the first.
    for (auto it = punten.rbegin(); it != punten.rend(); ++it) voer_uit({"umount", it->string()});
    for (auto it = lussen.rbegin(); it != lussen.rend(); ++it) voer_uit({"losetup", "-d", *it});
}

std::string Koppelingen::lus(const std::filesystem::path& bestand, const std::vector<std::string>& extra) {
    std::vector<std::string> argv{"losetup", "--find", "--show"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(bestand.string());
    auto uit = voer_uit(argv);
    // losetup prints the device name and a newline, which is cut off. On failure the name is empty
    // and nothing is noted for the destructor.
    std::string apparaat = uit.status == 0 ? uit.uit.substr(0, uit.uit.find('\n')) : "";
    if (!apparaat.empty()) lussen.push_back(apparaat);
    return apparaat;
}

bool Koppelingen::koppel(const std::string& wat, const std::filesystem::path& waar) {
    std::filesystem::create_directories(waar);
    if (voer_uit({"ntfs-3g", wat, waar.string()}).status != 0) return false;
    // Noted after the mount succeeded, so the destructor does not unmount a folder where nothing
    // was mounted.
    punten.push_back(waar);
    return true;
}

Omgeving::Omgeving(const char* naam, const char* waarde) : naam(naam) {
    // The old value is copied, because setenv may invalidate the pointer from getenv. had_waarde
    // tells a variable that was empty from one that was absent, so the destructor can restore
    // either.
    if (const char* oud = std::getenv(naam)) {
        had_waarde = true;
        vorige = oud;
    }
    if (waarde != nullptr) setenv(naam, waarde, 1);
    else unsetenv(naam);
}

Omgeving::~Omgeving() {
    if (had_waarde) setenv(naam.c_str(), vorige.c_str(), 1);
    else unsetenv(naam.c_str());
}

void schrijf_tekst(const std::filesystem::path& pad, const std::string& inhoud) {
    std::filesystem::create_directories(pad.parent_path());
    std::ofstream(pad, std::ios::binary) << inhoud;
}

namespace {
std::vector<std::string> velden(const std::string& regel, char teken) {
    std::vector<std::string> delen;
    std::string deel;
    std::stringstream s(regel);
    while (std::getline(s, deel, teken)) delen.push_back(deel);
    // getline gives no empty last field, so it is added here: "a,b," becomes "a", "b" and "".
    // Columns are matched by position, so it must not get lost.
    if (!regel.empty() && regel.back() == teken) delen.emplace_back();
    return delen;
}
}  // namespace

// Accepts the word alone or with a value: "x" matches "x" and "x=3" but not "xy". at() throws if
// the manifest has no such column.
bool ManifestRegel::kenmerk(const std::string& woord) const {
    for (const auto& deel : velden(veld.at("kenmerken"), ','))
        if (deel == woord || deel.rfind(woord + "=", 0) == 0) return true;
    return false;
}

std::vector<ManifestRegel> lees_manifest(const fs::path& beeld) {
    std::ifstream in(beeld.string() + ".manifest");
    if (!in) {
        ADD_FAILURE() << "manifest ontbreekt: " << beeld.string() << ".manifest";
        return {};
    }
    std::string kop;
    std::getline(in, kop);
    auto namen = velden(kop, '\t');
    std::vector<ManifestRegel> regels;
    for (std::string r; std::getline(in, r);) {
        auto delen = velden(r, '\t');
        // A short row is filled up with empty fields and a long one is cut, so every column in the
        // header has a value to read below.
        delen.resize(namen.size());
        ManifestRegel regel;
        for (size_t i = 0; i < namen.size(); i++) regel.veld[namen[i]] = delen[i];
        regels.push_back(std::move(regel));
    }
    return regels;
}

// Returns a reference into the given list, which must therefore outlive it. The first row with the
// name wins; without one it throws, which ends the test there.
const ManifestRegel& manifest_regel(const std::vector<ManifestRegel>& manifest, const std::string& naam) {
    for (const auto& r : manifest)
        if (r["naam"] == naam) return r;
    throw std::runtime_error("niet in het manifest: " + naam);
}

}  // namespace hulp
