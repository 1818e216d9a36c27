/*
 * Checks the text conversions against literal inputs and exact outputs. The conversions covered
 * are the single-byte code page to UTF-16 and back, UTF-8 in both directions with replacement of
 * malformed sequences, the collapsing of doubled percent signs, and two leading-integer parsers.
 * The two parsers differ in what they do with numbers too large for their type.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using kw::FromCodePage;
using kw::ToCodePage;

TEST(CodePage, RoundTripsEveryByteOfWindows1252) {
    std::string all;
    // Byte 0 is left out of the string, so the character for byte b sits at index b - 1; for
    // example, 0x80 is checked at index 0x7F.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::u16string wide = FromCodePage(all);
    ASSERT_EQ(wide.size(), all.size());
    EXPECT_EQ(wide[0x80 - 1], u'\u20AC');  // euro sign
    EXPECT_EQ(wide[0xE9 - 1], u'\u00E9');
    EXPECT_EQ(wide[0x81 - 1], u'\u0081');  // undefined bytes stand for themselves
    // Every byte from 1 to 255 must come back unchanged, including the undefined bytes that map to
    // themselves.
    EXPECT_EQ(ToCodePage(wide), all);
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(ToCodePage(u"a\u4E2Db"), "a?b");
    EXPECT_EQ(ToCodePage(u"caf\u00E9"), "caf\xE9");
}

TEST(Utf8, MalformedInputIsReplacedNotTrusted) {
    EXPECT_EQ(kw::FromUtf8("ok"), u"ok");
    EXPECT_EQ(kw::FromUtf8("\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(kw::FromUtf8("\xC3"), u"\uFFFD");                  // cut short
    // Each byte of the overlong form is rejected on its own, so two bytes give two replacement
    // characters. The encoded surrogate below gives three in the same way.
    EXPECT_EQ(kw::FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");        // overlong
    EXPECT_EQ(kw::FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // surrogate
    // This four-byte sequence needs a UTF-16 surrogate pair, so the round trip checks that pairs
    // are built on the way in and joined again on the way out.
    EXPECT_EQ(kw::ToUtf8(kw::FromUtf8("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
    EXPECT_EQ(kw::ToUtf8(u"\xD800"), "\xEF\xBF\xBD");  // lone surrogate
}

TEST(Formatting, LookedUpTextsOnlyCollapseDoubledPercents) {
    EXPECT_EQ(kw::CollapsePercents(u"100%%"), u"100%");
    EXPECT_EQ(kw::CollapsePercents(u"%s %d %n"), u"%s %d %n");
    // Pairs collapse from the left: the first two percents become one and the lone third is kept,
    // which leaves two.
    EXPECT_EQ(kw::CollapsePercents(u"%%%"), u"%%");
    EXPECT_EQ(kw::FormatW("%d %s", 5, "Mbps"), u"5 Mbps");
}

TEST(Numbers, LeadingIntegerAsTheRuntimeReadsIt) {
    struct Case {
        const char* text;
        long long value;
    } cases[] = {{"12abc", 12}, {"abc", 0}, {"  -7", -7}, {"+3", 3}, {"", 0}, {"-", 0}, {"1 2", 1}};
    for (const auto& c : cases) EXPECT_EQ(kw::ParseLeadingInt(std::string_view(c.text)), c.value) << c.text;
    EXPECT_GT(kw::ParseLeadingInt(std::string_view("99999999999999999999999999")), 0);
    // Just past the point where one more digit no longer fits: every such number saturates alike.
    const long long most = kw::ParseLeadingInt(std::string_view("99999999999999999999999999"));
    // These three numbers differ in length but all give the same saturated value, also through the
    // UTF-16 overload, and each negated form gives exactly the negated value.
    for (const char* big : {"9300000000000000000", "9999999999999999989", "1000000000000000000000"}) {
        EXPECT_EQ(kw::ParseLeadingInt(std::string_view(big)), most) << big;
        EXPECT_EQ(kw::ParseLeadingInt(std::u16string(big, big + std::strlen(big))), most) << big;
        EXPECT_EQ(kw::ParseLeadingInt(std::string("-") + big), -most) << big;
    }
}

TEST(Numbers, AStoredNumberOutsideIntIsNoNumber) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {{"2147483647", 2147483647}, {"-2147483648", -2147483648LL}, {"2147483648", std::nullopt},
                 {"-2147483649", std::nullopt}, {"4294967297", std::nullopt}, {"7x", 7}, {"x", 0},
                 {"99999999999999999999999999", std::nullopt}};
    for (const auto& c : cases) {
        // Unlike ParseLeadingInt, a value outside int gives no number at all. For example,
        // 4294967297 is refused rather than wrapped, while digits followed by junk still give
        // their leading number.
        EXPECT_EQ(kw::ParseStoredInt(std::string_view(c.text)), c.value) << c.text;
        EXPECT_EQ(kw::ParseStoredInt(kw::FromUtf8(c.text)), c.value) << c.text;
    }
}

}  // namespace
