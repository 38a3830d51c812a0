// Preview speed: a 24-megapixel JPEG and a 6000x4000 PSD, against libvips' own thumbnail (to a PNG of
// the same size) of the same bytes and against the raw read of the file.
//
//   bench_voorbeeld [foto.jpg beeld.psd]
// Without arguments both files are made by ImageMagick in a temporary folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <vips/vips8>

#include "kern/beeld.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> lees(const fs::path& pad) {
    std::vector<uint8_t> data(fs::file_size(pad));
    std::ifstream in(pad, std::ios::binary);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return data;
}

// The best of a few runs in milliseconds.
double meet(int keer, const std::function<void()>& werk) {
    double beste = 1e300;
    for (int i = 0; i < keer; ++i) {
        auto begin = std::chrono::steady_clock::now();
        werk();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        beste = std::min(beste, ms);
    }
    return beste;
}

// libvips on its own: thumbnail to 1600 pixels, then PNG.
size_t vips_duim(const std::vector<uint8_t>& data) {
    VipsBlob* blob = vips_blob_new(nullptr, data.data(), data.size());
    auto beeld = vips::VImage::thumbnail_buffer(blob, 1600);
    void* buf = nullptr;
    size_t lengte = 0;
    beeld.write_to_buffer(".png", &buf, &lengte);
    g_free(buf);
    vips_area_unref(VIPS_AREA(blob));
    return lengte;
}

void vergelijk(const std::string& soort, const fs::path& pad, const std::string& ext) {
    const int keer = 5;
    double lezen = meet(keer, [&] { (void)lees(pad); });
    auto data = lees(pad);
    size_t ons_lengte = 0;
    double ons = meet(keer, [&] {
        auto uit = kern::voorbeeld_beeld(ext, data);
        if (!uit) {
            fmt::print(stderr, "{}: {}\n", soort, uit.error());
            std::exit(1);
        }
        ons_lengte = uit->beeld.size();
    });
    // The PSD reference needs the ImageMagick loader that the previews keep blocked.
    if (ext == "psd") vips_operation_block_set("VipsForeignLoadMagick", FALSE);
    double zij = -1;
    try {
        zij = meet(keer, [&] { (void)vips_duim(data); });
    } catch (const vips::VError& fout) {
        fmt::print(stderr, "{}: libvips kan het niet: {}\n", soort, fout.what());
    }
    if (ext == "psd") vips_operation_block_set("VipsForeignLoadMagick", TRUE);
    fmt::print("{:<5} {:>10} bytes  lezen {:8.1f} ms  voorbeeld {:8.1f} ms  libvips-duim {:8.1f} ms  verhouding {:.2f}  "
               "(png {} bytes)\n",
               soort, data.size(), lezen, ons, zij, zij > 0 ? ons / zij : 0.0, ons_lengte);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path jpg, psd;
    fs::path tmp;
    if (argc >= 3) {
        jpg = argv[1];
        psd = argv[2];
    } else {
        tmp = fs::temp_directory_path() / fmt::format("norvi-bench-{}", ::getpid());
        fs::create_directories(tmp);
        jpg = tmp / "foto.jpg";
        psd = tmp / "beeld.psd";
        std::string im = fs::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
        if (std::system((im + " -size 6000x4000 plasma:fractal -seed 7 -quality 90 " + jpg.string()).c_str()) != 0 ||
            std::system((im + " -size 6000x4000 plasma:fractal -seed 7 -depth 8 -compress RLE " + psd.string()).c_str()) != 0) {
            fmt::print(stderr, "ImageMagick kon de beelden niet maken\n");
            return 1;
        }
    }
    // Warm up the library (and its blocked-loader setting) once.
    (void)kern::rgb_naar_png(std::vector<uint8_t>{0, 0, 0}, 1, 1);
    vergelijk("jpeg", jpg, "jpg");
    vergelijk("psd", psd, "psd");
    if (!tmp.empty()) fs::remove_all(tmp);
    return 0;
}
