// Access-point mode in the main window: the stored mode brought back at opening, choosing the
// current mode, the panel's repairs written back, sixteen stations and the five-tick refresh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim/control.h"
#include "src/mainwnd/bluetooth_utility.h"
#include "src/settings/setting_keys.h"
#include "tests/mainwnd/main_window_fixture.h"
#include "tests/support/child_records.h"

namespace kwtest {
namespace {

using namespace kw;
using namespace kw::mainwnd;
using ::testing::ElementsAre;

// Every test here starts with access-point support on and the chip mode set before its world is
// built.
class AccessPointTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        config.enableAccessPoint = 1;
        SetReleaseChipMode(u"KW7100");
    }
    // The mode is stored on the chip as decimal text, and 1 is the access-point mode these tests
    // open in.
    void StoreMode(int mode) { WriteChipText(kValueOperationMode, FormatW("%d", mode)); }
    // Builds one section per station, with the station's number in hex as the last MAC byte:
    // station 16 gets "02 33 00 00 00 10".
    static std::string Stations(int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) text += Format("[Station%d]\nMAC=02 33 00 00 00 %02X\n", i, i);
        return text;
    }
};

TEST_F(AccessPointTest, StoredAccessPointModeSwitchesAStationDriverAndOpensOnThePage) {
    World(kOneAdapter + Stations(16));
    StoreMode(1);
    Read([](CKWConfigDlg& w) {
        return Format("mode=%d icon=%d combo=%d list=%s panel=%s", OperationMode(), w.ShownTrayIcon(), Shown(w, kModeCombo) ? 1 : 0,
                      ToUtf8(w.ListView(kNetworkList).Column(0)->title).c_str(), Text(w, kPanelGroup).c_str());
    });
    // Over five ticks the list stays empty for four and holds all sixteen stations at the fifth.
    Each(5, [](CKWConfigDlg& w) { return std::to_string(w.ListView(kNetworkList).ItemCount()); });
    // Row 15 is the sixteenth station.
    Read([](CKWConfigDlg& w) { return ToUtf8(w.ListView(kNetworkList).ItemText(15, 0)); });
    Run();
    EXPECT_THAT(trace, ElementsAre("mode=1 icon=3 combo=1 list=Station MAC Address panel=Current Network Setting", "0", "0",
                                   "0", "0", "16", "02 33 00 00 00 10"));
    EXPECT_TRUE(Called("SetWL_OperationMode_STA_AP(1) = 0"));
}

TEST_F(AccessPointTest, ChoosingTheCurrentModeDoesNothing) {
    World(kOneAdapter);
    user.Tick(5);
    // The call log is cleared after the first ticks, so calls=0 counts only what selecting index
    // 0, the current mode, set off.
    Do([](CKWConfigDlg&) { sim::ClearCallLog(); });
    user.Select(kModeCombo, 0);
    Read([](CKWConfigDlg&) { return Format("mode=%d calls=%zu", OperationMode(), sim::CallLog().size()); });
    Run();
    EXPECT_THAT(trace, ElementsAre("mode=0 calls=0"));
}

TEST_F(AccessPointTest, ThePanelRepairsBadStoredValuesThroughTheAppliers) {
    struct Case {
        const char16_t* channel;
        const char16_t* ssid;
        std::string shownChannel, shownSsid, storedChannel;
    } cases[] = {
        {u"0", u"", "---", "WLAN_AP", "0"},
        {u"250", u"Mine", "6", "Mine", "6"},
        {u"-3", u"Mine", "6", "Mine", "6"},
        {u"11", u"Mine", "11", "Mine", "11"},
    };
    // Each case builds a fresh world. Channel 0 shows "---" and is stored unchanged, 250 and -3
    // are shown and stored as 6, and 11 is kept. An empty SSID shows and is stored as "WLAN_AP",
    // and WEP status 9 becomes 1, which is shown as "Disable".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownChannel);
        World(kOneAdapter);
        WriteSettingText(kModeAccessPoint, key::kChannel, c.channel);
        WriteSettingText(kModeAccessPoint, key::kSsid, c.ssid);
        WriteSettingText(kModeAccessPoint, key::kWepStatus, u"9");
        StoreMode(1);
        // Read right after opening, before a tick shows the driver's channel.
        Read([](CKWConfigDlg& w) {
            return Text(w, kPanelChannel) + "|" + Text(w, kPanelType) + "|" + Text(w, kPanelSsid) + "|" + Text(w, kPanelRate);
        });
        Run();
        EXPECT_EQ(trace.back(), c.shownChannel + "|" + c.shownSsid + "|Disable|Level 0");
        EXPECT_EQ(ReadSettingText(kModeAccessPoint, key::kChannel), FromUtf8(c.storedChannel));
        EXPECT_EQ(ReadSettingText(kModeAccessPoint, key::kSsid), FromUtf8(c.shownSsid));
        EXPECT_EQ(ReadSettingText(kModeAccessPoint, key::kWepStatus), u"1");
        // Clearing the trace keeps each case's lines separate from the next case's.
        trace.clear();
    }
}

// A value gone bad while the program runs meets the panel's own rule when the panel is built again
// after the settings dialog closes.
TEST_F(AccessPointTest, ThePanelRepairsAStatusThatWentBadAfterOpening) {
    World(kOneAdapter);
    StoreMode(1);
    // One tick lets the window finish opening before the bad value is written.
    user.Tick(1);
    Do([](CKWConfigDlg&) {
        WriteSettingText(kModeAccessPoint, key::kWepStatus, u"9");
        // Clearing the log here leaves only the repair's own driver calls in it.
        sim::ClearCallLog();
    });
    // Opening and closing the settings dialog from the panel button rebuilds the panel, and that
    // is when its rule applies.
    user.Click(kPanelButton).Close();
    Read([](CKWConfigDlg& w) { return Text(w, kPanelSsid); });  // the access-point view shows WEP there
    Run();
    EXPECT_THAT(trace, ElementsAre("Disable"));
    EXPECT_EQ(ReadSettingText(kModeAccessPoint, key::kWepStatus), u"1");
    EXPECT_TRUE(Called("SetWL_WEPStatus(1) = 0"));
}

}  // namespace
}  // namespace kwtest
