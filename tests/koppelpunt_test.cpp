// The mount table's two forms read from their text: fields split on blanks, the kernel's \ooo
// escapes undone, lines that do not fit skipped.
#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include "platform/koppelpunt.hpp"

using platform::Koppeling;

// Seven lines go in and five entries must come out: the two-word line and the empty line are
// skipped, and the last line counts although no newline ends it. In these literals "\\040" is a
// backslash and three digits in the text, which the reader must turn into one space.
TEST(Koppeltabel, VeldenEnOntsnappingen) {
    const auto tabel = platform::lees_koppeltabel(
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "//nas/mijn\\040deel /mnt/met\\040spatie\\011tab cifs rw 0 0\n"
        "/dev/loop0 /mnt/regel\\012breuk\\134slash ntfs3 rw 0 0\n"
        "kort /alleen\n"
        "\n"
        "bron /mnt/half\\04x\\7 tmpfs rw 0 0\n"
        "bron /mnt/eind\\ tmpfs rw 0 0");
    // The members stand as mount point, source, type, while a line of the text gives the source
    // first.
    const std::vector<Koppeling> verwacht{
        {"/", "/dev/sda1", "ext4"},
        {"/mnt/met spatie\ttab", "//nas/mijn deel", "cifs"},
        {"/mnt/regel\nbreuk\\slash", "/dev/loop0", "ntfs3"},
        {"/mnt/half\\04x\\7", "bron", "tmpfs"},  // not three octal digits: left as written
        {"/mnt/eind\\", "bron", "tmpfs"},
    };
    // An assertion that stops the test, since the loop below indexes the table by the expected
    // size.
    ASSERT_EQ(tabel.size(), verwacht.size());
    for (size_t i = 0; i < verwacht.size(); ++i) {
        EXPECT_EQ(tabel[i].punt, verwacht[i].punt) << i;
        EXPECT_EQ(tabel[i].bron, verwacht[i].bron) << i;
        EXPECT_EQ(tabel[i].fstype, verwacht[i].fstype) << i;
    }
}

// The number of optional fields before the lone "-" varies (one, two, none), so the type and
// source can only be found by counting from that dash.
TEST(Koppelinfo, NummersWortelEnVeldenNaDeStreep) {
    const auto info = platform::lees_koppelinfo(
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:45 /deel\\040een /mnt/bind\\040punt rw master:2 shared:7 - tmpfs tmp\\040fs rw,size=10k\n"
        "41 22 7:3 / /mnt/zonder rw - fuseblk\n"
        "42 22 x:y / /mnt/fout rw - ext4 /dev/sdb1 rw\n"
        "43 22 8:2 / /mnt/geen_streep rw ext4 /dev/sdb2 rw\n");
    // The line with device "x:y" and the one without a dash are dropped; the fuseblk line stays,
    // with an empty source.
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0].dev, makedev(8, 1));
    EXPECT_EQ(info[0].punt, "/");
    EXPECT_EQ(info[0].bron, "/dev/sda1");
    EXPECT_EQ(info[1].dev, makedev(0, 45));
    EXPECT_EQ(info[1].wortel, "/deel een");
    EXPECT_EQ(info[1].punt, "/mnt/bind punt");
    EXPECT_EQ(info[1].fstype, "tmpfs");
    EXPECT_EQ(info[1].bron, "tmp fs");
    EXPECT_EQ(info[2].fstype, "fuseblk");
    EXPECT_EQ(info[2].bron, "");
}
