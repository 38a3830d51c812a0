#pragma once
// An opened source (drive, physical disk or image copy) and the one raw read primitive.
//
// Every byte the engine takes from a source passes through lees_op: reads are made in whole 4096-byte
// units at aligned positions, clipped to the window (begin, lengte) and never widened past eind.
// Nothing is ever written through a Bron.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "platform/bestand.hpp"
#include "platform/fout.hpp"

namespace kern {

using platform::OsFout;

// What a Bron reads from: the one handle all copies share, behind its lock where reads need one. The platform's file is
// the real one; tests and fuzz targets put bytes in memory or inject read failures behind it.
class BronBestand {
public:
    virtual ~BronBestand() = default;
    // Read from pos until buf is full or the data ends; the count read, or the error.
    virtual tl::expected<size_t, OsFout> lees(uint64_t pos, std::span<uint8_t> buf) = 0;
    // Whether reads must wait for each other: not for a file read at explicit positions, so that
    // the scans can keep several reads in flight.
    virtual bool met_slot() const { return true; }
    // Whether the bytes [pos, pos + lengte) can be read without waiting for a device (a cache holds
    // them); false when this kind of file cannot tell.
    virtual bool klaar_om_te_lezen(uint64_t /*pos*/, uint64_t /*lengte*/) const { return false; }
    std::mutex slot;
};

class PlatformBestand final : public BronBestand {
public:
    explicit PlatformBestand(platform::Bestand bestand) : bestand_(std::move(bestand)) {}
    tl::expected<size_t, OsFout> lees(uint64_t pos, std::span<uint8_t> buf) override;
    bool met_slot() const override { return false; }
    bool klaar_om_te_lezen(uint64_t pos, uint64_t lengte) const override;
    const platform::Bestand& handvat() const { return bestand_; }

private:
    platform::Bestand bestand_;
};

// Bytes in memory as a source (fuzz targets, tests).
class GeheugenBestand final : public BronBestand {
public:
    explicit GeheugenBestand(std::vector<uint8_t> data) : data_(std::move(data)) {}
    tl::expected<size_t, OsFout> lees(uint64_t pos, std::span<uint8_t> buf) override;

private:
    std::vector<uint8_t> data_;
};

struct Bron {
    std::string naam;
    std::shared_ptr<BronBestand> bestand;
    uint64_t begin = 0;
    uint64_t lengte = 0;
    uint64_t eind = 0;
    std::optional<char> letter;
};

inline constexpr uint64_t GROOTSTE_LENGTE = 9223372036854775807ULL;  // 2^63 - 1

// "\\.\E:": the drive's device from the drive map.
tl::expected<Bron, OsFout> open_schijf(char letter);
// "\\.\PhysicalDriveN"
tl::expected<Bron, OsFout> open_toestel(uint32_t nummer);
// An image file; a fixed VHD's 512-byte footer is left out.
tl::expected<Bron, OsFout> open_kopie(const std::string& pad);
// An image file that the page chose: as open_kopie, but a link as the last part of the path is
// refused rather than followed.
tl::expected<Bron, OsFout> open_gekozen_kopie(const std::string& pad);
// A source over bytes held by the caller's BronBestand (tests, fuzzing); naam as given.
Bron bron_uit(std::shared_ptr<BronBestand> bestand, uint64_t lengte, std::string naam);

Bron bron_venster(const Bron& bron, uint64_t begin, uint64_t lengte);

tl::expected<size_t, OsFout> lees_op(const Bron& bron, uint64_t offset, std::span<uint8_t> buffer);

// Whether lees_op of these bytes would find them all in the system's cache, asked without a read:
// several threads may take such bytes at once, while reads that wait for the device are better made
// one after another, in order, so that the device sees one stream it can read ahead of.
bool klaar_om_te_lezen(const Bron& bron, uint64_t offset, uint64_t lengte);

struct GatenLezing {
    uint64_t gedekt = 0;
    uint32_t slecht = 0;  // unreadable 4096-byte pieces, filled with zeros
};
GatenLezing lees_met_gaten(const Bron& bron, uint64_t offset, std::span<uint8_t> buffer);

std::string bestandssysteem_van(std::span<const uint8_t> sector);

std::string toegang_melding(const OsFout& fout);

}  // namespace kern
