// The WPA setting dialog: read-only first, the fields each opener may edit, the pass phrase
// checks, the protocol and certificate changes and the authentication restart from the general
// settings dialog.
#include "src/dialogs/wpa_setting_dlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/test_driver.h"
#include "src/security/authentication.h"
#include "tests/support/sim_env.h"

namespace kwtest {
namespace {

using namespace kw::wpadlg;
using kw::ui::CDialog;
using ::testing::ElementsAre;

// Settings saved by an earlier Apply.
const std::pair<const char16_t*, const char16_t*> kSaved[] = {
    {u"Dot1xPassphrase", u"correct horse battery"},
    {u"Dot1xPassphraseFormat", u"0"},
    {u"Dot1xUsername", u"alice"},
    {u"Dot1xPassword", u"Wonderland1"},
    {u"Dot1xPhase2Auth", u"MSCHAPv2"},
    {u"Dot1xCertSubject", u"Carol Example"},  // no longer in the user's store
    {u"Dot1xCertIssuer", u"Talvo Test Root CA"},
    {u"Dot1xValidateServerCertificate", u"1"},
};

class WpaSettingDlgTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        OpenAdapter();
    }
    void RunDialog(int parentId) {
        kw::CWpaSettingDlg dialog;
        dialog.SetParentDialogId(parentId);
        dialog.DoModal();
    }
    void Probe(std::function<std::string(CDialog&)> probe) {
        user.Run([this, probe](CDialog& d) { trace.push_back(probe(d)); });
    }
    // The enabled fields, in the order of the dialog.
    static void StoreSaved(const char16_t* authMode, const char16_t* protocol) {
        kw::WriteSettingText(0, u"AuthenticationMode", authMode);
        kw::WriteSettingText(0, u"Dot1xProtocol", protocol);
        for (const auto& [name, value] : kSaved) kw::WriteSettingText(0, name, value);
    }
    static std::string EnabledFields(CDialog& d) {
        std::string list;
        for (int id : {kProtocolCombo, kPhase2Combo, kUserEdit, kPasswordEdit, kValidateCheck, kPassphraseEdit, kFormatAscii,
                       kFormatHex, kCertCombo}) {
            if (d.Item(id)->IsEnabled()) list += kw::Format("%d ", id);
        }
        return list;
    }
    std::vector<std::string> MessageBoxes() const {
        std::vector<std::string> lines;
        for (const auto& line : user.Lines()) {
            if (line.rfind("messagebox:", 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    kw::ui::CTestDriver user;
    std::vector<std::string> trace;
};

TEST_F(WpaSettingDlgTest, FieldsEachOpenerEnables) {
    struct Case {
        int parentId;
        const char16_t* authMode;
        const char16_t* protocol;
        const char* enabled;
    };
    const Case cases[] = {
        {3, u"2", u"0", "1520 1281 1567 1522 "},
        {3, u"2", u"2", "1520 1524 1281 1027 1567 "},
        {0, u"6", u"1", "1520 1281 1027 1567 "},
        {0, u"7", u"0", "1521 1518 1519 "},
        {0, u"2", u"0", ""},
        {1, u"0", u"0", "1520 1281 1567 1521 1518 1519 1522 "},
    };
    for (const Case& c : cases) {
        trace.clear();
        kw::WriteSettingText(0, u"AuthenticationMode", c.authMode);
        kw::WriteSettingText(0, u"Dot1xProtocol", c.protocol);
        Probe(EnabledFields);
        user.Click(kChangeApply);
        Probe(EnabledFields);
        RunDialog(c.parentId);
        EXPECT_THAT(trace, ElementsAre("", c.enabled)) << c.parentId << " " << kw::ToUtf8(c.authMode);
    }
}

TEST_F(WpaSettingDlgTest, PassphraseLengthChecks) {
    struct Case {
        bool hex;
        size_t length;
        bool accepted;
    };
    const Case cases[] = {{false, 7, false}, {false, 8, true},  {false, 63, true}, {false, 64, false},
                          {false, 0, true},  {true, 63, false}, {true, 64, true}};
    for (const Case& c : cases) {
        trace.clear();
        kw::WriteSettingText(0, u"AuthenticationMode", u"7");
        std::u16string passphrase(c.length, c.hex ? u'A' : u'p');
        user.Click(kChangeApply).Click(c.hex ? kFormatHex : kFormatAscii).Type(kPassphraseEdit, passphrase).Click(kChangeApply);
        Probe([](CDialog& d) { return kw::ToUtf8(d.ItemText(kChangeApply)); });
        RunDialog(0);
        EXPECT_THAT(trace, ElementsAre(c.accepted ? "Change" : "Apply")) << c.length;
        // The pass phrase and its format are stored before the check.
        EXPECT_EQ(Stored(u"Dot1xPassphrase"), passphrase);
        EXPECT_EQ(Stored(u"Dot1xPassphraseFormat"), c.hex ? u"1" : u"0");
    }
    EXPECT_THAT(MessageBoxes(), ElementsAre("messagebox: \"WPA Setting...\" \"Passphrase length must be 8..63 in ASCII format\" [ok] -> ok",
                                            "messagebox: \"WPA Setting...\" \"Passphrase length must be 8..63 in ASCII format\" [ok] -> ok",
                                            "messagebox: \"WPA Setting...\" \"Passphrase length must be 64 in Hexadecimal format\" [ok] -> ok"));
}

TEST_F(WpaSettingDlgTest, ProtocolChangesAndApplyStoreTheAccount) {
    kw::WriteSettingText(0, u"AuthenticationMode", u"6");
    kw::WriteSettingText(0, u"Dot1xUsername", u"   ");
    kw::WriteSettingText(0, u"Dot1xPhase2Auth", u"mschapv2");
    auto fields = [](CDialog& d) {
        return kw::ToUtf8(d.ItemText(kUserEdit)) + "|" + kw::ToUtf8(d.ItemText(kCertCombo)) + "|" + kw::ToUtf8(d.ItemText(kPhase2Combo));
    };
    user.Click(kChangeApply);
    Probe(fields);  // TLS: the name comes from the first certificate
    user.Select(kCertCombo, 1);
    Probe(fields);
    user.Select(kProtocolCombo, kProtocolPeap);
    Probe(fields);
    user.Select(kProtocolCombo, kProtocolTtls).Select(kPhase2Combo, 2).Type(kPasswordEdit, u"Wonderland1").Click(kValidateCheck);
    user.Click(kChangeApply);
    Probe(fields);
    RunDialog(0);
    // No certificate stored yet: none is selected at first. Viewing again shows what was stored.
    EXPECT_THAT(trace, ElementsAre("alice@talvo.example||", "bob@talvo.example|Bob Example -issued by Talvo Test Root CA|",
                                   "bob||", "bob||MSCHAP"));
    EXPECT_EQ(Stored(u"Dot1xProtocol"), u"2");
    EXPECT_EQ(Stored(u"Dot1xUsername"), u"bob");
    EXPECT_EQ(Stored(u"Dot1xPassword"), u"Wonderland1");
    EXPECT_EQ(Stored(u"Dot1xPhase2Auth"), u"MSCHAP");
    EXPECT_EQ(Stored(u"Dot1xValidateServerCertificate"), u"1");
}

TEST_F(WpaSettingDlgTest, TlsApplyStoresTheCertificateAndDefaultsForEmptyFields) {
    kw::WriteSettingText(0, u"AuthenticationMode", u"3");
    user.Click(kChangeApply).Type(kUserEdit, u"").Select(kCertCombo, 0).Type(kUserEdit, u"").Click(kChangeApply);
    RunDialog(0);
    EXPECT_EQ(Stored(u"Dot1xProtocol"), u"0");
    EXPECT_EQ(Stored(u"Dot1xCertSubject"), u"Alice Example");
    EXPECT_EQ(Stored(u"Dot1xCertIssuer"), u"Talvo Test Root CA");
    EXPECT_EQ(Stored(u"Dot1xUsername"), u" ");
    EXPECT_EQ(Stored(u"Dot1xValidateServerCertificate"), u"0");
}

// The pass phrase and password fields open empty, the certificate box without the stored
// certificate when the store lost it, and an opener's table disables fields. Apply keeps the
// stored value of every field the user could not edit or left alone.
TEST_F(WpaSettingDlgTest, ApplyKeepsTheFieldsTheUserCouldNotEditOrLeftAlone) {
    struct Case {
        int parentId;
        const char16_t* authMode;
        const char16_t* protocol;
    };
    const Case cases[] = {
        {0, u"7", u"1"},  // pre-shared key from the main window: the account fields are disabled
        {0, u"7", u"0"},  // ... with TLS stored, whose certificate box is disabled as well
        {0, u"6", u"2"},  // account from the main window: the pre-shared key fields are disabled
        {3, u"2", u"1"},  // the WEP key dialog's 802.1X path
        {1, u"4", u"2"},  // the general settings: everything enabled, nothing typed
        {1, u"4", u"0"},
        {0, u"2", u"1"},  // a mode without 802.1X or a pre-shared key: nothing enabled
    };
    for (const Case& c : cases) {
        StoreSaved(c.authMode, c.protocol);
        user.Click(kChangeApply).Click(kChangeApply);
        RunDialog(c.parentId);
        std::string label = kw::Format("opener %d mode %s protocol %s", c.parentId, kw::ToUtf8(c.authMode).c_str(),
                                       kw::ToUtf8(c.protocol).c_str());
        EXPECT_EQ(Stored(u"Dot1xProtocol"), c.protocol) << label;
        for (const auto& [name, value] : kSaved) EXPECT_EQ(Stored(name), value) << label << " " << kw::ToUtf8(name);
        kw::StopAuthentication();
    }
    EXPECT_THAT(MessageBoxes(), ::testing::IsEmpty());
}

// A field the opener disables stores nothing, not even what an empty one would be stored as.
TEST_F(WpaSettingDlgTest, ApplyLeavesEmptyFieldsTheOpenerDisabledUnstored) {
    kw::WriteSettingText(0, u"AuthenticationMode", u"7");  // pre-shared key from the main window
    kw::WriteSettingText(0, u"Dot1xProtocol", u"1");
    user.Click(kChangeApply).Click(kChangeApply);
    RunDialog(0);
    EXPECT_EQ(Stored(u"Dot1xUsername"), u"");
    EXPECT_EQ(Stored(u"Dot1xValidateServerCertificate"), u"");
    EXPECT_EQ(Stored(u"Dot1xPassphraseFormat"), u"0");  // enabled: stored as shown
    EXPECT_THAT(MessageBoxes(), ::testing::IsEmpty());
}

// What the user typed, or cleared on purpose, is stored; a cleared password is the default one.
TEST_F(WpaSettingDlgTest, ApplyStoresWhatTheUserTypedOrCleared) {
    StoreSaved(u"4", u"1");
    auto stored = [](CDialog&) { return kw::ToUtf8(Stored(u"Dot1xPassphrase")) + "|" + kw::ToUtf8(Stored(u"Dot1xPassword")); };
    user.Click(kChangeApply).Type(kPassphraseEdit, u"x").Type(kPassphraseEdit, u"").Type(kPasswordEdit, u"x").Type(kPasswordEdit, u"");
    user.Click(kChangeApply);
    Probe(stored);
    user.Click(kChangeApply).Type(kPassphraseEdit, u"sunflower42").Type(kPasswordEdit, u"Builder22").Click(kChangeApply);
    Probe(stored);
    // Switching to TTLS shows the stored inner method without choosing an item; it stays stored.
    user.Click(kChangeApply).Select(kProtocolCombo, kProtocolTtls).Click(kChangeApply);
    Probe([&stored](CDialog& d) { return stored(d) + "|" + kw::ToUtf8(Stored(u"Dot1xPhase2Auth")); });
    RunDialog(1);
    EXPECT_THAT(trace, ElementsAre("|Wexlu", "sunflower42|Builder22", "sunflower42|Builder22|MSCHAPv2"));
}

TEST_F(WpaSettingDlgTest, FromTheGeneralSettingsChangeAloneRestartsAuthentication) {
    for (const char16_t* mode : {u"4", u"2"}) {
        kw::WriteSettingText(0, u"AuthenticationMode", mode);
        kw::StartAuthentication();
        bool restarted = false;
        user.Click(kChangeApply);
        user.Run([&](CDialog&) { restarted = kw::AuthenticationWanted(); });
        RunDialog(1);
        kw::StopAuthentication();
        EXPECT_EQ(restarted, std::u16string(mode) == u"4") << kw::ToUtf8(mode);
    }
}

}  // namespace
}  // namespace kwtest
