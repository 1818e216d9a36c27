// The current-network and link-status panels tick by tick: texts, averaged signal and quality,
// rates, encryption, the tray pictures and the address renewal of the Windows 95 family.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ip_helper.h"
#include "src/settings/setting_keys.h"
#include "src/settings/setting_store.h"
#include "tests/mainwnd/main_window_fixture.h"

namespace kwtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace kw;
using namespace kw::mainwnd;

// Ticks that see the first survey collected.
constexpr int kPastScan = 5;

// Points the simulated adapter at the network with that SSID, passing the raw bytes and their
// count with no terminator. A name absent from the world leaves the adapter unconnected.
void Join(const std::string& ssid) {
    SetWL_SSID(Adapter(), reinterpret_cast<const uint8_t*>(ssid.data()), static_cast<int>(ssid.size()));
}

// ---- link status line ----

struct LinkCase {
    // name also names the generated test. configure and step may be null. expected is the link
    // line read one tick after step.
    const char* name;
    std::string world;  // after the adapter section
    std::function<void(ProgramConfig&)> configure;
    std::function<void()> step;  // once the survey is in
    const char* expected;
};

class LinkStatusTest : public MainWindowTest, public ::testing::WithParamInterface<LinkCase> {};

const std::string kAdHocNetwork =
    Network(1, "SSID=Peers\nBSSID=02 1A 00 00 00 07\nFrequency=2412000\nMode=adhoc\n");
const std::string kWepNetwork = Network(1, "SSID=Locked\nSecurity=wep\nWEPKey=11 22 33 44 55\n");

// The network types used here match the panel's names: 0 Ad-Hoc, 2 WDS, 3 Pseudo IBSS. So WDS, and
// pseudo IBSS without support, both read Unknown. A WEP network that is never joined leaves ad-hoc
// mode with no peer.
const LinkCase kLinkCases[] = {
    {"Infrastructure", kOpenNetwork, nullptr, nullptr, "Connected to Access Point."},
    {"InfrastructureBssid", kOpenNetwork, [](ProgramConfig& c) { c.showBssid = 1; }, nullptr,
     "Connected to Access Point. BSSID=02 1A 00 00 00 01"},
    {"UnreadableBssid", "Refuse=QueryWL_BSSID\n" + kOpenNetwork, [](ProgramConfig& c) { c.showBssid = 1; }, nullptr,
     "Connected to Access Point. BSSID=00 00 00 00 00 00"},
    {"AdHocBssid", kAdHocNetwork, [](ProgramConfig& c) { c.showBssid = 1; },
     [] {
         SetWL_NetworkType(Adapter(), 0);
         Join("Peers");
     },
     "Connected to Ad-Hoc. BSSID=02 1A 00 00 00 07"},
    {"PseudoIbss", kOpenNetwork, nullptr, [] { SetWL_NetworkType(Adapter(), 3); }, "Connected to Pseudo IBSS."},
    {"PseudoIbssBssid", kOpenNetwork, [](ProgramConfig& c) { c.showBssid = 1; },
     [] { SetWL_NetworkType(Adapter(), 3); }, "Connected to Pseudo IBSS. BSSID=02 1A 00 00 00 01"},
    {"PseudoIbssNotSupported", kOpenNetwork,
     [](ProgramConfig& c) {
         c.pseudoIbssSupport = 0;
         c.showBssid = 1;
     },
     [] { SetWL_NetworkType(Adapter(), 3); }, "Unknown"},
    {"Wds", kOpenNetwork, [](ProgramConfig& c) { c.showBssid = 1; }, [] { SetWL_NetworkType(Adapter(), 2); }, "Unknown"},
    {"AloneInAdHoc", kWepNetwork, nullptr, [] { SetWL_NetworkType(Adapter(), 0); }, "In Ad-Hoc Mode."},
    // An unreadable state leaves the line as the last refresh wrote it.
    {"StateUnreadable", "Refuse=QueryWL_ConnectState\n" + kOpenNetwork, nullptr, nullptr, ""},
};

// Ticks one past the first survey, so the line has been written before step runs, then reads the
// line after one more tick.
TEST_P(LinkStatusTest, ShowsTheLinkOfTheNetworkType) {
    const LinkCase& c = GetParam();
    World(kOneAdapter + c.world);
    if (c.configure) c.configure(config);
    user.Tick(kPastScan + 1);
    if (c.step) Do([&](CKWConfigDlg&) { c.step(); });
    Each(1, [](CKWConfigDlg& w) { return Text(w, kLinkStatus); });
    Run();
    EXPECT_THAT(trace, ElementsAre(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkStatusTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// For the first four ticks the line is empty and the signal, quality and transmit rows show. From
// the collecting tick on, those rows hide and each refresh adds three dots. Tick 5 refreshes twice
// and shows one addition, "Connecting......". Tick 22 shows 18 additions.
TEST_F(MainWindowTest, ConnectingDotsGrowEachTickAndStartAgainAfterEighteen) {
    World(kOneAdapter + kWepNetwork);
    Each(24, [](CKWConfigDlg& w) {
        return Format("%s|%d%d%d", Text(w, kLinkStatus).c_str(), Shown(w, kSignalText), Shown(w, kQualityBar),
                      Shown(w, kTxFrameText));
    });
    Run();
    std::vector<std::string> expected(4, "|111");  // the link waits for the survey
    auto line = [](int additions) {
        std::string text = "Connecting...";
        for (int i = 0; i < additions; ++i) text += "...";
        return text + "|000";
    };
    // The tick that collects the survey refreshes the link twice.
    for (int tick = 5; tick <= 22; ++tick) expected.push_back(line(tick - 4));
    // After 18 additions the dots start over: tick 23 reads plain "Connecting..." and tick 24 has
    // one addition again.
    expected.push_back(line(0));
    expected.push_back(line(1));
    EXPECT_EQ(trace, expected);
}

// ---- signal and quality ----

std::string SignalAndQuality(CKWConfigDlg& w) {
    return Format("%s %s bars=%d/%d", Text(w, kSignalText).c_str(), Text(w, kQualityText).c_str(),
                  w.Progress(kSignalBar).Pos(), w.Progress(kQualityBar).Pos());
}

// The quality readings fit a ring of six samples. Tick 5 holds 100 and 100. Ticks 6 to 9 each add
// a 0, giving 200/3 = 66 down to 200/6 = 33. Ticks 10 and 11 push the two 100s out, giving 100/6 =
// 16 and then 0.
TEST_F(MainWindowTest, SignalAndQualityAreAveragedOverTheSamplesTaken) {
    World(kOneAdapter + Network(1, "SSID=Strong\nRSSI=-40\nQuality=100\n") +
          Network(2, "SSID=Weak\nRSSI=-105\nQuality=0\n"));
    // Stops one tick short of the collecting tick, so the first reading is taken on the collecting
    // tick itself.
    user.Tick(kPastScan - 1);
    Each(1, SignalAndQuality);
    Do([](CKWConfigDlg&) { Join("Weak"); });
    Each(6, SignalAndQuality);
    Run();
    // Two samples of the strong network (the collecting tick takes two), then the weak one
    // fills the ring; averages truncate toward zero.
    EXPECT_THAT(trace, ElementsAre("100% 100% bars=100/100", "67% 66% bars=67/66", "50% 50% bars=50/50",
                                   "40% 40% bars=40/40", "33% 33% bars=33/33", "16% 16% bars=16/16", "0% 0% bars=0/0"));
}

// Signal bounds in dBm and quality bounds, written into the program configuration. refuse adds a
// world line that makes the simulated driver refuse one query.
struct BoundsCase {
    const char* name;
    int strengthMin, strengthMax, qualityMin, qualityMax;
    const char* refuse;
    const char* expected;
};

class SignalBoundsTest : public MainWindowTest, public ::testing::WithParamInterface<BoundsCase> {};

// The network reads -72 dBm and quality 50. On the default scale that is (-72 + 105) / 65 = 50%.
// On the narrow scale it is (-72 + 80) / 20 = 40% and (50 - 40) / 20 = 50%. An unreadable quality
// shows 0% and hides its bar row.
const BoundsCase kBoundsCases[] = {
    {"Default", -105, -40, 0, 100, "", "50% 50% bars=50/50 rows=11"},
    {"Narrow", -80, -60, 40, 60, "", "40% 50% bars=40/50 rows=11"},
    // Equal bounds leave no scale: the percentage shows 0 and the bar stays empty.
    {"EqualBounds", -72, -72, 50, 50, "", "0% 0% bars=0/0 rows=11"},
    {"QualityUnreadable", -105, -40, 0, 100, "Refuse=QueryWL_CommQuality\n", "50% 0% bars=50/0 rows=10"},
};

TEST_P(SignalBoundsTest, PercentOfTheConfiguredScale) {
    const BoundsCase& c = GetParam();
    World(kOneAdapter + c.refuse + kOpenNetwork);  // -72 dBm, quality 50
    config.strengthMinDb = c.strengthMin;
    config.strengthMaxDb = c.strengthMax;
    config.qualityMin = c.qualityMin;
    config.qualityMax = c.qualityMax;
    user.Tick(kPastScan + 2);
    Read([](CKWConfigDlg& w) {
        return SignalAndQuality(w) + Format(" rows=%d%d", Shown(w, kSignalBar), Shown(w, kQualityBar));
    });
    Run();
    EXPECT_THAT(trace, ElementsAre(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, SignalBoundsTest, ::testing::ValuesIn(kBoundsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- current network panel ----

struct RateCase {
    // networkRates becomes the network's Rates line. autoShowMax and showMaxLimit go to the
    // configuration's txRate fields.
    const char* name;
    const char* networkRates;
    int autoShowMax;
    int showMaxLimit;
    const char* expected;
};

class RateTextTest : public MainWindowTest, public ::testing::WithParamInterface<RateCase> {};

// Rates count 500 kbps units, and the top bit marks a basic rate. 0B is 11 units, 5.5 Mbps; 6C is
// 108, 54 Mbps; 82 without its top bit is 2, 1 Mbps. The maximum shown, 54 Mbps, is the highest of
// the adapter's SupportedRates.
const RateCase kRateCases[] = {
    {"HalfMegabit", "0B", 0, 0, "5.5 Mbps"},
    {"Whole", "6C", 0, 0, "54 Mbps"},
    {"BasicRateBit", "82", 0, 0, "1 Mbps"},
    // Little traffic since the last toggle: the highest supported rate is shown instead.
    {"LowTrafficShowsMaximum", "82", 1, 1000, "54 Mbps"},
    {"BusyLinkShowsActual", "82", 1, 0, "1 Mbps"},
    {"MaximumNotWanted", "82", 0, 1000, "1 Mbps"},
};

TEST_P(RateTextTest, ShowsTheLinkSpeed) {
    const RateCase& c = GetParam();
    // Appended after kOpenNetwork, so the Rates line belongs to Network1.
    World(kOneAdapter + kOpenNetwork + "Rates=" + c.networkRates + "\n");
    config.txRateAutoShowMax = c.autoShowMax;
    config.txRateShowMaxLimit = c.showMaxLimit;
    user.Tick(kPastScan + 3);
    Read([](CKWConfigDlg& w) { return Text(w, kPanelRate); });
    Run();
    EXPECT_THAT(trace, ElementsAre(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, RateTextTest, ::testing::ValuesIn(kRateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Readings by status: -1 keeps the NONE already shown, 0 and 2 read WEP, 1 reads NONE, 3 reads
// Unknown, 4 and 5 read TKIP, and 6 and 7 read AES.
TEST_F(MainWindowTest, EncryptionTextFollowsTheDriverStatus) {
    World(kOneAdapter + kOpenNetwork);
    user.Tick(kPastScan + 1);
    for (int status = -1; status <= 7; ++status) {
        // -1: refused by the driver, the text stays.
        Do([status](CKWConfigDlg&) { SetWL_WEPStatus(Adapter(), status); });
        Each(1, [](CKWConfigDlg& w) { return Text(w, kPanelEncryption); });
    }
    Run();
    EXPECT_THAT(trace, ElementsAre("NONE", "WEP", "NONE", "WEP", "Unknown", "TKIP", "TKIP", "AES", "AES"));
}

// Debug mode shows Q for the driver's status and S for the stored setting. For both, 0 reads E, 1
// reads D, and 4 or 7 read ?.
TEST_F(MainWindowTest, DebugModeShowsDriverAndStoredEncryptionAsLetters) {
    World(kOneAdapter + kOpenNetwork);
    config.debugMode = 1;
    const struct {
        int driver, stored;
    } cases[] = {{0, 1}, {1, 0}, {4, 7}};
    user.Tick(kPastScan + 1);
    for (const auto& c : cases) {
        Do([c](CKWConfigDlg&) {
            SetWL_WEPStatus(Adapter(), c.driver);
            WriteSettingNumber(0, key::kWepStatus, c.stored);
        });
        Each(1, [](CKWConfigDlg& w) { return Text(w, kPanelEncryption); });
    }
    Run();
    EXPECT_THAT(trace, ElementsAre("Q:E S:D", "Q:D S:E", "Q:? S:?"));
}

// Types 0 to 4 read Ad-Hoc, Infrastructure, WDS, Pseudo IBSS and Unknown type(4). Channel 6 comes
// from the network's 2437000 kHz.
TEST_F(MainWindowTest, CurrentNetworkPanelShowsTypeChannelAndSsid) {
    World(kOneAdapter + kOpenNetwork);
    auto panel = [](CKWConfigDlg& w) {
        return Text(w, kPanelType) + "|" + Text(w, kPanelChannel) + "|" + Text(w, kPanelSsid);
    };
    user.Tick(kPastScan + 1);
    for (int type = 0; type <= 4; ++type) {
        Do([type](CKWConfigDlg&) { SetWL_NetworkType(Adapter(), type); });
        Each(1, panel);
    }
    // Not connected: the stored name of the network wanted, cut to 32 characters.
    Do([](CKWConfigDlg&) {
        SetWL_NetworkType(Adapter(), 1);
        Join("Nowhere");
    });
    Each(1, panel);
    // The name is Café, a space and 31 digits, 36 characters. Cut to 32, it keeps 27 digits, with
    // é counting as one character.
    Do([](CKWConfigDlg&) { WriteSettingText(0, key::kSsid, u"Caf\u00e9 0123456789012345678901234567890"); });
    Each(1, panel);
    Run();
    EXPECT_THAT(trace, ElementsAre("Ad-Hoc|6|Open1", "Infrastructure|6|Open1", "WDS|6|Open1", "Pseudo IBSS|6|Open1",
                                   "Unknown type(4)|6|Open1", "Infrastructure|6|<any>",
                                   "Infrastructure|6|Caf\u00e9 012345678901234567890123456"));
}

// ---- tray pictures ----

struct PictureCase {
    const char* name;
    std::string world;
    std::function<void(ProgramConfig&)> configure;
    std::vector<unsigned> expected;  // after ticks 1 to 8
};

class TrayPictureTest : public MainWindowTest, public ::testing::WithParamInterface<PictureCase> {};

// Picture 193 shows until the survey is in on tick 5. With traffic, the picture then alternates
// between 189 and 192. An unjoined WEP network, or animation turned off, keeps 193 on every tick.
const PictureCase kPictureCases[] = {
    // Not connected until the survey is in; then every tick with traffic flips the two pictures.
    {"Traffic", kOpenNetwork, nullptr, {193, 193, 193, 193, 189, 192, 189, 192}},
    {"NotConnected", kWepNetwork, nullptr, {193, 193, 193, 193, 193, 193, 193, 193}},
    {"AnimationOff", kOpenNetwork, [](ProgramConfig& c) { c.trayIconAnimation = 0; },
     {193, 193, 193, 193, 193, 193, 193, 193}},
};

TEST_P(TrayPictureTest, FollowsTheLink) {
    const PictureCase& c = GetParam();
    World(kOneAdapter + c.world);
    if (c.configure) c.configure(config);
    Each(8, [](CKWConfigDlg&) { return std::to_string(TrayPicture()); });
    Run();
    std::vector<std::string> expected;
    for (unsigned picture : c.expected) expected.push_back(std::to_string(picture));
    EXPECT_EQ(trace, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrayPictureTest, ::testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StoredModeCase {
    const char* name;
    // enableAccessPoint goes into the configuration. storedMode is written as text under the
    // chip's operation-mode value before start-up.
    int enableAccessPoint;
    const char* storedMode;
    const char* expected;
    const char* driverCall;  // empty: the driver's mode is left alone
};

class StoredModeTest : public MainWindowTest, public ::testing::WithParamInterface<StoredModeCase> {};

// In access-point mode, one driver call switches the mode, the tray shows 178, panel view 2 has
// its button shown and enabled, and no survey starts. Station mode hides the panel button and
// starts one survey. The refresh button is disabled in every case.
const StoredModeCase kStoredModeCases[] = {
    {"AccessPoint", 1, "1", "mode=1 icon=178 panel=2 button=11 refresh=0 modeCombo=1 scans=0",
     "SetWL_OperationMode_STA_AP(1) = 0"},
    {"Station", 1, "0", "mode=0 icon=193 panel=0 button=01 refresh=0 modeCombo=1 scans=1", ""},
    // A number past 32 bits is corrupt, not 1 after wrapping: it reads as a missing mode.
    {"PastThirtyTwoBits", 1, "4294967297", "mode=0 icon=193 panel=0 button=01 refresh=0 modeCombo=1 scans=1", ""},
    // Without access-point support the stored mode is never looked at.
    {"AccessPointNotOffered", 0, "1", "mode=0 icon=193 panel=0 button=01 refresh=0 modeCombo=0 scans=1", ""},
};

// The probe is queued before any tick, so it sees the state left by opening alone.
TEST_P(StoredModeTest, OpeningBringsBackTheStoredMode) {
    const StoredModeCase& c = GetParam();
    World(kOneAdapter + kOpenNetwork);
    config.enableAccessPoint = c.enableAccessPoint;
    WriteChipText(kValueOperationMode, FromUtf8(c.storedMode));
    Read([](CKWConfigDlg& w) {
        return Format("mode=%d icon=%u panel=%d button=%d%d refresh=%d modeCombo=%d scans=%zu", OperationMode(),
                      TrayPicture(), w.PanelView(), Shown(w, kPanelButton), Enabled(w, kPanelButton),
                      Enabled(w, kRefreshButton), Shown(w, kModeCombo), Calls("WL_SiteSurveyStart").size());
    });
    Run();
    EXPECT_THAT(trace, ElementsAre(c.expected));
    EXPECT_EQ(Calls("SetWL_OperationMode_STA_AP"),
              std::string(c.driverCall).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.driverCall});
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredModeTest, ::testing::ValuesIn(kStoredModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- address renewal ----

class AddressRenewalTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {};

// Leaving for Nowhere and then rejoining Open1 is a reconnection. On the Windows 95 family, every
// interface is released and then renewed, in InterfaceList order; otherwise no request is made.
TEST_P(AddressRenewalTest, RenewsEveryInterfaceAfterAReconnectionOnTheWindows95Family) {
    const bool windows95 = GetParam();
    World(std::string("[System]\nIsWindows95=") + (windows95 ? "1" : "0") + "\n" + kOneAdapter + kOpenNetwork);
    // Drops the requests made so far, so only those that follow the reconnection are compared.
    ip::ClearAddressRequests();
    user.Tick(kPastScan + 1);
    Do([](CKWConfigDlg&) { Join("Nowhere"); });
    user.Tick(1);
    Do([](CKWConfigDlg&) { Join("Open1"); });
    user.Tick(2);
    Run();
    // The renewal runs apart from the window's loop, so the test waits in virtual time for it to
    // stop before comparing.
    ASSERT_TRUE(kwtest::WaitInVirtualTime([] { return !AddressRenewalRunning(); }));
    std::vector<std::string> expected;
    if (windows95) {
        ASSERT_FALSE(ip::InterfaceList().empty());
        for (const auto& entry : ip::InterfaceList()) {
            expected.push_back("release " + entry.name);
            expected.push_back("renew " + entry.name);
        }
    }
    EXPECT_EQ(ip::AddressRequests(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressRenewalTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Windows95" : "WindowsNT"; });

}  // namespace
}  // namespace kwtest
