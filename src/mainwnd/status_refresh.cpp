// The main window's two status panels: the current network and the link status, with signal and
// quality averaged over the last six samples, and the tray icon's traffic animation.
#include <algorithm>
#include "platform/clock.h"

#include "platform/ip_helper.h"
#include "platform/text.h"
#include "src/config/program_config.h"
#include "src/device/records.h"
#include "src/mainwnd/tray_icon.h"
#include "src/device/adapter_context.h"
#include "src/device/kwwlan.h"
#include "src/lang/language_table.h"
#include "src/mainwnd/control_ids.h"
#include "src/mainwnd/kwconfig_dlg.h"
#include "src/mainwnd/survey_buffer.h"
#include "src/settings/appliers.h"
#include "src/settings/setting_keys.h"
#include "src/settings/setting_store.h"

namespace kw {

using namespace mainwnd;

namespace {

// The QueryWL_ConnectState results this file acts on. Any other result, -1 included, leaves the
// connection-dependent text as it was.
constexpr int kConnected = 0;
constexpr int kNotConnected = 1;
// connectingDots_ runs 0..18, so the connecting text grows by one "..." group per refresh up to 18
// groups and then starts over.
constexpr int kMaxConnectingDots = 18;
constexpr size_t kStoredSsidBytes = 50;

// Set by StartAddressRenewal before the worker starts and cleared by the worker when it ends. It
// is atomic because both threads touch it.
std::atomic<bool> g_renewalRunning{false};

std::u16string NetworkTypeText(int type) {
    switch (type) {
        case kNetTypeAdHoc: return GetText(u"MP_STA_Curr_Net_Type_Ad_Hoc", u"Ad-Hoc");
        case kNetTypeInfrastructure: return GetText(u"MP_STA_Curr_Net_Type_Infra", u"Infrastructure");
        case kNetTypeWds: return GetText(u"MP_STA_Curr_Net_Type_WDS", u"WDS");
        case kNetTypePseudoIbss: return GetText(u"MP_STA_Curr_Net_Type_PIBSS", u"Pseudo IBSS");
        // Unlisted types keep their number for display, for example "Unknown type(7)".
        default:
            return GetText(u"MP_STA_Curr_Net_Type_Unknown", u"Unknown type") + FormatW("(%d)", type);
    }
}

std::u16string EncryptionText(int status) {
    switch (status) {
        // The enabled and key-absent states of a cipher share one label.
        case kWepEnabled:
        case kWepKeyAbsent: return GetText(u"MP_STA_ENCRYPT_WEP", u"WEP");
        case kWepDisabled: return GetText(u"MP_STA_ENCRYPT_NONE", u"NONE");
        case kTkipEnabled:
        case kTkipKeyAbsent: return GetText(u"MP_STA_ENCRYPT_TKIP", u"TKIP");
        case kAesEnabled:
        case kAesKeyAbsent: return GetText(u"MP_STA_ENCRYPT_AES", u"AES");
        default: return GetText(u"MP_STA_WEP_Unknown", u"Unknown");
    }
}

// Only the two WEP states have letters. Debug mode shows the queried and stored status side by
// side, for example "Q:E S:?".
char16_t EncryptionLetter(int status) {
    if (status == kWepEnabled) return u'E';
    if (status == kWepDisabled) return u'D';
    return u'?';
}

// Highest supported rate in kbit/s, 0 when the rates cannot be read.
int HighestSupportedRate() {
    uint8_t rates[16] = {};
    if (QueryWL_SupportedRate(Adapter(), rates) == -1) return 0;
    int best = 0;
    // Each byte is a rate in 500 kbit/s units with the top bit masked off. For example, 0x96 masks
    // to 22, giving 11000, and 108 gives 54000.
    for (uint8_t rate : rates) best = std::max(best, rate & 0x7F);
    return best * 500;
}

// (average - minimum) * 100 / (maximum - minimum); equal bounds leave no scale and show 0.
int Percent(int average, int minimum, int maximum) {
    // For example, an average of -70 on a -100..-40 scale gives 30 * 100 / 60 = 50.
    if (maximum == minimum) return 0;
    // A slot left from before an unreadable sample can pull the average outside the scale.
    return std::clamp((average - minimum) * 100 / (maximum - minimum), 0, 100);
}

// Runs on a detached thread. It releases and then renews each interface's address in turn, then
// clears the flag so a later renewal can start.
void RenewAddresses() {
    std::vector<ip::InterfaceEntry> interfaces = ip::InterfaceList();
    for (const auto& entry : interfaces) {
        ip::IpReleaseAddress(entry);
        ip::IpRenewAddress(entry);
    }
    g_renewalRunning = false;
}

}  // namespace

bool AddressRenewalRunning() { return g_renewalRunning; }

void CKWConfigDlg::StartAddressRenewal() {
    // exchange sets the flag and returns its earlier value, so a call made while a renewal runs
    // starts no second thread.
    if (g_renewalRunning.exchange(true)) return;
    clock::Thread(RenewAddresses).Detach();
}

// A failed query (-1, or a negative channel) leaves that panel value as it was rather than
// blanking it.
void CKWConfigDlg::RefreshCurrentNetwork() {
    AdapterContext* ctx = Adapter();
    int state = QueryWL_ConnectState(ctx);
    int type = QueryWL_NetworkType(ctx);
    if (type != -1) SetItemText(kPanelType, NetworkTypeText(type));
    int channel = QueryWL_Channel(ctx);
    if (channel >= 0) SetItemText(kPanelChannel, FormatW("%d", channel));

    std::string ssid;
    bool haveSsid = true;
    // When connected, the driver's SSID length is clamped to 0..kSsidMaxLength, so a failed query
    // shows as <any>. When not connected, the stored SSID for the current mode is shown. Other
    // states leave the SSID text alone.
    if (state == kConnected) {
        uint8_t bytes[32] = {};
        int length = QueryWL_SSID(ctx, bytes);
        ssid.assign(reinterpret_cast<char*>(bytes), static_cast<size_t>(std::clamp(length, 0, static_cast<int>(kSsidMaxLength))));
    } else if (state == kNotConnected) {
        ssid = ToCodePage(ReadSettingText(OperationMode(), key::kSsid));
        if (ssid.size() > kStoredSsidBytes) ssid.resize(kStoredSsidBytes);
        if (ssid.size() > kSsidMaxLength) ssid.resize(kSsidMaxLength);
    } else {
        haveSsid = false;
    }
    if (haveSsid) SetItemText(kPanelSsid, ssid.empty() ? GetText(u"MP_STA_SSID_any", u"<any>") : FromCodePage(ssid));

    int rate = QueryWL_CurrentLinkSpeed(ctx);
    // The highest supported rate replaces the link speed for one refresh only. The flag is cleared
    // here, and AnimateTray sets it again while few frames are sent. A failed rate read gives 0,
    // which is shown.
    if (Config().txRateAutoShowMax == 1 && showMaximumRate_) {
        rate = HighestSupportedRate();
        showMaximumRate_ = false;
    }
    // Rates are in kbit/s: 54000 shows as "54 Mbps" and 5500 as "5.5 Mbps".
    if (rate != -1) {
        std::u16string unit = GetText(u"BS_G_TxRate_Value_Unit", u"Mbps");
        SetItemText(kPanelRate, rate % 1000 == 0 ? FormatW("%d %s", rate / 1000, ToUtf8(unit).c_str())
                                                 : FormatW("%.1f %s", rate / 1000.0, ToUtf8(unit).c_str()));
    }

    int encryption = QueryWL_WEPStatus(ctx);
    if (encryption >= 0) {
        if (Config().debugMode) {
            int stored = ReadSettingNumber(key::kWepStatus);
            SetItemText(kPanelEncryption, u"Q:" + std::u16string(1, EncryptionLetter(encryption)) + u" S:" +
                                              std::u16string(1, EncryptionLetter(stored)));
        } else {
            SetItemText(kPanelEncryption, EncryptionText(encryption));
        }
    }
}

void CKWConfigDlg::RefreshLinkStatus() {
    // Nothing updates while a scan is pending. A failed state or type query leaves the whole
    // status unchanged.
    if (scanPending_) return;
    AdapterContext* ctx = Adapter();
    int state = QueryWL_ConnectState(ctx);
    int type = QueryWL_NetworkType(ctx);
    if (state == -1 || type == -1) return;

    std::u16string status;
    // When disconnected, the tray goes idle, the signal and quality controls are hidden, the
    // averaging rings restart, and an address renewal is marked for the next connection.
    if (state == kNotConnected) {
        wantedIcon_ = kTrayStationIdle;
        if (type == kNetTypeAdHoc) {
            status = GetText(u"MP_STA_Link_Status_In_Ad_Hoc", u"In Ad-Hoc Mode.");
        } else {
            status = GetText(u"MP_STA_Link_Status_Connecting", u"Connecting...");
            for (int i = 0; i < connectingDots_; ++i) status += u"...";
            if (++connectingDots_ > kMaxConnectingDots) connectingDots_ = 0;
        }
        for (int id : {kSignalLabel, kSignalBar, kSignalText, kQualityLabel, kQualityBar, kQualityText}) ShowItem(id, false);
        ClearRings();
        SetAddressRenewalPending(true);
    } else if (state == kConnected) {
        // The pending flag is cleared before the renewal starts, so the renewal runs once per
        // reconnection.
        if (QueryWL_IsWindows95() && AddressRenewalPending()) {
            SetAddressRenewalPending(false);
            StartAddressRenewal();
        }
        connectingDots_ = 0;
        uint8_t bssid[6] = {};
        // A failed BSSID read is shown as all zeros rather than partly written bytes.
        if (QueryWL_BSSID(ctx, bssid) == -1) std::fill(std::begin(bssid), std::end(bssid), 0);
        if (type == kNetTypeAdHoc) {
            status = GetText(u"MP_STA_Link_Status_Con_Ad_Hoc", u"Connected to Ad-Hoc.");
        } else if (type == kNetTypeInfrastructure) {
            status = GetText(u"MP_STA_Link_Status_Con_AP", u"Connected to Access Point.");
        } else if (type == kNetTypePseudoIbss && Config().pseudoIbssSupport == 1) {
            status = GetText(u"MP_STA_Link_Status_Con_PIBSS", u"Connected to Pseudo IBSS.");
        } else {
            status = u"Unknown";
        }
        if (Config().showBssid && status != u"Unknown") status += u" BSSID=" + FormatBssid(bssid);
    } else {
        return;
    }
    SetItemText(kLinkStatus, status);

    bool connected = state == kConnected;
    if (connected) ShowLinkSignal();
    // Seeded with the last counters, so when the counters can't be read or the link is down,
    // AnimateTray compares against unchanged values.
    uint32_t transmitted = lastTransmitted_;
    uint64_t total = lastTotal_;
    ShowFrameCounters(connected, transmitted, total);
    if (Config().trayIconAnimation == 1) AnimateTray(connected, transmitted, total);
}

void CKWConfigDlg::ShowLinkSignal() {
    AdapterContext* ctx = Adapter();
    const ProgramConfig& c = Config();
    int rssi = QueryWL_RSSI(ctx);
    // An unreadable sample keeps that ring slot's old value, but the position still advances.
    if (rssi != -1) signalRing_[ringPosition_] = std::clamp(rssi, c.strengthMinDb, c.strengthMaxDb);
    int quality = QueryWL_CommQuality(ctx);
    bool qualityReadable = quality != -1;
    if (qualityReadable) qualityRing_[ringPosition_] = std::clamp(quality, c.qualityMin, c.qualityMax);
    ringPosition_ = (ringPosition_ + 1) % 6;
    // sampleCount_ caps at 6 and is at least 1 here, so the divisions below never divide by zero.
    // Unused slots are 0 after ClearRings, so samples of -60 and -80 average to -140 / 2 = -70.
    sampleCount_ = std::min(sampleCount_ + 1, 6);

    int signalSum = 0, qualitySum = 0;
    for (int i = 0; i < 6; ++i) {
        signalSum += signalRing_[i];
        qualitySum += qualityRing_[i];
    }
    int signalPercent = Percent(signalSum / sampleCount_, c.strengthMinDb, c.strengthMaxDb);
    int qualityPercent = Percent(qualitySum / sampleCount_, c.qualityMin, c.qualityMax);
    SetItemText(kSignalText, FormatW("%d%%", signalPercent));
    Progress(kSignalBar).SetPos(signalPercent);
    SetItemText(kQualityText, FormatW("%d%%", qualityPercent));
    Progress(kQualityBar).SetPos(qualityPercent);
    for (int id : {kSignalLabel, kSignalBar, kSignalText}) ShowItem(id, true);
    // The quality controls show only when this sample's quality was readable.
    for (int id : {kQualityLabel, kQualityBar, kQualityText}) ShowItem(id, qualityReadable);
}

void CKWConfigDlg::ShowFrameCounters(bool connected, uint32_t& transmitted, uint64_t& total) {
    for (int id : {kTxFrameLabel, kRxFrameLabel, kTxFrameText, kRxFrameText}) ShowItem(id, connected);
    if (!connected) return;
    uint32_t tx = 0, rx = 0;
    // A failed counter read keeps the old texts and leaves the out parameters at their seeded
    // values.
    if (GetTxRxFrameCount(Adapter(), &tx, &rx) != 0) return;
    SetItemText(kTxFrameText, FormatW("%lu", static_cast<unsigned long>(tx)));
    SetItemText(kRxFrameText, FormatW("%lu", static_cast<unsigned long>(rx)));
    transmitted = lastTransmitted_ = tx;
    // The sum is cut to 32 bits before widening, so the total wraps like a 32-bit counter.
    total = lastTotal_ = static_cast<uint64_t>(static_cast<uint32_t>(tx + rx));
}

void CKWConfigDlg::AnimateTray(bool connected, uint32_t transmitted, uint64_t total) {
    if (connected) {
        // The unsigned subtraction stays correct across counter wrap. Few frames sent since the
        // last toggle request the maximum-rate display.
        if (transmitted - transmittedAtToggle_ <= static_cast<uint32_t>(Config().txRateShowMaxLimit)) showMaximumRate_ = true;
        // The icon alternates between the two connected frames only when the total frame count
        // moved since the last toggle, or when leaving idle, so it animates only while there is
        // traffic.
        if (wantedIcon_ == kTrayStationIdle || total != totalAtToggle_) {
            wantedIcon_ = wantedIcon_ == kTrayConnectedA ? kTrayConnectedB : kTrayConnectedA;
            totalAtToggle_ = total;
            transmittedAtToggle_ = transmitted;
        }
    } else {
        wantedIcon_ = kTrayStationIdle;
    }
    GiveTrayWantedIcon();
}

void CKWConfigDlg::GiveTrayWantedIcon() {
    // The icon is reloaded only when the wanted frame differs from the one shown; wantedIcon_
    // indexes kTrayIconResources.
    if (wantedIcon_ == shownIcon_) return;
    tray_.SetIcon(ui::LoadIcon(kTrayIconResources[wantedIcon_]));
    shownIcon_ = wantedIcon_;
}

// Resets the averages so the next ShowLinkSignal starts over from a single sample.
void CKWConfigDlg::ClearRings() {
    signalRing_.fill(0);
    qualityRing_.fill(0);
    ringPosition_ = 0;
    sampleCount_ = 0;
}

}  // namespace kw
