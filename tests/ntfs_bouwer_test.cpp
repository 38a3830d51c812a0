// Checks that the NTFS fixtures hold what their manifests claim: live files read back through
// ntfs-3g's own tools, deleted files as Windows leaves them (record not in use, its names and
// data runs kept, the data still there), wiped records really empty, the disks' second partition
// a copy of the volume. The records are read here with a small reader of its own, apart from the
// builder and from the engine.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "hulp/hulp.hpp"
#include "kern/tekst.hpp"

namespace {
namespace fs = std::filesystem;

// Returns the digest as lowercase hex, the form sha256sum prints and the manifest stores, because
// the tests compare digests as plain strings.
std::string sha256_van(const std::vector<uint8_t>& data) {
    unsigned char h[32];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), h, &n, EVP_sha256(), nullptr);
    std::string hex;
    // High nibble first, then low: byte 0xA7 appends "a7".
    for (unsigned i = 0; i < n; i++) hex += "0123456789abcdef"[h[i] >> 4], hex += "0123456789abcdef"[h[i] & 15];
    return hex;
}

// Reads n little-endian bytes, highest first, so 34 12 with n = 2 gives 0x1234. More than 8 bytes
// would not fit the result.
uint64_t le(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; i--) v = v << 8 | p[i];
    return v;
}

// A minimal NTFS record reader over an image held in memory.
struct Volume {
    // Starts at the volume's boot sector, so a cluster number times cs indexes straight into it.
    std::vector<uint8_t> beeld;
    // Bytes per cluster and per file record. The constructor must set both before it calls
    // record().
    uint64_t cs = 0, rs = 0;
    std::vector<std::pair<int64_t, int64_t>> mft;  // (lcn, clusters)

    // One attribute of a record. Either waarde or runs is filled, depending on niet_resident; for
    // a resident one grootte and start_vcn stay 0.
    struct Attr {
        uint32_t type;
        bool niet_resident;
        std::vector<uint8_t> waarde;                     // resident
        std::vector<std::pair<int64_t, int64_t>> runs;   // non-resident; lcn -1 = hole
        uint64_t grootte = 0, start_vcn = 0;
        uint16_t vlaggen = 0;
        uint8_t naamlengte = 0;
    };
    // The other fields mean something only when geldig is true. Bit 0 of vlaggen is "in use";
    // basis is 0 for a base record and otherwise the number of the base record this one extends.
    struct Record {
        bool geldig = false;
        uint16_t seq = 0, vlaggen = 0;
        uint64_t basis = 0;
        std::vector<Attr> attrs;
    };

    // Decodes a run list. The low nibble of each header byte is the size of the length field, the
    // high nibble that of the offset field, and offsets count from the previous run. So 21 18 34
    // 56 gives 0x18 clusters at 0x5634, and 11 30 E0 after it gives 0x30 clusters at 0x5614.
    static std::vector<std::pair<int64_t, int64_t>> runs(const uint8_t* p, const uint8_t* eind) {
        std::vector<std::pair<int64_t, int64_t>> uit;
        int64_t lcn = 0;
        while (p < eind && *p) {
            int l = *p & 15, o = *p >> 4;
            // A malformed or cut-off run ends the list; the runs decoded before it are kept.
            if (l == 0 || l > 8 || o > 8 || p + 1 + l + o > eind) break;
            int64_t aantal = (int64_t)le(p + 1, l);
            if (o == 0) {
                // A hole has no offset field and leaves lcn alone, so the next offset still counts
                // from the last run that has clusters.
                uit.push_back({-1, aantal});
            } else {
                int64_t d = (int64_t)le(p + 1 + l, o);
                // The offset is signed and its last byte carries the sign: a single byte E0 reads
                // as 224, less 256 is -32.
                if (p[l + o] & 0x80) d -= (int64_t)1 << (8 * o);
                lcn += d;
                uit.push_back({lcn, aantal});
            }
            p += 1 + l + o;
        }
        return uit;
    }

    // Turns a record number into a byte position in the file table and walks the table's runs to
    // find it. With 4096-byte clusters and 1024-byte records, record 5 is at 5120; a first run of
    // one cluster takes off 4096, leaving offset 1024 in the second run. The bytes come back as
    // stored, with the sequence numbers still in place. A number past the table gives an empty
    // vector, which callers use as the end.
    std::vector<uint8_t> ruw_record(uint64_t nr) const {
        uint64_t pos = nr * rs;
        for (auto [lcn, n] : mft) {
            if (pos < (uint64_t)n * cs) {
                uint64_t o = lcn * cs + pos;
                return std::vector<uint8_t>(beeld.begin() + o, beeld.begin() + o + rs);
            }
            pos -= n * cs;
        }
        return {};
    }

    Record record(uint64_t nr) const { return ontleed(ruw_record(nr)); }

    // Takes its own copy, because the sector ends are restored in place. Any early return leaves
    // geldig false, so an empty, zeroed or torn record comes back as not valid.
    Record ontleed(std::vector<uint8_t> r) const {
        Record rec;
        if (r.size() < 48 || std::memcmp(r.data(), "FILE", 4) != 0) return rec;
        uint16_t usa = le(&r[4], 2), n = le(&r[6], 2);
        // The last two bytes of each 512-byte stride on disk hold the update sequence number, and
        // the array keeps the real bytes. n counts the number itself plus one entry per stride,
        // hence k from 1: with n = 3, offsets 510 and 1022 are checked. A mismatch means a torn
        // write.
        for (uint16_t k = 1; k < n && k * 512u <= r.size(); k++) {
            if (le(&r[k * 512 - 2], 2) != le(&r[usa], 2)) return rec;
            // This must happen before the attributes are walked, or a value lying across a stride
            // end would contain sequence number bytes.
            r[k * 512 - 2] = r[usa + 2 * k];
            r[k * 512 - 1] = r[usa + 2 * k + 1];
        }
        rec.geldig = true;
        rec.seq = le(&r[16], 2);
        rec.vlaggen = le(&r[22], 2);
        // The low 48 bits are the record number; the upper 16 are a sequence number, dropped so
        // that basis can serve as a lookup key.
        rec.basis = le(&r[32], 8) & 0xFFFFFFFFFFFFull;
        for (uint32_t p = le(&r[20], 2); p + 16 <= r.size();) {
            uint32_t type = le(&r[p], 4), len = le(&r[p + 4], 4);
            // The length check also guarantees progress: a length of 0 would keep the walk on the
            // same attribute forever.
            if (type == 0xFFFFFFFF || len < 16 || p + len > r.size()) break;
            // Positional initialisation: the order must follow the fields of Attr, with grootte
            // and start_vcn as the two zeros.
            Attr a{type, r[p + 8] != 0, {}, {}, 0, 0, (uint16_t)le(&r[p + 12], 2), r[p + 9]};
            if (!a.niet_resident) {
                uint32_t vl = le(&r[p + 16], 4), vo = le(&r[p + 20], 2);
                // A value that does not fit inside its attribute is left empty, but the attribute
                // is still listed.
                if (vo + vl <= len) a.waarde.assign(&r[p + vo], &r[p + vo + vl]);
            } else {
                // When a file's runs are spread over several records, this is the place of this
                // piece within the file.
                a.start_vcn = le(&r[p + 16], 8);
                a.grootte = le(&r[p + 48], 8);
                a.runs = runs(&r[p + le(&r[p + 32], 2)], &r[p + len]);
            }
            rec.attrs.push_back(a);
            p += len;
        }
        return rec;
    }

    // Loads the image from byte begin onwards and bootstraps the file table from the boot sector.
    explicit Volume(const fs::path& pad, uint64_t begin = 0) {
        auto alles = hulp::lees_bestand(pad);
        beeld.assign(alles.begin() + begin, alles.end());
        cs = le(&beeld[11], 2) * beeld[13];
        int8_t r = (int8_t)beeld[64];
        // A positive value counts clusters, a negative one is a power of two in bytes: 0xF6 is
        // -10, so 1024 bytes.
        rs = r > 0 ? r * cs : 1u << -r;
        uint64_t mft_lcn = le(&beeld[48], 8);
        // The table's run list is itself in record 0, so a provisional one-cluster run makes that
        // record reachable first. Its unnamed data attribute then replaces the provisional run,
        // and only after that can higher records be found.
        mft = {{(int64_t)mft_lcn, 1}};
        for (const auto& a : record(0).attrs)
            if (a.type == 0x80 && a.niet_resident && a.naamlengte == 0) mft = a.runs;
    }

    // Hashes the content that the runs describe, with holes read as zeros. Compressed data is not
    // unpacked, so for such files this covers the stored clusters.
    std::string sha_van(const std::vector<std::pair<int64_t, int64_t>>& rl, uint64_t grootte) const {
        std::vector<uint8_t> data;
        for (auto [lcn, n] : rl)
            for (int64_t c = 0; c < n && data.size() < grootte; c++) {
                if (lcn < 0) data.insert(data.end(), cs, 0);
                else data.insert(data.end(), beeld.begin() + (lcn + c) * cs, beeld.begin() + (lcn + c + 1) * cs);
            }
        // Cuts off the slack of the last cluster: a 5000-byte file in 4096-byte clusters gathers
        // 8192 bytes and keeps 5000. If the runs hold too little, zeros fill the rest.
        data.resize(grootte);
        return sha256_van(data);
    }
};

// Returns the names in the order of their attributes, which the check on which name comes first
// depends on. In a file name attribute byte 64 is the length in UTF-16 units and the name starts
// at byte 66.
std::vector<std::string> bestandsnamen(const Volume::Record& r) {
    std::vector<std::string> namen;
    for (const auto& a : r.attrs)
        if (a.type == 0x30 && a.waarde.size() >= 66)
            namen.push_back(kern::utf16le_naar_utf8(std::span(a.waarde).subspan(66, 2 * a.waarde[64])));
    return namen;
}

// Finds the unnamed data stream, passing over named ones. The pointer refers into r.attrs, so it
// may not outlive the record.
const Volume::Attr* data_attr(const Volume::Record& r) {
    for (const auto& a : r.attrs)
        if (a.type == 0x80 && a.naamlengte == 0) return &a;
    return nullptr;
}

// Builds the path for the ntfs-3g tools: "\docs\oud" and "brief.txt" become "/docs/oud/brief.txt".
// The root is handled apart, or it would get a double slash.
std::string pad_van(const hulp::ManifestRegel& r) {
    std::string p = r["map"] == "\\" ? "/" : r["map"] + "\\";
    std::replace(p.begin(), p.end(), '\\', '/');
    return p + r["naam"];
}

TEST(NtfsBouwer, LevendeBestandenLezenTerugViaNtfs3g) {
    auto beeld = hulp::fixture("ntfs-gewist.img");
    auto m = hulp::lees_manifest(beeld);
    int levend = 0;
    for (const auto& r : m) {
        if (r["gewist"] != "0") continue;
        levend++;
        // The paths go in as $0 and $1 rather than in the script text, so spaces and non-ASCII
        // names need no quoting.
        auto uit = hulp::voer_uit({"sh", "-c", "ntfscat \"$0\" \"$1\" | sha256sum", beeld.string(), pad_van(r)});
        EXPECT_EQ(uit.uit.substr(0, 64), r["sha256"]) << pad_van(r);
    }
    // Without a minimum the loop would also pass on a manifest that lists no live files.
    EXPECT_GE(levend, 5);
    // a deleted name is gone from its folder's index, a live one is listed
    auto docs = hulp::voer_uit({"ntfsls", "-p", "/docs", beeld.string()});
    EXPECT_NE(docs.uit.find("rapport.txt"), std::string::npos);
    EXPECT_EQ(docs.uit.find("geheim.txt"), std::string::npos);
    EXPECT_EQ(docs.uit.find("Jaarverslag"), std::string::npos);
    // With -n ntfsfix only checks and writes nothing, so the shared fixture stays as it is.
    auto fsck = hulp::voer_uit({"ntfsfix", "-n", beeld.string()});
    EXPECT_EQ(fsck.status, 0) << fsck.uit << fsck.fout;
}

// Every deleted file that the manifest says a scan can see: a record not in use, with its names,
// its data runs and, where the manifest says the bytes are intact, those bytes.
TEST(NtfsBouwer, GewisteRecordsZijnZoalsWindowsZeLaat) {
    for (const char* naam : {"ntfs-gewist.img", "ntfs-brokken.img"}) {
        SCOPED_TRACE(naam);
        auto beeld = hulp::fixture(naam);
        auto m = hulp::lees_manifest(beeld);
        Volume v(beeld);
        // Extension records grouped by base record number, for files whose runs do not fit in one
        // record. They are gathered whether in use or not, since those of a deleted file are
        // marked free too.
        std::map<uint64_t, std::vector<Volume::Record>> uitbreidingen;
        // Starts after the first sixteen records, which belong to the file system itself. The
        // empty vector past the table ends the loop; the upper bound is only a backstop.
        for (uint64_t nr = 16; nr < 1000000; nr++) {
            auto ruw = v.ruw_record(nr);
            if (ruw.empty()) break;
            auto rec = v.ontleed(ruw);
            if (rec.geldig && rec.basis) uitbreidingen[rec.basis].push_back(rec);
        }
        int gezien = 0;
        for (const auto& r : m) {
            if (r["gewist"] != "1" || r["staat"] == "-") continue;
            SCOPED_TRACE(r["naam"]);
            gezien++;
            auto rec = v.record(std::stoull(r["record"]));
            ASSERT_TRUE(rec.geldig);
            EXPECT_EQ(rec.vlaggen & 1, 0) << "record nog in gebruik";
            auto namen = bestandsnamen(rec);
            EXPECT_NE(std::find(namen.begin(), namen.end(), r["naam"]), namen.end());
            if (r.kenmerk("dosnaam")) {
                auto kort = r["kenmerken"].substr(r["kenmerken"].find("dosnaam=") + 8);
                // The value ends at the next comma; without one, find returns npos and the whole
                // rest is kept.
                kort = kort.substr(0, kort.find(','));
                EXPECT_NE(std::find(namen.begin(), namen.end(), kort), namen.end());
                EXPECT_EQ(namen.size(), 2u);
                EXPECT_EQ(namen.front() == kort, r.kenmerk("dos_eerst"));
            }
            bool attrlijst = std::any_of(rec.attrs.begin(), rec.attrs.end(), [](auto& a) { return a.type == 0x20; });
            EXPECT_EQ(attrlijst, r.kenmerk("attrlijst"));
            // the data: from the base record, or from the extension records behind the list
            std::vector<Volume::Attr> stukken;
            if (auto* d = data_attr(rec)) stukken.push_back(*d);
            for (const auto& ext : uitbreidingen[std::stoull(r["record"])])
                if (auto* d = data_attr(ext)) stukken.push_back(*d);
            ASSERT_FALSE(stukken.empty());
            if (r.kenmerk("resident")) {
                ASSERT_FALSE(stukken[0].niet_resident);
                EXPECT_EQ(sha256_van(stukken[0].waarde), r["sha256"]);
                // Resident data has no clusters, so the checks on runs and position below do not
                // apply.
                continue;
            }
            // The pieces were collected in record order, which need not be file order. Sorting
            // puts the piece at cluster 0 first, the one whose size field counts, and lets the run
            // lists be joined in sequence.
            std::sort(stukken.begin(), stukken.end(), [](auto& a, auto& b) { return a.start_vcn < b.start_vcn; });
            std::vector<std::pair<int64_t, int64_t>> rl;
            for (const auto& s : stukken) rl.insert(rl.end(), s.runs.begin(), s.runs.end());
            EXPECT_EQ(stukken[0].grootte, std::stoull(r["grootte"]));
            EXPECT_EQ(stukken[0].vlaggen & 1, r.kenmerk("gecomprimeerd") ? 1 : 0);
            if (r["echt"] != "-") {
                auto sha = v.sha_van(rl, std::stoull(r["grootte"]));
                // Works both ways: "ja" demands the original bytes, and another value demands that
                // they differ.
                EXPECT_EQ(sha == r["sha256"], r["echt"] == "ja");
            }
            // Skips leading holes, because plek is the byte offset of the first cluster really on
            // disk: cluster 100 of 4096 bytes gives "409600". A file of holes alone has no such
            // place.
            auto eerste = std::find_if(rl.begin(), rl.end(), [](auto& x) { return x.first >= 0; });
            if (eerste != rl.end() && !r.kenmerk("gecomprimeerd")) {
                EXPECT_EQ(std::to_string(eerste->first * (int64_t)v.cs), r["plek"]);
            }
        }
        EXPECT_GT(gezien, 3);
    }
}

// The cases the scanners' tests rely on, as the manifest states them.
TEST(NtfsBouwer, GeplandeGevallenStaanInHetManifest) {
    auto m = hulp::lees_manifest(hulp::fixture("ntfs-gewist.img"));
    struct Geval {
        const char* naam;
        const char* map;
        const char* staat;
        const char* intact;
        const char* opm;
    };
    for (const Geval& g : std::vector<Geval>{
             {"verwijderd.bin", "\\", "goed", "100", ""},
             {"brief.txt", "\\docs\\oud", "goed", "100", ""},
             {"notitie.txt", "\\docs\\oud", "goed", "100", ""},
             {"café ☕ 日本語.txt", "\\docs", "goed", "100", ""},
             {"geheim.txt", "\\docs", "overschreven", "0", "inhoud is nullen (gewist)"},
             {"logboek.txt", "\\gecomprimeerd", "onbekend", "0", "NTFS-gecomprimeerd"},
             {"ijl.bin", "\\", "goed", "100", ""},
             {"stuk.bin", "\\weg\\diep\\dieper", "goed", "100", ""},
             {"verloren.bin", "\\[verloren map]", "goed", "100", ""},
             {"diepst.txt", "\\[verloren map]\\sub", "goed", "100", ""},
             {"twee_keer.bin", "\\[verloren map]", "goed", "100", ""},
             {"alleen_gaten.bin", "\\", "goed", "100", ""},
             {"deels.bin", "\\", "deels", "50", ""},
             {"geheel.bin", "\\", "overschreven", "0", ""},
             {"vervangen.txt", "\\", "-", "0", ""},
             {"alleen_carven.bin", "\\", "-", "0", ""},
             {"leeg.txt", "\\", "-", "0", ""},
         }) {
        SCOPED_TRACE(g.naam);
        const auto& r = hulp::manifest_regel(m, g.naam);
        EXPECT_EQ(r["map"], g.map);
        EXPECT_EQ(r["staat"], g.staat);
        EXPECT_EQ(r["intact"], g.intact);
        EXPECT_EQ(r["opm"], g.opm);
    }
    EXPECT_TRUE(hulp::manifest_regel(m, "ijl.bin").kenmerk("ijl"));
    EXPECT_EQ(hulp::manifest_regel(m, "brief.txt")["gewijzigd"], "1600000000");
    // libntfs-3g puts the DOS name first once the times are set (the scanners must still take
    // the long one); the manifest says so for each file
    int met_dosnaam = 0;
    for (const auto& r : m)
        if (r.kenmerk("dosnaam")) {
            met_dosnaam++;
            EXPECT_TRUE(r.kenmerk("dos_eerst")) << r["naam"];
        }
    EXPECT_EQ(met_dosnaam, 4);

    auto b = hulp::lees_manifest(hulp::fixture("ntfs-brokken.img"));
    EXPECT_TRUE(hulp::manifest_regel(b, "attrlijst.bin").kenmerk("attrlijst"));
    // Compares the whole field, so an extra feature on this file would fail as well.
    EXPECT_EQ(hulp::manifest_regel(b, "gefragmenteerd.bin")["kenmerken"], "stukken=10");
    int overschreven = 0;
    for (const auto& r : b) overschreven += r["staat"] == "overschreven";
    EXPECT_EQ(overschreven, 10);
}

TEST(NtfsBouwer, GewisteRecordsZijnLeeg) {
    auto beeld = hulp::fixture("ntfs-gewist.img");
    auto m = hulp::lees_manifest(beeld);
    Volume v(beeld);
    int gewist = 0;
    for (const auto& r : m) {
        if (!r.kenmerk("recordgewist")) continue;
        gewist++;
        // Read raw, because the parsed form would only say "not valid" and could not tell a zeroed
        // record from a torn one.
        auto ruw = v.ruw_record(std::stoull(r["record"]));
        EXPECT_TRUE(std::all_of(ruw.begin(), ruw.end(), [](uint8_t b) { return b == 0; })) << r["naam"];
    }
    EXPECT_GE(gewist, 1);
}

TEST(NtfsBouwer, TweedePartitieIsHetVolume) {
    auto volume = hulp::lees_bestand(hulp::fixture("ntfs-gewist.img"));
    for (const char* schijf : {"mbr-ntfs2.img", "gpt-ntfs2.img"}) {
        SCOPED_TRACE(schijf);
        auto pad = hulp::fixture(schijf);
        auto data = hulp::lees_bestand(pad);
        uint64_t begin;
        if (std::string(schijf).rfind("mbr", 0) == 0) {
            // The MBR partition table starts at byte 446 with 16-byte entries, so this is the
            // second one; its start sector is at offset 8. Sector 2048 would give byte 1048576.
            begin = le(&data[446 + 16 + 8], 4) * 512;
            EXPECT_EQ(data[446 + 16 + 4], 0x07);
        } else {
            // The GPT entries are read from sector 2, byte 1024, at 128 bytes each; the second one
            // has its first sector at offset 32.
            begin = le(&data[1024 + 128 + 32], 8) * 512;
        }
        std::ifstream b(pad.string() + ".begin");
        // Stays 0 if the file beside the image cannot be opened, so the comparison below fails
        // instead of passing unnoticed.
        uint64_t genoemd = 0;
        b >> genoemd;
        EXPECT_EQ(begin, genoemd);
        // Must stop the test here: std::equal gets no end for data and would read past it if the
        // partition were cut short.
        ASSERT_LE(begin + volume.size(), data.size());
        EXPECT_TRUE(std::equal(volume.begin(), volume.end(), data.begin() + begin));
        EXPECT_EQ(hulp::lees_bestand(pad.string() + ".manifest"), hulp::lees_bestand(hulp::fixture("ntfs-gewist.img.manifest")));
    }
}

// A script mistake stops the builder with the line it is on, before anything is half done.
TEST(NtfsBouwer, FouteOpdrachtNoemtDeRegel) {
    hulp::TijdelijkeMap tmp;
    auto bouwer = (hulp::bouwmap() / "tests" / "ntfs_bouwer").string();
    struct Geval {
        const char* script;
        const char* regel;
    };
    for (const Geval& g : std::vector<Geval>{
             {"map /a\nvlieg /a\n", "regel 2"},
             {"wis /nergens.txt\n", "regel 1"},
             {"schrijf /a.txt patroon 10 1\ncluster_bij /a.txt\n", "regel 2"},
             {"schrijf /a.txt bestand /bestaat/niet\n", "regel 1"},
         }) {
        SCOPED_TRACE(g.script);
        // Each case gets a freshly formatted volume, so nothing from an earlier script can
        // influence the next. The file must exist before resize_file can grow it to 8 MiB.
        auto beeld = tmp / "v.img";
        fs::remove(beeld);
        { std::ofstream(beeld).close(); }
        fs::resize_file(beeld, 8 << 20);
        ASSERT_EQ(hulp::voer_uit({"sh", "-c", "PATH=$PATH:/usr/sbin:/sbin mkntfs -F -q -f \"$0\"", beeld.string()}).status, 0);
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before the builder reads it.
        std::ofstream(tmp / "s.txt") << g.script;
        auto uit = hulp::voer_uit({bouwer, beeld.string(), (tmp / "s.txt").string()});
        EXPECT_EQ(uit.status, 1);
        EXPECT_NE(uit.fout.find(g.regel), std::string::npos) << uit.fout;
    }
}

}  // namespace
