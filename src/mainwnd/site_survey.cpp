// The site survey of the main window: start a scan, collect its results a few ticks later, list
// the networks, and show a clicked network's details in the information panel.
#include <algorithm>

#include "platform/text.h"
#include "src/config/program_config.h"
#include "src/device/adapter_context.h"
#include "src/device/kwwlan.h"
#include "src/device/zero_config.h"
#include "src/lang/language_table.h"
#include "src/mainwnd/control_ids.h"
#include "src/mainwnd/kwconfig_dlg.h"
#include "src/mainwnd/survey_buffer.h"
#include "src/settings/setting_keys.h"
#include "src/settings/setting_store.h"

namespace kw {

using namespace mainwnd;

namespace {

// Tick counts: StartScan loads scanWait_ with the first, and OnListClick loads holdCount_ with the
// second.
constexpr int kScanWaitTicks = 4;
constexpr int kSelectionHoldTicks = 8;
// Strength values are clamped to this range before they are shown as percentages, so -105 maps to
// 0% and -40 maps to 100%.
constexpr int kListStrengthMin = -105;
constexpr int kListStrengthMax = -40;

// A language-table key with its fallback text. A null key uses the fallback as it is, which gives
// the blank fifth label of views 1 and 2.
struct PanelText {
    const char16_t* key;
    const char16_t* text;
};

struct PanelLayout {
    PanelText title;
    PanelText labels[kPanelLines];
    PanelText button;
};

// One layout per panel view, indexed by the value passed to SetPanelView: 0 is the current
// network, 1 the selected network and 2 the current network setting.
const PanelLayout kPanelViews[] = {
    {{u"MP_STA_Curr_Net_Info_Title", u"Current Network Information"},
     {{u"MP_STA_Curr_Net_Info_Channel", u"Channel:"},
      {u"MP_STA_Curr_Net_Info_Type", u"Type:"},
      {u"MP_STA_Curr_Net_Info_SSID", u"SSID:"},
      {u"MP_STA_Curr_Net_Info_TxRate", u"Tx Rate:"},
      {u"MP_STA_Curr_Net_Info_WEP", u"Encrypt:"}},
     {u"MP_STA_Curr_Net_Info_More_Set", u"More Setting..."}},
    {{u"MP_STA_Select_Net_Info_Title", u"Selected Network Information"},
     {{u"MP_STA_Select_Net_Info_Channel", u"Channel:"},
      {u"MP_STA_Curr_Net_Info_Type", u"Type:"},
      {u"MP_STA_Select_Net_Info_WEP", u"WEP:"},
      {u"MP_STA_Select_Net_Info_BSSID", u"BSSID:"},
      {nullptr, u""}},
     {u"MP_STA_Select_Net_Info_Connect", u"Connect this site"}},
    {{u"MP_AP_Curr_Net_Setting_Title", u"Current Network Setting"},
     {{u"MP_AP_Curr_Net_Setting_Channel", u"Channel:"},
      {u"MP_AP_Curr_Net_Setting_SSID", u"SSID:"},
      {u"MP_AP_Curr_Net_Setting_WEP", u"WEP:"},
      {u"MP_AP_Curr_Net_Setting_Tx_Power", u"Tx Power:"},
      {nullptr, u""}},
     {u"MP_AP_Curr_Net_Setting_More_Set", u"More Setting..."}},
};

// Keyed entries go through the language table with the fallback as default; keyless entries skip
// the lookup.
std::u16string Localised(const PanelText& text) { return text.key ? GetText(text.key, text.text) : std::u16string(text.text); }

// Percent mode maps linearly. For example, rssi -72 gives (-72 + 105) * 100 / 65 = 50 after
// integer truncation. FillNetworkList clamps first, so the result stays within 0..100.
std::u16string StrengthText(int rssi) {
    if (Config().showDbm) return FormatW("%d dBm", rssi);
    return FormatW("%d%%", (rssi - kListStrengthMin) * 100 / (kListStrengthMax - kListStrengthMin));
}

}  // namespace

// Views outside 0..2 are ignored. A switch relabels the group, the five labels and the button,
// then blanks every value slot and the link-status through receive-frame controls, so old values
// never sit under new labels.
void CKWConfigDlg::SetPanelView(int view) {
    if (view < 0 || view > 2) return;
    panelView_ = view;
    const PanelLayout& v = kPanelViews[view];
    SetItemText(kPanelGroup, Localised(v.title));
    for (int i = 0; i < kPanelLines; ++i) SetItemText(kPanelLabelFirst + i, Localised(v.labels[i]));
    SetItemText(kPanelButton, Localised(v.button));
    for (int id = kPanelValueFirst; id < kPanelValueFirst + kPanelLines; ++id) SetItemText(id, u"");
    for (int id = kLinkStatus; id <= kRxFrameText; ++id) SetItemText(id, u"");
}

// Locks the list, the refresh button, the panel button and the mode combo while the driver scans;
// WhyUnavailable explains exactly these four. The flags are set before the survey starts.
void CKWConfigDlg::StartScan() {
    EnableItem(kNetworkList, false);
    EnableItem(kRefreshButton, false);
    SetItemText(kRefreshButton, GetText(u"MP_STA_Net_List_Refresh_Scan", u"Scanning......"));
    SetItemText(kNetworkLabel, GetText(u"MP_STA_Available_Network_Scan", u"Scanning Avaliable Network..."));
    scanPending_ = true;
    scanWait_ = kScanWaitTicks;
    ShowItem(kPanelButton, false);
    EnableItem(kModeCombo, false);
    WL_SiteSurveyStart(Adapter());
}

// Gives a reason only for the four controls StartScan locks, and only while scanPending_ is set;
// in every other case it returns an empty string.
std::string CKWConfigDlg::WhyUnavailable(int id) const {
    bool keptByScan = id == kNetworkList || id == kRefreshButton || id == kPanelButton || id == kModeCombo;
    return scanPending_ && keptByScan ? "while a scan runs (it ends within a few timer periods)" : "";
}

// Undoes StartScan's lockout. The panel button returns unless zero configuration is in control,
// and the mode combo returns only when access point support is enabled. Without a survey buffer it
// stops before the refresh button and the labels are restored.
void CKWConfigDlg::CollectScanResults() {
    if (zeroConfig_.ControlState() != kZeroConfigInControl) ShowItem(kPanelButton, true);
    if (Config().enableAccessPoint) EnableItem(kModeCombo, true);
    if (!surveyBuffer_) return;
    // A failed retrieval keeps the rows of the last scan and lets the user scan again.
    bool retrieved = WL_RetrieveSiteSurveyData(Adapter(), surveyBuffer_.get(), static_cast<int>(kSurveyBufferSize)) != -1;
    // On success the list is rebuilt from the new buffer. On failure, the row count already in the
    // list decides whether the list is enabled again.
    int listed = retrieved ? FillNetworkList() : ListView(kNetworkList).ItemCount();
    EnableItem(kRefreshButton, true);
    SetItemText(kRefreshButton, GetText(u"MP_STA_Net_List_Refresh", u"Refresh"));
    SetItemText(kNetworkLabel, GetText(u"MP_STA_Available_Network", u"Avaliable Network:"));
    // Entries the buffer's count promises but does not hold are not there to pick.
    EnableItem(kNetworkList, listed > 0);
}

// Rebuilds the list for station mode. All rows and columns are removed first, so repeated calls do
// not stack columns. Then the SSID and Strength columns are added and the rows are refilled from
// the current buffer.
void CKWConfigDlg::StationListLayout() {
    ui::CListView& list = ListView(kNetworkList);
    list.DeleteAllItems();
    while (list.ColumnCount() > 0) list.DeleteColumn(0);
    SetItemText(kNetworkLabel, GetText(u"MP_STA_Available_Network", u"Available Network:"));
    SetItemText(kRefreshButton, GetText(u"MP_STA_Net_List_Refresh", u"Refresh"));
    list.InsertColumn(0, GetText(u"MP_STA_Net_List_SSID", u"SSID"), ui::Align::Left, 105);
    list.InsertColumn(1, GetText(u"MP_STA_Net_List_Strength", u"Strength"), ui::Align::Left, 64);
    FillNetworkList();
    list.SetExtendedStyle(list.ExtendedStyle() | ui::kListFullRowSelect);
}

// Returns the number of rows inserted, or 0 without a buffer. Rows follow buffer order, so a row's
// index equals its index in ReadSurvey's result, which ShowSelectedNetwork relies on.
int CKWConfigDlg::FillNetworkList() {
    ui::CListView& list = ListView(kNetworkList);
    list.DeleteAllItems();
    if (!surveyBuffer_) return 0;
    int listed = 0;
    for (const SurveyNetwork& network : ReadSurvey(surveyBuffer_.get(), kSurveyBufferSize)) {
        int row = list.InsertItem(list.ItemCount(), WidenBytes(network.ssid));
        int rssi = network.rssi;
        if (!Config().showDbm) {
            // In percent mode the clamped strength is also written back into the buffer at the
            // entry's offset, so later reads of that entry see the clamped value.
            rssi = std::clamp(rssi, kListStrengthMin, kListStrengthMax);
            WriteSurveyRssi(surveyBuffer_.get(), kSurveyBufferSize, network.offset, rssi);
        }
        list.SetItemText(row, 1, StrengthText(rssi));
        ++listed;
    }
    return listed;
}

// Only list clicks in station mode show details. The row argument is ignored, and the list's
// selection mark picks the network.
void CKWConfigDlg::OnListClick(int id, int /*row*/) {
    if (id != kNetworkList || OperationMode() != kModeStation) return;
    selectionHold_ = true;
    holdCount_ = kSelectionHoldTicks;
    // The view switch blanks the value slots, so it has to run before ShowSelectedNetwork fills
    // them.
    SetPanelView(1);
    ShowSelectedNetwork();
}

void CKWConfigDlg::OnListDblClick(int id, int /*row*/) {
    if (id != kNetworkList || OperationMode() != kModeStation) return;
    ConnectSelectedNetwork();
}

void CKWConfigDlg::ShowSelectedNetwork() {
    if (!surveyBuffer_) return;
    std::vector<SurveyNetwork> networks = ReadSurvey(surveyBuffer_.get(), kSurveyBufferSize);
    // A negative selection mark (no selection) counts as 0, so the first network is shown.
    size_t walk = static_cast<size_t>(std::max(ListView(kNetworkList).SelectionMark(), 0));
    // A walk past the valid entries finds nothing to show; the panel stays empty.
    if (walk >= networks.size()) return;
    const SurveyNetwork& network = networks[walk];
    // Frequencies outside the known bands give -1 and show the fallback text; for example, 2437000
    // kHz gives channel 6.
    int channel = ChannelOfFrequency(network.frequencyKhz);
    SetItemText(kPanelChannel, channel < 0 ? std::u16string(u"Unknow") : FormatW("%d", channel));
    // Mode 0 reads as ad hoc, 1 as infrastructure, and any other value as unknown.
    SetItemText(kPanelType, network.infrastructureMode == 0   ? GetText(u"MP_STA_Select_NetType_Ad_Hoc", u"Ad-Hoc")
                            : network.infrastructureMode == 1 ? GetText(u"MP_STA_Select_NetType_Infra", u"Infrastructure")
                                                              : GetText(u"MP_STA_Select_NetType_Unknown", u"Unknown"));
    SetItemText(kPanelSsid, network.privacy ? GetText(u"MP_STA_WEP_On", u"On") : GetText(u"MP_STA_WEP_Off", u"Off"));
    SetItemText(kPanelRate, FormatBssid(network.bssid.data()));
}

}  // namespace kw
