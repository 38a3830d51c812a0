// MP3 with an ID3v2 tag: the tag, any zero padding, then MPEG audio Layer III frames one after the
// other, and perhaps a closing 128-byte ID3v1 "TAG".
#include <array>

#include "kern/carve/media.hpp"
#include "kern/carve/herkenners.hpp"
#include "kern/carve/looppad.hpp"

namespace kern {
namespace {

constexpr uint64_t MP3_MAXIMUM = 1073741824ULL;
constexpr uint32_t HOOGSTE_OPVULLING = 65536;
constexpr uint32_t MINSTE_FRAMES = 8;

// Layer III bitrates in kbit/s by index (0 "free" and 15 "bad" are refused before lookup).
constexpr std::array<uint32_t, 15> KBPS_MPEG1{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<uint32_t, 15> KBPS_MPEG2{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
// Sample rates in Hz by index, for MPEG-1, MPEG-2 and MPEG-2.5.
constexpr std::array<uint32_t, 3> HZ_MPEG1{44100, 48000, 32000};
constexpr std::array<uint32_t, 3> HZ_MPEG2{22050, 24000, 16000};
constexpr std::array<uint32_t, 3> HZ_MPEG25{11025, 12000, 8000};

// The length of the Layer III frame whose header this is, or 0 when it is not one.
uint32_t framelengte(Bytes h) {
    if (h[0] != 0xFF || h[1] < 0xE0) return 0;
    const uint32_t laag = (h[1] >> 1) & 3;
    const uint32_t versie = (h[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    const uint32_t bitrate_index = h[2] >> 4;
    const uint32_t rate_index = (h[2] >> 2) & 3;
    if (laag != 1 || versie == 1 || bitrate_index < 1 || bitrate_index > 14 || rate_index == 3) return 0;
    const uint32_t opvulling = (h[2] >> 1) & 1;
    if (versie == 3) return 144000 * KBPS_MPEG1[bitrate_index] / HZ_MPEG1[rate_index] + opvulling;
    const uint32_t hz = versie == 2 ? HZ_MPEG2[rate_index] : HZ_MPEG25[rate_index];
    return 72000 * KBPS_MPEG2[bitrate_index] / hz + opvulling;
}

}  // namespace

std::optional<Treffer> mp3_lengte(Leesvenster& venster) {
    auto kop = lees_venster(venster, 0, 10);
    if (!kop) return std::nullopt;
    // The tag size is syncsafe: seven bits of each of four bytes.
    uint64_t tag = 0;
    for (size_t i = 6; i < 10; ++i) tag = tag << 7 | ((*kop)[i] & 0x7F);
    uint64_t p = 10 + tag + (((*kop)[5] & 0x10) ? 10 : 0);  // a footer follows the tag

    for (uint32_t n = 0; n < HOOGSTE_OPVULLING; ++n) {
        auto b = lees_venster(venster, p, 1);
        if (!b) return std::nullopt;
        if ((*b)[0] != 0) break;
        ++p;
    }

    // The frames, one after the other; a header that is no Layer III frame, or none, ends the walk.
    auto frame_op = [&](uint64_t q, uint8_t) -> Kettingstap {
        auto h = lees_venster(venster, q, 4);
        if (!h) return {Afloop::Klaar};
        const uint32_t lengte = framelengte(*h);
        if (lengte < 24) return {Afloop::Klaar};
        return {Afloop::Open, lengte, 0, true};  // each frame counts
    };
    const uint64_t basis = venster.basis;  // below 2^63; p below 2^29: no overflow
    Ketting eigen;
    const KettingLoop loop =
        loop_ketting(eigen, venster.geheugen, "mp3", venster, basis + p, 0, basis + MP3_MAXIMUM, UINT64_MAX, frame_op);
    if (loop.pad->afloop != Afloop::Klaar) return std::nullopt;  // past 1 GiB
    if (loop.merken() < MINSTE_FRAMES) return std::nullopt;
    p = loop.pad->verder - basis;
    if (auto tag1 = lees_venster(venster, p, 3); tag1 && (*tag1)[0] == 'T' && (*tag1)[1] == 'A' && (*tag1)[2] == 'G') p += 128;
    return Treffer{"mp3", p};
}

namespace {
// "ID3" and the tag's major version 2, 3 or 4.
bool mp3_handtekening(Bytes probe) { return begint_met(probe, "ID3") && probe[3] >= 2 && probe[3] <= 4; }
}  // namespace

const Herkenner mp3_herkenner{"MP3", "I", mp3_handtekening, mp3_lengte, "ID"};

}  // namespace kern
