// The quick scan on volumes written and emptied by ntfs-3g: folders rebuilt, states judged from the
// bitmap and the first bytes, and byte patches where no tool makes the condition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "kern/bytes.hpp"
#include "kern/partities.hpp"
#include "ntfs_hulp.hpp"

namespace {

using kern::Herkomst;
using kern::Staat;
using ntfs_hulp::zoek;

const char* HOOFDSCRIPT = R"(
mkdir -p docs/oud weg/diep
head -c 100000 /dev/urandom > docs/oud/rapport.bin
{ printf '\xff\xd8\xff\xe0'; head -c 40000 /dev/urandom; } > foto.jpg
touch -d @1600000000 foto.jpg
{ printf 'PK\x03\x04'; head -c 40000 /dev/urandom; } > nep.jpg
head -c 40000 /dev/zero > nullen.bin
echo klein > klein.txt
head -c 30000 /dev/urandom > weg/diep/binnen.bin
head -c 30000 /dev/urandom > 'Überstunden März.bin'
head -c 5000 /dev/urandom > LangeNaamBestand.dat
setfattr -n system.ntfs_dos_name -v 'LANGEN~1.DAT' LangeNaamBestand.dat
head -c 20000 /dev/urandom > blijft.bin
mkdir ../orig && cp -r docs weg foto.jpg nep.jpg klein.txt 'Überstunden März.bin' LangeNaamBestand.dat ../orig/
)";
const char* WISSCRIPT = R"(
rm -r docs/oud/rapport.bin foto.jpg nep.jpg nullen.bin klein.txt weg 'Überstunden März.bin' LangeNaamBestand.dat
)";

class HoofdVolume : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ntfs_hulp::kan_bouwen()) return;
        map_ = new hulp::TijdelijkeMap;
        beeld_ = ntfs_hulp::bouw_volume(map_->pad, "hoofd", {HOOFDSCRIPT, WISSCRIPT});
    }
    static void TearDownTestSuite() {
        delete map_;
        map_ = nullptr;
    }
    void SetUp() override { NTFS_VEREIST(); }
    static inline hulp::TijdelijkeMap* map_ = nullptr;
    static inline std::filesystem::path beeld_;
};

TEST_F(HoofdVolume, ElkVerwijderdBestandMetMapStaatEnOpmerking) {
    auto bron = ntfs_hulp::open_beeld(beeld_);
    auto s = ntfs_hulp::scan(bron);
    struct Verwacht {
        std::string naam, map;
        Staat staat;
        int intact;
        std::string opm;
        bool resident;
    };
    const std::vector<Verwacht> verwacht = {
        {"rapport.bin", "\\docs\\oud", Staat::Goed, 100, "", false},
        {"foto.jpg", "\\", Staat::Goed, 100, "", false},
        {"nep.jpg", "\\", Staat::Overschreven, 0, "inhoud overschreven (begin past niet bij de soort)", false},
        {"nullen.bin", "\\", Staat::Overschreven, 0, "inhoud is nullen (gewist)", false},
        {"klein.txt", "\\", Staat::Goed, 100, "", true},
        // the folders were deleted with it: their records moved on by one, the path stays
        {"binnen.bin", "\\weg\\diep", Staat::Goed, 100, "", false},
        {"Überstunden März.bin", "\\", Staat::Goed, 100, "", false},
        {"LangeNaamBestand.dat", "\\", Staat::Goed, 100, "", false},
    };
    EXPECT_EQ(s.vondsten.size(), verwacht.size());
    for (const auto& w : verwacht) {
        const kern::Vondst* v = zoek(s.vondsten, w.naam);
        ASSERT_NE(v, nullptr) << w.naam;
        EXPECT_EQ(v->map, w.map) << w.naam;
        EXPECT_EQ(v->staat, w.staat) << w.naam;
        EXPECT_EQ(v->intact, w.intact) << w.naam;
        EXPECT_EQ(v->opm, w.opm) << w.naam;
        EXPECT_EQ(v->herkomst, Herkomst::Snel) << w.naam;
        EXPECT_EQ(v->id, 0u) << w.naam;
        EXPECT_EQ(std::holds_alternative<kern::InTabel>(v->inhoud), w.resident) << w.naam;
        EXPECT_EQ(v->plek.has_value(), !w.resident) << w.naam;
        if (v->plek) {
            EXPECT_EQ(*v->plek % s.volume.clustergrootte, 0u) << w.naam;
        }
    }
    EXPECT_EQ(zoek(s.vondsten, "LANGEN~1.DAT"), nullptr);
    EXPECT_EQ(zoek(s.vondsten, "blijft.bin"), nullptr);
    const auto* foto = zoek(s.vondsten, "foto.jpg");
    EXPECT_EQ(foto->gewijzigd, 1600000000);
    EXPECT_EQ(foto->ext, "jpg");
    EXPECT_EQ(foto->soort, kern::Soort::Foto);
    EXPECT_EQ(foto->grootte, 40004u);

    ASSERT_FALSE(s.voortgang.empty());
    for (const auto& v : s.voortgang) EXPECT_EQ(v.fase, "snel");
    EXPECT_EQ(s.voortgang.back().promille, 1000u);
    uint64_t totaal = s.volume.mft_grootte / s.volume.recordgrootte;
    EXPECT_EQ(s.voortgang.back().tekst, fmt::format("{} van {} records", totaal, totaal));
}

TEST_F(HoofdVolume, OokBestaandGeeftBestaandeBestandenHeel) {
    auto bron = ntfs_hulp::open_beeld(beeld_);
    auto s = ntfs_hulp::scan(bron, true);
    const kern::Vondst* blijft = zoek(s.vondsten, "blijft.bin");
    ASSERT_NE(blijft, nullptr);
    EXPECT_EQ(blijft->herkomst, Herkomst::Bestaand);
    EXPECT_EQ(blijft->staat, Staat::Goed);
    EXPECT_EQ(blijft->intact, 100);
    EXPECT_NE(zoek(s.vondsten, "rapport.bin"), nullptr);
}

TEST_F(HoofdVolume, ZonderBitmapIsNietsBeoordeeldBehalveResident) {
    auto data = hulp::lees_bestand(beeld_);
    auto boot = kern::Bytes(data).first(512);
    uint64_t mft = kern::lees_u64_le(boot, 48) * 4096;
    data[mft + 6 * 1024 + 510] ^= 0xFF;  // a torn write in the bitmap's record
    auto bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(data), data.size(), "zonder");
    auto s = ntfs_hulp::scan(bron);
    ASSERT_FALSE(s.volume.bitmap);
    ASSERT_FALSE(s.vondsten.empty());
    for (const auto& v : s.vondsten) {
        bool resident = std::holds_alternative<kern::InTabel>(v.inhoud);
        EXPECT_EQ(v.staat, resident ? Staat::Goed : Staat::Onbekend) << v.naam;
        EXPECT_EQ(v.intact, resident ? 100 : 0) << v.naam;
    }
}

// The bitmap's first run, read the way the volume describes it.
size_t bitmap_offset(const std::vector<uint8_t>& data, const kern::NtfsVolume& volume) {
    std::vector<uint8_t> record(data.begin() + static_cast<std::ptrdiff_t>(volume.mft_stukken.front().lcn * 4096 + 6 * 1024),
                                data.begin() + static_cast<std::ptrdiff_t>(volume.mft_stukken.front().lcn * 4096 + 7 * 1024));
    EXPECT_TRUE(kern::fixups_toepassen(record));
    for (const auto& a : kern::attributen(record))
        if (a.code == 0x80 && a.niet_resident) return static_cast<size_t>(a.stukken.front().lcn * 4096);
    ADD_FAILURE() << "geen bitmap";
    return 0;
}

TEST_F(HoofdVolume, BezetteClustersMakenDeelsOfOverschreven) {
    auto origineel = hulp::lees_bestand(beeld_);
    auto bron = ntfs_hulp::open_beeld(beeld_);
    auto s = ntfs_hulp::scan(bron);
    const auto* rapport = zoek(s.vondsten, "rapport.bin");  // 100000 bytes: 25 clusters
    ASSERT_NE(rapport, nullptr);
    const auto& runs = std::get<kern::Stukken>(rapport->inhoud).stukken;
    ASSERT_EQ(runs.size(), 1u);
    const kern::Stuk run = runs.front();
    ASSERT_EQ(run.aantal, 25u);
    size_t bm = bitmap_offset(origineel, s.volume);
    auto zet_bits = [&](uint64_t van, uint64_t aantal) {
        auto data = origineel;
        for (uint64_t c = run.lcn + van; c < run.lcn + van + aantal; ++c) data[bm + c / 8] |= 1 << (c % 8);
        return data;
    };
    struct Geval {
        uint64_t van, aantal;
        Staat staat;
        int intact;
        std::string opm;
    };
    // The first cluster in use: no content check. A later one in use: the first bytes are still read.
    const std::vector<Geval> gevallen = {
        {5, 5, Staat::Deels, 80, ""},
        {0, 24, Staat::Deels, 4, ""},
        {0, 25, Staat::Overschreven, 0, ""},
    };
    for (const auto& g : gevallen) {
        auto data = zet_bits(g.van, g.aantal);
        auto b = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::move(data)), origineel.size(), "bits");
        auto t = ntfs_hulp::scan(b);
        const auto* v = zoek(t.vondsten, "rapport.bin");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->staat, g.staat) << g.van << "+" << g.aantal;
        EXPECT_EQ(v->intact, g.intact) << g.van << "+" << g.aantal;
        EXPECT_EQ(v->opm, g.opm) << g.van << "+" << g.aantal;
    }
}

// Offset in the record of the first non-resident unnamed data attribute.
size_t data_attribuut(const std::vector<uint8_t>& data, size_t record) {
    size_t pos = record + kern::lees_u16_le(data, record + 20);
    while (kern::lees_u32_le(data, pos) != 0xFFFFFFFF) {
        if (kern::lees_u32_le(data, pos) == 0x80 && data[pos + 8] == 1 && data[pos + 9] == 0) return pos;
        pos += kern::lees_u32_le(data, pos + 4);
    }
    ADD_FAILURE() << "geen data-attribuut";
    return 0;
}

TEST_F(HoofdVolume, MinderStukkenDanDeGrootteVraagtIsOnvolledig) {
    auto data = hulp::lees_bestand(beeld_);
    auto record = ntfs_hulp::record_met_naam(data, "rapport.bin");
    ASSERT_TRUE(record);
    size_t attr = data_attribuut(data, *record);
    ASSERT_NE((attr + 48) % 512, 504u);  // the size field must not hold a stride's last two bytes
    uint64_t groot = 1000000;
    std::memcpy(data.data() + attr + 48, &groot, 8);
    auto bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(data), data.size(), "onvolledig");
    auto s = ntfs_hulp::scan(bron);
    const auto* v = zoek(s.vondsten, "rapport.bin");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->grootte, groot);
    EXPECT_EQ(v->staat, Staat::Deels);
    EXPECT_EQ(v->opm, "onvolledig (stukken ontbreken)");
}

// A file's record, repaired, with where its data attribute (the record's last) keeps its run list.
struct DataRecord {
    std::vector<uint8_t> record;
    size_t attr = 0;
    size_t runs = 0;
    // The run-list bytes that fit, with the list's end, the attribute's padding and the end marker.
    size_t ruimte() const { return record.size() - 8 - 8 - 1 - runs; }
};

DataRecord data_record(const std::vector<uint8_t>& data, size_t plek) {
    DataRecord r;
    r.record.assign(data.begin() + static_cast<std::ptrdiff_t>(plek), data.begin() + static_cast<std::ptrdiff_t>(plek + 1024));
    EXPECT_TRUE(kern::fixups_toepassen(r.record));
    r.attr = data_attribuut(r.record, 0);
    EXPECT_EQ(kern::lees_u32_le(r.record, r.attr + kern::lees_u32_le(r.record, r.attr + 4)), 0xFFFFFFFFu)
        << "data is niet de laatste";
    r.runs = r.attr + kern::lees_u16_le(r.record, r.attr + 32);
    return r;
}

// Writes the record back to the volume at plek with `runs` as its data's run list, the update
// sequence put back so that the record reads as it would from a disk.
void zet_runlijst(std::vector<uint8_t>& data, size_t plek, DataRecord r, const std::vector<uint8_t>& runs) {
    ASSERT_LE(runs.size(), r.ruimte());
    auto& record = r.record;
    std::copy(runs.begin(), runs.end(), record.begin() + static_cast<std::ptrdiff_t>(r.runs));
    size_t pos = r.runs + runs.size();
    record[pos++] = 0;
    const size_t eind = (pos + 7) & ~size_t{7};
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(pos), record.begin() + static_cast<std::ptrdiff_t>(eind), 0);
    const uint32_t lengte = static_cast<uint32_t>(eind - r.attr);
    std::memcpy(record.data() + r.attr + 4, &lengte, 4);
    const uint32_t einde = 0xFFFFFFFF, in_gebruik = static_cast<uint32_t>(eind + 8);
    std::memcpy(record.data() + eind, &einde, 4);
    std::memcpy(record.data() + 24, &in_gebruik, 4);
    const size_t usa = kern::lees_u16_le(record, 4);
    for (size_t k = 0; k < 2; ++k) {
        record[usa + 2 + 2 * k] = record[512 * k + 510];
        record[usa + 3 + 2 * k] = record[512 * k + 511];
        record[512 * k + 510] = record[usa];
        record[512 * k + 511] = record[usa + 1];
    }
    std::copy(record.begin(), record.end(), data.begin() + static_cast<std::ptrdiff_t>(plek));
}

// A record whose run list names its clusters again and again (hundreds of runs in one record) keeps
// one naming of each cluster: the repeats become one sparse stretch of the same length, so a table
// full of such records costs memory for what the volume holds, not for what the records claim.
TEST_F(HoofdVolume, HerhaaldeStukkenWordenEenGatVanDezelfdeLengte) {
    auto data = hulp::lees_bestand(beeld_);
    auto plek = ntfs_hulp::record_met_naam(data, "rapport.bin");
    ASSERT_TRUE(plek);
    const DataRecord r = data_record(data, *plek);
    const auto echt = kern::lees_runlijst(std::span<const uint8_t>(r.record).subspan(r.runs));
    ASSERT_EQ(echt.stukken.size(), 1u);
    const uint64_t aantal = echt.stukken.front().aantal;
    ASSERT_LT(aantal, 256u);
    // The first run as it is, then the same clusters again with an offset of 0, as often as fit.
    const uint8_t kop = r.record[r.runs];
    std::vector<uint8_t> runs(r.record.begin() + static_cast<std::ptrdiff_t>(r.runs),
                              r.record.begin() + static_cast<std::ptrdiff_t>(r.runs + 1 + (kop & 0x0F) + (kop >> 4)));
    size_t herhaald = 0;
    for (; runs.size() + 3 <= r.ruimte(); ++herhaald) runs.insert(runs.end(), {0x11, static_cast<uint8_t>(aantal), 0});
    zet_runlijst(data, *plek, r, runs);
    ASSERT_GT(herhaald, 150u);

    auto bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(data), data.size(), "herhaald");
    auto s = ntfs_hulp::scan(bron);
    const auto* v = zoek(s.vondsten, "rapport.bin");
    ASSERT_NE(v, nullptr);
    const auto* stukken = std::get_if<kern::Stukken>(&v->inhoud);
    ASSERT_NE(stukken, nullptr);
    EXPECT_EQ(stukken->stukken, (kern::StukLijst{echt.stukken.front(), kern::Stuk{false, 0, aantal * herhaald}}));
    EXPECT_EQ(v->staat, Staat::Goed);
    EXPECT_EQ(v->intact, 100);
}

// A record full of runs of distinct clusters (one cluster each, sparse and present by turns, as many
// as a record holds): the result keeps every one of them, and holds them in no more bytes than the
// record spent on them, so a file table of such records costs memory in proportion to its own size.
TEST_F(HoofdVolume, VeleStukkenKostenNietMeerDanHunRecord) {
    auto data = hulp::lees_bestand(beeld_);
    auto plek = ntfs_hulp::record_met_naam(data, "rapport.bin");
    ASSERT_TRUE(plek);
    const DataRecord r = data_record(data, *plek);
    std::vector<uint8_t> runs = {0x21, 1, 100, 0};  // one cluster at 100
    while (runs.size() + 5 <= r.ruimte()) runs.insert(runs.end(), {0x01, 1, 0x11, 1, 2});
    zet_runlijst(data, *plek, r, runs);
    const auto geschreven = kern::lees_runlijst(runs);
    ASSERT_GT(geschreven.stukken.size(), 200u);

    auto bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(data), data.size(), "vele");
    auto s = ntfs_hulp::scan(bron);
    const auto* v = zoek(s.vondsten, "rapport.bin");
    ASSERT_NE(v, nullptr);
    const auto& stukken = std::get<kern::Stukken>(v->inhoud).stukken;
    EXPECT_EQ(std::vector<kern::Stuk>(stukken.begin(), stukken.end()),
              std::vector<kern::Stuk>(geschreven.stukken.begin(), geschreven.stukken.end()));
    EXPECT_LE(stukken.opslag_bytes(), s.volume.recordgrootte);
}

TEST(SnelleScan, VerlorenMapNaHergebruikVanHetMaprecord) {
    NTFS_VEREIST();
    hulp::TijdelijkeMap map;
    auto beeld = ntfs_hulp::bouw_volume(map.pad, "verloren",
                                        {"mkdir -p a/b && head -c 30000 /dev/urandom > a/b/c.bin", "rm -r a", "mkdir x"});
    auto s = ntfs_hulp::scan(ntfs_hulp::open_beeld(beeld));
    const auto* c = zoek(s.vondsten, "c.bin");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->map, "\\[verloren map]\\b");
}

TEST(SnelleScan, VolgeschrevenVolumeMaaktAllesOverschreven) {
    NTFS_VEREIST();
    hulp::TijdelijkeMap map;
    auto beeld = ntfs_hulp::bouw_volume(
        map.pad, "vol",
        // "vul" exists before weg.bin goes, so its record is not taken for the filler
        {"head -c 1000000 /dev/urandom > weg.bin && touch vul", "rm weg.bin",
         "dd if=/dev/urandom of=vul bs=64k conv=notrunc oflag=append status=none || true"}, 8);
    auto s = ntfs_hulp::scan(ntfs_hulp::open_beeld(beeld));
    const auto* v = zoek(s.vondsten, "weg.bin");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->staat, Staat::Overschreven);
    EXPECT_EQ(v->intact, 0);
    EXPECT_EQ(v->opm, "");
}

TEST(SnelleScan, GecomprimeerdEnEenBestandDatSparseBegint) {
    NTFS_VEREIST();
    hulp::TijdelijkeMap map;
    auto beeld = ntfs_hulp::bouw_volume(map.pad, "comp",
                                        {"mkdir z && setfattr -n system.ntfs_attrib_be -v 0x00000800 z && "
                                         "yes hallo | head -c 200000 > z/comp.txt && "
                                         // a hole first, then data that is no JPEG
                                         "dd if=/dev/urandom of=gat.jpg bs=4096 seek=20 count=2 status=none",
                                         "rm -r z gat.jpg"},
                                        16, "compression");
    auto s = ntfs_hulp::scan(ntfs_hulp::open_beeld(beeld));
    const auto* comp = zoek(s.vondsten, "comp.txt");
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->staat, Staat::Onbekend);
    EXPECT_EQ(comp->opm, "NTFS-gecomprimeerd");
    EXPECT_EQ(std::get<kern::Melding>(comp->inhoud).tekst,
              "Dit bestand was gecomprimeerd door Windows; dat kan NorviSalv 0.1 nog niet terugzetten.");
    EXPECT_FALSE(comp->plek);
    const auto* gat = zoek(s.vondsten, "gat.jpg");
    ASSERT_NE(gat, nullptr);
    // Its first present cluster holds no JPEG start, but that is not where the file begins.
    EXPECT_EQ(gat->staat, Staat::Goed);
    EXPECT_EQ(gat->opm, "");
    ASSERT_TRUE(gat->plek);
    EXPECT_FALSE(std::get<kern::Stukken>(gat->inhoud).stukken.front().aanwezig);
}

TEST(SnelleScan, StopNaDeEerstePartijGeeftDieKandidatenBeoordeeld) {
    NTFS_VEREIST();
    hulp::TijdelijkeMap map;
    // 4096-byte records: 1024 to a batch, so 1200 files need two batches.
    auto beeld = ntfs_hulp::bouw_volume(map.pad, "stop",
                                        {"for i in $(seq 1 1200); do echo $i > f$i.txt; done", "rm f*.txt"}, 64, "",
                                        "-s 4096");
    auto bron = ntfs_hulp::open_beeld(beeld);
    auto volume = kern::ntfs_open(bron);
    ASSERT_TRUE(volume) << volume.error();
    ASSERT_EQ(volume->recordgrootte, 4096u);
    std::atomic<bool> stop{false};
    std::vector<kern::Voortgang> voortgang;
    auto vondsten = kern::snelle_scan(*volume, bron, false, stop, [&](kern::Voortgang v, std::vector<kern::Vondst>) {
        voortgang.push_back(v);
        stop = true;
    });
    ASSERT_EQ(voortgang.size(), 1u);
    EXPECT_EQ(voortgang[0].tekst.rfind("1024 van ", 0), 0u) << voortgang[0].tekst;
    EXPECT_LT(voortgang[0].promille, 1000u);
    EXPECT_EQ(vondsten.size(), voortgang[0].gevonden);
    EXPECT_GT(vondsten.size(), 900u);
    EXPECT_LT(vondsten.size(), 1024u);
    for (const auto& v : vondsten) EXPECT_EQ(v.staat, Staat::Goed) << v.naam;

    stop = false;
    auto alles = kern::snelle_scan(*volume, bron, false, stop, [](kern::Voortgang, std::vector<kern::Vondst>) {});
    EXPECT_EQ(alles.size(), 1200u);
}

// Offset in the record of the value of its first file-name attribute.
size_t naam_waarde(const std::vector<uint8_t>& data, size_t record) {
    size_t pos = record + kern::lees_u16_le(data, record + 20);
    while (kern::lees_u32_le(data, pos) != 0xFFFFFFFF) {
        if (kern::lees_u32_le(data, pos) == 0x30) return pos + kern::lees_u16_le(data, pos + 20);
        pos += kern::lees_u32_le(data, pos + 4);
    }
    ADD_FAILURE() << "geen naam";
    return 0;
}

TEST(SnelleScan, EenMapDieZijnEigenOuderIsStoptNa64Namen) {
    NTFS_VEREIST();
    hulp::TijdelijkeMap map;
    auto beeld = ntfs_hulp::bouw_volume(map.pad, "kring",
                                        {"mkdir -p a/lus && head -c 9000 /dev/urandom > a/lus/f.bin", "rm -r a"}, 16);
    auto data = hulp::lees_bestand(beeld);
    auto record = ntfs_hulp::record_met_naam(data, "lus");
    ASSERT_TRUE(record);
    // The folder's parent reference becomes its own: record number and the sequence it has now,
    // minus one as a deleted folder's children carry it.
    auto boot = kern::Bytes(data).first(512);
    uint64_t mft = kern::lees_u64_le(boot, 48) * 4096;
    uint64_t nummer = (*record - mft) / 1024;
    uint16_t volgnummer = static_cast<uint16_t>(kern::lees_u16_le(data, *record + 16) - 1);
    uint64_t ref = nummer | static_cast<uint64_t>(volgnummer) << 48;
    size_t waarde = naam_waarde(data, *record);
    ASSERT_NE(waarde % 512, 504u);
    std::memcpy(data.data() + waarde, &ref, 8);
    auto bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(data), data.size(), "kring");
    auto s = ntfs_hulp::scan(bron);
    const auto* f = zoek(s.vondsten, "f.bin");
    ASSERT_NE(f, nullptr);
    std::string verwacht;
    for (int i = 0; i < 64; ++i) verwacht += "\\lus";
    EXPECT_EQ(f->map, verwacht);
}

}  // namespace

namespace {

// Every field of a result, its data included, as one line: two walks agree when their lines do.
std::string volledig(const kern::Vondst& v) {
    std::string inhoud;
    if (const auto* t = std::get_if<kern::InTabel>(&v.inhoud)) inhoud = fmt::format("tabel {}", fmt::join(t->bytes, ","));
    if (const auto* s = std::get_if<kern::Stukken>(&v.inhoud)) {
        inhoud = fmt::format("stukken {} {} {}", s->clustergrootte, s->grootte, s->geldig);
        for (const auto& st : s->stukken) inhoud += fmt::format(" {}:{}:{}", st.aanwezig, st.lcn, st.aantal);
    }
    if (const auto* m = std::get_if<kern::Melding>(&v.inhoud)) inhoud = "melding " + m->tekst;
    return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", v.naam, v.map, v.ext, v.opm, v.grootte, v.gewijzigd,
                       static_cast<int>(v.staat), static_cast<int>(v.herkomst), static_cast<int>(v.soort), v.intact,
                       v.plek ? std::to_string(*v.plek) : "-", inhoud);
}

// One quick scan with the given threads, as lines: every result in full and every report.
struct Uitkomst {
    std::vector<std::string> vondsten, meldingen;
};

Uitkomst snel_met(const kern::NtfsVolume& volume, const kern::Bron& bron, bool ook_bestaand, kern::SnelleScanDraden draden) {
    std::atomic<bool> stop{false};
    Uitkomst uit;
    for (const auto& v : kern::snelle_scan(volume, bron, ook_bestaand, stop,
                                            [&](kern::Voortgang p, std::vector<kern::Vondst>) {
                                                uit.meldingen.push_back(
                                                    fmt::format("{} {} {} {}", p.fase, p.promille, p.gevonden, p.tekst));
                                            },
                                            draden))
        uit.vondsten.push_back(volledig(v));
    return uit;
}

// Every way of spreading the work over threads gives what one thread doing everything in turn gives
// (reads side by side or in turn, first clusters during the walk or after it, any number of threads),
// with the image in the system's cache and out of it (then reads that wait for the disk go in turn).
void vergelijk_draden(const std::filesystem::path& beeld, const kern::Bron& bron, const kern::NtfsVolume& volume,
                      bool ook_bestaand, const Uitkomst& een) {
    for (kern::SnelleScanDraden draden : {kern::SnelleScanDraden{.lezers = 8, .kijkers = 32, .vooraf = true},
                                          kern::SnelleScanDraden{.lezers = 3, .kijkers = 2, .vooraf = true},
                                          kern::SnelleScanDraden{.lezers = 1, .kijkers = 1, .vooraf = true},
                                          kern::SnelleScanDraden{.lezers = 8, .kijkers = 32, .vooraf = false}}) {
        for (bool koud : {false, true}) {
            if (koud) hulp::uit_de_cache(beeld);
            auto veel = snel_met(volume, bron, ook_bestaand, draden);
            const auto wie = fmt::format("{} {} {} {} {} {}", beeld.filename().string(), ook_bestaand, draden.lezers,
                                         draden.kijkers, draden.vooraf, koud);
            EXPECT_EQ(een.vondsten, veel.vondsten) << wie;
            EXPECT_EQ(een.meldingen, veel.meldingen) << wie;
        }
    }
}

constexpr kern::SnelleScanDraden EEN_DRAAD{.lezers = 1, .kijkers = 1, .vooraf = false};

// On a file table of several batches with folders, deleted folders, files in and out of their records,
// files in use, and deleted files whose first bytes fit their type, do not fit it, or are zeros.
TEST(SnelleScan, ManyReadersGiveTheWalkOfOne) {
    NTFS_VEREIST();
    hulp::TijdelijkeMap map;
    // 4096-byte records: 1024 to a batch, so this table takes three.
    auto beeld = ntfs_hulp::bouw_volume(
        map.pad, "lezers",
        {"for d in $(seq 1 8); do mkdir -p map$d/diep; for i in $(seq 1 280); do head -c $(( (i * 7919 + d) % 2500 + 1 )) "
         "/dev/urandom > map$d/b$i.dat; done; echo $d > map$d/diep/x.txt; done",
         "for d in $(seq 1 8); do for i in $(seq 1 30); do n=$(( (i * 4099 + d) % 20000 + 5000 )); case $(( i % 3 )) in "
         "0) { printf '\\xff\\xd8\\xff\\xe0'; head -c $n /dev/urandom; } > map$d/f$i.jpg ;; "
         "1) { printf 'PK\\x03\\x04'; head -c $n /dev/urandom; } > map$d/f$i.jpg ;; "
         "2) head -c $n /dev/zero > map$d/f$i.bin ;; esac; done; done",
         "for d in $(seq 1 8); do rm map$d/b*[13579].dat map$d/f*[13579].*; done; rm -r map3 map7"},
        96, "", "-s 4096");
    auto bron = ntfs_hulp::open_beeld(beeld);
    auto volume = kern::ntfs_open(bron);
    ASSERT_TRUE(volume) << volume.error();
    // The image is this test's own: out of the cache it is out of it (a fixture may be read meanwhile).
    hulp::uit_de_cache(beeld);
    EXPECT_FALSE(kern::klaar_om_te_lezen(bron, 0, bron.lengte));
    for (bool ook_bestaand : {false, true}) {
        const auto een = snel_met(*volume, bron, ook_bestaand, EEN_DRAAD);
        EXPECT_GT(een.vondsten.size(), 1100u);
        EXPECT_EQ(een.meldingen.size(), 3u);
        // The content check has each of its verdicts here, or the comparison would not hold them.
        for (std::string opm : {"|inhoud is nullen (gewist)|", "|inhoud overschreven (begin past niet bij de soort)|", "|jpg||"})
            EXPECT_TRUE(std::any_of(een.vondsten.begin(), een.vondsten.end(),
                                    [&](const std::string& r) { return r.find(opm) != r.npos; }))
                << opm;
        vergelijk_draden(beeld, bron, *volume, ook_bestaand, een);
    }
}

// The same on the fixtures' NTFS volumes, bare and in a partition of a disk image.
TEST(SnelleScan, ManyReadersGiveTheWalkOfOneOnTheFixtures) {
    for (const char* naam : {"ntfs-gewist.img", "ntfs-brokken.img", "ntfs-klein.img", "ntfs-vol.img", "mbr-ntfs2.img",
                             "gpt-ntfs2.img"}) {
        const auto beeld = hulp::fixture(naam);
        auto schijf = ntfs_hulp::open_beeld(beeld);
        const auto partities = kern::lees_partities(schijf);
        ASSERT_FALSE(partities.empty()) << naam;
        auto ntfs = std::find_if(partities.begin(), partities.end(), [](const kern::Partitie& p) { return p.bestandssysteem == "NTFS"; });
        ASSERT_NE(ntfs, partities.end()) << naam;
        const kern::Bron bron = kern::bron_venster(schijf, ntfs->begin, ntfs->lengte);
        auto volume = kern::ntfs_open(bron);
        ASSERT_TRUE(volume) << naam << ": " << volume.error();
        for (bool ook_bestaand : {false, true}) {
            const auto een = snel_met(*volume, bron, ook_bestaand, EEN_DRAAD);
            if (ook_bestaand) {
                EXPECT_FALSE(een.vondsten.empty()) << naam;
            }
            vergelijk_draden(beeld, bron, *volume, ook_bestaand, een);
        }
    }
}

}  // namespace
