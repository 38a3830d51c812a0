// The preview command on real files: every kind, the read limits, the exact dump form, the turns of
// the details pane, and results of a real scan of a builder NTFS image.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <list>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "beurten.hpp"
#include "desktop_hulp.hpp"
#include "hulp/hulp.hpp"
#include "voorbeeld.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using kern::Vondst;

namespace {

std::vector<uint8_t> uit_base64(const std::string& tekst) {
    static const std::string ALFABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> uit;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : tekst) {
        if (c == '=') break;
        buffer = (buffer << 6) | static_cast<uint32_t>(ALFABET.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            uit.push_back(static_cast<uint8_t>(buffer >> bits));
        }
    }
    return uit;
}

Vondst pad_vondst(const fs::path& pad, std::optional<uint64_t> grootte = std::nullopt) {
    Vondst v;
    v.naam = pad.filename().string();
    v.ext = pad.extension().string().substr(1);
    v.inhoud = kern::Pad{pad.string()};
    v.grootte = grootte ? *grootte : (fs::is_regular_file(pad) ? fs::file_size(pad) : 0);
    return v;
}

struct Voorbeeld : ::testing::Test, proef::Programma {
    hulp::TijdelijkeMap werk;

    uint32_t zet(std::vector<Vondst> lijst) {
        uint32_t id = 0;
        for (auto& v : lijst) v.id = ++id;
        omgeving.toestand->vondsten.zet(std::move(lijst));
        return id;
    }
    json toon(uint32_t id) {
        auto u = roep("voorbeeld", fmt::format(R"({{"id":{}}})", id));
        EXPECT_TRUE(u.has_value()) << (u ? "" : u.error());
        return u.value_or(json());
    }
    fs::path maak(const std::string& naam, const std::vector<std::string>& argv) {
        auto pad = werk / naam;
        auto volledig = argv;
        volledig.push_back(pad.string());
        auto uit = hulp::voer_uit(volledig);
        EXPECT_EQ(uit.status, 0) << uit.fout;
        return pad;
    }
    fs::path schrijf(const std::string& naam, const std::vector<uint8_t>& data) {
        hulp::schrijf_bestand(werk / naam, data);
        return werk / naam;
    }
    void wacht_op_scan() {
        for (int i = 0; i < 600; ++i) {
            {
                std::lock_guard s(venster->slot);
                for (const auto& [naam, payload] : venster->gebeurtenissen)
                    if (naam == "scan_klaar") return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "geen scan_klaar";
    }
};

}  // namespace

TEST(VoorbeeldVorm, Base64EnDumpPrecies) {
    std::vector<uint8_t> drie{'a', 'b', 'c'};
    EXPECT_EQ(norvi::base64(drie), "YWJj");
    EXPECT_EQ(norvi::base64(std::span(drie).first(2)), "YWI=");
    EXPECT_EQ(norvi::base64(std::span(drie).first(1)), "YQ==");
    EXPECT_EQ(norvi::base64({}), "");

    std::vector<uint8_t> data;
    for (int i = 0; i < 20; ++i) data.push_back(static_cast<uint8_t>(i == 3 ? 'A' : i == 17 ? 0x7F : 0x20 + i * 5));
    EXPECT_EQ(norvi::hex_dump(data),
              "000000  20 25 2A 41 34 39 3E 43 48 4D 52 57 5C 61 66 6B   %*A49>CHMRW\\afk\n"
              "000010  70 7F 7A 7F                                      p.z.\n");
    std::vector<uint8_t> veel(1000, 0xFF);
    auto dump = norvi::hex_dump(veel);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 24);
    EXPECT_EQ(dump.substr(dump.rfind("000170")).substr(0, 8), "000170  ");
}

TEST(VoorbeeldVorm, MimeTabel) {
    for (auto [ext, mime] : std::vector<std::pair<const char*, const char*>>{
             {"jfif", "image/jpeg"}, {"ico", "image/x-icon"}, {"m4v", "video/mp4"}, {"m4a", "audio/mp4"},
             {"mp3", "audio/mpeg"}, {"wav", "audio/wav"}, {"avif", "image/avif"}, {"txt", "application/octet-stream"},
             {"JPG", "application/octet-stream"}})
        EXPECT_EQ(norvi::mime_van(ext), mime) << ext;
}

TEST_F(Voorbeeld, ElkeSoortOpEchteBestanden) {
    if (!hulp::heeft_programma("convert")) GTEST_SKIP() << "ImageMagick ontbreekt";
    auto jpg = maak("foto.jpg", {"convert", "-size", "64x48", "plasma:fractal"});
    auto tif = maak("beeld.tif", {"convert", "-size", "40x30", "gradient:red-blue"});
    // A JPEG over 40 MiB: only its start is read, as a dump.
    auto groot = werk / "groot.jpg";
    fs::copy_file(jpg, groot);
    fs::resize_file(groot, 50 * 1048576);
    std::vector<uint8_t> tekst;
    for (int i = 0; i < 1048576; ++i) tekst.push_back(static_cast<uint8_t>('a' + i % 26));
    tekst[65535] = 0xC3;  // a character cut by the limit: replaced, never invalid JSON
    auto txt = schrijf("lang.txt", tekst);
    auto pdf = schrijf("doc.pdf", std::vector<uint8_t>{'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'});
    auto kapot_pdf = schrijf("kapot.pdf", std::vector<uint8_t>{'x', 'P', 'D', 'F', '-', '1', '.', '4', '\n'});
    auto kapot_tif = schrijf("kapot.tif", std::vector<uint8_t>(300, 0x55));
    auto nul_tif = schrijf("nul.tif", std::vector<uint8_t>(300, 0));
    auto nul_bin = schrijf("nul.bin", std::vector<uint8_t>(5000, 0));
    fs::create_directories(werk / "een.map");
    Vondst melding;
    melding.naam = "weg.jpg";
    melding.ext = "jpg";
    melding.inhoud = kern::Melding{"Gegevens overschreven"};
    std::vector<Vondst> lijst;
    for (const auto& p : {jpg, groot, txt, pdf, kapot_pdf, tif, kapot_tif, nul_tif, nul_bin}) lijst.push_back(pad_vondst(p));
    lijst.push_back(pad_vondst(tif, 400ull * 1048576));  // 400 MB as the record claims: never read
    lijst.push_back(pad_vondst(werk / "een.map"));
    lijst.push_back(std::move(melding));
    zet(std::move(lijst));

    auto a = toon(1);
    EXPECT_EQ(a["soort"], "beeld");
    EXPECT_EQ(a["mime"], "image/jpeg");
    EXPECT_EQ(a["kop_klopt"], true);
    EXPECT_EQ(a["slecht"], 0);
    EXPECT_EQ(uit_base64(a["data"]), hulp::lees_bestand(jpg));

    auto g = toon(2);
    EXPECT_EQ(g["soort"], "hex");
    EXPECT_EQ(g["kop_klopt"], true);
    std::string dump = g["hex"];
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 24);
    EXPECT_EQ(dump.substr(0, 16), "000000  FF D8 FF");

    auto t = toon(3);
    EXPECT_EQ(t["soort"], "tekst");
    EXPECT_EQ(t["mime"], "application/octet-stream");
    std::string gelezen = t["tekst"];
    EXPECT_EQ(gelezen.substr(0, 26), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(gelezen.size(), 65535u + 3u);  // the cut byte became U+FFFD
    EXPECT_FALSE(t.contains("data"));

    EXPECT_EQ(toon(4).dump(), R"({"data":"JVBERi0xLjQK","kop_klopt":true,"mime":"application/pdf","soort":"pdf"})");
    auto kp = toon(5);
    EXPECT_EQ(kp["soort"], "hex");
    EXPECT_EQ(kp["kop_klopt"], false);

    auto b = toon(6);
    EXPECT_EQ(b["soort"], "beeld");
    EXPECT_EQ(b["omgezet"], true);
    EXPECT_EQ(b["mime"], "image/png");
    auto png = uit_base64(b["data"]);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    auto kb = toon(7);
    EXPECT_EQ(kb["soort"], "geen");
    EXPECT_EQ(kb["kop_klopt"], false);
    EXPECT_TRUE(kb["fout"].is_string());

    EXPECT_EQ(toon(8).dump(), R"({"kop_klopt":false,"soort":"nul"})");
    auto nb = toon(9);
    EXPECT_EQ(nb["soort"], "nul");
    EXPECT_EQ(nb["kop_klopt"], nullptr);
    EXPECT_EQ(nb["hex"].get<std::string>().substr(0, 57),
              "000000  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  ");

    EXPECT_EQ(toon(10).dump(), R"({"fout":"te_groot","soort":"geen"})");
    EXPECT_EQ(toon(11).dump(), R"({"fout":"map","soort":"geen"})");
    EXPECT_EQ(toon(12).dump(), R"({"fout":"Gegevens overschreven","soort":"geen"})");
    EXPECT_EQ(roep("voorbeeld", R"({"id":13})").error(), "Niet gevonden");
    EXPECT_TRUE(roep("voorbeeld", R"({})").error().starts_with("invalid args `id` for command `voorbeeld`"));
}

TEST_F(Voorbeeld, VideoEnAudioHeelGelezen) {
    if (!hulp::heeft_programma("ffmpeg")) GTEST_SKIP() << "ffmpeg ontbreekt";
    auto mp4 = maak("clip.mp4", {"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=5",
                                 "-pix_fmt", "yuv420p"});
    auto wav = maak("toon.wav", {"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.2"});
    zet({pad_vondst(mp4), pad_vondst(wav), pad_vondst(wav, 61ull * 1048576)});
    auto v = toon(1);
    EXPECT_EQ(v["soort"], "video");
    EXPECT_EQ(v["mime"], "video/mp4");
    EXPECT_EQ(uit_base64(v["data"]), hulp::lees_bestand(mp4));
    auto a = toon(2);
    EXPECT_EQ(a["soort"], "audio");
    EXPECT_EQ(a["mime"], "audio/wav");
    EXPECT_EQ(a["kop_klopt"], true);
    EXPECT_EQ(uit_base64(a["data"]), hulp::lees_bestand(wav));
    // Larger than 60 MiB as the record says: only the start, as a dump.
    EXPECT_EQ(toon(3)["soort"], "hex");
}

TEST_F(Voorbeeld, GeenLinkGevolgdEnGeenFifoGelezen) {
    auto echt = schrijf("echt.txt", std::vector<uint8_t>{'j', 'a'});
    fs::create_symlink(echt, werk / "link.txt");
    ASSERT_EQ(::mkfifo((werk / "pijp.txt").c_str(), 0600), 0);
    zet({pad_vondst(werk / "link.txt", 2), pad_vondst(werk / "pijp.txt", 2)});
    EXPECT_TRUE(roep("voorbeeld", R"({"id":1})").error().find("os error 40") != std::string::npos);
    // A FIFO never hangs the worker: it is refused when opened.
    EXPECT_TRUE(roep("voorbeeld", R"({"id":2})").error().find("os error") != std::string::npos);
}

TEST_F(Voorbeeld, ResultatenVanEenEchteScan) {
    auto beeld = hulp::fixture("ntfs-gewist.img");
    auto manifest = hulp::lees_manifest(beeld);
    auto kopie = werk / "kopie.img";
    fs::copy_file(beeld, kopie);
    ASSERT_TRUE(roep("start_scan", fmt::format(R"({{"vraag":{{"soort":"kopie","pad":"{}","diep":false,"alleen_vrij":false}}}})",
                                              kopie.string())));
    wacht_op_scan();
    auto lijst = omgeving.toestand->vondsten.kopie();
    auto id_van = [&](const std::string& naam) {
        for (const auto& v : lijst)
            if (v.naam == naam) return v.id;
        ADD_FAILURE() << naam;
        return 0u;
    };
    auto foto = toon(id_van("vakantie.jpg"));
    EXPECT_EQ(foto["soort"], "beeld");
    auto bytes = uit_base64(foto["data"]);
    auto tmp = werk / "terug.jpg";
    hulp::schrijf_bestand(tmp, bytes);
    EXPECT_EQ(hulp::sha256(tmp), hulp::manifest_regel(manifest, "vakantie.jpg")["sha256"]);
    // Zeroed before it was deleted.
    EXPECT_EQ(toon(id_van("geheim.txt"))["soort"], "nul");

    // After a scan that finds nothing, the old ids name nothing.
    uint32_t oud = id_van("vakantie.jpg");
    venster->gebeurtenissen.clear();
    ASSERT_TRUE(roep("start_scan", fmt::format(R"({{"vraag":{{"soort":"kopie","pad":"{}","diep":false,"alleen_vrij":false}}}})",
                                              hulp::fixture("leeg.img").string())));
    wacht_op_scan();
    EXPECT_EQ(roep("voorbeeld", fmt::format(R"({{"id":{}}})", oud)).error(), "Niet gevonden");
}

TEST(VoorbeeldBeurten, NieuwereVragenHalenOudereIn) {
    norvi::Beurten beurten;
    std::list<norvi::Beurten::Beurt> lopend;
    for (unsigned i = 0; i < norvi::VOORBEELD_BEURTEN; ++i) lopend.push_back(std::move(*beurten.wacht_op_beurt()));
    for (const auto& b : lopend) EXPECT_FALSE(b.ingehaald());

    // A fourth request overtakes the oldest, which must stop, but waits until it has let go.
    std::atomic<bool> vierde_begonnen{false};
    std::thread vierde([&] {
        auto b = beurten.wacht_op_beurt();
        EXPECT_TRUE(b.has_value());
        vierde_begonnen = true;
    });
    // Once it waits it cannot have begun: only a turn given back lets it go on.
    while (beurten.wachtend() < 1) std::this_thread::yield();
    EXPECT_TRUE(lopend.front().ingehaald());
    EXPECT_FALSE(std::next(lopend.begin())->ingehaald());
    EXPECT_FALSE(vierde_begonnen);
    lopend.pop_front();
    vierde.join();
    EXPECT_TRUE(vierde_begonnen);

    // Requests waiting while newer ones pile up are dropped without a turn.
    lopend.push_back(std::move(*beurten.wacht_op_beurt()));
    std::vector<std::thread> wachtend;
    std::atomic<int> zonder_beurt{0};
    for (int i = 0; i < 4; ++i) {
        wachtend.emplace_back([&] {
            if (!beurten.wacht_op_beurt()) ++zonder_beurt;
        });
        while (beurten.gevraagd() < 6u + i) std::this_thread::yield();
    }
    for (const auto& b : lopend) EXPECT_TRUE(b.ingehaald());
    lopend.clear();
    for (auto& d : wachtend) d.join();
    EXPECT_EQ(zonder_beurt.load(), 1);
}
