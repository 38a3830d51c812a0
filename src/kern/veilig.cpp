// Overwriting in place and reading back, destroying files, folders and recycle-bin items.
#include "kern/veilig.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <cstring>

#include <fmt/format.h>

#include "kern/bytes.hpp"
#include "kern/parallel.hpp"
#include "kern/tekst.hpp"
#include "platform/kenmerken.hpp"
#include "platform/map.hpp"
#include "platform/schrijven.hpp"
#include "platform/stromen.hpp"

namespace kern {

namespace {

constexpr uint64_t GULDEN_SNEDE = 0x9E3779B97F4A7C15ULL;  // 2^64 / golden ratio, the Weyl increment
constexpr size_t BLOK = 4096;
constexpr uint64_t GROOTSTE_CLUSTER = 2 * 1048576;

constexpr const char* IN_GEBRUIK = "In gebruik door een ander programma; sluit het en probeer opnieuw.";
constexpr const char* GEEN_TOEGANG = "Geen toegang (beheerdersrechten of alleen-lezen).";
constexpr const char* ANDERE_GEGEVENS =
    "Controle mislukt: de schijf gaf andere gegevens terug dan geschreven. Bestand NIET verwijderd.";
constexpr const char* GEEN_GEWOON_BESTAND = "Geen gewoon bestand: alleen gewone bestanden worden overschreven.";
constexpr const char* MEER_NAMEN =
    "Bestand met meer namen (harde koppeling): de gegevens zijn ook onder een andere naam bereikbaar en worden niet "
    "overschreven. Verwijder deze naam gewoon, of vernietig het bestand onder zijn laatste naam.";
constexpr const char* STROOM_NIET_TER_PLEKKE =
    "deze koppeling (ntfs-3g) schrijft een benoemde stroom niet op dezelfde plek terug; het bestand is niet "
    "overschreven. Verwijder het gewoon en wis daarna de vrije ruimte, of vernietig het onder Windows.";
constexpr const char* MAPSTROOM_NIET_TER_PLEKKE =
    "deze koppeling (ntfs-3g) schrijft een benoemde stroom niet op dezelfde plek terug; de map is niet "
    "verwijderd. Verwijder haar gewoon en wis daarna de vrije ruimte, of vernietig haar onder Windows.";

// ---- the generator
//
// One xorshift64 stream per unit, a byte taken from bits 24..31 after every step. The stream is a
// chain: each state needs the one before. To keep up with the disk a unit is cut into 8 KiB segments
// whose start states are found by jumping ahead (xorshift is linear over GF(2), so 8,192 steps are one
// 64x64 bit matrix), and 16 segments run side by side in vector lanes; the eight 128 KiB parts of a
// 1 MiB unit can so be made on as many threads. The bytes are exactly those of the plain chain; the
// tests hold the two side by side.

constexpr size_t SEGMENT = 8192;
constexpr size_t BANEN = 16;
// The parts of a unit that the read-back check makes on several threads, and at most how many threads.
constexpr size_t DEEL = BANEN * SEGMENT;
constexpr unsigned MAKERS = 8;

inline uint64_t stap(uint64_t x) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

void genereer_serieel(uint8_t* uit, size_t lengte, uint64_t& toestand) {
    uint64_t x = toestand;
    for (size_t i = 0; i < lengte; ++i) {
        x = stap(x);
        uit[i] = static_cast<uint8_t>(x >> 24);
    }
    toestand = x;
}

// A linear map of 64-bit states, as the images of the 64 unit vectors.
using Matrix = std::array<uint64_t, 64>;

uint64_t toepassen(const Matrix& m, uint64_t v) {
    uint64_t r = 0;
    for (int i = 0; i < 64; ++i)
        if ((v >> i) & 1) r ^= m[static_cast<size_t>(i)];
    return r;
}

Matrix na(const Matrix& eerst, const Matrix& dan) {
    Matrix uit{};
    for (size_t i = 0; i < 64; ++i) uit[i] = toepassen(dan, eerst[i]);
    return uit;
}

const Matrix& sprong() {
    static const Matrix m = [] {
        Matrix macht{};
        for (size_t i = 0; i < 64; ++i) macht[i] = stap(uint64_t{1} << i);
        for (size_t s = 1; s < SEGMENT; s *= 2) macht = na(macht, macht);  // SEGMENT steps
        return macht;
    }();
    return m;
}

typedef uint64_t Baan8 __attribute__((vector_size(64)));

// 16 segments of SEGMENT bytes from uit on, segment j starting from toestanden[j].
__attribute__((target_clones("avx512f", "avx2", "default"))) void genereer_banen(uint8_t* uit,
                                                                                  const uint64_t* toestanden) {
    Baan8 a, b;
    std::memcpy(&a, toestanden, sizeof a);
    std::memcpy(&b, toestanden + 8, sizeof b);
    for (size_t t = 0; t < SEGMENT; t += 8) {
        Baan8 acc_a = {}, acc_b = {};
        for (int k = 0; k < 8; ++k) {
            a ^= a << 13;
            b ^= b << 13;
            a ^= a >> 7;
            b ^= b >> 7;
            a ^= a << 17;
            b ^= b << 17;
            acc_a |= ((a >> 24) & 0xFF) << (8 * k);
            acc_b |= ((b >> 24) & 0xFF) << (8 * k);
        }
        for (size_t l = 0; l < 8; ++l) {
            uint64_t x = acc_a[l], y = acc_b[l];
            std::memcpy(uit + l * SEGMENT + t, &x, 8);
            std::memcpy(uit + (8 + l) * SEGMENT + t, &y, 8);
        }
    }
}

void genereer(std::span<uint8_t> buffer, uint64_t toestand);

// The start state of a unit, and that state moved on by a whole number of segments.
uint64_t begintoestand(uint64_t zaad, uint64_t eenheid) { return (((eenheid + 1) * GULDEN_SNEDE) ^ zaad) | 1; }

uint64_t na_segmenten(uint64_t toestand, uint64_t segmenten) {
    for (uint64_t i = 0; i < segmenten; ++i) toestand = toepassen(sprong(), toestand);
    return toestand;
}

// Bytes [vanaf, vanaf + deel.size()) of what vul_patroon writes into the unit; vanaf a whole number of
// segments.
void vul_patroon_deel(std::span<uint8_t> deel, uint32_t p, uint32_t n, uint64_t zaad, uint64_t eenheid, uint64_t vanaf) {
    if (n >= 2 && p == n - 1) {
        genereer(deel, na_segmenten(begintoestand(zaad, eenheid), vanaf / SEGMENT));
        return;
    }
    std::fill(deel.begin(), deel.end(), p % 2 == 0 ? uint8_t{0x00} : uint8_t{0xFF});
}

void genereer(std::span<uint8_t> buffer, uint64_t toestand) {
    uint8_t* uit = buffer.data();
    size_t rest = buffer.size();
    if constexpr (std::endian::native == std::endian::little) {
        while (rest >= BANEN * SEGMENT) {
            uint64_t toestanden[BANEN];
            for (size_t j = 0; j < BANEN; ++j) {
                toestanden[j] = toestand;
                toestand = toepassen(sprong(), toestand);
            }
            genereer_banen(uit, toestanden);
            uit += BANEN * SEGMENT;
            rest -= BANEN * SEGMENT;
        }
    }
    genereer_serieel(uit, rest, toestand);
}

// One helper thread for the length of a call: it runs one piece of work at a time beside the caller
// (the pattern of a chunk while the disk is busy) until wacht(). When no thread can be started the
// work simply runs in wacht().
class Helper {
public:
    Helper() {
        try {
            draad_ = std::thread([this] { lus(); });
        } catch (const std::system_error&) {
        }
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    ~Helper() {
        if (draad_.joinable()) {
            {
                std::lock_guard<std::mutex> slot(slot_);
                einde_ = true;
            }
            wekker_.notify_all();
            draad_.join();
        }
    }
    void start(std::function<void()> werk) {
        std::lock_guard<std::mutex> slot(slot_);
        werk_ = std::move(werk);
        klaar_ = false;
        wekker_.notify_all();
    }
    void wacht() {
        if (!draad_.joinable()) {
            if (werk_) std::exchange(werk_, nullptr)();
            return;
        }
        std::unique_lock<std::mutex> slot(slot_);
        wekker_.wait(slot, [this] { return klaar_ || !werk_; });
    }

private:
    void lus() {
        std::unique_lock<std::mutex> slot(slot_);
        for (;;) {
            wekker_.wait(slot, [this] { return einde_ || (werk_ && !klaar_); });
            if (einde_) return;
            auto werk = werk_;
            slot.unlock();
            werk();
            slot.lock();
            werk_ = nullptr;
            klaar_ = true;
            wekker_.notify_all();
        }
    }

    std::mutex slot_;
    std::condition_variable wekker_;
    std::function<void()> werk_;
    bool klaar_ = true;
    bool einde_ = false;
    std::thread draad_;
};

// Reads the chunks of a file in order on its own thread, up to VAKKEN ahead of the caller, so that the
// next request goes to the disk the moment the last one returns instead of waiting for the caller to
// finish comparing and ask again. A chunk's buffer is the caller's until it asks for the next chunk.
// Without a thread (one chunk, or none could be started) each chunk is read when it is asked for.
class Voorlezer {
public:
    using Lezer = std::function<tl::expected<size_t, OsFout>(uint64_t stuk, uint8_t* buffer)>;
    struct Stuk {
        const uint8_t* bytes;
        tl::expected<size_t, OsFout> gelezen;
    };

    Voorlezer(Lezer lees, uint64_t stukken, size_t grootte) : lees_(std::move(lees)), stukken_(stukken) {
        for (size_t v = 0; v < VAKKEN && v < stukken; ++v) vakken_[v].buffer = platform::UitgelijndeBuffer(grootte);
        if (stukken < 2) return;
        try {
            draad_ = std::thread([this] { lus(); });
        } catch (const std::system_error&) {
        }
    }
    Voorlezer(const Voorlezer&) = delete;
    Voorlezer& operator=(const Voorlezer&) = delete;
    ~Voorlezer() {
        if (!draad_.joinable()) return;
        {
            std::lock_guard<std::mutex> slot(slot_);
            einde_ = true;
        }
        wekker_.notify_all();
        draad_.join();
    }

    // Chunk `stuk`; the chunks are asked for in order, from 0.
    Stuk haal(uint64_t stuk) {
        Vak& vak = vakken_[stuk % VAKKEN];
        if (draad_.joinable()) {
            std::unique_lock<std::mutex> slot(slot_);
            genomen_ = stuk;
            wekker_.notify_all();
            wekker_.wait(slot, [&] { return gelezen_ > stuk || gestopt_; });
            if (gelezen_ > stuk) return {vak.buffer.data(), vak.gelezen};
        }
        // The reader stopped at a failed chunk before this one (the caller never gets here) or never ran.
        return {vak.buffer.data(), lees_(stuk, vak.buffer.data())};
    }

private:
    static constexpr size_t VAKKEN = 3;
    struct Vak {
        platform::UitgelijndeBuffer buffer{0};
        tl::expected<size_t, OsFout> gelezen = size_t{0};
    };

    void lus() {
        for (uint64_t stuk = 0; stuk < stukken_; ++stuk) {
            Vak& vak = vakken_[stuk % VAKKEN];
            {
                // The chunk that held this buffer before must be given back first.
                std::unique_lock<std::mutex> slot(slot_);
                wekker_.wait(slot, [&] { return einde_ || stuk < genomen_ + VAKKEN; });
                if (einde_) break;
            }
            auto gelezen = lees_(stuk, vak.buffer.data());
            const bool verder = gelezen.has_value();
            std::lock_guard<std::mutex> slot(slot_);
            vak.gelezen = std::move(gelezen);
            gelezen_ = stuk + 1;
            wekker_.notify_all();
            if (!verder) break;  // the caller ends or starts over at a failed read
        }
        std::lock_guard<std::mutex> slot(slot_);
        gestopt_ = true;
        wekker_.notify_all();
    }

    Lezer lees_;
    const uint64_t stukken_;
    std::array<Vak, VAKKEN> vakken_;
    std::mutex slot_;
    std::condition_variable wekker_;
    uint64_t genomen_ = 0;   // the chunk the caller holds; those before it are given back
    uint64_t gelezen_ = 0;   // chunks read so far
    bool einde_ = false;
    bool gestopt_ = false;
    std::thread draad_;
};

std::string open_melding(const OsFout& fout) {
    switch (platform::soort_van_fout(fout)) {
        case platform::FoutSoort::InGebruik: return IN_GEBRUIK;
        case platform::FoutSoort::Geweigerd: return GEEN_TOEGANG;
        default: return fout_tekst(fout);
    }
}

// Reads c bytes of chunk `stuk` into buf; with an unbuffered handle every request is a whole number of
// 4096-byte blocks at an aligned position, so a short block means the file ended.
tl::expected<size_t, OsFout> lees_stuk(const platform::Bestand& bestand, bool rechtstreeks, uint64_t pos, uint8_t* buf,
                                       size_t c) {
    size_t binnen = 0;
    while (binnen < c) {
        size_t vraag = rechtstreeks ? (c + BLOK - 1) / BLOK * BLOK - binnen : c - binnen;
        auto n = platform::lees_vol(bestand, pos + binnen, buf + binnen, vraag);
        if (!n) return tl::unexpected(n.error());
        binnen += *n;
        if (*n < vraag) break;  // the file ended
    }
    return std::min(binnen, c);
}

size_t tekens(const std::string& tekst) {
    size_t n = 0;
    for (unsigned char b : geldige_utf8(tekst))
        if ((b & 0xC0) != 0x80) ++n;
    return n;
}

// The folder part and the last component of a path, "/" being the separator of this system.
std::pair<std::string, std::string> splits(std::string pad) {
    while (pad.size() > 1 && pad.back() == '/') pad.pop_back();
    auto slash = pad.find_last_of('/');
    if (slash == std::string::npos) return {"", pad};
    return {pad.substr(0, slash == 0 ? 1 : slash), pad.substr(slash + 1)};
}

std::string samen(const std::string& map, const std::string& naam) {
    if (map.empty()) return naam;
    return map.back() == '/' ? map + naam : map + "/" + naam;
}

uint64_t clustergrootte_van(const std::string& pad) {
    auto ruimte = platform::ruimte_van(pad);
    if (!ruimte || ruimte->clustergrootte == 0 || ruimte->clustergrootte > GROOTSTE_CLUSTER) return 4096;
    return std::max<uint64_t>(ruimte->clustergrootte, 512);
}

}  // namespace

uint64_t nieuw_zaad() {
    auto sinds = std::chrono::system_clock::now().time_since_epoch();
    int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sinds).count();
    uint64_t tijd = ns > 0 ? static_cast<uint64_t>(ns) : 1;
    // splitmix64 over time and process id: two runs a nanosecond apart, or in two processes started
    // together, get unrelated seeds.
    uint64_t z = tijd ^ (static_cast<uint64_t>(::getpid()) * GULDEN_SNEDE);
    z += GULDEN_SNEDE;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void vul_patroon(std::span<uint8_t> buffer, uint32_t p, uint32_t n, uint64_t zaad, uint64_t eenheid) {
    vul_patroon_deel(buffer, p, n, zaad, eenheid, 0);
}

tl::expected<Overschreven, std::string> overschrijf(const std::string& pad, uint32_t n, uint64_t clustergrootte) {
    auto kenmerken = platform::lees_kenmerken(pad, true);
    if (!kenmerken) return tl::unexpected(fout_tekst(kenmerken.error()));
    if (!kenmerken->gewoon) return tl::unexpected(std::string(GEEN_GEWOON_BESTAND));
    uint64_t zaad = nieuw_zaad();
    auto bestand = platform::open_om_te_overschrijven(pad);
    if (!bestand) return tl::unexpected(open_melding(bestand.error()));
    // The length of the file actually opened (a swap between the two looks cannot mislead the run).
    auto grootte = platform::bestand_grootte(*bestand);
    if (!grootte) return tl::unexpected(fout_tekst(grootte.error()));
    uint64_t cs = clustergrootte == 0 ? 1 : clustergrootte;
    auto boven = som(*grootte, cs - 1);
    if (!boven) return tl::unexpected(fout_tekst(platform::fout_van_code(EFBIG)));
    const uint64_t lengte = *boven / cs * cs;

    // Two buffers: while one chunk goes to the disk the next is generated beside it.
    std::vector<uint8_t> buffer(PATROON_EENHEID), volgende(n >= 2 ? PATROON_EENHEID : 0);
    auto stuk_lengte = [&](uint64_t stuk) {
        return static_cast<size_t>(std::min<uint64_t>(lengte - stuk * PATROON_EENHEID, PATROON_EENHEID));
    };
    std::optional<Helper> helper;
    if (n >= 2 && lengte > PATROON_EENHEID) helper.emplace();
    for (uint32_t p = 0; p < n; ++p) {
        const bool gegenereerd = n >= 2 && p == n - 1;
        uint64_t geschreven = 0;
        if (lengte > 0) vul_patroon({buffer.data(), stuk_lengte(0)}, p, n, zaad, 0);
        for (uint64_t stuk = 0; geschreven < lengte; ++stuk) {
            size_t c = stuk_lengte(stuk);
            bool nog_een = geschreven + c < lengte;
            const bool vooruit = nog_een && gegenereerd;
            if (vooruit)
                helper->start([&, stuk] { vul_patroon({volgende.data(), stuk_lengte(stuk + 1)}, p, n, zaad, stuk + 1); });
            auto s = platform::schrijf_vol(*bestand, geschreven, std::span<const uint8_t>(buffer.data(), c));
            if (vooruit) helper->wacht();
            if (!s) return tl::unexpected("Schrijven mislukt: " + fout_tekst(s.error()));
            geschreven += c;
            // A fill pattern is the same in every chunk: the buffer already holds it.
            if (nog_een && gegenereerd) std::swap(buffer, volgende);
        }
        if (auto s = platform::spoel(*bestand); !s) return tl::unexpected(schrijffout_melding(s.error()));
    }
    *bestand = platform::Bestand();
    buffer = {};
    volgende = {};
    auto rechtstreeks = controleer(pad, lengte, n, zaad);
    if (!rechtstreeks) return tl::unexpected(rechtstreeks.error());
    return Overschreven{lengte, *rechtstreeks};
}

tl::expected<bool, std::string> controleer(const std::string& pad, uint64_t lengte, uint32_t n, uint64_t zaad) {
    bool rechtstreeks = true;
    auto bestand = platform::open_rechtstreeks_lezen(pad);
    if (!bestand) {
        rechtstreeks = false;
        bestand = platform::open_gedeeld_lezen(pad);
        if (!bestand) return tl::unexpected(fmt::format("Controle: openen mislukt ({})", fout_tekst(bestand.error())));
    }
    std::vector<uint8_t> verwacht(PATROON_EENHEID);
    auto stuk_lengte = [&](uint64_t stuk) {
        return static_cast<size_t>(std::min<uint64_t>(lengte - stuk * PATROON_EENHEID, PATROON_EENHEID));
    };
    const bool gegenereerd = n >= 2;
    // The generated pattern is the slowest part here: it is made and compared in parts of DEEL bytes
    // by this thread and a few makers, so that the disk, not the generator, sets the pace.
    std::vector<std::unique_ptr<Helper>> makers;
    if (gegenereerd && lengte > DEEL)
        for (unsigned m = 1; m < rekendraden(MAKERS); ++m) makers.push_back(std::make_unique<Helper>());

    // The disk reads ahead on its own thread while this one makes and compares the expected bytes.
    const uint64_t stukken = lengte / PATROON_EENHEID + (lengte % PATROON_EENHEID != 0);
    std::optional<Voorlezer> voorlezer;
    auto begin_lezen = [&] {
        voorlezer.reset();
        voorlezer.emplace(
            [&](uint64_t stuk, uint8_t* buffer) {
                return lees_stuk(*bestand, rechtstreeks, stuk * PATROON_EENHEID, buffer, stuk_lengte(stuk));
            },
            stukken, PATROON_EENHEID + 8192);
    };
    begin_lezen();
    for (uint64_t stuk = 0; stuk < stukken; ++stuk) {
        size_t c = stuk_lengte(stuk);
        Voorlezer::Stuk gelezen = voorlezer->haal(stuk);
        const uint8_t* terug = gelezen.bytes;
        const tl::expected<size_t, OsFout>& n_gelezen = gelezen.gelezen;
        if (!n_gelezen && rechtstreeks && n_gelezen.error().code == EINVAL) {
            // The file system took the unbuffered open but refuses unbuffered reads: start over through
            // the cache.
            voorlezer.reset();
            auto gedeeld = platform::open_gedeeld_lezen(pad);
            if (!gedeeld) return tl::unexpected(fmt::format("Controle: openen mislukt ({})", fout_tekst(gedeeld.error())));
            bestand = std::move(gedeeld);
            rechtstreeks = false;
            begin_lezen();
            stuk = static_cast<uint64_t>(-1);
            continue;
        }
        if (!n_gelezen) return tl::unexpected(fmt::format("Controle: lezen mislukt ({})", fout_tekst(n_gelezen.error())));
        std::span<uint8_t> deel(verwacht.data(), c);
        const uint32_t laatste = n == 0 ? 0 : n - 1;
        bool gelijk = *n_gelezen >= c;
        if (gelijk && !makers.empty() && c > DEEL) {
            // Part d of the chunk goes to participant d mod (makers + 1); the caller is participant 0.
            const size_t wie_totaal = makers.size() + 1;
            auto maak_en_vergelijk = [&, deel, stuk, terug, c](size_t wie) {
                bool ok = true;
                for (size_t van = wie * DEEL; van < c; van += wie_totaal * DEEL) {
                    const size_t stuk_deel = std::min(DEEL, c - van);
                    vul_patroon_deel(deel.subspan(van, stuk_deel), laatste, n, zaad, stuk, van);
                    ok = ok && std::memcmp(terug + van, deel.data() + van, stuk_deel) == 0;
                }
                return ok;
            };
            std::vector<char> gelijk_deel(makers.size(), 0);
            for (size_t m = 0; m < makers.size(); ++m)
                makers[m]->start([&, m] { gelijk_deel[m] = maak_en_vergelijk(m + 1); });
            gelijk = maak_en_vergelijk(0);
            for (size_t m = 0; m < makers.size(); ++m) {
                makers[m]->wacht();
                gelijk = gelijk && gelijk_deel[m];
            }
        } else if (gelijk) {
            vul_patroon(deel, laatste, n, zaad, stuk);
            gelijk = std::memcmp(terug, deel.data(), c) == 0;
        }
        if (!gelijk) return tl::unexpected(std::string(ANDERE_GEGEVENS));
    }
    return rechtstreeks;
}

std::string hernoem_willekeurig(const std::string& pad) {
    auto [map, naam] = splits(pad);
    if (naam.empty() || naam == "/") return pad;  // a root or an empty path has no folder to rename in
    size_t k = naam == ".." || naam == "." ? 8 : std::clamp<size_t>(tekens(naam), 1, 200);
    for (char cijfer = '0'; cijfer <= '9'; ++cijfer) {
        std::string kandidaat = samen(map, std::string(k, cijfer));
        if (platform::lees_kenmerken(kandidaat, false)) continue;  // something has that name already
        if (platform::hernoem(pad, kandidaat)) return kandidaat;
    }
    return pad;
}

tl::expected<std::vector<std::string>, OsFout> map_inhoud(const std::string& map) {
    auto open = platform::open_map(map);
    if (!open) return tl::unexpected(open.error());
    auto namen = platform::namen_in_map(*open);
    if (!namen) return tl::unexpected(namen.error());
    std::vector<std::string> paden;
    paden.reserve(namen->size());
    for (const auto& naam : *namen) paden.push_back(samen(map, naam));
    return paden;
}

std::string schrijffout_melding(const OsFout& fout) {
    return "Wegschrijven naar de schijf mislukt: " + fout_tekst(fout);
}

tl::expected<Overschreven, std::string> vernietig_bestand(const std::string& pad, uint32_t n) {
    if (auto k = platform::lees_kenmerken(pad, false)) {
        if (k->reparse()) {
            // The link itself goes; what it points to is never touched.
            auto als_bestand = platform::verwijder_bestand(pad);
            if (als_bestand) return Overschreven{0, true};
            // A file mounted over this name: it stays, and so does what it shows.
            if (!k->link && !k->map) return tl::unexpected(fout_tekst(als_bestand.error()));
            auto als_map = platform::verwijder_map(pad);
            if (!als_map) return tl::unexpected(fout_tekst(als_map.error()));
            return Overschreven{0, true};
        }
        if (k->gecomprimeerd)
            return tl::unexpected(std::string(
                "Gecomprimeerd bestand: overschrijven komt niet op dezelfde plek terecht. Haal eerst de compressie "
                "weg (Eigenschappen → Geavanceerd) of verwijder het gewoon en wis daarna de vrije ruimte."));
        if (k->sparse)
            return tl::unexpected(std::string(
                "Sparse bestand: niet alle delen staan op de schijf. Verwijder het gewoon en wis daarna de vrije ruimte."));
        if (k->versleuteld)
            return tl::unexpected(std::string("Versleuteld bestand (EFS): verwijder het gewoon en wis daarna de vrije ruimte."));
        // Overwriting would reach every other name of the data, which the user did not choose.
        if (k->gewoon && k->namen > 1) return tl::unexpected(std::string(MEER_NAMEN));
        // Named streams come first, as the main stream must stay until every stream is gone. The only
        // ones this platform can find are those an ntfs-3g mount shows as extended attributes, and
        // those it rewrites by giving the stream new clusters whenever it is kept outside its file
        // record: the old bytes would stay behind on the volume. So a file that has them is left
        // whole, its read-only attribute included, and not counted.
        if (auto stromen = platform::benoemde_stromen(pad); !stromen.empty())
            return tl::unexpected(fmt::format("Stroom {}: {}", stromen.front(), STROOM_NIET_TER_PLEKKE));
        if (k->alleen_lezen || k->systeem) (void)platform::maak_schrijfbaar(pad);
    }
    uint64_t cs = clustergrootte_van(pad);
    auto hoofd = overschrijf(pad, n, cs);
    if (!hoofd) return hoofd;
    if (auto leeg = platform::open_gedeeld_schrijven(pad)) {
        (void)platform::zet_lengte(*leeg, 0);
        (void)platform::spoel(*leeg);
    }
    std::string nieuw = hernoem_willekeurig(pad);
    if (auto weg = platform::verwijder_bestand(nieuw); !weg)
        return tl::unexpected("Overschreven en gecontroleerd, maar verwijderen mislukt: " + fout_tekst(weg.error()));
    return hoofd;
}

bool vernietig_een(const std::string& pad, uint32_t n, WisVerslag& verslag, const PadMelder& melder) {
    if (melder) melder(pad);
    auto eigen = platform::lees_kenmerken(pad, false);
    auto gevolgd = platform::lees_kenmerken(pad, true);
    bool is_map = (!eigen || !eigen->reparse()) && gevolgd && gevolgd->map && !gevolgd->link && !gevolgd->koppelpunt;
    std::string tekst = geldige_utf8(pad);
    if (is_map) {
        auto inhoud = map_inhoud(pad);
        if (!inhoud) {
            verslag.overgeslagen.emplace_back(tekst, fout_tekst(inhoud.error()));
            return false;
        }
        bool alles = true;
        for (const auto& item : *inhoud) alles = vernietig_een(item, n, verslag, melder) && alles;
        if (!alles) return false;
        // A folder's own named streams would be freed unwritten by its removal, as a file's would.
        if (auto stromen = platform::benoemde_stromen(pad); !stromen.empty()) {
            verslag.overgeslagen.emplace_back(tekst, fmt::format("Stroom {}: {}", stromen.front(), MAPSTROOM_NIET_TER_PLEKKE));
            return false;
        }
        std::string nieuw = hernoem_willekeurig(pad);
        if (auto weg = platform::verwijder_map(nieuw); !weg) {
            verslag.overgeslagen.emplace_back(tekst, "Map leeg gemaakt, maar niet verwijderd: " + fout_tekst(weg.error()));
            return false;
        }
        return true;
    }
    auto uit = vernietig_bestand(pad, n);
    if (!uit) {
        verslag.overgeslagen.emplace_back(tekst, uit.error());
        return false;
    }
    verslag.gewist += 1;
    verslag.bytes += uit->bytes;
    if (uit->rechtstreeks) verslag.gecontroleerd += 1;
    return true;
}

WisVerslag vernietig_prullenbak(const std::vector<Vondst>& vondsten, uint32_t n) {
    WisVerslag verslag;
    if (n == 0) n = 1;
    static const char* const BAKKEN[] = {"$recycle.bin", "#recycle", "@recycle", ".recycle", "network trash folder"};
    const PadMelder stil = [](const std::string&) {};
    for (const auto& vondst : vondsten) {
        const auto* pad = std::get_if<Pad>(&vondst.inhoud);
        if (pad == nullptr) {
            verslag.overgeslagen.emplace_back(vondst.naam, "niet in een prullenbak");
            continue;
        }
        std::string klein = kleine_letters(pad->pad);
        bool in_bak = std::any_of(std::begin(BAKKEN), std::end(BAKKEN),
                                  [&](const char* woord) { return klein.find(woord) != std::string::npos; });
        if (!in_bak || vondst.herkomst != Herkomst::Prullenbak) {
            verslag.overgeslagen.emplace_back(vondst.naam, "alleen-lezen");
            continue;
        }
        uint32_t voor = verslag.gewist;
        if (vernietig_een(pad->pad, n, verslag, stil)) {
            verslag.gewist = voor + 1;
            verslag.gewiste_ids.push_back(vondst.id);
            auto [map, naam] = splits(pad->pad);
            if (naam.size() >= 2 && naam[0] == '$' && naam[1] == 'R') {
                std::string index = samen(map, "$I" + naam.substr(2));
                if (platform::lees_kenmerken(index, false)) {
                    WisVerslag terzijde;
                    vernietig_een(index, 1, terzijde, stil);
                }
            }
        } else {
            verslag.gewist = voor;
            if (!verslag.overgeslagen.empty()) verslag.overgeslagen.back().first = vondst.naam;
        }
    }
    return verslag;
}

WisVerslag vernietig_lijst(const std::vector<std::string>& paden, uint32_t n, const PadMelder& melder) {
    n = std::clamp<uint32_t>(n, 1, 7);
    WisVerslag verslag;
    for (const auto& pad : paden) {
        if (auto reden = verboden_reden(pad)) {
            verslag.overgeslagen.emplace_back(geldige_utf8(pad), *reden);
        } else if (!platform::lees_kenmerken(pad, false)) {
            verslag.overgeslagen.emplace_back(geldige_utf8(pad), "Bestaat niet (meer).");
        } else {
            vernietig_een(pad, n, verslag, melder);
        }
    }
    return verslag;
}

}  // namespace kern
