/*
 * Edits the station's general connection settings (wireless mode, network type, channel, transmit
 * rate, SSID, authentication and encryption) in a Change / Apply cycle. It also manages named
 * profiles and opens the WEP, WPA, advanced and information dialogs as chained children. Load
 * fills the controls from stored settings; in infrastructure mode it reads band and channel from
 * the adapter instead. Each dependent list is built before anything is selected in it. editing_
 * decides what EnableControls enables. Apply stops WPA authentication, sends each input through
 * its applier in a fixed order, and may start authentication again. channels_, rates_ and
 * rateCount_ map list positions to channel numbers and rates.
 */
#include "src/dialogs/more_setting_dlg.h"

#include <algorithm>
#include <string>

#include "platform/text.h"
#include "platform/ui/message_box.h"
#include "src/config/program_config.h"
#include "src/device/adapter_context.h"
#include "src/device/kwwlan.h"
#include "src/device/records.h"
#include "src/dialogs/advanced_setting_dlg.h"
#include "src/dialogs/dialog_chain.h"
#include "src/dialogs/information_dlg.h"
#include "src/dialogs/value_lists.h"
#include "src/dialogs/wep_key_dlg.h"
#include "src/dialogs/wpa_setting_dlg.h"
#include "src/lang/language_table.h"
#include "src/security/authentication.h"
#include "src/settings/appliers.h"
#include "src/settings/hex_bytes.h"
#include "src/settings/profiles.h"
#include "src/settings/restore.h"
#include "src/settings/setting_keys.h"
#include "src/settings/setting_store.h"

namespace kw {

using namespace moredlg;

namespace {

// The most characters of the stored desired-rate text that SelectStoredRate parses.
constexpr size_t kDesiredRateTextLength = 99;

// The inputs of the Change / Apply cycle.
const int kInputs[] = {kWirelessMode, kNetworkType, kChannel, kTxRate, kAnySsid, kSsid, kEncryption, kAuthentication};

// Network type list position <-> stored "NetworkType".
constexpr int kNetworkTypeOfIndex[] = {kNetTypeAdHoc, kNetTypeInfrastructure, kNetTypePseudoIbss};
// Any position outside 0 to 2, including -1 for no selection, counts as infrastructure.
int NetworkTypeOfIndex(int index) { return index >= 0 && index <= 2 ? kNetworkTypeOfIndex[index] : kNetTypeInfrastructure; }
// Any stored value other than ad-hoc or pseudo-IBSS selects position 1, the infrastructure entry.
int IndexOfNetworkType(int type) {
    if (type == kNetTypeAdHoc) return 0;
    return type == kNetTypePseudoIbss ? 2 : 1;
}

// Authentication list position <-> stored "AuthenticationMode" (WPA-None has no entry).
constexpr int kAuthenticationOfIndex[] = {kAuthOpen, kAuthShared, kAuthAutoSwitch, kAuthWpa, kAuthWpaPsk, kAuthWpa2, kAuthWpa2Psk};
// WPA2 and WPA2-PSK go to positions 5 and 6; every other mode is used as its own list position.
int AuthenticationIndex(int mode) {
    if (mode == kAuthWpa2) return 5;
    return mode == kAuthWpa2Psk ? 6 : mode;
}

// Authentication modes the list can offer: fewer without WPA, in Ad-Hoc, or without WPA2.
int AuthenticationLimit(int networkType) {
    // With WPA off, or in ad-hoc, only the first three entries are offered; with WPA but not WPA2,
    // five; otherwise all seven.
    if (Config().wpaMode == 0 || networkType == kNetTypeAdHoc) return 3;
    if (Config().wpa2Mode == 0) return 5;
    return static_cast<int>(std::size(kAuthenticationOfIndex));
}

// A selection or stored mode beyond what the list offers falls back to automatic switching.
int LimitedAuthentication(int index, int networkType) {
    // For example, position 4 in ad-hoc becomes 2, and position 6 without WPA2 support becomes 2.
    if (index > 2 && (networkType == kNetTypeAdHoc || Config().wpaMode == 0)) return 2;
    if (index > 5 && Config().wpa2Mode == 0) return 2;
    return index;
}

// Decides both which encryption texts are listed and how a stored status maps to a list position.
bool UsesWpaList(int networkType) { return Config().wpaMode != 0 && networkType != kNetTypeAdHoc; }

// WPA encryption list position of a stored "WEPStatus".
int WpaEncryptionIndex(int status) {
    // In the WPA list, disabled comes first and WEP second; any other status is used as its own
    // position.
    switch (status) {
        case kWepEnabled: return 1;
        case kWepDisabled: return 0;
        case kTkipEnabled: return 2;
        case kAesEnabled: return 3;
        default: return status;
    }
}

// Station-mode settings read this way default to 0 when the setting is missing.
int StoredTextNumber(std::u16string_view key) { return ReadSettingNumber(kModeStation, key, 0); }

// The rate counts halves of the unit: 22 gives "11 Mbps" and 11 gives "5.5 Mbps".
std::u16string RateText(int rate, const std::u16string& unit) {
    std::string unit8 = ToUtf8(unit);
    if (rate % 2 == 0) return FromUtf8(Format("%d %s", rate / 2, unit8.c_str()));
    return FromUtf8(Format("%.1f %s", rate / 2.0, unit8.c_str()));
}

// In half units these are 1, 2, 5.5 and 11.
bool IsCckRate(int rate) { return rate == 2 || rate == 4 || rate == 11 || rate == 22; }

using ui::Control;

}  // namespace

ui::DialogTemplate CMoreSettingDlg::Template() {
    using K = ui::ControlKind;
    return ui::Dialog(kResource, u"More Setting...", 400, 266, {
        Control(kGeneralGroup, K::GroupBox, u"BS_G_Sub_Title", u"General Connection Setting", 0, {7, 7, 386, 102}),
        Control(kWirelessModeLabel, K::Label, u"BS_G_WirelessMode", u"WirelessMode", 0, {14, 23, 62, 8}),
        Control(kWirelessMode, K::ComboBox, u"", ui::kDropDownList, {78, 21, 110, 12}),
        Control(kNetworkTypeLabel, K::Label, u"BS_G_Network_Type", u"Network Type", 0, {14, 39, 62, 8}),
        Control(kNetworkType, K::ComboBox, u"", ui::kDropDownList, {78, 37, 110, 12}),
        Control(kSsidLabel, K::Label, u"BS_G_SSID", u"SSID", 0, {14, 71, 62, 8}),
        Control(kSsid, K::Edit, u"", 0, {78, 69, 200, 12}),
        Control(kAnySsid, K::CheckBox, u"BS_G_SSID_any", u"any", 0, {284, 70, 60, 10}),
        Control(kChannelLabel, K::Label, u"BS_G_Channel", u"Channel", 0, {14, 55, 62, 8}),
        Control(kChannel, K::ComboBox, u"", ui::kDropDownList, {78, 53, 110, 12}),
        Control(kTxRateLabel, K::Label, u"BS_G_TxRate", u"Tx Rate", 0, {198, 23, 80, 8}),
        Control(kTxRate, K::ComboBox, u"", ui::kDropDownList, {280, 21, 106, 12}),
        Control(kAuthenticationLabel, K::Label, u"BS_G_Authentication", u"Authentication", 0, {198, 39, 80, 8}),
        Control(kAuthentication, K::ComboBox, u"", ui::kDropDownList, {280, 37, 106, 12}),
        Control(kEncryptionLabel, K::Label, u"BS_G_Encrypt", u"Encryption", 0, {198, 55, 80, 8}),
        Control(kEncryption, K::ComboBox, u"", ui::kDropDownList, {280, 53, 106, 12}),
        Control(kChangeApply, K::PushButton, u"Change", 0, {326, 88, 60, 14}),
        Control(kWepGroup, K::GroupBox, u"BS_E_Sub_Title", u"WEP Encryption Setting", 0, {7, 114, 386, 32}),
        Control(kWepButton, K::PushButton, u"BS_E_WEP_More", u"WEP Encryption Key Setting", 0, {14, 127, 180, 14}),
        Control(kWpaButton, K::PushButton, u"BS_E_DOT1X_More", u"WPA Encryption Setting", 0, {206, 127, 180, 14}),
        Control(kProfileGroup, K::GroupBox, u"BS_P_Sub_Title", u"Profile", 0, {7, 151, 386, 52}),
        Control(kProfileNameLabel, K::Label, u"BS_P_Profile_Name", u"Profile Name", 0, {14, 166, 62, 8}),
        Control(kProfileName, K::ComboBox, u"", 0, {78, 164, 200, 12}),
        Control(kLoadProfile, K::PushButton, u"BS_P_Load_Profile_Button", u"Load", 0, {78, 182, 60, 14}),
        Control(kSaveProfile, K::PushButton, u"BS_P_Write_Profile_Button", u"Save Current", 0, {142, 182, 95, 14}),
        Control(kDeleteProfile, K::PushButton, u"BS_P_Delete_Profile_Button", u"Delete", 0, {241, 182, 60, 14}),
        Control(kOtherGroup, K::GroupBox, u"BS_O_Sub_Title", u"Other", 0, {7, 208, 386, 50}),
        Control(kOtherDescription, K::Label, u"BS_O_Description", u"For more advanced setting, information...", 0, {14, 222, 372, 8}),
        Control(kAdvancedButton, K::PushButton, u"BS_O_Advance_Set_Button", u"Advanced Setting...", 0, {14, 236, 110, 14}),
        Control(kInformationButton, K::PushButton, u"BS_O_Information_Button", u"Information", 0, {128, 236, 80, 14}),
    });
}

CMoreSettingDlg::CMoreSettingDlg() : CDialog(Template()) {}
CMoreSettingDlg::~CMoreSettingDlg() = default;

// The wireless-mode and network-type lists are built before Load, because Load only selects
// entries in them.
bool CMoreSettingDlg::OnInitDialog() {
    chain_ = std::make_unique<CChainedDialogScope>(kDialogIdGeneral, this, parentId_, [this] { Relocalise(); });
    editing_ = false;
    SetTexts();
    BuildWirelessModeList();
    Combo(kWirelessMode).SetCurSel(0);
    BuildNetworkTypeList();
    // The WPA button appears only when the configuration enables WPA.
    ShowItem(kWpaButton, Config().wpaMode != 0);
    Load();
    EnableControls();
    FillProfiles();
    if (KwOpenAdapter(Adapter()) != 0) Edit(kSsid).SetLimitText(kSsidMaxLength);
    return true;
}

void CMoreSettingDlg::OnDestroy() { chain_.reset(); }

// ---------------------------------------------------------------- texts and lists

void CMoreSettingDlg::Relocalise() {
    // The security lists are rebuilt for the current network type, not the selected one, so a
    // pending change to the list is not read here.
    SetTexts();
    BuildWirelessModeList();
    BuildNetworkTypeList();
    BuildSecurityLists(CurrentNetworkType());
    // BuildRateList clears the list and writes the "Auto" text again, so the position is saved
    // first and restored afterwards.
    int rate = Combo(kTxRate).CurSel();
    BuildRateList();
    Combo(kTxRate).SetCurSel(rate);
}

void CMoreSettingDlg::SetTexts() {
    SetCaption(GetText(u"BS_Dialog_Title", u"More Setting...") + u"  ");
    ui::LocaliseControls(*this, GetText);
    SetButtonText();
}

void CMoreSettingDlg::SetButtonText() {
    SetItemText(kChangeApply, editing_ ? GetText(u"BS_G_Button_Apply", u"Apply") : GetText(u"BS_G_Button_Change", u"Change"));
}

void CMoreSettingDlg::BuildWirelessModeList() {
    ui::CComboBox& combo = Combo(kWirelessMode);
    // Only a dual-band adapter with band selection gets the full list. Any other adapter gets the
    // single entry for its band: a Bands() value of 1 reads text number 2. A missing text leaves
    // the list empty.
    if (Bands() == BandCapability::Dual && BandSelectionSupported()) {
        FillNumberedList(combo, "BS_G_WirelessMode_Value_%d", 1, 1000);
        return;
    }
    int selection = combo.CurSel();
    combo.ResetContent();
    std::u16string text = GetText(FormatW("BS_G_WirelessMode_Value_%d", static_cast<int>(Bands()) + 1), u"");
    if (!text.empty()) combo.AddString(text);
    combo.SetCurSel(selection);
}

void CMoreSettingDlg::BuildNetworkTypeList() {
    // Without pseudo-IBSS support only the first two entries (ad-hoc and infrastructure) are
    // listed.
    FillNumberedList(Combo(kNetworkType), "BS_G_Network_Type_Value_%d", 1, Config().pseudoIbssSupport == 0 ? 2 : 1000);
}

// A selection kept from the lists of another network type would mean something else here.
void CMoreSettingDlg::BuildSecurityLists(int networkType) {
    if (AuthenticationLimit(networkType) != AuthenticationLimit(securityListsType_) ||
        UsesWpaList(networkType) != UsesWpaList(securityListsType_)) {
        Combo(kAuthentication).ResetContent();
        Combo(kEncryption).ResetContent();
    }
    // Recorded so that the next call can tell whether the lists change shape.
    securityListsType_ = networkType;
    FillNumberedList(Combo(kAuthentication), "BS_G_Authentication_Value_%d", 1, AuthenticationLimit(networkType));
    FillNumberedList(Combo(kEncryption), UsesWpaList(networkType) ? "BS_G_Encrypt_ValueM2_%d" : "BS_G_Encrypt_Value_%d", 1, 1000);
}

int CMoreSettingDlg::SelectedBand() const {
    int capability = static_cast<int>(Bands());
    // A single-band capability is its own band; for dual band, list position 1 picks band 1 and
    // anything else picks 0.
    if (capability == 0 || capability == 1) return capability;
    if (capability == 2 && BandSelectionSupported()) {
        // The cast yields null when the item is not a combo box, which then counts as band 0.
        const auto* combo = dynamic_cast<const ui::CComboBox*>(Item(kWirelessMode));
        return combo && combo->CurSel() == 1 ? 1 : 0;
    }
    return 0;
}

int CMoreSettingDlg::SelectedNetworkType() const {
    const auto* combo = dynamic_cast<const ui::CComboBox*>(Item(kNetworkType));
    return NetworkTypeOfIndex(combo ? combo->CurSel() : -1);
}

void CMoreSettingDlg::BuildChannelList() {
    // channels_ holds channel numbers in list order; Load and Apply turn a list position into a
    // channel through it.
    channels_ = ChannelsOfBand(Adapter(), SelectedBand());
    ShowChannelList(Combo(kChannel), channels_, Adapter());
}

void CMoreSettingDlg::BuildRateList() {
    AdapterContext* ctx = Adapter();
    // The ad-hoc rate mode is asked for only in ad-hoc; -1 means no filtering by it.
    int adhocMode = CurrentNetworkType() == kNetTypeAdHoc ? QueryWL_KWAdhocMode(ctx) : -1;
    rates_.fill(0);
    rateCount_ = 0;
    uint8_t offered[kDesiredRateBytes] = {};
    int result = QueryWL_UISupportTxRate(ctx, offered, kDesiredRateBytes);
    // If the UI rate query fails, the supported rate set is asked for instead; if that fails too,
    // the list holds only "Auto".
    if (result < 0) result = QueryWL_SupportedRate(ctx, offered);
    ui::CComboBox& combo = Combo(kTxRate);
    combo.ResetContent();
    // Entry 0 is always "Auto", so rates_[k] belongs to list entry k + 1.
    combo.AddString(GetText(u"BS_G_TxRate_Value_Auto", u"Auto"));
    if (result < 0) return;
    std::u16string unit = GetText(u"BS_G_TxRate_Value_Unit", u"Mbps");
    int band = SelectedBand();
    bool adhoc = CurrentNetworkType() == kNetTypeAdHoc;
    for (uint8_t byte : offered) {
        // The top bit of each byte is masked off; a byte of 0x96 gives 22. A zero rate ends the
        // set.
        int rate = byte & 0x7F;
        if (rate == 0) break;
        if (band == 1 && IsCckRate(rate)) continue;
        // In band 1, or outside ad-hoc, every remaining rate is added. In ad-hoc mode 1 adds all
        // rates, mode 0 only the four CCK rates, mode 2 only the others, and any other mode adds
        // none.
        bool add = band == 1 || !adhoc || adhocMode == 1 || (adhocMode == 0 && IsCckRate(rate)) || (adhocMode == 2 && !IsCckRate(rate));
        if (!add) continue;
        rates_[static_cast<size_t>(rateCount_++)] = static_cast<uint8_t>(rate);
        combo.AddString(RateText(rate, unit));
    }
}

// One stored rate picks that rate; several (or none known) pick "Auto".
void CMoreSettingDlg::SelectStoredRate() {
    std::u16string text = ReadSettingText(kModeStation, key::kDesiredRate).substr(0, kDesiredRateTextLength);
    uint8_t desired[kDesiredRateBytes] = {};
    // The stored text is read as hex bytes, one rate per byte, and a zero byte ends the set.
    ParseHexBytes(LowBytes(text), desired, kDesiredRateBytes);
    int matches = 0;
    int lastEntry = 0;
    for (uint8_t rate : desired) {
        if (rate == 0) break;
        auto at = std::find(rates_.begin(), rates_.begin() + rateCount_, rate);
        if (at == rates_.begin() + rateCount_) continue;
        ++matches;
        // For example, a stored set of {22} with rates_ = {2, 4, 11, 22} gives entry 4. A set with
        // no listed rate leaves 0, which is "Auto".
        lastEntry = static_cast<int>(at - rates_.begin()) + 1;
    }
    Combo(kTxRate).SetCurSel(matches >= 2 ? 0 : lastEntry);
}

// ---------------------------------------------------------------- load and enabling

// Every list that depends on a loaded value is built for it before the value is selected.
void CMoreSettingDlg::Load() {
    AdapterContext* ctx = Adapter();
    int storedType = StoredTextNumber(key::kNetworkType);
    // Must come before BuildRateList, which filters by CurrentNetworkType.
    SetCurrentNetworkType(storedType);
    int typeIndex = IndexOfNetworkType(storedType);
    Combo(kNetworkType).SetCurSel(typeIndex);
    bool infrastructure = NetworkTypeOfIndex(typeIndex) == kNetTypeInfrastructure;
    BuildSecurityLists(storedType);

    // In infrastructure the band and channel come from the adapter's current state; in other types
    // they come from storage.
    int band = infrastructure ? QueryWL_802_11_NetworkTypeInUse(ctx) : StoredTextNumber(key::kWirelessMode);
    bool selectable = Bands() == BandCapability::Dual && BandSelectionSupported();
    Combo(kWirelessMode).SetCurSel(selectable && band == kBandOfdm5 ? 1 : 0);
    BuildChannelList();
    BuildRateList();

    int channel = infrastructure ? QueryWL_Channel(ctx) : StoredTextNumber(key::kChannel);
    auto at = std::find(channels_.begin(), channels_.end(), channel);
    // A channel below 1, or one the band's list lacks, leaves the channel list with no selection.
    Combo(kChannel).SetCurSel(channel < 1 || at == channels_.end() ? -1 : static_cast<int>(at - channels_.begin()));

    std::u16string ssid = ReadSettingText(kModeStation, key::kSsid).substr(0, kSsidMaxLength);
    SetItemText(kSsid, ssid);
    // An empty stored SSID is shown by checking "any".
    CheckItem(kAnySsid, ssid.empty());

    SelectStoredRate();

    int status = ReadSettingNumber(key::kWepStatus);
    // Statuses outside 0 to 7 leave the encryption list as it was; in the plain list the status is
    // used as the position directly.
    if (status >= 0 && status <= 7) Combo(kEncryption).SetCurSel(UsesWpaList(storedType) ? WpaEncryptionIndex(status) : status);
    int auth = ReadSettingNumber(key::kAuthenticationMode);
    if (auth >= 0 && auth <= 7) Combo(kAuthentication).SetCurSel(AuthenticationIndex(auth));

    SetButtonText();
}

void CMoreSettingDlg::EnableControls(bool afterProfile) {
    if (!editing_) {
        // Outside editing, every Change / Apply input is disabled; the profile and child-dialog
        // buttons stay usable.
        for (int id : kInputs) EnableItem(id, false);
        return;
    }
    for (int id : {kNetworkType, kTxRate, kAnySsid, kEncryption, kAuthentication}) EnableItem(id, true);
    EnableItem(kSsid, !IsItemChecked(kAnySsid));
    bool infrastructure = SelectedNetworkType() == kNetTypeInfrastructure;
    // Apply ignores the channel in infrastructure, and a dual-band adapter is then set to
    // automatic band, so both controls are locked there.
    EnableItem(kChannel, !infrastructure);
    bool bandSelectable = Bands() == BandCapability::Dual && BandSelectionSupported();
    // After a profile action the wireless mode is enabled only when the adapter can choose its
    // band.
    EnableItem(kWirelessMode, !infrastructure && (!afterProfile || bandSelectable));
}

void CMoreSettingDlg::FillProfiles() {
    ui::CComboBox& combo = Combo(kProfileName);
    // The typed name is kept across the refill, so saving or deleting does not clear it.
    std::u16string typed = combo.Text();
    combo.ResetContent();
    for (const auto& name : ProfileNames()) combo.AddString(name);
    combo.SetText(typed);
}

// ---------------------------------------------------------------- user actions

void CMoreSettingDlg::OnCommand(int id, ui::Notify code) {
    // Selection changes in other lists are handled here and are not passed to the base dialog.
    if (code == ui::Notify::SelChange) {
        if (id == kNetworkType) OnNetworkTypeChanged();
        if (id == kWirelessMode) OnWirelessModeChanged();
        return;
    }
    if (code != ui::Notify::Clicked) {
        CDialog::OnCommand(id, code);
        return;
    }
    switch (id) {
        // Checking "any" disables the SSID field, and Apply then sends an empty name.
        case kAnySsid: EnableItem(kSsid, !IsItemChecked(kAnySsid)); return;
        case kChangeApply: OnChangeApply(); return;
        case kWepButton: RunChildDialog<CWepKeyDlg>(kDialogIdGeneral); return;
        case kWpaButton: RunChildDialog<CWpaSettingDlg>(kDialogIdGeneral); return;
        case kAdvancedButton:
            RunChildDialog<CAdvancedSettingDlg>(kDialogIdGeneral);
            // The lists are rebuilt and the stored rate is selected again after the child closes,
            // so they reflect whatever it stored.
            BuildChannelList();
            BuildRateList();
            SelectStoredRate();
            return;
        case kInformationButton: RunChildDialog<CInformationDlg>(kDialogIdGeneral); return;
        case kLoadProfile: OnLoadProfile(); return;
        case kSaveProfile: OnSaveProfile(); return;
        case kDeleteProfile: OnDeleteProfile(); return;
        default: CDialog::OnCommand(id, code);
    }
}

void CMoreSettingDlg::OnNetworkTypeChanged() {
    int networkType = SelectedNetworkType();
    SetCurrentNetworkType(networkType);
    EnableControls();
    BuildRateList();
    SelectStoredRate();
    ui::CComboBox& encryption = Combo(kEncryption);
    ui::CComboBox& authentication = Combo(kAuthentication);
    // The lists are emptied first, so BuildSecurityLists always refills them from scratch for the
    // new type.
    encryption.ResetContent();
    authentication.ResetContent();
    BuildSecurityLists(networkType);
    int status = ReadSettingNumber(key::kWepStatus);
    // An out-of-range stored status selects position 1. In the plain list WEP enabled is position
    // 0 and anything else is position 1.
    if (status < 0 || status > 7) {
        encryption.SetCurSel(1);
    } else if (UsesWpaList(networkType)) {
        encryption.SetCurSel(WpaEncryptionIndex(status));
    } else {
        encryption.SetCurSel(status == kWepEnabled ? 0 : 1);
    }
    int auth = ReadSettingNumber(key::kAuthenticationMode);
    // A stored mode that the new list cannot offer falls back to automatic switching.
    if (auth >= 0) authentication.SetCurSel(AuthenticationIndex(LimitedAuthentication(auth, networkType)));
}

void CMoreSettingDlg::OnWirelessModeChanged() {
    BuildChannelList();
    BuildRateList();
    SelectStoredRate();
}

void CMoreSettingDlg::OnChangeApply() {
    // Apply runs only when leaving editing; entering editing just unlocks the inputs.
    if (editing_) Apply();
    editing_ = !editing_;
    EnableControls();
    SetButtonText();
}

void CMoreSettingDlg::Apply() {
    AdapterContext* ctx = Adapter();
    // Authentication is stopped before any setting changes, and RestartAuthentication runs last,
    // once every value has been sent.
    CWpaSettingDlg::StopAuthentication();
    int networkType = SelectedNetworkType();
    ApplyNetworkType(ctx, networkType);

    // A single-band adapter gets its own band. A dual-band one gets automatic in infrastructure,
    // or otherwise the selected band.
    int wirelessMode = Bands() == BandCapability::FiveOnly ? kBandOfdm5 : kBandOfdm24;
    if (Bands() == BandCapability::Dual) {
        if (networkType == kNetTypeInfrastructure) {
            wirelessMode = kBandAutomatic;
        } else {
            wirelessMode = Combo(kWirelessMode).CurSel() == 1 ? kBandOfdm5 : kBandOfdm24;
        }
    }
    ApplyWirelessMode(ctx, wirelessMode);

    int channel = Combo(kChannel).CurSel();
    // A channel is sent only outside infrastructure, and only when the selection indexes
    // channels_.
    if (networkType != kNetTypeInfrastructure && channel >= 0 && static_cast<size_t>(channel) < channels_.size()) {
        ApplyChannel(ctx, channels_[static_cast<size_t>(channel)]);
    }
    ApplyAuthentication(networkType);
    ApplyEncryption(networkType);
    ApplySsidField();
    ApplyRate();
    RestartAuthentication();
}

void CMoreSettingDlg::ApplyAuthentication(int networkType) {
    int index = Combo(kAuthentication).CurSel();
    if (index < 0) return;
    // Positions the current type cannot offer become automatic switching before being mapped
    // through kAuthenticationOfIndex.
    index = LimitedAuthentication(index, networkType);
    if (index >= static_cast<int>(std::size(kAuthenticationOfIndex))) return;
    ApplyAuthenticationMode(Adapter(), kAuthenticationOfIndex[index]);
}

void CMoreSettingDlg::ApplyEncryption(int networkType) {
    int index = Combo(kEncryption).CurSel();
    if (UsesWpaList(networkType)) {
        // WPA list positions: 0 none, 1 WEP, 2 TKIP, 3 AES; an unexpected position disables WEP.
        switch (index) {
            case 1: ApplyWepEnabled(Adapter(), true, -1); return;
            case 2: ApplyEncryptionStatus(Adapter(), kTkipEnabled); return;
            case 3: ApplyEncryptionStatus(Adapter(), kAesEnabled); return;
            default: ApplyWepEnabled(Adapter(), false, -1); return;
        }
    }
    // In the plain list position 0 enables WEP and any other position, including no selection,
    // disables it.
    ApplyWepEnabled(Adapter(), index == 0, -1);
}

// A throw-away name first, so that the driver joins again even when the name is unchanged.
void CMoreSettingDlg::ApplySsidField() {
    std::u16string ssid;
    // With "any" checked the SSID stays empty.
    if (!IsItemChecked(kAnySsid)) {
        ssid = ItemText(kSsid);
        // Only an overlong name is trimmed, then cut to the maximum length; a shorter one is sent
        // unchanged, spaces included.
        if (ssid.size() > kSsidMaxLength) ssid = Trim(ssid).substr(0, kSsidMaxLength);
    }
    std::string bytes = SsidBytes(ssid);
    SendThrowAwaySsid(Adapter());
    ApplySsid(Adapter(), reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

void CMoreSettingDlg::ApplyRate() {
    int entry = Combo(kTxRate).CurSel();
    uint8_t desired[kDesiredRateBytes] = {};
    int fixedRate = 0;
    // For entry 2 with rates_ = {2, 4, ...} the fixed rate is 4, and it is the only desired rate.
    if (entry >= 1 && entry <= rateCount_) {
        fixedRate = rates_[static_cast<size_t>(entry - 1)];
        desired[0] = static_cast<uint8_t>(fixedRate);
    } else {
        // "Auto" asks for every listed rate; rates_ is zero past rateCount_, so the set ends where
        // the list does.
        std::copy(rates_.begin(), rates_.end(), desired);
    }
    // 0 is stored for "Auto"; otherwise the chosen rate is stored.
    WriteSettingNumber(kModeStation, key::kStaTxRate, fixedRate);
    // An empty set would leave the adapter no rate to send at.
    if (desired[0] == 0) {
        ApplySupportedRates(Adapter());
    } else {
        ApplyDesiredRates(Adapter(), desired);
    }
}

void CMoreSettingDlg::RestartAuthentication() {
    int auth = ReadSettingNumber(key::kAuthenticationMode);
    // Any WPA mode starts authentication again. Open or automatic switching does so only when
    // 802.1X with WEP is on, and then the adapter is first set to open.
    if (auth == kAuthWpa || auth == kAuthWpaPsk || auth == kAuthWpa2 || auth == kAuthWpa2Psk) {
        CWpaSettingDlg::StartAuthentication();
    } else if ((auth == kAuthOpen || auth == kAuthAutoSwitch) && ReadSettingNumber(key::kDot1xRc4Wep) == 1 &&
               ReadSettingNumber(key::kWepStatus) == kWepEnabled) {
        SetWL_AuthenticationMode(Adapter(), kAuthOpen);
        CWpaSettingDlg::StartAuthentication();
    }
}

// ---------------------------------------------------------------- profiles

std::u16string CMoreSettingDlg::NotFoundText(const std::u16string& name) const {
    // For the name Home this gives the not-found text followed by ': "Home".'.
    return GetText(u"BS_P_Not_Found_Profile", u"Can't found the specified profile") + u": \"" + name + u"\".";
}

void CMoreSettingDlg::ShowProfileMessage(const std::u16string& text) {
    ui::ShowMessageBox(this, text, GetText(u"BS_P_Profile_Title", u"Profile"), ui::MessageBoxButtons::Ok, ui::MessageBoxIcon::Warning);
}

void CMoreSettingDlg::OnLoadProfile() {
    std::u16string name = Combo(kProfileName).Text();
    // FindProfile returns 0 when the profile exists.
    if (FindProfile(name) != 0) {
        ShowProfileMessage(NotFoundText(name));
    } else {
        ProfileRecord record;
        // ReadProfile takes no name, so it reads the profile that the successful FindProfile
        // located; a failed read applies nothing.
        if (ReadProfile(record) == 0) ApplyProfile(Adapter(), record, StartAuthentication);
    }
    // Every profile action ends by reloading and enabling from storage, whatever the outcome.
    Load();
    EnableControls(true);
}

void CMoreSettingDlg::OnSaveProfile() {
    std::u16string name = Combo(kProfileName).Text();
    if (Trim(name).empty()) {
        ShowProfileMessage(GetText(u"BS_P_Profile_Name_Empty", u"Please specify or input a profile name!"));
    } else if (!ProfileNameStorable(name)) {
        ShowProfileMessage(GetText(u"BS_P_Profile_Name_Invalid", u"A profile name may not hold a backslash or a line break and is at most 255 characters long."));
    } else {
        // A missing profile is added first and then searched for again, so nothing is written if
        // the add did not take effect.
        if (FindProfile(name) != 0) AddProfile(name);
        if (FindProfile(name) == 0) {
            ProfileRecord record;
            CaptureProfile(record);
            WriteProfile(record);
        }
        FillProfiles();
    }
    Load();
    EnableControls(true);
}

void CMoreSettingDlg::OnDeleteProfile() {
    std::u16string name = Combo(kProfileName).Text();
    if (Trim(name).empty()) {
        ShowProfileMessage(GetText(u"BS_P_Profile_Name_Empty", u"Please specify or input a profile name!"));
    } else {
        // The trimmed name is deleted; a nonzero result shows the not-found message with the name
        // as typed.
        if (DeleteProfile(Trim(name)) != 0) ShowProfileMessage(NotFoundText(name));
        FillProfiles();
    }
    Load();
    EnableControls(true);
}

}  // namespace kw
