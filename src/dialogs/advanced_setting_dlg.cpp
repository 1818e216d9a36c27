/*
 * Advanced Setting dialog: on opening it reads the region, power-save mode, both thresholds and
 * multi-domain capability from the adapter, shows them, and writes each change at once through the
 * appliers, with no commit on closing. A CChainedDialogScope ties the dialog to its parent and is
 * given Relocalise to call back. Relocalise fetches the texts again and refills the language and
 * country lists, keeping their selections by index. A query result of -1 disables the matching
 * group. The language choice is not applied here but handed to the handler set by
 * SetLanguageChoiceHandler.
 */
#include "src/dialogs/advanced_setting_dlg.h"

#include "platform/text.h"
#include "src/config/program_config.h"
#include "src/device/adapter_context.h"
#include "src/device/identity.h"
#include "src/device/kwwlan.h"
#include "src/settings/regions.h"
#include "src/dialogs/dialog_chain.h"
#include "src/lang/language_table.h"
#include "src/settings/appliers.h"
#include "src/settings/setting_keys.h"
#include "src/settings/setting_store.h"

namespace kw {

using namespace advdlg;

namespace {

// Each bar runs from its low value up to its off value, and the top position means the threshold
// is disabled.
constexpr int kFragmentLow = 256;
constexpr int kRtsLow = 0;
// Tics and page steps of 128 along both bars.
constexpr int kBarStep = 128;
// The WMM QoS check box is enabled only when DeviceKind() returns this value.
constexpr int kWmmDeviceKind = 4;

// User-interface thread only.
std::function<void(int)> g_languageChoice;

// One row per threshold bar: its label control, its range from low to off, the text key shown at
// off, and the applier that writes a position.
struct Threshold {
    int bar;
    int value;
    int low;
    int off;
    const char16_t* disableKey;
    int (*apply)(AdapterContext*, int);
};

const Threshold kThresholds[] = {
    {kFragmentBar, kFragmentValue, kFragmentLow, kFragmentationOff, u"AS_Fragment_Disable", ApplyFragmentationThreshold},
    {kRtsBar, kRtsValue, kRtsLow, kRtsOff, u"AS_RTS_CTS_Disable", ApplyRtsThreshold},
};

bool IsSwitch(int value) { return value == 0 || value == 1; }

// Anything but 0 or 1 comes back as -1; for example, a stored 2 gives -1.
int StoredSwitch(std::u16string_view key) {
    int value = ReadSettingNumber(key);
    return IsSwitch(value) ? value : -1;
}

using ui::Control;

}  // namespace

// The handler receives the zero-based list index, and nothing is called while no handler is set.
void SetLanguageChoiceHandler(std::function<void(int)> handler) { g_languageChoice = std::move(handler); }

ui::DialogTemplate CAdvancedSettingDlg::Template() {
    using K = ui::ControlKind;
    return ui::Dialog(kResource, u"Advanced Setting...", 320, 282, {
        Control(kLanguageGroup, K::GroupBox, u"BS_U_Sub_Title", u"User Interface", 0, {7, 7, 306, 30}),
        Control(kLanguageLabel, K::Label, u"BS_U_Language", u"Language:", 0, {14, 21, 60, 8}),
        Control(kLanguageList, K::ComboBox, u"", ui::kDropDownList, {76, 19, 120, 12}),
        Control(kPowerGroup, K::GroupBox, u"AS_Power_Consumption_Sub_Title", u"Power Consumption Setting", 0, {7, 42, 306, 52}),
        Control(kPowerCam, K::RadioButton, u"AS_Power_CAM", u"Continuous Access Mode (CAM).", ui::kGroup, {14, 55, 292, 10}),
        Control(kPowerMaximum, K::RadioButton, u"AS_Power_Level_0", u"Maximum Power-Saving Mode.", 0, {14, 67, 292, 10}),
        Control(kPowerFast, K::RadioButton, u"AS_Power_Level_1", u"Fast Power-Saving Mode.", 0, {14, 79, 292, 10}),
        Control(kRoamingGroup, K::GroupBox, u"AS_Country_Roaming_Sub_Title", u"Country Roaming", ui::kGroup, {7, 99, 306, 44}),
        Control(kUserSelect, K::RadioButton, u"AS_Country_Roaming_User_Select", u"User Select", ui::kGroup, {14, 112, 90, 10}),
        Control(kWorldMode, K::RadioButton, u"AS_Country_Roaming_World_Mode", u"World Mode", 0, {14, 126, 90, 10}),
        Control(kCountryList, K::ComboBox, u"", ui::kDropDownList | ui::kGroup, {110, 111, 196, 12}),
        Control(kFragmentGroup, K::GroupBox, u"AS_Fragment_Sub_Title", u"Fragmentation Threshold", 0, {7, 148, 306, 44}),
        Control(kFragmentBar, K::TrackBar, u"", 0, {14, 160, 292, 14}),
        Control(kFragmentMin, K::Label, u"256", 0, {14, 178, 40, 8}),
        Control(kFragmentMax, K::Label, u"2346", 0, {266, 178, 40, 8}),
        Control(kFragmentValue, K::Label, u"", ui::kCentered, {90, 178, 140, 8}),
        Control(kRtsGroup, K::GroupBox, u"AS_RTS_CTS_Sub_Title", u"RTS / CTS Threshold", 0, {7, 197, 306, 44}),
        Control(kRtsBar, K::TrackBar, u"", 0, {14, 209, 292, 14}),
        Control(kRtsMin, K::Label, u"0", 0, {14, 227, 40, 8}),
        Control(kRtsMax, K::Label, u"2347", 0, {266, 227, 40, 8}),
        Control(kRtsValue, K::Label, u"", ui::kCentered, {90, 227, 140, 8}),
        Control(kToggleGroup, K::GroupBox, u"", 0, {7, 246, 306, 28}),
        Control(kPspXLink, K::CheckBox, u"AS_PSPXLINK_MODE", u"PSP XLink Mode", 0, {14, 258, 140, 10}),
        Control(kWmmQos, K::CheckBox, u"AS_WMMQos_MODE", u"WMM QoS Mode", 0, {160, 258, 140, 10}),
    });
}

CAdvancedSettingDlg::CAdvancedSettingDlg() : CDialog(Template()) {}
CAdvancedSettingDlg::~CAdvancedSettingDlg() = default;

bool CAdvancedSettingDlg::OnInitDialog() {
    chain_ = std::make_unique<CChainedDialogScope>(kDialogIdAdvanced, this, parentId_, [this] { Relocalise(); });
    AdapterContext* ctx = Adapter();
    // A result of -1 from these queries disables the matching controls in EnableGroups.
    region_ = QueryWL_OperationRegionCode(ctx);
    powerSaveMode_ = QueryWL_PSMode(ctx);
    fragmentation_ = QueryWL_FragmentationThreshold(ctx);
    rts_ = QueryWL_RTS_CTS_Threshold(ctx);
    multiDomain_ = QueryWL_MultiDomainCapability(ctx);
    // The lists are filled before the code below selects entries in them.
    Relocalise();
    EnableGroups();

    // CurrentLanguage counts from 1 and the list counts from 0.
    Combo(kLanguageList).SetCurSel(Language().CurrentLanguage() - 1);
    ui::CComboBox& countries = Combo(kCountryList);
    // A region with no matching entry leaves the country list without a selection.
    countries.SetCurSel(-1);
    if (region_ != -1) {
        for (size_t i = 0; i < regionCodes_.size(); ++i) {
            if (regionCodes_[i] != region_) continue;
            countries.SetCurSel(static_cast<int>(i));
            break;
        }
    }
    // A multi-domain value of 0 or 1 chooses the roaming radio directly (0 user select, 1 world
    // mode), and the country list is enabled only under user select; otherwise a known region
    // alone selects user select.
    if (IsSwitch(multiDomain_)) {
        roamingIndex_ = multiDomain_;
        EnableItem(kCountryList, multiDomain_ == 0);
    } else if (region_ != -1) {
        roamingIndex_ = 0;
    }
    // A negative power mode shows as CAM, which is radio index 0.
    powerIndex_ = powerSaveMode_ < 0 ? 0 : powerSaveMode_;

    const int positions[] = {fragmentation_, rts_};
    for (size_t i = 0; i < std::size(kThresholds); ++i) {
        const Threshold& t = kThresholds[i];
        ui::CTrackBar& bar = TrackBar(t.bar);
        bar.SetRange(t.low, t.off);
        bar.SetTicFreq(kBarStep);
        bar.SetPageSize(kBarStep);
        // A position outside the bar's range, such as -1 when unsupported, puts the bar at off.
        bar.SetPos(positions[i] >= t.low && positions[i] <= t.off ? positions[i] : t.off);
    }
    // Opening writes both thresholds, so the store holds what the bars show.
    ApplyThresholds();
    // Indexes follow the template order: 0 CAM, 1 maximum, 2 fast.
    SetRadioIndex(kPowerCam, powerIndex_);
    SetRadioIndex(kUserSelect, roamingIndex_);
    return true;
}

void CAdvancedSettingDlg::OnDestroy() {
    chain_.reset();
    regionCodes_.clear();
}

void CAdvancedSettingDlg::EnableGroups() {
    // The roaming controls are shown only when the configuration enables 802.11d.
    bool roaming = Config().enable80211d != 0;
    for (int id : {kRoamingGroup, kWorldMode, kCountryList, kUserSelect}) ShowItem(id, roaming);
    EnableItem(kRoamingGroup, true);
    // World mode needs a multi-domain value of 0 or 1; user select and the country list need that
    // or a known region.
    EnableItem(kWorldMode, IsSwitch(multiDomain_));
    bool selectable = IsSwitch(multiDomain_) || region_ != -1;
    EnableItem(kUserSelect, selectable);
    EnableItem(kCountryList, selectable);
    for (int id : {kPowerGroup, kPowerCam, kPowerFast, kPowerMaximum}) EnableItem(id, powerSaveMode_ != -1);
    for (int id : {kFragmentGroup, kFragmentBar, kFragmentMin, kFragmentMax, kFragmentValue}) EnableItem(id, fragmentation_ != -1);
    for (int id : {kRtsGroup, kRtsBar, kRtsMin, kRtsMax, kRtsValue}) EnableItem(id, rts_ != -1);
}

// ---------------------------------------------------------------- localisation

void CAdvancedSettingDlg::Relocalise() {
    SetCaption(GetText(u"AS_Dialog_Title", u"Advanced Setting..."));
    ui::LocaliseControls(*this, GetText);
    FillLanguageList();
    ShowToggle(kPspXLink, key::kPspXLinkMode);
    EnableItem(kWmmQos, DeviceKind() == kWmmDeviceKind);
    ShowToggle(kWmmQos, key::kWmmQosMode);
    FillCountryList();
    if (regionCodes_.empty()) return;
    RefreshThresholdTexts();
}

void CAdvancedSettingDlg::FillLanguageList() {
    ui::CComboBox& list = Combo(kLanguageList);
    // The selection is kept by index across the refill, so it stays valid only when the list keeps
    // its order.
    int selection = list.CurSel();
    list.ResetContent();
    for (const auto& description : Language().Descriptions()) list.AddString(description);
    list.SetCurSel(selection);
}

void CAdvancedSettingDlg::FillCountryList() {
    ui::CComboBox& list = Combo(kCountryList);
    int selection = list.CurSel();
    list.ResetContent();
    // regionCodes_ runs parallel to the list: entry i has the code regionCodes_[i].
    regionCodes_.clear();
    for (const Country& country : BuildCountryList()) {
        list.AddString(country.name);
        regionCodes_.push_back(country.regionCode);
    }
    list.SetCurSel(selection);
}

// Checked only for a stored 1; an invalid stored value shows as unchecked.
void CAdvancedSettingDlg::ShowToggle(int id, const char16_t* key) { CheckItem(id, StoredSwitch(key) == 1); }

void CAdvancedSettingDlg::RefreshThresholdTexts() {
    for (const Threshold& t : kThresholds) {
        int position = TrackBar(t.bar).Pos();
        // A bar at 512 shows "< 512 >"; at its off value the number is followed by the localised
        // disable text in parentheses.
        std::u16string text = position == t.off ? FormatW("< %d (", position) + GetText(t.disableKey, u"Disable") + u") >"
                                                : FormatW("< %d >", position);
        SetItemText(t.value, text);
    }
}

void CAdvancedSettingDlg::ApplyThresholds() {
    // Every scroll writes both thresholds, not only the bar that moved.
    for (const Threshold& t : kThresholds) t.apply(Adapter(), TrackBar(t.bar).Pos());
    RefreshThresholdTexts();
}

// ---------------------------------------------------------------- user actions

void CAdvancedSettingDlg::OnHScroll(int, int) { ApplyThresholds(); }

void CAdvancedSettingDlg::OnCommand(int id, ui::Notify code) {
    // Selection changes are handled here completely and never reach CDialog.
    if (code == ui::Notify::SelChange) {
        if (id == kLanguageList) {
            int selection = Combo(kLanguageList).CurSel();
            if (selection >= 0 && g_languageChoice) g_languageChoice(selection);
        } else if (id == kCountryList) {
            int selection = Combo(kCountryList).CurSel();
            // The index is checked against regionCodes_ before the code is used.
            if (selection >= 0 && static_cast<size_t>(selection) < regionCodes_.size()) {
                PickCountry(Adapter(), regionCodes_[static_cast<size_t>(selection)]);
            }
        }
        return;
    }
    if (code != ui::Notify::Clicked) {
        CDialog::OnCommand(id, code);
        return;
    }
    switch (id) {
        case kPowerCam:
        case kPowerMaximum:
        case kPowerFast: OnPowerClicked(); return;
        case kWorldMode:
            // The country list is disabled only when ChooseWorldMode reports success.
            if (ChooseWorldMode(Adapter(), roamingIndex_)) EnableItem(kCountryList, false);
            return;
        case kUserSelect:
            if (ChooseUserSelection(Adapter(), roamingIndex_)) EnableItem(kCountryList, true);
            return;
        case kPspXLink:
        case kWmmQos: OnToggle(id); return;
        default: CDialog::OnCommand(id, code);
    }
}

void CAdvancedSettingDlg::OnPowerClicked() {
    int index = RadioIndex(kPowerCam);
    // Clicking the radio that is already chosen, or having no radio checked, writes nothing.
    if (index == powerIndex_ || index < 0) return;
    powerIndex_ = index;
    ApplyPowerSaveMode(Adapter(), index);
}

// A stored value that is neither on nor off becomes off rather than being toggled.
void CAdvancedSettingDlg::OnToggle(int id) {
    const bool psp = id == kPspXLink;
    int stored = StoredSwitch(psp ? key::kPspXLinkMode : key::kWmmQosMode);
    // A stored 0 becomes 1, a stored 1 becomes 0, and an invalid -1 becomes 0.
    int value = stored == 0 ? 1 : 0;
    if (psp) {
        ApplyPspXLinkMode(Adapter(), value);
    } else {
        ApplyWmmQosMode(Adapter(), value);
    }
    CheckItem(id, value == 1);
}

}  // namespace kw
