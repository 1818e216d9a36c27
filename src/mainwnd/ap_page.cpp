// The access-point page of the main window: the access point's own settings in the panel (with
// bad stored values repaired through the appliers), its frame counters, and the associated stations.
#include <array>

#include "platform/text.h"
#include "src/device/adapter_context.h"
#include "src/device/kwwlan.h"
#include "src/device/records.h"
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

// A stored channel outside 0..199 is replaced by this one and applied to the adapter.
constexpr int kRepairedChannel = 6;
constexpr int kChannelLimit = 200;
constexpr int kStationListEveryTicks = 5;
constexpr int kPanelWep = kPanelSsid;       // the access-point view shows WEP on the third line
constexpr int kPanelTxPower = kPanelRate;   // and the transmit power on the fourth
constexpr int kApPanelSsid = kPanelType;

// Texts exist only for the disabled state and for enabled with a 64, 128 or 256-bit key. Any other
// status or length gives empty text, which leaves the panel line unchanged.
std::u16string WepText(int status, int keyLength) {
    if (status == kWepDisabled) return GetText(u"MP_AP_Curr_Net_Setting_WEP_Disable", u"Disable");
    if (status != kWepEnabled) return {};
    switch (keyLength) {
        case 64: return GetText(u"MP_AP_Curr_Net_Setting_WEP_64bit", u"Enable 64 bit");
        case 128: return GetText(u"MP_AP_Curr_Net_Setting_WEP_128bit", u"Enable 128 bit");
        case 256: return GetText(u"MP_AP_Curr_Net_Setting_WEP_256bit", u"Enable 256 bit");
        default: return {};
    }
}

std::u16string TxPowerText(int level) {
    static constexpr const char16_t* kTexts[][2] = {
        {u"MP_AP_Curr_Net_Setting_Tx_Power_L0", u"Level 0"},
        {u"MP_AP_Curr_Net_Setting_Tx_Power_L1", u"Level 1"},
        {u"MP_AP_Curr_Net_Setting_Tx_Power_L2", u"Level 2"},
        {u"MP_AP_Curr_Net_Setting_Tx_Power_L3", u"Level 3"},
    };
    // Callers keep level within 0..3, the only rows the table has.
    return GetText(kTexts[level][0], kTexts[level][1]);
}

int ApplyText(AdapterContext* ctx, std::u16string_view ssid) {
    // Converts the text to the byte form the applier takes, with its byte count as the length.
    std::string bytes = SsidBytes(ssid);
    return ApplySsid(ctx, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

}  // namespace

void CKWConfigDlg::BuildApSettingsPanel() {
    AdapterContext* ctx = Adapter();
    int channel = ReadSettingNumber(key::kChannel);
    // For example, a stored 250 is applied and shown as 6, while a stored 0 passes the check and
    // shows "---".
    if (channel >= kChannelLimit || channel < 0) {
        ApplyChannel(ctx, kRepairedChannel);
        channel = kRepairedChannel;
    }
    SetItemText(kPanelChannel, channel >= 1 ? FormatW("%d", channel) : std::u16string(u"---"));

    std::u16string ssid = ReadSettingText(kModeAccessPoint, key::kSsid).substr(0, kSsidMaxLength);
    // An empty stored name is replaced by the localised default, cut to the same limit, and
    // applied so the stored setting is no longer empty.
    if (ssid.empty()) {
        ssid = GetText(u"MP_AP_Curr_Net_Setting_SSID_Default", u"WLAN_AP").substr(0, kSsidMaxLength);
        ApplyText(ctx, ssid);
    }
    SetItemText(kApPanelSsid, ssid);

    int status = ReadSettingNumber(key::kWepStatus);
    // A status past kAesKeyAbsent or below 0 is repaired to disabled on the adapter as well as in
    // the display.
    if (status > kAesKeyAbsent || status < 0) {
        ApplyEncryptionStatus(ctx, kWepDisabled);
        status = kWepDisabled;
    }
    int keyLength = ReadSettingNumber(key::kWepKeyLength);
    // Lengths outside 64..256 are shown as 64 without being written back; a length inside the
    // range but not 64, 128 or 256 leaves the line unchanged.
    if (keyLength > 256 || keyLength < 64) keyLength = 64;
    std::u16string wep = WepText(status, keyLength);
    if (!wep.empty()) SetItemText(kPanelWep, wep);

    int level = ReadSettingNumber(key::kTxPowerLevel);
    if (level > 3 || level < 0) {
        ApplyTxPowerLevel(ctx, 0);
        level = 0;
    }
    SetItemText(kPanelTxPower, TxPowerText(level));
}

void CKWConfigDlg::RefreshStationList() {
    MacList stations{};
    // A failed read keeps the previous list instead of clearing it.
    if (WL_RetrieveStationList(Adapter(), reinterpret_cast<uint8_t*>(&stations), sizeof stations) == -1) return;
    ui::CListView& list = ListView(kNetworkList);
    list.DeleteAllItems();
    for (const MacSlot& slot : stations.slots) {
        // Only slots marked in use are listed, in slot order.
        if (slot.inUse == 0) continue;
        list.InsertItem(list.ItemCount(), FormatBssid(slot.mac));
    }
}

void CKWConfigDlg::ApPageTick() {
    int channel = QueryWL_Channel(Adapter());
    // A negative channel leaves the shown channel as it was; the frame counters likewise update
    // only when their query returns 0.
    if (channel >= 0) SetItemText(kPanelChannel, FormatW("%d", channel));
    uint32_t tx = 0, rx = 0;
    if (GetTxRxFrameCount(Adapter(), &tx, &rx) == 0) {
        SetItemText(kTxFrameText, FormatW("%lu", static_cast<unsigned long>(tx)));
        SetItemText(kRxFrameText, FormatW("%lu", static_cast<unsigned long>(rx)));
    }
    // The counter rises every tick, and the station list is refreshed on ticks 5, 10, 15 and so
    // on.
    if (++apTickCount_ % kStationListEveryTicks == 0) RefreshStationList();
}

}  // namespace kw
