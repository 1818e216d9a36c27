// The general settings dialog: lists and load, the enabling rules, Apply through the appliers in
// order (checked in the call log and the station branch), the profile buttons and the child
// dialogs with their chain ids.
#include "src/dialogs/more_setting_dlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/test_driver.h"
#include "src/dialogs/dialog_chain.h"
#include "src/lang/language_table.h"
#include "src/security/authentication.h"
#include "src/settings/profiles.h"
#include "src/settings/restore.h"
#include "src/settings/setting_keys.h"
#include "tests/support/sim_env.h"

namespace kwtest {
namespace {

using namespace kw::moredlg;
using kw::ui::CDialog;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One dual-band adapter whose driver offers 2.4 and 5 GHz channels.
const char kDualBandWorld[] = R"([Adapter1]
DeviceName=\DEVICE\{5A1C7100-3E2B-4D61-9A07-6B5771000001}
Description=Talvo KW7100 Dual Band
InstanceKey=0007
ChipType=1
BandCode=4
MAC=02 6B 57 71 00 01
Channels=1 2 3 4 5 6 7 8 9 10 11 255 36 40 44 48
SupportedRates=82 84 8B 96 0C 12 18 24 30 48 60 6C
[Network1]
SSID=Talvo-Guest
BSSID=02 1A 00 00 00 01
Frequency=2412000
Security=open
)";

// Fixture that drives a CMoreSettingDlg through a scripted CTestDriver and records probe results
// in trace. Each test queues clicks, selections and probes on user first; RunDialog then plays
// them in order while the dialog is modal.
class MoreSettingDlgTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        // The dialog's labels (such as "Ad-Hoc", "Shared Key" and "Auto Switch") come from this
        // language table, so the expected strings in every test depend on this load succeeding.
        ASSERT_TRUE(kw::Language().Load(std::string(KW_TEST_DATA_DIR) + "/KWMLa.INI", u"LANGUAGES"));
        kw::ProgramConfig config;
        // With both modes at 1, the Infrastructure authentication list runs up to WPA2-PSK, as the
        // security list cases show for the pair 1, 1.
        config.wpaMode = 1;
        config.wpa2Mode = 1;
        InstallConfig(config);
        OpenAdapter();
    }
    void TearDown() override {
        // Loads again from an empty path before the base teardown, so the table from SetUp is not
        // left loaded for the next test.
        kw::Language().Load("", u"LANGUAGES");
        SimTest::TearDown();
    }
    // A world of its own, the configured band (0 2.4 GHz, 1 5 GHz, 2 dual band), the adapter
    // opened and its settings restored as at start.
    void UseWorld(const std::string& world, int wirelessMode) {
        // The simulator is reset before the new world text is loaded, and the adapter context is
        // reset before the adapter is opened, so nothing of the earlier world stays.
        kw::sim::Reset();
        ASSERT_TRUE(kw::sim::LoadWorldText(world));
        kw::ProgramConfig config;
        config.wpaMode = 1;
        config.wpa2Mode = 1;
        config.wirelessMode = wirelessMode;
        InstallConfig(config);
        kw::ResetAdapterContext();
        OpenAdapter();
        // Restores the stored settings into the freshly opened adapter, as at program start, with
        // StartAuthentication passed as the restore's callback; this is why the rate tests write
        // their stored values before calling UseWorld.
        kw::RestoreSettings(kw::Adapter(), kw::StartAuthentication);
        // Any authentication the restore started is stopped here, so a test that reads
        // AuthenticationWanted sees only what the dialog itself does.
        kw::StopAuthentication();
        // Clears the log so that Calls, Setters and RatesSent see only the dialog's calls and not
        // the restore's.
        kw::sim::ClearCallLog();
    }
    // Wireless mode 2 is the dual-band configuration, matching the world's single dual-band
    // adapter with its 5 GHz channels 36 to 48.
    void UseDualBand() { UseWorld(kDualBandWorld, 2); }
    void RunDialog() {
        kw::CMoreSettingDlg dialog;
        dialog.SetParentDialogId(kw::kDialogIdMain);
        // Blocks until a queued step closes the dialog; every action queued on user before this
        // call runs inside it.
        dialog.DoModal();
    }
    void Probe(std::function<std::string(CDialog&)> probe) {
        // The probe runs at its place in the queue, so the entries of trace follow the order of
        // the Probe calls.
        user.Run([this, probe](CDialog& d) { trace.push_back(probe(d)); });
    }
    static std::string Field(CDialog& d, int id) { return kw::ToUtf8(d.ItemText(id)); }
    // The entries of a list joined with "|", the selected one in brackets.
    static std::string Entries(CDialog& d, int id) {
        const kw::ui::CComboBox& combo = d.Combo(id);
        std::string line;
        for (int i = 0; i < combo.Count(); ++i) {
            std::string entry = kw::ToUtf8(combo.ItemText(i));
            // The first entry gets no separator. For example, the entries Auto and 1 Mbps with
            // selection 0 give "[Auto]|1 Mbps"; with no selection (CurSel -1) no entry is
            // bracketed.
            line += (i ? "|" : "") + (i == combo.CurSel() ? "[" + entry + "]" : entry);
        }
        return line;
    }
    // The rate sets Apply gave the driver, as the call log shows their bytes.
    static std::vector<std::string> RatesSent() {
        std::vector<std::string> sets;
        // "SetWL_DesiredRate([" is 19 characters, so the substring is the bytes up to the first
        // ']'. For example, "SetWL_DesiredRate([6C 00 ...]..." gives "6C 00 ...".
        for (const auto& line : Calls("SetWL_DesiredRate([")) sets.push_back(line.substr(19, line.find(']') - 19));
        return sets;
    }
    // The setters Apply called, names only, from the network type on.
    static std::vector<std::string> Setters() {
        std::vector<std::string> names;
        for (const auto& line : Log()) {
            // rfind with position 0 tests for the "SetWL_" prefix only, so query calls are left
            // out and each name ends before its '('.
            if (line.rfind("SetWL_", 0) == 0) names.push_back(line.substr(0, line.find('(')));
        }
        return names;
    }

    // Scripted user whose queued steps run while the dialog is modal; it also collects message
    // boxes (Lines) and errors (Errors).
    kw::ui::CTestDriver user;
    // The results of the probes, in queue order; each test clears it between cases.
    std::vector<std::string> trace;
};

TEST_F(MoreSettingDlgTest, OpensViewingWithTheStoredValuesAndChangeEnablesByNetworkType) {
    kw::WriteSettingText(0, u"NetworkType", u"0");
    kw::WriteSettingText(0, u"Channel", u"11");
    kw::WriteSettingText(0, u"SSID", u"Cafe");
    kw::WriteSettingText(0, u"AuthenticationMode", u"1");
    kw::WriteSettingText(0, u"WEPStatus", u"0");
    kw::WriteSettingText(0, u"DesiredRate", u"16 00 00");
    // Each listed control as its id with + for enabled or - for disabled, followed by the label of
    // the Change/Apply button.
    auto state = [](CDialog& d) {
        std::string line;
        for (int id : {kNetworkType, kChannel, kSsid, kAnySsid, kTxRate, kAuthentication, kEncryption, kWirelessMode}) {
            const auto* item = d.Item(id);
            line += kw::Format("%d%s ", id, item->IsEnabled() ? "+" : "-");
        }
        return line + Field(d, kChangeApply);
    };
    Probe([](CDialog& d) {
        return Field(d, kNetworkType) + "|" + Field(d, kChannel) + "|" + Field(d, kSsid) + "|" + Field(d, kTxRate) + "|" +
               Field(d, kAuthentication) + "|" + Field(d, kEncryption) + kw::Format("|%zu", d.Combo(kEncryption).Items().size());
    });
    Probe(state);
    // Viewing mode has every control disabled and the button labelled Change; clicking it enables
    // them and the label becomes Apply.
    user.Click(kChangeApply);
    Probe(state);
    // Position 1 is Infrastructure, which disables the channel (1014) and the wireless mode
    // (1021). The encryption list grows from 2 entries to 4, and the stored WEPStatus 0 then shows
    // as WEP instead of Enable.
    user.Select(kNetworkType, 1);
    Probe(state);
    Probe([](CDialog& d) { return Field(d, kEncryption) + kw::Format("|%zu", d.Combo(kEncryption).Items().size()); });
    RunDialog();
    EXPECT_THAT(trace, ElementsAre("Ad-Hoc|11|Cafe|11 Mbps|Shared Key|Enable|2",
                                   "1017- 1014- 1016- 1235- 1015- 1500- 1294- 1021- Change",
                                   "1017+ 1014+ 1016+ 1235+ 1015+ 1500+ 1294+ 1021+ Apply",
                                   "1017+ 1014- 1016+ 1235+ 1015+ 1500+ 1294+ 1021- Apply",
                                   "WEP|4"));
}

TEST_F(MoreSettingDlgTest, ApplySendsEveryValueThroughItsApplierInOrder) {
    struct Case {
        const char* name;
        bool dualBand;
        int networkType;  // list positions
        int band;
        int channel;
        int authentication;
        int encryption;
        std::vector<std::string> setters;
        std::vector<std::pair<const char16_t*, const char16_t*>> stored;
    };
    // Four key writes and then WEPStatus. In the cases below they come with each Enable or Disable
    // choice and never with TKIP or AES.
    const std::vector<std::string> kWep = {"SetWL_WriteKey", "SetWL_WriteKey", "SetWL_WriteKey", "SetWL_WriteKey", "SetWL_WEPStatus"};
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b, std::vector<std::string> c) {
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.end());
        return a;
    };
    const std::vector<std::string> kTail = {"SetWL_SSID", "SetWL_SSID", "SetWL_DesiredRate"};
    // Traced positions against stored values: network type 0, 1 and 2 store 0, 1 and 3;
    // authentication 6 stores 7. In Infrastructure, encryption 3 (AES) stores 6 and 2 (TKIP)
    // stores 4. Channel position 4 of 1 to 11 stores 5, and position 2 of 36 to 48 stores 44.
    const Case cases[] = {
        {"infrastructure WPA2-PSK AES", false, 1, 0, 3, 6, 3,
         {"SetWL_NetworkType", "SetWL_802_11_NetworkTypeInUse", "SetWL_AuthenticationMode", "SetWL_WEPStatus", "SetWL_SSID",
          "SetWL_SSID", "SetWL_DesiredRate"},
         {{u"NetworkType", u"1"}, {u"WirelessMode", u"3"}, {u"AuthenticationMode", u"7"}, {u"WEPStatus", u"6"}}},
        {"ad hoc shared WEP", false, 0, 0, 4, 1, 0,
         join({"SetWL_NetworkType", "SetWL_802_11_NetworkTypeInUse", "SetWL_Channel", "SetWL_AuthenticationMode"}, kWep, kTail),
         {{u"NetworkType", u"0"}, {u"Channel", u"5"}, {u"AuthenticationMode", u"1"}, {u"WEPStatus", u"0"}}},
        {"pseudo IBSS WPA-PSK TKIP", false, 2, 0, 0, 4, 2,
         {"SetWL_NetworkType", "SetWL_802_11_NetworkTypeInUse", "SetWL_Channel", "SetWL_AuthenticationMode", "SetWL_WEPStatus",
          "SetWL_SSID", "SetWL_SSID", "SetWL_DesiredRate"},
         {{u"NetworkType", u"3"}, {u"Channel", u"1"}, {u"AuthenticationMode", u"4"}, {u"WEPStatus", u"4"}}},
        {"infrastructure open WEP off", false, 1, 0, 0, 0, 0,
         join({"SetWL_NetworkType", "SetWL_802_11_NetworkTypeInUse", "SetWL_AuthenticationMode"}, kWep, kTail),
         {{u"AuthenticationMode", u"0"}, {u"WEPStatus", u"1"}}},
        {"dual band ad hoc 5 GHz", true, 0, 1, 2, 0, 1,
         join({"SetWL_NetworkType", "SetWL_802_11_NetworkTypeInUse", "SetWL_Channel", "SetWL_AuthenticationMode"}, kWep, kTail),
         {{u"WirelessMode", u"2"}, {u"Channel", u"44"}, {u"WEPStatus", u"1"}}},
        {"dual band infrastructure", true, 1, 1, 0, 2, 0,
         join({"SetWL_NetworkType", "SetWL_802_11_NetworkTypeInUse", "SetWL_AuthenticationMode"}, kWep, kTail),
         {{u"WirelessMode", u"4"}, {u"AuthenticationMode", u"2"}}},
    };
    // State carries from case to case. Each Apply returns the dialog to Change, so each case
    // clicks Change again, and the dual-band cases come last because UseDualBand replaces the
    // world.
    for (const Case& c : cases) {
        if (c.dualBand) UseDualBand();
        // Clears the stored SSID so that the typed name is the only source of the stored value.
        kw::WriteSettingText(0, u"SSID", u"");
        user.Click(kChangeApply).Select(kNetworkType, c.networkType);
        // In Infrastructure the band and the channel are the access point's and stay disabled.
        if (c.dualBand && c.networkType != 1) user.Select(kWirelessMode, c.band);
        if (c.networkType != 1) user.Select(kChannel, c.channel);
        user.Select(kAuthentication, c.authentication).Select(kEncryption, c.encryption);
        user.Click(kAnySsid).Type(kSsid, u"  Home Net ").Select(kTxRate, 0);
        // Queued after the edits, so Setters sees only the calls made by the following Apply.
        user.Run([](CDialog&) { kw::sim::ClearCallLog(); });
        user.Click(kChangeApply);
        Probe([](CDialog& d) { return Field(d, kChangeApply); });
        RunDialog();
        EXPECT_THAT(trace, ElementsAre("Change")) << c.name;
        EXPECT_EQ(Setters(), c.setters) << c.name;
        for (const auto& [key, value] : c.stored) EXPECT_EQ(Stored(key), value) << c.name << " " << kw::ToUtf8(key);
        EXPECT_EQ(Stored(u"SSID"), u"  Home Net ") << c.name;
        EXPECT_EQ(Stored(u"STATxRate"), u"0") << c.name;
        EXPECT_THAT(user.Errors(), ::testing::IsEmpty()) << c.name;
        // Apply may start authentication, and stopping it keeps the next case from starting with
        // it running.
        kw::StopAuthentication();
        trace.clear();
    }
}

// The three format slots are BandCode, AdhocMode and extra adapter lines such as a Refuse list.
// There is no Channels line, since these cases look only at rates.
const char kRateWorld[] = R"([Adapter1]
DeviceName=\DEVICE\{5A1C7100-3E2B-4D61-9A07-6B5771000001}
Description=Talvo KW7100
InstanceKey=0007
BandCode=%d
MAC=02 6B 57 71 00 01
SupportedRates=82 84 8B 96 0C 12 18 24 30 48 60 6C
AdhocMode=%d
%s
)";

// The rate list follows the band, the network type and the ad hoc mode; "Auto" sends the whole
// list, and a list the driver cannot give leaves the driver its own rates.
TEST_F(MoreSettingDlgTest, RateListByBandNetworkTypeAndAdHocModeAndTheSetAutoSends) {
    const std::string cck = "1 Mbps|2 Mbps|5.5 Mbps|11 Mbps";
    const std::string ofdm = "6 Mbps|9 Mbps|12 Mbps|18 Mbps|24 Mbps|36 Mbps|48 Mbps|54 Mbps";
    const std::string cckBytes = "02 04 0B 16", ofdmBytes = "0C 12 18 24 30 48 60 6C";
    // Each rate set sent is padded to 16 bytes: 4 CCK bytes plus 8 OFDM bytes plus 4 zeros, 4 CCK
    // bytes plus 12 zeros, or 8 OFDM bytes plus 8 zeros.
    const std::string zero4 = " 00 00 00 00", zero8 = zero4 + zero4, zero12 = zero8 + zero4;
    struct Case {
        const char* name;
        int bandCode;      // of the world: 3 2.4 GHz, 2 5 GHz, 4 dual band
        int wirelessMode;  // configured
        const char16_t* networkType;
        const char16_t* storedBand;  // dual band: "WirelessMode" 2 (5 GHz) or 3
        int adhocMode;
        const char* driver;  // more of the adapter's section
        std::string entries;
        std::vector<std::string> sent;
    };
    // In the "user list first" case, the flagged 96 goes out as 16 next to 0B and 6C, with 13
    // zeros making 16 bytes. When that list holds only 00, the supported rates are sent with their
    // flagged bytes 82 84 8B 96 as read.
    const Case cases[] = {
        {"2.4 GHz infrastructure", 3, 0, u"1", u"3", 0, "", "[Auto]|" + cck + "|" + ofdm, {cckBytes + " " + ofdmBytes + zero4}},
        {"2.4 GHz ad hoc 802.11b only", 3, 0, u"0", u"3", 0, "", "[Auto]|" + cck, {cckBytes + zero12}},
        {"2.4 GHz ad hoc all rates", 3, 0, u"0", u"3", 1, "", "[Auto]|" + cck + "|" + ofdm, {cckBytes + " " + ofdmBytes + zero4}},
        {"2.4 GHz ad hoc OFDM only", 3, 0, u"0", u"3", 2, "", "[Auto]|" + ofdm, {ofdmBytes + zero8}},
        {"2.4 GHz pseudo IBSS", 3, 0, u"3", u"3", 0, "", "[Auto]|" + cck + "|" + ofdm, {cckBytes + " " + ofdmBytes + zero4}},
        {"5 GHz infrastructure", 2, 1, u"1", u"2", 1, "", "[Auto]|" + ofdm, {ofdmBytes + zero8}},
        {"5 GHz ad hoc 802.11b only", 2, 1, u"0", u"2", 0, "", "[Auto]|" + ofdm, {ofdmBytes + zero8}},
        {"dual band ad hoc on 5 GHz", 4, 2, u"0", u"2", 0, "", "[Auto]|" + ofdm, {ofdmBytes + zero8}},
        {"dual band ad hoc on 2.4 GHz", 4, 2, u"0", u"3", 0, "", "[Auto]|" + cck, {cckBytes + zero12}},
        // The restore stored the supported rates, whose flagged bytes leave 54 Mbps the one match.
        {"the list for the user first", 3, 0, u"1", u"3", 1, "UISupportTxRate=96 0B 6C", "Auto|11 Mbps|5.5 Mbps|[54 Mbps]",
         {"16 0B 6C" + zero12 + " 00"}},
        {"supported rates when that list is refused", 3, 0, u"1", u"3", 1, "Refuse=QueryWL_UISupportTxRate",
         "[Auto]|" + cck + "|" + ofdm, {cckBytes + " " + ofdmBytes + zero4}},
        {"a list without rates", 3, 0, u"1", u"3", 1, "UISupportTxRate=00", "[Auto]",
         {"82 84 8B 96 " + ofdmBytes + zero4}},
        {"no rates readable", 3, 0, u"1", u"3", 1, "Refuse=QueryWL_UISupportTxRate QueryWL_SupportedRate", "[Auto]", {}},
    };
    for (const Case& c : cases) {
        // These are written before UseWorld because its restore reads them. The empty DesiredRate
        // leaves Auto selected in most cases.
        kw::WriteSettingText(0, u"NetworkType", c.networkType);
        kw::WriteSettingText(0, u"WirelessMode", c.storedBand);
        kw::WriteSettingText(0, u"DesiredRate", u"");
        UseWorld(kw::Format(kRateWorld, c.bandCode, c.adhocMode, c.driver), c.wirelessMode);
        Probe([](CDialog& d) { return Entries(d, kTxRate); });
        user.Click(kChangeApply).Select(kTxRate, 0);
        user.Run([](CDialog&) { kw::sim::ClearCallLog(); });
        user.Click(kChangeApply);
        RunDialog();
        EXPECT_THAT(trace, ElementsAre(c.entries)) << c.name;
        EXPECT_EQ(RatesSent(), c.sent) << c.name;
        // Stored DesiredRate equals the bytes sent; when neither rate query can be read, nothing
        // is sent and the stored text stays empty.
        EXPECT_EQ(kw::ToUtf8(Stored(u"DesiredRate")), c.sent.empty() ? "" : c.sent[0]) << c.name;
        // STATxRate 0 stands for Auto here; a fixed rate stores its byte in decimal, as the
        // fixed-rate test shows.
        EXPECT_EQ(Stored(u"STATxRate"), u"0") << c.name;
        EXPECT_THAT(user.Errors(), ::testing::IsEmpty()) << c.name;
        trace.clear();
    }
}

// One stored rate the list knows picks it; two or more known, or none, pick "Auto".
TEST_F(MoreSettingDlgTest, StoredRateSetSelectsOneRateOrAuto) {
    // 16 00 00 has one known byte and shows 11 Mbps. 6C 07 and 07 6C ignore the unknown 07 either
    // way round. 00 16 shows Auto even though 16 follows the zero.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"16 00 00", "11 Mbps"}, {u"0B 16", "Auto"},      {u"02 04 0B", "Auto"}, {u"6C 07", "54 Mbps"},
        {u"07 6C", "54 Mbps"},    {u"07", "Auto"},         {u"", "Auto"},         {u"00 16", "Auto"},
    };
    for (const auto& [stored, shown] : cases) {
        kw::WriteSettingText(0, u"DesiredRate", stored);
        Probe([](CDialog& d) { return Field(d, kTxRate); });
        RunDialog();
        EXPECT_THAT(trace, ElementsAre(shown)) << kw::ToUtf8(stored);
        trace.clear();
    }
}

// The lists offer what the configuration and the network type allow, and a change of network
// type picks the stored encryption in the list of the new type.
TEST_F(MoreSettingDlgTest, SecurityListsByWpaModeAndNetworkType) {
    struct Case {
        int wpaMode;
        int wpa2Mode;
        const char16_t* networkType;
        const char16_t* authentication;
        const char16_t* encryption;
        std::string shown;  // authentication entries and encryption entries
    };
    // Stored authentication 4, 6 and 7 select WPA-PSK, WPA2 and WPA2-PSK. Ad-Hoc (network type 0)
    // offers only the first three authentications and Enable or Disable, whatever the modes are.
    const Case cases[] = {
        {0, 0, u"1", u"1", u"0", "Open System|[Shared Key]|Auto Switch / [Enable]|Disable"},
        {0, 1, u"1", u"2", u"1", "Open System|Shared Key|[Auto Switch] / Enable|[Disable]"},
        {1, 0, u"1", u"4", u"4", "Open System|Shared Key|Auto Switch|WPA|[WPA-PSK] / Disable|WEP|[TKIP]|AES"},
        {1, 0, u"1", u"7", u"0", "Open System|Shared Key|Auto Switch|WPA|WPA-PSK / Disable|[WEP]|TKIP|AES"},
        {1, 1, u"1", u"7", u"6", "Open System|Shared Key|Auto Switch|WPA|WPA-PSK|WPA2|[WPA2-PSK] / Disable|WEP|TKIP|[AES]"},
        {1, 1, u"3", u"6", u"1", "Open System|Shared Key|Auto Switch|WPA|WPA-PSK|[WPA2]|WPA2-PSK / [Disable]|WEP|TKIP|AES"},
        {1, 1, u"0", u"0", u"0", "[Open System]|Shared Key|Auto Switch / [Enable]|Disable"},
    };
    for (const Case& c : cases) {
        kw::ProgramConfig config;
        config.wpaMode = c.wpaMode;
        config.wpa2Mode = c.wpa2Mode;
        // The configuration is reinstalled for each case before the dialog opens, so each case's
        // lists come from that case's modes.
        InstallConfig(config);
        kw::WriteSettingText(0, u"NetworkType", c.networkType);
        kw::WriteSettingText(0, u"AuthenticationMode", c.authentication);
        kw::WriteSettingText(0, u"WEPStatus", c.encryption);
        Probe([](CDialog& d) { return Entries(d, kAuthentication) + " / " + Entries(d, kEncryption); });
        RunDialog();
        EXPECT_THAT(trace, ElementsAre(c.shown)) << c.wpaMode << c.wpa2Mode << " " << kw::ToUtf8(c.networkType);
        trace.clear();
    }

    // WEP on, TKIP and nothing stored, through the network types: each list shows the stored
    // state as it can.
    InstallConfig([] {
        kw::ProgramConfig config;
        config.wpaMode = 1;
        config.wpa2Mode = 1;
        return config;
    }());
    kw::WriteSettingText(0, u"NetworkType", u"1");
    auto encryption = [](CDialog& d) { return Entries(d, kEncryption) + " / " + Field(d, kAuthentication); };
    // Pairs of stored WEPStatus and AuthenticationMode. None of the runs applies, so the stored
    // values stay as written for both network types.
    const std::pair<const char16_t*, const char16_t*> stored[] = {{u"0", u"7"}, {u"4", u"0"}, {u"", u"2"}};
    for (const auto& [status, authentication] : stored) {
        kw::WriteSettingText(0, u"WEPStatus", status);
        kw::WriteSettingText(0, u"AuthenticationMode", authentication);
        // From stored Infrastructure, the run switches to Ad-Hoc and then to position 2, pseudo
        // IBSS. For WEPStatus 0 with mode 7, Ad-Hoc shows Enable and Auto Switch, while pseudo
        // IBSS shows WEP and WPA2-PSK.
        user.Click(kChangeApply).Select(kNetworkType, 0);
        Probe(encryption);
        user.Select(kNetworkType, 2);
        Probe(encryption);
        RunDialog();
    }
    EXPECT_THAT(trace, ElementsAre("[Enable]|Disable / Auto Switch", "Disable|[WEP]|TKIP|AES / WPA2-PSK",
                                   "Enable|[Disable] / Open System", "Disable|WEP|[TKIP]|AES / Open System",
                                   "Enable|[Disable] / Auto Switch", "Disable|[WEP]|TKIP|AES / Auto Switch"));
}

// Choices made while editing stay through a language switch, which builds the lists again.
TEST_F(MoreSettingDlgTest, ChoicesNotYetAppliedSurviveALanguageSwitch) {
    kw::WriteSettingText(0, u"NetworkType", u"1");
    auto choices = [](CDialog& d) { return Field(d, kAuthentication) + "|" + Field(d, kEncryption) + "|" + Field(d, kTxRate); };
    // In the Infrastructure lists, authentication 5 is WPA2 and encryption 3 is AES; rate 2 is 2
    // Mbps, after Auto and 1 Mbps.
    user.Click(kChangeApply).Select(kAuthentication, 5).Select(kEncryption, 3).Select(kTxRate, 2);
    Probe(choices);
    // Relocalises the chain while the dialog is still in edit mode, before anything is applied.
    user.Run([](CDialog&) { kw::RelocaliseDialogChain([] {}); });
    Probe(choices);
    RunDialog();
    EXPECT_THAT(trace, ElementsAre("WPA2|AES|2 Mbps", "WPA2|AES|2 Mbps"));
}

// Open or automatic authentication with WEP whose keys come from 802.1X: Apply sets open
// authentication in the driver alone and starts authentication.
TEST_F(MoreSettingDlgTest, ApplyStartsAuthenticationForWepKeysFrom8021x) {
    struct Case {
        int authentication;  // list positions
        int encryption;
        const char16_t* rc4Wep;
        bool started;
    };
    const Case cases[] = {
        {0, 1, u"1", true}, {2, 1, u"1", true}, {1, 1, u"1", false}, {0, 0, u"1", false}, {2, 1, u"0", false}, {3, 1, u"1", true},
    };
    for (const Case& c : cases) {
        kw::WriteSettingText(0, u"NetworkType", u"1");
        kw::WriteSettingText(0, u"Dot1xRC4WEP", c.rc4Wep);
        bool started = false;
        user.Click(kChangeApply).Select(kAuthentication, c.authentication).Select(kEncryption, c.encryption);
        user.Run([](CDialog&) { kw::sim::ClearCallLog(); });
        user.Click(kChangeApply);
        // Reads the flag right after Apply, while the dialog is still open.
        user.Run([&started](CDialog&) { started = kw::AuthenticationWanted(); });
        RunDialog();
        std::string label = kw::Format("authentication %d encryption %d RC4 %s", c.authentication, c.encryption,
                                       kw::ToUtf8(c.rc4Wep).c_str());
        EXPECT_EQ(started, c.started) << label;
        std::vector<std::string> modes = Calls("SetWL_AuthenticationMode(");
        // The applier's own call first; the bare open mode only for 802.1X WEP keys.
        bool bareOpen = modes.size() == 2 && modes[1] == "SetWL_AuthenticationMode(0) = 0";
        EXPECT_EQ(bareOpen, c.started && c.authentication != 3) << label;
        // For these positions, 0 to 3, the stored mode equals the list position.
        EXPECT_EQ(kw::ToUtf8(Stored(u"AuthenticationMode")), kw::Format("%d", c.authentication)) << label;
        kw::StopAuthentication();
    }
}

// A WPA-PSK / TKIP profile loaded while the dialog shows Ad-Hoc: the lists become those of
// Infrastructure with the profile's values chosen, and Apply stores them unchanged.
TEST_F(MoreSettingDlgTest, LoadingAProfileOfAnotherNetworkTypeRebuildsItsLists) {
    kw::WriteSettingText(0, u"NetworkType", u"1");
    kw::WriteSettingText(0, u"AuthenticationMode", u"4");
    kw::WriteSettingText(0, u"WEPStatus", u"4");
    kw::WriteSettingText(0, u"SSID", u"HomeWPA");
    auto lists = [](CDialog& d) { return Field(d, kNetworkType) + " / " + Entries(d, kAuthentication) + " / " + Entries(d, kEncryption); };
    // Saves the profile while the stored settings are still Infrastructure, WPA-PSK and TKIP.
    user.Type(kProfileName, u"Home").Click(kSaveProfile);
    // Applies Ad-Hoc with Open System and Disable, so the stored settings no longer match the
    // profile before it is loaded.
    user.Click(kChangeApply).Select(kNetworkType, 0).Select(kAuthentication, 0).Select(kEncryption, 1).Click(kChangeApply);
    Probe(lists);
    user.Type(kProfileName, u"Home").Click(kLoadProfile);
    Probe(lists);
    // Change and Apply with no edit store what the loaded profile selected.
    user.Click(kChangeApply).Click(kChangeApply);
    RunDialog();
    EXPECT_THAT(trace, ElementsAre("Ad-Hoc / [Open System]|Shared Key|Auto Switch / Enable|[Disable]",
                                   "Infrastructure / Open System|Shared Key|Auto Switch|WPA|[WPA-PSK]|WPA2|WPA2-PSK / "
                                   "Disable|WEP|[TKIP]|AES"));
    EXPECT_EQ(Stored(u"NetworkType"), u"1");
    EXPECT_EQ(Stored(u"AuthenticationMode"), u"4");
    EXPECT_EQ(Stored(u"WEPStatus"), u"4");
}

// Ad hoc on 5 GHz with a dual-band adapter: the dialog opens again on the 5 GHz channels and
// rates, and Apply without an edit gives the driver what is stored.
TEST_F(MoreSettingDlgTest, DualBandAdHocOn5GHzReopensWithItsListsAndAppliesThemUnchanged) {
    UseDualBand();
    // The first run applies Ad-Hoc on 5 GHz, where channel position 2 of 36, 40, 44 and 48 is 44.
    user.Click(kChangeApply).Select(kNetworkType, 0).Select(kWirelessMode, 1).Select(kChannel, 2).Click(kChangeApply);
    RunDialog();
    ASSERT_EQ(Stored(u"Channel"), u"44");
    auto lists = [](CDialog& d) { return Field(d, kWirelessMode) + " / " + Entries(d, kChannel) + " / " + Entries(d, kTxRate); };
    Probe(lists);
    user.Click(kChangeApply);
    user.Run([](CDialog&) { kw::sim::ClearCallLog(); });
    user.Click(kChangeApply);
    RunDialog();
    EXPECT_THAT(trace, ElementsAre("5 GHz (802.11a) / 36|40|[44]|48 / [Auto]|6 Mbps|9 Mbps|12 Mbps|18 Mbps|24 Mbps|36 Mbps|48 "
                                   "Mbps|54 Mbps"));
    // NetworkTypeInUse 2 goes with the stored WirelessMode 2 from this 5 GHz choice.
    EXPECT_TRUE(Called("SetWL_802_11_NetworkTypeInUse(2) = 0"));
    EXPECT_TRUE(Called("SetWL_Channel(44) = 0"));
    EXPECT_THAT(RatesSent(), ElementsAre("0C 12 18 24 30 48 60 6C 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(Stored(u"WirelessMode"), u"2");
    EXPECT_EQ(Stored(u"Channel"), u"44");
}

TEST_F(MoreSettingDlgTest, AFixedRateIsStoredAndAThrowAwayNameGoesFirst) {
    // The last entry is a rate as well.
    user.Click(kChangeApply).Select(kTxRate, 12).Click(kChangeApply);
    RunDialog();
    // STATxRate holds the rate byte in decimal: 6C is 108, and 0B at index 3 (5.5 Mbps) below is
    // 11.
    EXPECT_EQ(Stored(u"STATxRate"), u"108");
    EXPECT_THAT(RatesSent(), ElementsAre("6C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    kw::sim::ClearCallLog();
    user.Click(kChangeApply).Select(kTxRate, 3).Click(kChangeApply);
    RunDialog();
    EXPECT_EQ(Stored(u"STATxRate"), u"11");
    EXPECT_EQ(Stored(u"DesiredRate"), u"0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    auto ssids = Calls("SetWL_SSID");
    ASSERT_EQ(ssids.size(), 2u);
    // The first SSID call carries a 32-byte name whose content is not checked; the second is the
    // empty name with length 0.
    EXPECT_THAT(ssids[0], ::testing::StartsWith("SetWL_SSID(["));
    EXPECT_THAT(ssids[0], ::testing::HasSubstr("], 32) = "));
    EXPECT_EQ(ssids[1], "SetWL_SSID([], 0) = 0");
}

TEST_F(MoreSettingDlgTest, ProfileButtonsSaveLoadDeleteAndTellWhatIsWrong) {
    kw::WriteSettingText(0, u"SSID", u"HomeWPA2");
    user.Type(kProfileName, u"Home").Click(kSaveProfile);
    // Changes the stored SSID after the save, so that a successful load shows by restoring
    // HomeWPA2.
    user.Run([](CDialog&) { kw::WriteSettingText(0, u"SSID", u"Other"); });
    user.Type(kProfileName, u"  ").Click(kSaveProfile);
    user.Type(kProfileName, u"a\\b").Click(kSaveProfile);
    user.Type(kProfileName, u"Nowhere").Click(kLoadProfile);
    // Leading and trailing spaces and letter case do not stop " HOME " from matching the saved
    // "Home", and this load shows no message box.
    user.Type(kProfileName, u" HOME ").Click(kLoadProfile);
    Probe([](CDialog& d) { return Field(d, kSsid) + kw::Format(" %zu", d.Combo(kProfileName).Items().size()); });
    user.Type(kProfileName, u"home").Click(kDeleteProfile);
    // The first delete removes the profile without a message; the repeat cannot find "home" and
    // reports it.
    user.Type(kProfileName, u"home").Click(kDeleteProfile);
    Probe([](CDialog& d) { return kw::Format("%zu", d.Combo(kProfileName).Items().size()); });
    RunDialog();
    EXPECT_THAT(trace, ElementsAre("HomeWPA2 1", "0"));
    std::vector<std::string> boxes;
    for (const auto& line : user.Lines()) {
        if (line.rfind("messagebox:", 0) == 0) boxes.push_back(line);
    }
    // Exactly four boxes: the blank name, the backslash, and the two names not found. A successful
    // save, load or delete shows none.
    EXPECT_THAT(boxes, ElementsAre(::testing::HasSubstr("\"Profile\" \"Please specify or input a profile name!\""),
                                   ::testing::HasSubstr("\"Profile\" \"A profile name may not hold a backslash"),
                                   ::testing::HasSubstr("\"Can't found the specified profile: \\\"Nowhere\\\".\""),
                                   ::testing::HasSubstr("\"Can't found the specified profile: \\\"home\\\".\"")));
    EXPECT_TRUE(kw::ProfileNames().empty());
}

TEST_F(MoreSettingDlgTest, ChildDialogsOpenWithTheirChainIdsAndGiveItBack) {
    std::vector<std::string> seen;
    for (int resource : {157, 195, 159, 161}) {
        // Each handler records the chain id the child sees while open and then closes the child at
        // once, so the next click runs.
        user.WhenOpened(resource, [&seen, this, resource](CDialog& d) {
            seen.push_back(kw::Format("%d id=%d", resource, kw::CurrentDialogId()));
            user.Close();
            (void)d;
        });
    }
    for (int button : {kWepButton, kWpaButton, kAdvancedButton, kInformationButton}) {
        user.Click(button);
        Probe([](CDialog&) { return kw::Format("back id=%d", kw::CurrentDialogId()); });
    }
    RunDialog();
    // Resources 157, 195, 159 and 161 open from the WEP, WPA, Advanced and Information buttons, in
    // that click order, with ids 3, 1, 2 and 4.
    EXPECT_THAT(seen, ElementsAre("157 id=3", "195 id=1", "159 id=2", "161 id=4"));
    // After each child closes, the id is 1 again; once the dialog itself closes, it is the main
    // dialog's id.
    EXPECT_THAT(trace, ElementsAre("back id=1", "back id=1", "back id=1", "back id=1"));
    EXPECT_EQ(kw::CurrentDialogId(), kw::kDialogIdMain);
}

}  // namespace
}  // namespace kwtest
