/*
 * Checks that a language switch loads the chosen language, runs both hooks once each, and records
 * the language number and dialog title in the registry under the chip mode's name. It also checks
 * how the title is padded and cut for GENERAL and for other chip modes. Before each test the
 * fixture roots the registry at Talvo\KWConfig and clears the hooks. Afterwards it sets the chip
 * mode back to GENERAL and points the language table at a file that is never written.
 */
#include "src/mainwnd/language_switch.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "src/mainwnd/program_title.h"
#include "src/device/identity.h"
#include "src/lang/language_table.h"
#include "src/settings/app_key.h"
#include "platform/text.h"
#include "tests/support/test_env.h"

namespace {

class LanguageRecordTest : public kwtest::IsolatedTest {
protected:
    void SetUp() override {
        IsolatedTest::SetUp();
        kw::SetRegistryRoot(u"Talvo", u"KWConfig");
        kw::SetLanguageSwitchHooks({});
    }
    void TearDown() override {
        kw::SetReleaseChipMode(u"GENERAL");
        kw::Language().Load(dir_.File("none.INI"), kw::kLanguageIndexSection);
        IsolatedTest::TearDown();
    }

    // Writes a two-language table whose English title is the given text and whose German title is
    // Deutsch. The assert returns only from this helper, so the caller carries on after a failed
    // load.
    void LoadTitle(const std::string& title) {
        std::string file = dir_.Write("lang.INI",
                                      "[LANGUAGES]\nLanguage_1_Section=English\nLanguage_2_Section=German\n"
                                      "[English]\nMP_Dialog_Title=" + title + "\n[German]\nMP_Dialog_Title=Deutsch\n");
        ASSERT_TRUE(kw::Language().Load(file, kw::kLanguageIndexSection));
    }

    kwtest::TempDir dir_;
};

TEST_F(LanguageRecordTest, RecordsNumberAndTitleUnderChipModeNames) {
    LoadTitle("English Title");
    int relocalised = 0, renewed = 0;
    kw::SetLanguageSwitchHooks({[&] { ++relocalised; }, [&] { ++renewed; }});
    // The argument is a zero-based list choice: 1 picks Language_2_Section, German, so the table
    // reports 2 and the German title is the one stored.
    kw::ApplyLanguageSwitch(1);
    EXPECT_EQ(kw::Language().CurrentLanguage(), 2);
    EXPECT_EQ(relocalised, 1);
    EXPECT_EQ(renewed, 1);
    const std::u16string app = u"Software\\Talvo\\KWConfig";
    EXPECT_EQ(kw::reg::ReadDword(kw::reg::Hive::CurrentUser, app, u"GENERAL\\LanguageId"), 2u);
    EXPECT_EQ(kw::reg::ReadString(kw::reg::Hive::CurrentUser, app, u"GENERAL\\KWConfigProgramTitle"), u"Deutsch");

    kw::ApplyLanguageSwitch(-1);  // no selection: nothing happens
    EXPECT_EQ(relocalised, 1);
}

TEST_F(LanguageRecordTest, TitleFormsForGeneralAndOtherChipModes) {
    std::string sixtyTwo(62, 'T');
    LoadTitle(sixtyTwo);
    EXPECT_EQ(kw::SwitchedTitle(), kw::FromUtf8(sixtyTwo));
    EXPECT_EQ(kw::StartTitle(), kw::FromUtf8(sixtyTwo));
    kw::SetReleaseChipMode(u"TEST");
    // Under TEST the switched title gets three spaces and the mode name: 62 + 3 + 4 = 69
    // characters, cut to 63, leaves the title and one space.
    EXPECT_EQ(kw::SwitchedTitle(), kw::FromUtf8(sixtyTwo + " "));  // cut to 63
    // StartTitle adds only the three spaces, never the mode name, so it is not cut.
    EXPECT_EQ(kw::StartTitle(), kw::FromUtf8(sixtyTwo + "   "));
    LoadTitle("Short");
    EXPECT_EQ(kw::SwitchedTitle(), u"Short   TEST");
    kw::SetReleaseChipMode(u"general");  // only the exact text counts as GENERAL
    EXPECT_EQ(kw::StartTitle(), u"Short   ");
}

TEST_F(LanguageRecordTest, TheNumberIsAlsoStoredWhereTheNextStartReadsIt) {
    LoadTitle("English Title");
    kw::SetReleaseChipMode(u"KW7100");  // identified after the start read the configured GENERAL
    kw::ApplyLanguageSwitch(1);
    const std::u16string app = u"Software\\Talvo\\KWConfig";
    EXPECT_EQ(kw::reg::ReadDword(kw::reg::Hive::CurrentUser, app, u"KW7100\\LanguageId"), 2u);
    EXPECT_EQ(kw::reg::ReadDword(kw::reg::Hive::CurrentUser, app, u"GENERAL\\LanguageId"), 2u);
    kw::SetReleaseChipMode(u"GENERAL");
    EXPECT_EQ(kw::ReadChipDword(kw::kValueLanguageId), 2u);
}

}  // namespace
