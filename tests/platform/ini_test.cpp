/*
 * Checks ReadIniText and ReadIniInt against files written into a per-test temporary folder. The
 * tests cover case-insensitive section and key matching, trimmed values where the first of
 * duplicate keys wins, truncation to the room given less one, and integer parsing with its
 * fallbacks. They also cover stripping of a matched pair of quotes and decoding of UTF-16 files
 * with a byte-order mark and of 8-bit files in the system code page. Junk and oversized input must
 * cause no harm, and a file rewritten between two calls must be read again by the later call.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "tests/support/test_env.h"

namespace {

using kw::ReadIniInt;
using kw::ReadIniText;

// Gives each test its own folder; Write returns the path of the file it creates, and File names a
// path that need not exist.
class IniTest : public ::testing::Test {
protected:
    kwtest::TempDir dir_;
};

TEST_F(IniTest, ReaderRules) {
    // Mixes CRLF and bare LF endings and ends without a newline, so one file covers every kind of
    // line ending the reader must accept.
    std::string file = dir_.Write("a.ini",
                                  "; comment\r\n"
                                  "[ Main_Info ]\r\n"
                                  "  Company_Abbrev =  Acme Co  \r\n"
                                  "company_abbrev=second\r\n"
                                  "Empty=\r\n"
                                  "Number= -42xyz\r\n"
                                  "NoDigits=abc\r\n"
                                  "Huge=4294968296\r\n"
                                  "[Other]\n"
                                  "Key=other");
    EXPECT_EQ(ReadIniText(file, u"MAIN_INFO", u"COMPANY_ABBREV", u"def", 256), u"Acme Co");  // case, blanks, first wins
    EXPECT_EQ(ReadIniText(file, u"main_info", u"Empty", u"def", 256), u"");
    EXPECT_EQ(ReadIniText(file, u"main_info", u"Missing", u"def", 256), u"def");
    EXPECT_EQ(ReadIniText(file, u"Nowhere", u"Key", u"def", 256), u"def");
    EXPECT_EQ(ReadIniText(file, u"other", u"key", u"def", 256), u"other");  // no newline at the end
    EXPECT_EQ(ReadIniText(file, u"Main_Info", u"Company_Abbrev", u"def", 4), u"Acm");  // room - 1
    // '-42xyz' gives -42: the leading digits are read and the trailing letters ignored. 'abc',
    // with no digits at all, gives 0 rather than the default.
    EXPECT_EQ(ReadIniInt(file, u"Main_Info", u"Number", 7), -42);
    EXPECT_EQ(ReadIniInt(file, u"Main_Info", u"NoDigits", 7), 0);
    EXPECT_EQ(ReadIniInt(file, u"Main_Info", u"Missing", 7), 7);
    // 4294968296 is 2^32 + 1000, so a reader that wrapped at 32 bits would return 1000; the
    // out-of-range value falls back to the default 7 instead.
    EXPECT_EQ(ReadIniInt(file, u"Main_Info", u"Huge", 7), 7);  // corrupt, not 1000 after wrapping
    // A missing file is not an error: both readers return their default.
    EXPECT_EQ(ReadIniText(dir_.File("none.ini"), u"a", u"b", u"def", 256), u"def");
    EXPECT_EQ(ReadIniInt(dir_.File("none.ini"), u"a", u"b", 5), 5);
}

// One matched pair of double quotes around a value is dropped, in 8-bit and UTF-16 files alike;
// anything else keeps its quotes.
TEST_F(IniTest, MatchedQuotesAreStripped) {
    const std::string body =
        "[S]\r\n"
        "Quoted=  \"Adapter  \"  \r\n"
        "Empty=\"\"\r\n"
        "Lone=\"\r\n"
        "Open=\"half\r\n"
        "Close=half\"\r\n"
        "Inner=a \"b\" c\r\n"
        "Double=\"\"twice\"\"\r\n"
        "Number=\"42\"\r\n";
    std::u16string wide = kw::FromUtf8(body);
    // The same body is written twice, once as 8-bit bytes and once as UTF-16LE after the FF FE
    // mark, so every expectation runs against both decoders.
    const std::string files[] = {dir_.Write("a.ini", body), dir_.Write("u.ini", "\xFF\xFE" + kw::ToUtf16LeBytes(wide))};
    for (const auto& file : files) {
        // Blanks outside the quotes are trimmed first and the quotes removed after, so the two
        // blanks inside the quotes survive.
        EXPECT_EQ(ReadIniText(file, u"S", u"Quoted", u"", 256), u"Adapter  ") << file;
        EXPECT_EQ(ReadIniText(file, u"S", u"Empty", u"def", 256), u"") << file;
        EXPECT_EQ(ReadIniText(file, u"S", u"Lone", u"", 256), u"\"") << file;
        EXPECT_EQ(ReadIniText(file, u"S", u"Open", u"", 256), u"\"half") << file;
        EXPECT_EQ(ReadIniText(file, u"S", u"Close", u"", 256), u"half\"") << file;
        EXPECT_EQ(ReadIniText(file, u"S", u"Inner", u"", 256), u"a \"b\" c") << file;
        // Only the outermost pair is removed, so ""twice"" keeps one pair.
        EXPECT_EQ(ReadIniText(file, u"S", u"Double", u"", 256), u"\"twice\"") << file;
        // ReadIniInt parses the value after stripping, so "42" reads as 42.
        EXPECT_EQ(ReadIniInt(file, u"S", u"Number", 7), 42) << file;
    }
}

TEST_F(IniTest, Utf16FileWithByteOrderMark) {
    // Names match case-insensitively in the UTF-16 file too, and characters beyond Latin-1, such
    // as U+4E2D, come back unchanged.
    std::string text = kw::ToUtf16LeBytes(u"[LANGUAGES]\r\nLanguage_1_Section=Deutsch\r\n[Deutsch]\r\nKey=Gr\u00FC\u00DFe \u4E2D\r\n");
    std::string file = dir_.Write("u.ini", "\xFF\xFE" + text);
    EXPECT_EQ(ReadIniText(file, u"languages", u"language_1_section", u"", 200), u"Deutsch");
    EXPECT_EQ(ReadIniText(file, u"Deutsch", u"Key", u"", 200), u"Gr\u00FC\u00DFe \u4E2D");
}

TEST_F(IniTest, EightBitFileIsInTheSystemCodePage) {
    // The bytes FC, DF and 80 are decoded through the system code page, where this test expects 80
    // to become the euro sign; they are not read as UTF-8.
    std::string file = dir_.Write("a.ini", "[S]\nKey=Gr\xFC\xDF" "e \x80\n");
    EXPECT_EQ(ReadIniText(file, u"S", u"Key", u"", 200), u"Gr\u00FC\u00DFe \u20AC");
}

TEST_F(IniTest, JunkAndHugeLinesAreReadWithoutHarm) {
    std::string junk;
    // 7919 is odd, so i * 7919 % 256 covers every byte value, NUL and high bytes included, before
    // the real section starts.
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) % 256);
    std::string file = dir_.Write("junk.ini", junk + "\n[S]\nKey=" + std::string(1 << 20, 'x') + "\nAfter=1");
    // A megabyte-long value is cut to 256 - 1 = 255 characters, and the reader still finds After
    // on the following line.
    EXPECT_EQ(ReadIniText(file, u"S", u"Key", u"", 256).size(), 255u);
    EXPECT_EQ(ReadIniInt(file, u"S", u"After", 0), 1);
    std::string odd = dir_.Write("odd.ini", "\xFF\xFE[\0S\0]\0\n\0K\0=\0v\0X");  // odd byte count
    EXPECT_EQ(ReadIniText(odd, u"S", u"K", u"def", 256), u"def");
    // A section header missing its closing bracket still opens section S, so K is found.
    std::string unterminated = dir_.Write("open.ini", "[S\nK=v");
    EXPECT_EQ(ReadIniText(unterminated, u"S", u"K", u"def", 256), u"v");
}

TEST_F(IniTest, ChangesOnDiskAreSeen) {
    std::string file = dir_.Write("c.ini", "[S]\nK=one\n");
    EXPECT_EQ(ReadIniText(file, u"S", u"K", u"", 256), u"one");
    dir_.Write("c.ini", "[S]\nK=second value\n");
    // The file was rewritten after the first read, so this read must return the new value; the
    // reader keeps nothing from earlier reads.
    EXPECT_EQ(ReadIniText(file, u"S", u"K", u"", 256), u"second value");
}

}  // namespace
