/*
 * Checks where settings are stored and how stored text becomes numbers, plus the hex byte reader
 * and writer. The fixture fixes the registry root, chip mode, adapter key and operation mode.
 * Those four values choose the branch that every read and write uses, and TearDown clears the
 * adapter key and mode again.
 */
#include "src/settings/setting_store.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "src/device/identity.h"
#include "src/settings/app_key.h"
#include "src/settings/hex_bytes.h"
#include "tests/support/test_env.h"

namespace {

class SettingStoreTest : public kwtest::IsolatedTest {
protected:
    void SetUp() override {
        IsolatedTest::SetUp();
        // Together these give the branch Software\Talvo\KWConfig\LastSetting\GENERAL\0007, whose
        // Station subkey holds mode 0.
        kw::SetRegistryRoot(u"Talvo", u"KWConfig");
        kw::SetReleaseChipMode(u"GENERAL");
        kw::SetAdapterKey("0007");
        kw::SetOperationMode(0);
    }
    void TearDown() override {
        kw::SetAdapterKey("");
        kw::SetOperationMode(0);
        IsolatedTest::TearDown();
    }
};

TEST_F(SettingStoreTest, BranchPathFollowsChipModeAdapterAndMode) {
    ASSERT_EQ(kw::WriteSettingText(0, u"SSID", u"Home"), 0);
    EXPECT_EQ(kw::reg::ReadString(kw::reg::Hive::CurrentUser, u"Software\\Talvo\\KWConfig\\LastSetting\\GENERAL\\0007\\Station",
                                  u"SSID"),
              u"Home");
    ASSERT_EQ(kw::WriteSettingText(1, u"SSID", u"AP"), 0);
    // Mode 1 has its own branch, and value names are matched in any case.
    EXPECT_EQ(kw::ReadSettingText(1, u"ssid"), u"AP");
    EXPECT_EQ(kw::ReadSettingText(0, u"SSID"), u"Home");

    kw::SetReleaseChipMode(u"KW7100");  // redirects every later access
    EXPECT_EQ(kw::ReadSettingText(0, u"SSID"), u"");
    kw::SetReleaseChipMode(u"GENERAL");
    // A different adapter key also points at an empty branch, so Home is no longer found.
    kw::SetAdapterKey("0008");
    EXPECT_EQ(kw::ReadSettingText(0, u"SSID"), u"");
}

TEST_F(SettingStoreTest, BadModesAndNumberConversions) {
    // Only modes 0 and 1 are valid: reading another mode gives empty text and writing gives -1.
    EXPECT_EQ(kw::ReadSettingText(2, u"SSID"), u"");
    EXPECT_EQ(kw::WriteSettingText(2, u"SSID", u"x"), -1);
    EXPECT_EQ(kw::WriteSettingText(-1, u"SSID", u"x"), -1);
    struct Case {
        const char16_t* text;
        int value;
    } cases[] = {{u"12abc", 12}, {u"abc", 0}, {u"  -5", -5},
                 // outside int: corrupt, so it reads as a missing value and its range rule applies
                 {u"99999999999999999999999", -1}, {u"4294967302", -1}, {u"2147483647", INT32_MAX}};
    for (const auto& c : cases) {
        ASSERT_EQ(kw::WriteSettingText(0, u"Channel", c.text), 0);
        // "12abc" reads as 12. Values outside int read as -1, the same as a missing value, which
        // includes 4294967302 that would otherwise wrap to 6.
        EXPECT_EQ(kw::ReadSettingNumber(u"Channel"), c.value);
    }
    EXPECT_EQ(kw::ReadSettingNumber(u"Absent"), -1);
    kw::SetOperationMode(1);
    EXPECT_EQ(kw::ReadSettingNumber(u"Channel"), -1);  // the access-point branch has none
}

TEST(HexBytes, ReadingRules) {
    struct Case {
        const char* text;
        size_t n;
        std::vector<uint8_t> bytes;  // the whole buffer afterwards
    } cases[] = {
        {"1 2 3", 6, {1, 2, 3, 0, 0, 0}},
        {"0A3FZ4", 6, {0x0A, 0x3F, 0, 0, 0, 0}},
        {"00 11 22 33 44 55 66", 6, {0, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"ab\tCD 7", 4, {0xAB, 0xCD, 7, 0}},
        {"12 3Z", 3, {0x12, 0, 0}},   // a lone digit before a stop character is dropped
        {"123", 3, {0x12, 3, 0}},      // the odd digit at the end makes a byte
        {"", 2, {0, 0}},
        {"  ", 2, {0, 0}},
        {"FFFF", 1, {0xFF}},
        {"\xE9 12", 2, {0, 0}},
    };
    for (const auto& c : cases) {
        // The buffer is first filled with 0xEE, so the expected contents also prove that every
        // unused byte is zeroed.
        std::vector<uint8_t> out(c.n, 0xEE);
        kw::ParseHexBytes(c.text, out.data(), out.size());
        // Each entry shows a rule: whitespace separates bytes, two digits make a byte, and the
        // first non-hex character stops the read. Extra bytes past n are dropped.
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

TEST(HexBytes, WritingRules) {
    const uint8_t bytes[] = {0x02, 0x04, 0x0B, 0x16};
    // Bytes are written as uppercase pairs separated by spaces. Passing false joins them with no
    // spaces, and a count of 0 gives empty text.
    EXPECT_EQ(kw::FormatHexBytes(bytes, 4), u"02 04 0B 16");
    EXPECT_EQ(kw::FormatHexBytes(bytes, 4, false), u"02040B16");
    EXPECT_EQ(kw::FormatHexBytes(bytes, 0), u"");
}

}  // namespace
