// Code page 850 both ways: the console's conversion to UTF-8 and the messages' conversion
// from the UTF-8 they are written in use one table.
#include <gtest/gtest.h>

#include <string>

#include "console.h"

namespace {

TEST(Cp850, EveryHighByteSurvivesTheRoundTrip) {
    for (int b = 0x80; b <= 0xFF; b++) {
        const std::string one(1, char(b));
        const std::string utf8 = cp850_to_utf8(one);
        EXPECT_GE(utf8.size(), 2u) << b;
        EXPECT_EQ(utf8_to_cp850(utf8.c_str()), one) << "byte " << b;
    }
}

TEST(Cp850, FromUtf8) {
    struct Case {
        const char* name;
        const char* utf8;
        std::string cp850;
    } cases[] = {
        {"ASCII as it is", "key(_esc)", "key(_esc)"},
        {"two-byte letters", "¿Sólo?", "\xA8S\xA2lo?"},
        {"a three-byte box drawing", "╬", "\xCE"},
        {"a letter the code page lacks", "ŵ", "?"},
        {"a character beyond three bytes", "x\xF0\x9F\x98\x80y", "x????y"},
        {"a sequence cut short", "a\xC3", "a?"},
        {"a lone continuation byte", "\x80z", "?z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8_to_cp850(c.utf8), c.cp850) << c.name;
}

}  // namespace
