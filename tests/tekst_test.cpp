// The text conversions on names from disk: plain ASCII and the cases that need ICU give the same
// forms, replacement included.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kern/tekst.hpp"

namespace {

// Writes each code unit low byte first, so U+20AC gives AC 20. Surrogates are split like other
// units, which lets the same cases, broken pairs included, drive the byte version.
std::vector<uint8_t> utf16le(const std::u16string& tekst) {
    std::vector<uint8_t> uit;
    for (char16_t c : tekst) {
        uit.push_back(static_cast<uint8_t>(c & 0xFF));
        uit.push_back(static_cast<uint8_t>(c >> 8));
    }
    return uit;
}

TEST(Tekst, Utf16NaarUtf8MetVervanging) {
    struct Geval {
        std::u16string in;
        std::string uit;
    };
    // A high surrogate without its partner and a low one on its own each become one U+FFFD (EF BF
    // BD), while the real pair of U+1F600 becomes four bytes. The last case passes its length of
    // 3, since a literal alone would end at the embedded zero.
    for (const Geval& g : {Geval{u"", ""}, Geval{u"rapport 2024.DOC", "rapport 2024.DOC"}, Geval{u"a\u0001\u007f", "a\x01\x7f"},
                           Geval{u"März", "M\xc3\xa4rz"}, Geval{u"\u20ac\U0001F600", "\xe2\x82\xac\xf0\x9f\x98\x80"},
                           Geval{std::u16string(u"x\xd800y"), "x\xef\xbf\xbdy"}, Geval{std::u16string(u"\xdc00"), "\xef\xbf\xbd"},
                           Geval{std::u16string(u"n\0l", 3), std::string("n\0l", 3)}}) {
        EXPECT_EQ(kern::utf16_naar_utf8(g.in), g.uit);
        EXPECT_EQ(kern::utf16le_naar_utf8(utf16le(g.in)), g.uit);
    }
    // An odd last byte is no code unit.
    EXPECT_EQ(kern::utf16le_naar_utf8(std::vector<uint8_t>{'o', 0, 'k', 0, 'x'}), "ok");
}

TEST(Tekst, Utf8GeldigEnKleineLetters) {
    struct Geval {
        std::string in, geldig, klein;
    };
    // The literals are split before B and b because those are hexadecimal digits and would be read
    // into the escape. The stray FF becomes U+FFFD in the lowered form too.
    for (const Geval& g : {Geval{"", "", ""}, Geval{"ABC.Jpg", "ABC.Jpg", "abc.jpg"}, Geval{"a\x1b[2J~", "a\x1b[2J~", "a\x1b[2j~"},
                           Geval{"\xc3\x84RGER", "\xc3\x84RGER", "\xc3\xa4rger"},
                           Geval{"a\xff" "B", "a\xef\xbf\xbd" "B", "a\xef\xbf\xbd" "b"},
                           Geval{"\xce\xa3\xce\x91", "\xce\xa3\xce\x91", "\xcf\x83\xce\xb1"}}) {
        EXPECT_EQ(kern::geldige_utf8(g.in), g.geldig) << g.in;
        EXPECT_EQ(kern::kleine_letters(g.in), g.klein) << g.in;
    }
    EXPECT_EQ(kern::utf8_naar_utf16("Zoë"), u"Zoë");
    EXPECT_EQ(kern::utf8_naar_utf16("ok"), u"ok");
}

}  // namespace
