// The whole picture preview (libvips with its untrusted loaders blocked, LibRaw, the Photoshop,
// bitmap and EPS readers) over any bytes: a PNG or JPEG or a message, no crash, no hang.
//
// The first byte picks the extension: a picture's own first byte picks its own kind, so the fixture
// seeds reach their readers whole; any other value picks one of the kinds in turn.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <vips/vips8>

#include "kern/beeld.hpp"

namespace {

std::string_view extensie(const uint8_t* data, size_t size) {
    static constexpr std::array<std::string_view, 8> ALLE{"jpg", "png", "tif", "heic", "psd", "eps", "dng", "bmp"};
    if (size == 0) return ALLE[0];
    switch (data[0]) {
        case 0xFF: return "jpg";
        case 0x89: return "png";
        case 'I':
        case 'M': return size % 2 ? "dng" : "tif";
        case 0x00: return "heic";
        case '8': return "psd";
        case 0xC5: return "eps";
        case 'B': return "bmp";
        default: return ALLE[data[0] % ALLE.size()];
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Once per process, as the program does; one worker thread keeps runs repeatable on a shared machine.
    if (VIPS_INIT("fuzz_voorbeeld_beeld")) return 1;
    vips_concurrency_set(1);
    // Damaged input makes the loaders warn on every run: the fuzzer's own output stays readable.
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, [](const char*, GLogLevelFlags, const char*, void*) {}, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto voorbeeld = kern::voorbeeld_beeld(extensie(data, size), kern::Bytes(data, size));
    if (voorbeeld) {
        const auto& b = voorbeeld->beeld;
        if (voorbeeld->mime == "image/png") {
            if (b.size() < 8 || std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) != 0) __builtin_trap();
        } else if (voorbeeld->mime == "image/jpeg") {
            if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8 || b.back() != 0xD9) __builtin_trap();
        } else {
            __builtin_trap();
        }
    } else if (voorbeeld.error().empty()) {
        __builtin_trap();
    }
    return 0;
}
