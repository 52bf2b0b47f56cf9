/*
 * Checks a printf-like formatter that takes a 16-bit format string, and the debug print functions
 * that send such text to the standard error stream. Formatted results are turned into UTF-8 so
 * that they compare with plain literals. The cases cover numbers, texts of both widths, incomplete
 * or unknown conversions, and output too long for a small buffer.
 */
#include "foundation/wide_format.h"

#include <cstdarg>
#include <gtest/gtest.h>
#include <string>

#include "foundation/debug_print.h"
#include "foundation/utf_convert.h"

namespace tarvox {
namespace {

// Turns variable arguments into the va_list FormatWide takes. A refusal becomes "(failed)", so one
// string comparison covers both outcomes.
std::string Formatted(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string out;
    const bool ok = FormatWide(out, format, args);
    va_end(args);
    return ok ? Utf16ToUtf8(out) : "(failed)";
}

TEST(WideFormat, NumbersFollowTheCFormatSyntax) {
    EXPECT_EQ(Formatted(u"%u - %u\n", 4u, 250u), "4 - 250\n");
    EXPECT_EQ(Formatted(u"%d|%i|%+d|%05d|%-4d|", -3, 7, 9, 42, 1), "-3|7|+9|00042|1   |");
    EXPECT_EQ(Formatted(u"%X %x %#x %o %.8X", 0xABCu, 255u, 16u, 8u, 0x1Fu), "ABC ff 0x10 10 0000001F");
    // The 300 arrives as an int and hh cuts it to eight bits: 300 - 256 = 44.
    EXPECT_EQ(Formatted(u"%lld %llu %ld %zu %hd %hhu", -5ll, 6ull, -7l, std::size_t{8}, static_cast<int>(-2), 300),
              "-5 6 -7 8 -2 44");
    // 1.005 has no exact binary form and is stored slightly below, hence 1.00.
    EXPECT_EQ(Formatted(u"%.2f %e %g", 1.005, 1500.0, 0.5), "1.00 1.500000e+03 0.5");
    // Each star takes an int argument ahead of the value: 4 and 1 give "   1".
    EXPECT_EQ(Formatted(u"%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 2.25), "   1|2  |2.2");
    EXPECT_EQ(Formatted(u"100%%"), "100%");
}

TEST(WideFormat, TextsOfBothWidths) {
    EXPECT_EQ(Formatted(u"%S\n", "compiler said: no"), "compiler said: no\n");
    EXPECT_EQ(Formatted(u"[%s]", u"wide \u20AC"), "[wide \u20AC]");
    // Plain %s means 16-bit text and %S 8-bit text here; an h or l prefix overrides that.
    EXPECT_EQ(Formatted(u"[%hs][%ls][%lS]", "n", u"w", u"W"), "[n][w][W]");
    EXPECT_EQ(Formatted(u"[%5s][%-5S][%.2s]", u"ab", "cd", u"wxyz"), "[   ab][cd   ][wx]");
    EXPECT_EQ(Formatted(u"[%S][%s]", static_cast<const char*>(nullptr), static_cast<const char16_t*>(nullptr)),
              "[(null)][(null)]");
    EXPECT_EQ(Formatted(u"[%c%C%3c]", static_cast<int>(u'\u00E9'), 'x', 'y'), "[\u00E9x  y]");
    EXPECT_EQ(Formatted(u"[%S]", "\xC3\xA9"), "[\u00E9]");  // 8-bit texts are UTF-8
}

TEST(WideFormat, OddFormatsNeverReadPastTheirEnd) {
    int untouched = 5;
    EXPECT_EQ(Formatted(u"abc%"), "abc%");
    EXPECT_EQ(Formatted(u"abc%5"), "abc%5");
    // An unknown conversion is copied as it stands and uses up no argument, so the 3 is still
    // there for %d.
    EXPECT_EQ(Formatted(u"%q|%d", 3), "%q|3");
    // %n prints nothing and must not write through its pointer, which the next check confirms.
    EXPECT_EQ(Formatted(u"a%nb", &untouched), "ab");
    EXPECT_EQ(untouched, 5);
    EXPECT_EQ(Formatted(nullptr), "(failed)");
    EXPECT_EQ(Formatted(u""), "");
}

TEST(DebugPrint, SendsTheFormattedTextToTheDebugOutput) {
    testing::internal::CaptureStderr();
    DebugPrintA("%s -> %X\n", "Spine01", 0x1A2B3Cu);
    DebugPrintW(u"%u - %u\n", 2u, 11u);
    DebugPrintW(u"%S\n", "effect(3,1): error X3000");
    DebugPrintA("%s", "");  // an empty text is sent as it is
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Spine01 -> 1A2B3C\n2 - 11\neffect(3,1): error X3000\n");
}

TEST(DebugPrint, TextOfAnyLengthArrivesWhole) {
    const std::string big(20000, 'k');
    testing::internal::CaptureStderr();
    DebugPrintA("<%s>\n", big.c_str());
    DebugPrintW(u"<%S>\n", big.c_str());
    const std::string line = "<" + big + ">\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line);
}

}  // namespace
}  // namespace tarvox
