/*
 * Access Point Setting dialog. The general group (wireless mode, channel, SSID, hide SSID,
 * transmit power) stays locked until Change is pressed; Apply then writes it in one go and locks
 * it again. WEP, authentication, preamble, the bridge adapter and both threshold bars are written
 * as soon as they change. List entries come from numbered language-table texts. The wireless modes
 * offered depend on the band capability in the adapter session, and the channel list follows the
 * band of the selected mode. Stored values come from the access-point branch, and the WEP key and
 * MAC filter settings open as child dialogs.
 */
#include "src/dialogs/ap_setting_dlg.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"
#include "src/device/adapter_context.h"
#include "src/device/kwwlan.h"
#include "src/device/records.h"
#include "src/dialogs/bridge_program.h"
#include "src/dialogs/dialog_chain.h"
#include "src/dialogs/mac_filter_dlg.h"
#include "src/dialogs/value_lists.h"
#include "src/dialogs/wep_key_dlg.h"
#include "src/lang/language_table.h"
#include "src/settings/appliers.h"
#include "src/settings/restore.h"
#include "src/settings/setting_keys.h"
#include "src/settings/setting_store.h"

namespace kw {

using namespace apdlg;

namespace {

constexpr int kBarStep = 128;
constexpr int kFragmentLow = 256;
constexpr int kRtsLow = 0;
// Stored channels above this are treated as invalid.
constexpr int kMaxStoredChannel = 200;
// "ApWirelessMode" 4 (list entry 3) is the 5 GHz mode; modes run from 1 to 5.
constexpr int kFiveGhzEntry = 3;
// A dual-band radio offers all five entries.
constexpr int kWirelessModeEntries = 5;
// A radio that is not dual band and not 5 GHz only gets the first three entries.
constexpr int kTwoFourGhzEntries = 3;

// The general group: edited only between Change and Apply.
const int kGeneralInputs[] = {kChannel, kWirelessMode, kSsid, kHideSsid, kTxPower};

struct Threshold {
    int bar;
    int value;
    int low;
    int off;
    int (*apply)(AdapterContext*, int);
    const char16_t* key;
};

const Threshold kThresholds[] = {
    {kFragmentBar, kFragmentValue, kFragmentLow, kFragmentationOff, ApplyFragmentationThreshold, key::kFragmentationThreshold},
    {kRtsBar, kRtsValue, kRtsLow, kRtsOff, ApplyRtsThreshold, key::kRtsThreshold},
};

// Without band selection support, a 5 GHz-only radio is treated like a 2.4 GHz one.
bool FiveGhzOnly() { return Bands() == BandCapability::FiveOnly && BandSelectionSupported(); }
bool DualBand() { return Bands() == BandCapability::Dual && BandSelectionSupported(); }

// Every stored value of this dialog is text; empty or absent counts as 0.
int StoredNumber(std::u16string_view key) { return ReadSettingNumber(kModeAccessPoint, key, 0); }

// For example, InRange(5, 0, 3, 0) gives 0, and InRange(2, 0, 3, 0) gives 2.
int InRange(int value, int low, int high, int otherwise) { return value < low || value > high ? otherwise : value; }

// Cuts the text to at most count UTF-16 units.
std::u16string_view FirstCharacters(std::u16string_view text, size_t count) { return text.substr(0, std::min(text.size(), count)); }

using ui::Control;

}  // namespace

ui::DialogTemplate CApSettingDlg::Template() {
    using K = ui::ControlKind;
    // Labels in one column, fields in the next, buttons and values in a third; the threshold
    // values sit beside their bars and the bridge list takes the whole width for long names.
    return ui::Dialog(kResource, u"Access Point Setting", 300, 226, {
        Control(kGeneralGroup, K::GroupBox, u"AP_BS_GeneralConnectSetting", u"General Connection Setting", 0, {7, 7, 286, 84}),
        Control(kWirelessModeLabel, K::Label, u"AP_BS_WirelessMode", u"Wireless Mode", 0, {14, 23, 78, 8}),
        Control(kWirelessMode, K::ComboBox, u"", ui::kDropDownList, {94, 21, 116, 12}),
        Control(kChannelLabel, K::Label, u"AP_BS_Channel", u"Channel", 0, {14, 39, 78, 8}),
        Control(kChannel, K::ComboBox, u"", ui::kDropDownList, {94, 37, 50, 12}),
        Control(kSsidLabel, K::Label, u"AP_BS_SSID", u"SSID", 0, {14, 55, 78, 8}),
        Control(kSsid, K::Edit, u"", 0, {94, 53, 116, 12}),
        Control(kHideSsid, K::CheckBox, u"AP_BS_HIDE_SSID", u"Hide SSID", 0, {216, 54, 70, 10}),
        Control(kTxPowerLabel, K::Label, u"AP_BS_TX_Power", u"Tx Power", 0, {14, 71, 78, 8}),
        Control(kTxPower, K::ComboBox, u"", ui::kDropDownList, {94, 69, 116, 12}),
        Control(kChangeApply, K::PushButton, u"Change", 0, {216, 68, 70, 14}),
        Control(kWepLabel, K::Label, u"AP_BS_WEP", u"WEP", 0, {14, 101, 78, 8}),
        Control(kWep, K::ComboBox, u"", ui::kDropDownList, {94, 99, 116, 12}),
        Control(kWepButton, K::PushButton, u"AP_BS_WEP_Btn_Setting", u"Setting", 0, {216, 98, 70, 14}),
        Control(kAuthenticationLabel, K::Label, u"AP_BS_Authen_Mode", u"Authentication", 0, {14, 119, 78, 8}),
        Control(kAuthentication, K::ComboBox, u"", ui::kDropDownList, {94, 117, 116, 12}),
        Control(kFragmentLabel, K::Label, u"AP_BS_Fragment", u"Fragment", 0, {14, 137, 78, 8}),
        Control(kFragmentBar, K::TrackBar, u"", 0, {94, 134, 116, 14}),
        Control(kFragmentValue, K::Label, u"", 0, {216, 137, 70, 8}),
        Control(kRtsLabel, K::Label, u"AP_BS_RTSCTS", u"RTS/CTS", 0, {14, 155, 78, 8}),
        Control(kRtsBar, K::TrackBar, u"", 0, {94, 152, 116, 14}),
        Control(kRtsValue, K::Label, u"", 0, {216, 155, 70, 8}),
        Control(kPreambleLabel, K::Label, u"AP_BS_Preamble", u"Preamble", 0, {14, 173, 78, 8}),
        Control(kPreamble, K::ComboBox, u"", ui::kDropDownList, {94, 171, 116, 12}),
        Control(kMacFilterLabel, K::Label, u"AP_BS_MAC_Filter", u"MAC Address Filter:", 0, {14, 190, 78, 8}),
        Control(kMacFilterButton, K::PushButton, u"AP_BS_Button_MAC_Filter", u"Setting", 0, {94, 187, 70, 14}),
        Control(kBridgeLabel, K::Label, u"AP_BS_Bridge_Adapter_txt", u"Bridge Adapter:", 0, {14, 208, 78, 8}),
        Control(kBridgeAdapter, K::ComboBox, u"", ui::kDropDownList, {94, 206, 192, 12}),
    });
}

CApSettingDlg::CApSettingDlg() : CDialog(Template()) {}
CApSettingDlg::~CApSettingDlg() = default;

bool CApSettingDlg::OnInitDialog() {
    // When the parent calls back, the texts and lists are built again but the stored values are
    // not reloaded.
    chain_ = std::make_unique<CChainedDialogScope>(kDialogIdAccessPoint, this, parentId_, [this] {
        SetTexts();
        BuildLists();
    });
    // The general group starts locked.
    editing_ = false;
    SetTexts();
    // The mode list is built and selected first, because BuildChannelList reads the mode
    // selection.
    BuildWirelessModeList();
    SelectStoredWirelessMode();
    BuildChannelList();
    BuildLists();
    // Ranges are set before Load positions the bars.
    for (const Threshold& t : kThresholds) {
        ui::CTrackBar& bar = TrackBar(t.bar);
        bar.SetRange(t.low, t.off);
        bar.SetTicFreq(kBarStep);
        bar.SetPageSize(kBarStep);
    }
    Load();
    EnableGeneral();
    return true;
}

void CApSettingDlg::OnDestroy() { chain_.reset(); }

// ---------------------------------------------------------------- texts and lists

void CApSettingDlg::SetTexts() {
    SetCaption(GetText(u"AP_BS_Dialog_Title", u"Access Point Setting"));
    ui::LocaliseControls(*this, GetText);
    // The button reads Apply while editing and Change otherwise.
    SetItemText(kChangeApply, editing_ ? GetText(u"AP_BS_Button_Apply", u"Apply") : GetText(u"AP_BS_Button_Change", u"Change"));
    UpdateThresholdTexts();
}

void CApSettingDlg::BuildLists() {
    BuildWirelessModeList();
    FillNumberedList(Combo(kTxPower), "AP_BS_TxPower%d", 0, 1000);
    FillNumberedList(Combo(kWep), "AP_BS_WEP_%d", 0, 1000);
    FillNumberedList(Combo(kAuthentication), "AP_BS_Authentication_Value_%d", 1, 1000);
    FillNumberedList(Combo(kPreamble), "AP_BS_Preamble_%d", 0, 1000);
    BuildBridgeList();
}

void CApSettingDlg::BuildWirelessModeList() {
    ui::CComboBox& combo = Combo(kWirelessMode);
    int selection = combo.CurSel();
    combo.ResetContent();
    // Reads entries until the first missing text, keeping each entry the band capability allows.
    for (int n = 0;; ++n) {
        std::u16string text = GetText(FormatW("AP_BS_WirelessMode_%d", n), u"");
        if (text.empty()) break;
        // Dual band keeps every entry, 5 GHz-only keeps only entry 3, and every other radio keeps
        // entries 0 to 2; on a 5 GHz-only radio list index 0 is therefore mode 4.
        bool offered = DualBand() ? true : FiveGhzOnly() ? n == kFiveGhzEntry : n < kTwoFourGhzEntries;
        if (offered) combo.AddString(text);
    }
    // The earlier selection is restored by index.
    combo.SetCurSel(selection);
}

void CApSettingDlg::SelectStoredWirelessMode() {
    int mode = StoredNumber(key::kApWirelessMode);
    // A mode outside 1 to 4, any mode on a 5 GHz-only radio, or mode 4 on a radio that is not dual
    // band becomes 1: a stored 4 on a 2.4 GHz radio selects index 0.
    if (mode <= 0 || mode > 4 || FiveGhzOnly() || (!DualBand() && mode == kFiveGhzEntry + 1)) mode = 1;
    Combo(kWirelessMode).SetCurSel(mode - 1);
}

void CApSettingDlg::BuildChannelList() {
    // Modes 1 to 3 give band 0, mode 4 gives band 1 and mode 5 gives -1; with no mode selected,
    // CurSel -1 gives mode 0 and so band 0.
    int mode = FiveGhzOnly() ? kFiveGhzEntry + 1 : Combo(kWirelessMode).CurSel() + 1;
    int band = mode < kFiveGhzEntry + 1 ? 0 : mode == kFiveGhzEntry + 1 ? 1 : -1;
    channels_ = ChannelsOfBand(Adapter(), band);
    ShowChannelList(Combo(kChannel), channels_, Adapter());
}

void CApSettingDlg::BuildBridgeList() {
    std::u16string stored = ReadSettingText(kModeAccessPoint, key::kBridgeAdapter);
    ui::CComboBox& combo = Combo(kBridgeAdapter);
    // An empty stored name selects "No bridge"; otherwise the old selection stays unless an entry
    // below matches the stored device.
    int selection = stored.empty() ? 0 : combo.CurSel();
    combo.ResetContent();
    combo.AddString(GetText(u"AP_BS_Bridge_None", u"No bridge"));
    auto candidates = BridgeAdapterCandidates();
    if (!candidates) return;
    bridgeAdapters_ = std::move(*candidates);
    for (const AdapterListEntry& entry : bridgeAdapters_) {
        std::u16string device = FromCodePage({entry.deviceName, strnlen(entry.deviceName, sizeof entry.deviceName)});
        // Count before adding is this entry's index, so adapter i sits at list index i + 1.
        if (device == stored) selection = combo.Count();
        combo.AddString(FromCodePage({entry.description, strnlen(entry.description, sizeof entry.description)}));
    }
    combo.SetCurSel(selection);
}

// ---------------------------------------------------------------- load and enabling

void CApSettingDlg::Load() {
    int channel = StoredNumber(key::kChannel);
    auto at = std::find(channels_.begin(), channels_.end(), channel);
    // A channel that was never stored, lies outside 1 to 200, or is missing from the current list
    // selects the first entry and writes that channel to the adapter.
    if (channel <= 0 || channel > kMaxStoredChannel || at == channels_.end()) {
        Combo(kChannel).SetCurSel(0);
        if (!channels_.empty()) ApplyChannel(Adapter(), channels_.front());
    } else {
        Combo(kChannel).SetCurSel(static_cast<int>(at - channels_.begin()));
    }
    SelectStoredWirelessMode();
    SetItemText(kSsid, FirstCharacters(ReadSettingText(kModeAccessPoint, key::kSsid), kSsidMaxLength));
    CheckItem(kHideSsid, InRange(StoredNumber(key::kHideSsid), 0, 1, 0) == 1);
    Combo(kTxPower).SetCurSel(InRange(StoredNumber(key::kTxPowerLevel), 0, 3, 0));
    // An out-of-range WEP status falls back to disabled.
    Combo(kWep).SetCurSel(InRange(StoredNumber(key::kWepStatus), kWepEnabled, kWepDisabled, kWepDisabled));
    Combo(kAuthentication).SetCurSel(InRange(StoredNumber(key::kAuthenticationMode), kAuthOpen, kAuthShared, kAuthOpen));
    // An out-of-range preamble falls back to entry 2.
    Combo(kPreamble).SetCurSel(InRange(StoredNumber(key::kPreambleMode), 0, 2, 2));
    // A stored value that is negative or above off puts the bar at off.
    for (const Threshold& t : kThresholds) TrackBar(t.bar).SetPos(InRange(StoredNumber(t.key), 0, t.off, t.off));
    // The loaded positions are written back, so the store holds what the bars show.
    UpdateThresholds();
}

void CApSettingDlg::EnableGeneral() {
    // The general inputs are editable only between Change and Apply.
    for (int id : kGeneralInputs) EnableItem(id, editing_);
    SetItemText(kChangeApply, editing_ ? GetText(u"AP_BS_Button_Apply", u"Apply") : GetText(u"AP_BS_Button_Change", u"Change"));
}

void CApSettingDlg::UpdateThresholdTexts() {
    for (const Threshold& t : kThresholds) {
        int position = TrackBar(t.bar).Pos();
        // At off the label shows the localised disable text, and otherwise the plain number.
        SetItemText(t.value, position == t.off ? GetText(u"AP_BS_Threshold_Disable", u"Disable") : FormatW("%d", position));
    }
}

// Each bar's position is written as it stands, the top value (off) too.
void CApSettingDlg::UpdateThresholds() {
    UpdateThresholdTexts();
    // Both thresholds are written on every call.
    for (const Threshold& t : kThresholds) t.apply(Adapter(), TrackBar(t.bar).Pos());
}

// ---------------------------------------------------------------- user actions

void CApSettingDlg::OnHScroll(int, int) { UpdateThresholds(); }

void CApSettingDlg::OnCommand(int id, ui::Notify code) {
    if (code == ui::Notify::SelChange) {
        // Channel and transmit power changes reach the default case and wait for Apply.
        int selection = Combo(id).CurSel();
        switch (id) {
            case kWep: OnWepChanged(); return;
            case kAuthentication:
                if (selection >= 0) ApplyAuthenticationMode(Adapter(), selection);
                return;
            case kPreamble:
                if (selection >= 0) ApplyPreambleMode(Adapter(), selection);
                return;
            // A new mode can change the band, so the channel list is rebuilt.
            case kWirelessMode: BuildChannelList(); return;
            case kBridgeAdapter: OnBridgeChanged(); return;
            default: return;
        }
    }
    if (code != ui::Notify::Clicked) {
        CDialog::OnCommand(id, code);
        return;
    }
    switch (id) {
        case kChangeApply: OnChangeApply(); return;
        case kWepButton: RunChildDialog<CWepKeyDlg>(kDialogIdAccessPoint); return;
        case kMacFilterButton: RunChildDialog<CMacFilterDlg>(kDialogIdAccessPoint); return;
        default: CDialog::OnCommand(id, code);
    }
}

void CApSettingDlg::OnChangeApply() {
    // The first click only unlocks the group; the second one writes it.
    if (editing_) Apply();
    editing_ = !editing_;
    EnableGeneral();
}

void CApSettingDlg::Apply() {
    AdapterContext* ctx = Adapter();
    int s = Combo(kWirelessMode).CurSel();
    // A 5 GHz-only list has just one entry, so mode 4 is written whatever is selected.
    if (FiveGhzOnly()) {
        s = kFiveGhzEntry;
        ApplyApWirelessMode(ctx, s + 1);
    } else if (DualBand() ? s >= 0 && s < kWirelessModeEntries : s >= 0 && s < kTwoFourGhzEntries) {
        ApplyApWirelessMode(ctx, s + 1);
    }
    // Entry 3 selects 5 GHz OFDM and every other valid entry 2.4 GHz OFDM.
    if (s >= 0 && s < kWirelessModeEntries) ApplyWirelessMode(ctx, s == kFiveGhzEntry ? kBandOfdm5 : kBandOfdm24);
    int channel = Combo(kChannel).CurSel();
    // The list index is mapped to the channel number through channels_.
    if (channel >= 0 && channel < static_cast<int>(channels_.size())) ApplyChannel(ctx, channels_[static_cast<size_t>(channel)]);
    ApplyHideSsid(ctx, IsItemChecked(kHideSsid) ? 1 : 0);
    ApplyTxPowerLevel(ctx, Combo(kTxPower).CurSel());
    std::string ssid = SsidBytes(ItemText(kSsid));
    // The SSID is passed as bytes, with the byte count as its length.
    ApplySsid(ctx, reinterpret_cast<const uint8_t*>(ssid.data()), static_cast<int>(ssid.size()));
}

void CApSettingDlg::OnWepChanged() {
    int selection = Combo(kWep).CurSel();
    // Only entries 0 and 1 are handled, and entry 0 turns WEP on.
    if (selection != 0 && selection != 1) return;
    ApplyWepEnabled(Adapter(), selection == 0, -1);
    // The access point announces its name again with the new encryption.
    std::u16string ssid(FirstCharacters(ReadSettingText(kModeAccessPoint, key::kSsid), kSsidMaxLength));
    // An empty stored name is replaced by the localised default.
    if (ssid.empty()) ssid = GetText(u"MP_AP_Curr_Net_Setting_SSID_Default", u"WLAN_AP");
    std::string bytes = SsidBytes(ssid);
    ApplySsid(Adapter(), reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

void CApSettingDlg::OnBridgeChanged() {
    int selection = Combo(kBridgeAdapter).CurSel();
    if (selection < 0) return;
    std::u16string device;
    // Index 0 is "No bridge", which leaves the device name empty.
    if (selection >= 1 && static_cast<size_t>(selection) <= bridgeAdapters_.size()) {
        const AdapterListEntry& entry = bridgeAdapters_[static_cast<size_t>(selection - 1)];
        device = FromCodePage({entry.deviceName, strnlen(entry.deviceName, sizeof entry.deviceName)});
    }
    // The choice is stored first, and then the bridge command for that device, empty or not, is
    // started.
    WriteSettingText(kModeAccessPoint, key::kBridgeAdapter, device);
    StartBridgeCommand(BridgeCommandLine(device));
}

}  // namespace kw
