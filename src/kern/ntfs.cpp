// The NTFS volume: boot sector, file record 0, the volume bitmap, and the record-level tools.
#include "kern/ntfs.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "kern/bytes.hpp"

namespace kern {

namespace {

constexpr uint64_t GROOTSTE_CLUSTER = 2097152;
constexpr uint64_t KLEINSTE_RECORD = 256;
// lees_nul_gevuld allocates a whole record before it reads, so this cap also bounds what a boot
// sector can make it allocate.
constexpr uint64_t GROOTSTE_RECORD = 65536;
constexpr uint64_t GROOTSTE_BITMAP = 1073741824;  // 1 GiB
// The update-sequence array has one entry per 512 bytes of a record, whatever sector size the
// volume states.
constexpr uint64_t STRIDE = 512;

// Reads len bytes at offset into a zero-filled buffer; a short read leaves the rest zero.
tl::expected<std::vector<uint8_t>, OsFout> lees_nul_gevuld(const Bron& bron, uint64_t offset, uint64_t len) {
    std::vector<uint8_t> buf(static_cast<size_t>(len), 0);
    auto gelezen = lees_op(bron, offset, buf);
    if (!gelezen) return tl::unexpected(gelezen.error());
    return buf;
}

// Byte position on the volume of byte `pos` of a stream given by its runs, or nothing when pos lies
// beyond the runs, in a sparse run, or the arithmetic leaves 64 bits.
std::optional<uint64_t> volume_positie(const StukLijst& stukken, uint64_t clustergrootte, uint64_t pos) {
    // Walks the runs, taking off each one's length. With 4096-byte clusters and runs of 2 clusters
    // at 100 and 3 at 500, pos 10000 leaves 1808 after the first run and gives 500 * 4096 + 1808 =
    // 2049808.
    uint64_t rest = pos;
    for (const Stuk& stuk : stukken) {
        auto lengte = product(stuk.aantal, clustergrootte);
        // A run whose byte length does not fit 64 bits is longer than any rest, so the position
        // lies within it.
        if (!lengte || rest < *lengte) {
            if (!stuk.aanwezig) return std::nullopt;
            auto basis = product(stuk.lcn, clustergrootte);
            if (!basis) return std::nullopt;
            return som(*basis, rest);
        }
        rest -= *lengte;
    }
    return std::nullopt;
}

}  // namespace

// Each entry is a header byte (low half: size of the count, high half: size of the offset), then
// the count and a signed offset from the previous run, both little-endian. 21 18 34 56 gives 0x18
// = 24 clusters at 0x5634 = 22068; a following 11 08 F0 gives 8 clusters at 22068 - 16 = 22052.
// Runs decoded before a bad entry are kept.
RunLijst lees_runlijst(std::span<const uint8_t> bytes) {
    RunLijst uit;
    int64_t lcn = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        uint8_t kop = bytes[pos];
        uint8_t l = kop & 0x0F;
        uint8_t o = kop >> 4;
        // A zero header ends the list. Sizes above 8 would not fit the 64-bit numbers below, and
        // an entry without a count describes no run.
        if (kop == 0 || kop > 0x8F || l == 0 || l > 8) break;
        if (1u + l + o > bytes.size() - pos) break;
        uint64_t aantal = 0;
        for (uint8_t k = 0; k < l; ++k) aantal |= static_cast<uint64_t>(bytes[pos + 1 + k]) << (8 * k);
        if (o == 0) {
            // A sparse run: no clusters on disk, the running cluster number stays.
            uit.stukken.push_back(Stuk{false, 0, aantal});
        } else {
            uint64_t ruw = 0;
            for (uint8_t k = 0; k < o; ++k) ruw |= static_cast<uint64_t>(bytes[pos + 1 + l + k]) << (8 * k);
            // With o == 8 the sign bit is already in place, and shifting by 64 would be undefined.
            if (o < 8 && (ruw >> (8 * o - 1)) & 1) ruw |= ~uint64_t{0} << (8 * o);  // sign-extend
            int64_t verschuiving = static_cast<int64_t>(ruw);
            int64_t nieuw;
            // Signed overflow is undefined in C++, so the sum is checked as it is made. A sum that
            // fits but is negative merely ends the list below, without setting beschadigd.
            if (__builtin_add_overflow(lcn, verschuiving, &nieuw)) {
                uit.beschadigd = true;
                break;
            }
            lcn = nieuw;
            if (lcn < 0) break;
            uit.stukken.push_back(Stuk{true, static_cast<uint64_t>(lcn), aantal});
        }
        pos += 1u + l + o;
    }
    return uit;
}

bool fixups_toepassen(std::span<uint8_t> record) {
    if (record.size() < 48 || std::memcmp(record.data(), "FILE", 4) != 0) return false;
    // n counts the check value plus one saved pair per stride. A 1024-byte record has n = 3: the
    // check value at a, the saved pairs at a + 2 and a + 4, which go back to bytes 510 and 1022.
    uint64_t n = lees_u16_le(record, 6);
    uint64_t a = lees_u16_le(record, 4);
    if (n < 2) return false;
    // Both the array and the strides it covers must lie inside the record, since the loop indexes
    // without further checks.
    if (a + 2 * n > record.size() || (n - 1) * STRIDE > record.size()) return false;
    uint8_t usn0 = record[a], usn1 = record[a + 1];
    for (uint64_t k = 0; k + 1 < n; ++k) {
        size_t eind = static_cast<size_t>(STRIDE * k + 510);
        // The check value was written at the end of every stride; a different one means that this
        // stride comes from another write than the array.
        if (record[eind] != usn0 || record[eind + 1] != usn1) return false;
        record[eind] = record[a + 2 + 2 * k];
        record[eind + 1] = record[a + 3 + 2 * k];
    }
    return true;
}

std::vector<Attribuut> attributen(std::span<const uint8_t> record) {
    std::vector<Attribuut> uit;
    if (record.size() < 48) return uit;
    // The record's own used size ends the walk, but is never trusted past the buffer.
    uint64_t eind = std::min<uint64_t>(lees_u32_le(record, 24), record.size());
    uint64_t pos = lees_u16_le(record, 20);
    while (pos + 16 <= eind) {
        uint32_t code = lees_u32_le(record, pos);
        if (code == 0xFFFFFFFF) break;
        uint64_t lengte = lees_u32_le(record, pos + 4);
        // A length under 16 would not cover the header fields read below, and a length of 0 would
        // keep the loop in place forever. The attributes already collected are still returned.
        if (lengte < 16 || lengte > record.size() - pos) break;
        auto attr = record.subspan(static_cast<size_t>(pos), static_cast<size_t>(lengte));
        Attribuut a;
        a.code = code;
        a.niet_resident = attr[8] != 0;
        a.naamloos = attr[9] == 0;
        a.vlaggen = lees_u16_le(attr, 12);
        if (!a.niet_resident) {
            // An attribute too short for its form's header is still listed, with its code and
            // flags but without value or runs. The same holds for the 64 bytes of the non-resident
            // form, whose last field read ends at byte 64.
            if (lengte >= 24) {
                uint64_t w_lengte = lees_u32_le(attr, 16);
                uint64_t w_offset = lees_u16_le(attr, 20);
                if (w_lengte != 0) {
                    if (auto w = plak(attr, w_offset, w_lengte)) a.waarde.assign(w->begin(), w->end());
                }
            }
        } else if (lengte >= 64) {
            a.start_vcn = lees_u64_le(attr, 16);
            a.grootte = lees_u64_le(attr, 48);
            a.geldig = lees_u64_le(attr, 56);
            uint64_t runs = lees_u16_le(attr, 32);
            if (runs < lengte) {
                RunLijst lijst = lees_runlijst(attr.subspan(static_cast<size_t>(runs)));
                a.stukken = std::move(lijst.stukken);
                a.runlijst_beschadigd = lijst.beschadigd;
            }
        }
        uit.push_back(std::move(a));
        pos += lengte;
    }
    return uit;
}

std::optional<std::vector<uint8_t>> lees_bitmap(const NtfsVolume& volume, const Bron& bron) {
    // The record is found through the table's runs because the table may be fragmented. With
    // 1024-byte records it starts at byte 6144 of the stream, which for 4096-byte clusters is 2048
    // bytes into the second cluster.
    auto positie = product(6, volume.recordgrootte);
    if (!positie) return std::nullopt;
    auto plek = volume_positie(volume.mft_stukken, volume.clustergrootte, *positie);
    if (!plek) return std::nullopt;
    auto record = lees_nul_gevuld(bron, *plek, volume.recordgrootte);
    if (!record || !fixups_toepassen(*record)) return std::nullopt;
    auto lijst = attributen(*record);
    auto data = std::find_if(lijst.begin(), lijst.end(), [](const Attribuut& a) { return a.code == ATTR_DATA && a.naamloos; });
    if (data == lijst.end()) return std::nullopt;
    if (!data->niet_resident) return std::move(data->waarde);
    if (data->grootte > GROOTSTE_BITMAP) return std::nullopt;
    // Bytes past the one for the last cluster answer nothing the bitmap's users ask (clusters at or
    // past `clusters` count as in use anyway), so they are neither allocated nor read. A bitmap that
    // claims more bytes than the whole source holds cannot be a real one.
    uint64_t nodig = volume.clusters / 8 + (volume.clusters % 8 != 0);
    uint64_t lengte = std::min(data->grootte, nodig);
    if (lengte > bron.lengte) return std::nullopt;
    std::vector<uint8_t> bitmap(static_cast<size_t>(lengte), 0);
    uint64_t gevuld = 0;
    // Fills the buffer run by run, the last one cut to what is still needed: for 5000 bytes and
    // 4096-byte clusters, a first run of one cluster gives 4096 and the next gives 904.
    for (const Stuk& stuk : data->stukken) {
        if (gevuld >= lengte) break;
        auto run_bytes = product(stuk.aantal, volume.clustergrootte);
        // A run too long for 64 bits covers all that is left.
        uint64_t deel = run_bytes ? std::min(*run_bytes, lengte - gevuld) : lengte - gevuld;
        if (stuk.aanwezig) {
            auto basis = product(stuk.lcn, volume.clustergrootte);
            if (!basis) return std::nullopt;
            auto gelezen = lees_op(bron, *basis, std::span<uint8_t>(bitmap).subspan(static_cast<size_t>(gevuld), static_cast<size_t>(deel)));
            if (!gelezen) return std::nullopt;
        }
        // A sparse run advances too, or later runs would land on the wrong clusters; its bytes
        // stay zero.
        gevuld += deel;
    }
    return bitmap;
}

bool cluster_bezet(const NtfsVolume& volume, uint64_t cluster) {
    // Whatever is unknown counts as in use, so without a bitmap no cluster is reported free.
    if (!volume.bitmap || cluster >= volume.clusters) return true;
    uint64_t byte = cluster / 8;
    if (byte >= volume.bitmap->size()) return true;
    // The lowest bit is the first cluster: cluster 19 is bit 3 of byte 2.
    return ((*volume.bitmap)[static_cast<size_t>(byte)] >> (cluster % 8)) & 1;
}

tl::expected<NtfsVolume, std::string> ntfs_open(const Bron& bron) {
    std::vector<uint8_t> boot(512, 0);
    if (auto gelezen = lees_op(bron, 0, boot); !gelezen)
        return tl::unexpected(fmt::format("Kan de schijf niet lezen: {}", platform::fout_tekst(gelezen.error())));
    if (std::memcmp(boot.data() + 3, "NTFS    ", 8) != 0) return tl::unexpected(std::string("Geen NTFS"));

    NtfsVolume volume;
    volume.sectorgrootte = lees_u16_le(boot, 11);
    uint8_t spc_byte = boot[13];
    // 129 and up mean 2^(256 - v) sectors; a power beyond 2^31 is no cluster any volume has (and
    // would shift past the width of the number), so it reads as 0: an invalid boot sector.
    uint64_t sectoren_per_cluster = spc_byte <= 128 ? spc_byte : 256 - spc_byte < 32 ? uint64_t{1} << (256 - spc_byte) : 0;
    auto cluster = product(volume.sectorgrootte, sectoren_per_cluster);
    // The test for zero also guards the division below, since zero sectors per cluster make the
    // product zero.
    if (!cluster || *cluster == 0 || *cluster > GROOTSTE_CLUSTER)
        return tl::unexpected(std::string("Ongeldige NTFS-opstartsector"));
    volume.clustergrootte = *cluster;
    volume.clusters = lees_u64_le(boot, 40) / sectoren_per_cluster;

    // Read as signed: a positive value counts clusters, a negative one is a power of two in bytes,
    // so 0xF6 = -10 gives 1024. Zero, or a power that would shift past 63, leaves 0 and fails the
    // range check.
    int8_t record_byte = static_cast<int8_t>(boot[64]);
    uint64_t record = 0;
    if (record_byte > 0) record = static_cast<uint64_t>(record_byte) * volume.clustergrootte;
    else if (record_byte < 0 && -record_byte < 64) record = uint64_t{1} << (-record_byte);
    if (record < KLEINSTE_RECORD || record > GROOTSTE_RECORD) return tl::unexpected(std::string("Ongeldige MFT-recordgrootte"));
    volume.recordgrootte = record;

    auto mft_plek = product(lees_u64_le(boot, 48), volume.clustergrootte);
    if (!mft_plek) return tl::unexpected(std::string("MFT-record 0 is beschadigd"));
    auto record0 = lees_nul_gevuld(bron, *mft_plek, volume.recordgrootte);
    if (!record0) return tl::unexpected(platform::fout_tekst(record0.error()));
    if (!fixups_toepassen(*record0)) return tl::unexpected(std::string("MFT-record 0 is beschadigd"));
    auto lijst = attributen(*record0);
    // Only a non-resident stream has the runs through which other records are located.
    auto data = std::find_if(lijst.begin(), lijst.end(),
                             [](const Attribuut& a) { return a.code == ATTR_DATA && a.naamloos && a.niet_resident; });
    if (data == lijst.end() || data->stukken.empty()) return tl::unexpected(std::string("Kan de MFT niet vinden"));
    volume.mft_stukken = std::move(data->stukken);
    volume.mft_grootte = data->grootte;
    // Comes last because lees_bitmap uses the sizes and runs set above. Its failure does not fail
    // the opening: bitmap stays absent and cluster_bezet then answers true for every cluster.
    volume.bitmap = lees_bitmap(volume, bron);
    return volume;
}

}  // namespace kern
