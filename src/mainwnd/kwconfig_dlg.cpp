/*
 * Builds and runs the main dialog. OnInitDialog sets up the tray icon and the language hooks,
 * hides the window, starts adapter discovery and starts one periodic timer. Each tick first checks
 * the exit and wake-up requests in the registry, then checks whether the adapter is still there,
 * then gives the Zero Configuration tracker a chance to take the tick, and only then runs the
 * access-point page or the station scan and status refresh. When discovery opens an adapter,
 * FinishAdapterOpen brings the driver's operating mode in line with the stored one and chooses the
 * tray icon. wantedIcon_ and shownIcon_ are shared state that many handlers set before they reload
 * the tray icon.
 */
#include "src/mainwnd/kwconfig_dlg.h"

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell/notify_icon.h"
#include "platform/text.h"
#include "src/config/app_flags.h"
#include "src/mainwnd/language_switch.h"
#include "src/config/program_config.h"
#include "src/mainwnd/tray_icon.h"
#include "src/device/adapter_context.h"
#include "src/device/identity.h"
#include "src/device/kwwlan.h"
#include "src/lang/language_table.h"
#include "src/mainwnd/bluetooth_utility.h"
#include "src/mainwnd/control_ids.h"
#include "src/dialogs/advanced_setting_dlg.h"
#include "src/dialogs/ap_setting_dlg.h"
#include "src/dialogs/bridge_program.h"
#include "src/dialogs/dialog_chain.h"
#include "src/dialogs/more_setting_dlg.h"
#include "src/dialogs/wpa_setting_dlg.h"
#include "src/security/authentication.h"
#include "src/settings/app_key.h"
#include "src/settings/restore.h"
#include "src/settings/setting_keys.h"
#include "src/settings/setting_store.h"

namespace kw {

using namespace mainwnd;

namespace {

// OnSysCommand compares this code against the raw value, before masking, and returns at once, so
// it never reaches CDialog.
constexpr int kSysCommandIgnored = 16;
// Window property name that OnEndSession removes from every window of this thread that carries it.
constexpr char16_t kOldWndProcProperty[] = u"AfxOldWndProc423";
// Registry path under the local machine hive that OnEndSession opens on the Windows 95 family.
constexpr char16_t kRunServicesKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
// Used as a value name under the RunServices key on Windows 95, and as a subkey of the services
// key on other systems.
constexpr char16_t kServiceName[] = u"KWWlan";

using ui::Control;

}  // namespace

// Positions are in dialog units. The mode label and the mode combo start hidden, and only
// ShowModeCombo reveals them. Labels 1183 to 1187 are the fixed captions in the same rows as the
// kPanel* value labels, which start empty.
ui::DialogTemplate CKWConfigDlg::MainTemplate() {
    using K = ui::ControlKind;
    return ui::Dialog(kDialogResource, u"KWConfig", 420, 290, {
        Control(kAdapterLabel, K::Label, u"MP_Network_Adapter", u"Network Adapter:", 0, {7, 9, 75, 8}),
        Control(kAdapterCombo, K::ComboBox, u"", ui::kDropDownList, {85, 7, 230, 12}),
        Control(kModeLabel, K::Label, u"MP_STA_AP_Mode", u"Mode:", ui::kHidden, {322, 9, 32, 8}),
        Control(kModeCombo, K::ComboBox, u"", ui::kDropDownList | ui::kHidden, {356, 7, 57, 12}),
        Control(kNetworkLabel, K::Label, u"Available Network:", 0, {7, 27, 150, 8}),
        Control(kNetworkList, K::ListView, u"", 0, {7, 39, 406, 105}),
        Control(kRefreshButton, K::PushButton, u"Refresh", 0, {333, 22, 80, 14}),
        Control(kPanelGroup, K::GroupBox, u"Current Network Information", 0, {7, 150, 222, 110}),
        Control(1183, K::Label, u"Channel:", 0, {14, 163, 75, 8}),
        Control(1184, K::Label, u"Type:", 0, {14, 176, 75, 8}),
        Control(1185, K::Label, u"SSID:", 0, {14, 189, 75, 8}),
        Control(1186, K::Label, u"Tx Rate:", 0, {14, 202, 75, 8}),
        Control(1187, K::Label, u"Encrypt:", 0, {14, 215, 75, 8}),
        Control(kPanelChannel, K::Label, u"", 0, {92, 163, 130, 8}),
        Control(kPanelType, K::Label, u"", 0, {92, 176, 130, 8}),
        Control(kPanelSsid, K::Label, u"", 0, {92, 189, 130, 8}),
        Control(kPanelRate, K::Label, u"", 0, {92, 202, 130, 8}),
        Control(kPanelEncryption, K::Label, u"", 0, {92, 215, 130, 8}),
        Control(kPanelButton, K::PushButton, u"More Setting...", 0, {14, 236, 120, 14}),
        Control(kLinkStatusLabel, K::Label, u"MP_STA_Link_Status", u"Link Status:", 0, {236, 155, 150, 8}),
        Control(kLinkStatus, K::Label, u"", 0, {236, 166, 150, 8}),
        Control(kSignalLabel, K::Label, u"MP_STA_Signal_Strength", u"Signal Strength:", 0, {236, 182, 150, 8}),
        Control(kSignalBar, K::ProgressBar, u"", 0, {236, 193, 140, 10}),
        Control(kSignalText, K::Label, u"", 0, {380, 194, 33, 8}),
        Control(kQualityLabel, K::Label, u"MP_STA_Link_Quality", u"Link Quality:", 0, {236, 208, 150, 8}),
        Control(kQualityBar, K::ProgressBar, u"", 0, {236, 219, 140, 10}),
        Control(kQualityText, K::Label, u"", 0, {380, 220, 33, 8}),
        Control(kTxFrameLabel, K::Label, u"MP_STA_Tx_Frame", u"Tx Frame:", 0, {236, 236, 90, 8}),
        Control(kTxFrameText, K::Label, u"", 0, {328, 236, 85, 8}),
        Control(kRxFrameLabel, K::Label, u"MP_STA_Rx_Frame", u"Rx Frame:", 0, {236, 248, 90, 8}),
        Control(kRxFrameText, K::Label, u"", 0, {328, 248, 85, 8}),
        Control(kActivityIcon, K::Icon, u"", 0, {393, 152, 20, 20}),
        Control(kNotice, K::Label, u"", 0, {7, 266, 406, 16}),
    });
}

// Discovery gets a callback to OnAdapterOpened. The survey buffer holds kSurveyBufferSize
// zero-filled bytes because of the value-initialising (), and OnDestroy releases it.
CKWConfigDlg::CKWConfigDlg(CTrayIcon& tray)
    : CDialog(MainTemplate()),
      tray_(tray),
      discovery_(*this, [this] { OnAdapterOpened(); }),
      zeroConfig_(*this),
      surveyBuffer_(new uint8_t[kSurveyBufferSize]()) {
    SetIcon(ui::LoadIcon(kLargeIconResource));
}

CKWConfigDlg::~CKWConfigDlg() = default;

// ---------------------------------------------------------------- start-up

bool CKWConfigDlg::OnInitDialog() {
    ui::SetMainWindow(this);
    SetCurrentDialogId(kDialogIdMain);
    // ResetState also forces station mode and clears the class-key access flag, so the real mode
    // is decided later by FinishAdapterOpen.
    ResetState();
    wantedIcon_ = shownIcon_ = kTrayStationIdle;
    tray_.SetTarget(this);
    tray_.SetIcon(ui::LoadIcon(kTrayIconResources[kTrayStationIdle]));
    // The two connected icons become the animation frames of the tray icon.
    shell::DeclareIconAnimation({ui::LoadIcon(kTrayIconResources[kTrayConnectedA]),
                                 ui::LoadIcon(kTrayIconResources[kTrayConnectedB])});
    // OnMessage uses this id to re-add the tray icon after the taskbar is recreated; a result of 0
    // turns that check off.
    taskbarCreatedMessage_ = ui::RegisterWindowMessage(shell::kTaskbarCreatedMessage);
    InstallLanguageSwitchHooks();
    // The dialog starts hidden and is then moved off screen; OpenUtilityWindow later centres and
    // shows it.
    Show(false);
    Relabel();
    ClearRings();
    discovery_.Discover();
    StartTimer();
    MoveTo(kOffScreen, kOffScreen);
    return true;
}

// Returns every per-adapter flag, counter and traffic baseline to its start value and marks
// discovery's adapter as closed.
void CKWConfigDlg::ResetState() {
    selectionHold_ = false;
    holdCount_ = 0;
    scanPending_ = false;
    scanWait_ = 0;
    animationFrame_ = 0;
    connectingDots_ = 0;
    discovery_.SetAdapterOpen(false);
    discovery_.ResetDeferral();
    modeComboVisible_ = false;
    zeroConfig_.ResetControlState();
    SetOperationMode(kModeStation);
    lastTransmitted_ = transmittedAtToggle_ = 0;
    lastTotal_ = totalAtToggle_ = 0;
    SetClassKeyAccessFlag(0);
}

void CKWConfigDlg::InstallLanguageSwitchHooks() {
    // The first hook re-localises each open dialog in the chain and then this window's labels; the
    // second renews the tray tip and menu. ApplyLanguageSwitch calls them, and OnDestroy clears
    // them.
    SetLanguageSwitchHooks({[this] { RelocaliseDialogChain([this] { Relabel(); }); }, [this] { RenewTrayTexts(); }});
    SetLanguageChoiceHandler(ApplyLanguageSwitch);
}

void CKWConfigDlg::RenewTrayTexts() {
    tray_.SetTip(GetText(u"MP_Small_Icon_Tip", u"KWWlan -- Vivurori DOD Ivirodevovove Dede Viva"));
    tray_.LocaliseMenuTexts();
}

void CKWConfigDlg::StartTimer() {
    // A configured interval of zero or less falls back to 1000 ms. For example,
    // mainPageUpdateTimeMs = -5 gives a one-second tick.
    SetTimer(kTimerId, static_cast<unsigned>(Config().mainPageUpdateTimeMs > 0 ? Config().mainPageUpdateTimeMs : 1000));
}

void CKWConfigDlg::StopTimer() {
    KillTimer(kTimerId);
}

// Re-texts the caption and the controls. It rebuilds the mode entries in the order station, then
// access point, so the combo index equals the mode number, and then lays out the page for the
// current mode. The panel shows view 2 in access-point mode; in station mode it shows view 1 while
// a selection is held and view 0 otherwise.
void CKWConfigDlg::Relabel() {
    SetIcon(ui::LoadIcon(kLargeIconResource));
    SetCaption(GetText(u"MP_Dialog_Title", u"Vivurori DOD Ivirodevovove Dede Viva") + u"   ");
    ui::LocaliseControls(*this, GetText);
    ui::CComboBox& mode = Combo(kModeCombo);
    mode.ResetContent();
    mode.AddString(GetText(u"MP_STA_AP_Toggle_Button_STA", u"Station"));
    mode.AddString(GetText(u"MP_STA_AP_Toggle_Button_AP", u"Access Point"));
    mode.SetCurSel(OperationMode());
    ShowModeCombo();
    if (OperationMode() == kModeAccessPoint) {
        ApListLayout();
        SetPanelView(2);
        ApLinkLayout();
        return;
    }
    StationListLayout();
    SetPanelView(selectionHold_ ? 1 : 0);
    StationLinkLayout();
}

void CKWConfigDlg::ShowModeCombo() {
    // The combo appears only when the configuration enables access-point mode and
    // FinishAdapterOpen found the driver in station or access-point mode.
    bool visible = Config().enableAccessPoint == 1 && modeComboVisible_;
    ShowItem(kModeCombo, visible);
    ShowItem(kModeLabel, visible);
}

// The labels hold the texts Relabel gave them.
void CKWConfigDlg::StationLinkLayout() {
    for (int id : {kLinkStatusLabel, kSignalLabel, kQualityLabel, kTxFrameLabel, kRxFrameLabel}) ShowItem(id, true);
    // Relies on the ids from kLinkStatus to kRxFrameText being consecutive; every control in that
    // range is blanked and shown.
    for (int id = kLinkStatus; id <= kRxFrameText; ++id) {
        SetItemText(id, u"");
        ShowItem(id, true);
    }
    ShowItem(kNotice, false);
    SetItemText(kNotice, u"");
    // Both bars read 0 to 100 and start empty.
    for (int bar : {kSignalBar, kQualityBar}) {
        Progress(bar).SetRange(0, 100);
        Progress(bar).SetPos(0);
        ShowItem(bar, true);
    }
}

// ---------------------------------------------------------------- adapter combo box

void CKWConfigDlg::ClearAdapters() { Combo(kAdapterCombo).ResetContent(); }
void CKWConfigDlg::AddAdapter(const std::u16string& description) { Combo(kAdapterCombo).AddString(description); }
void CKWConfigDlg::SelectAdapterItem(int index) { Combo(kAdapterCombo).SetCurSel(index); }
int CKWConfigDlg::SelectedAdapterItem() const {
    // Returns -1 when the item is missing or is not a combo box.
    const auto* combo = dynamic_cast<const ui::CComboBox*>(Item(kAdapterCombo));
    return combo ? combo->CurSel() : -1;
}

// ---------------------------------------------------------------- opening an adapter

void CKWConfigDlg::OnAdapterOpened() { FinishAdapterOpen(); }

// With access-point support enabled, the mode stored in the registry wins: a driver reporting
// another mode is told the stored one and given a second to settle. A missing or unparsable stored
// value counts as 0. Afterwards the tray icon is set, a scan is started in station mode, and Zero
// Configuration may take over the adapter, in which case its icon replaces the mode icon.
void CKWConfigDlg::FinishAdapterOpen() {
    modeComboVisible_ = false;
    wantedIcon_ = kTrayStationIdle;
    if (Config().enableAccessPoint) {
        auto stored = ReadChipText(kValueOperationMode);
        int storedMode = ParseStoredInt(stored.value_or(u"")).value_or(0);
        int driverMode = QueryWL_OperationMode_STA_AP(Adapter());
        // Example: a stored "1" with the driver reporting 0 leads to one set call with 1 and a
        // 1000 ms sleep, and driverMode then reads 1 without being queried again.
        if (driverMode != storedMode) {
            SetWL_OperationMode_STA_AP(Adapter(), storedMode);
            driverMode = storedMode;
            clock::SleepMs(1000);
        }
        if (driverMode == kModeAccessPoint) {
            SetOperationMode(kModeAccessPoint);
            wantedIcon_ = kTrayAccessPoint;
            modeComboVisible_ = true;
        } else {
            SetOperationMode(kModeStation);
            // A driver mode other than station or access point still selects station mode, but the
            // mode combo stays hidden.
            modeComboVisible_ = driverMode == kModeStation;
        }
        Relabel();
    }
    // Without access-point support this is the station idle icon chosen above.
    shownIcon_ = wantedIcon_;
    tray_.SetIcon(ui::LoadIcon(kTrayIconResources[shownIcon_]));
    scanPending_ = false;
    scanWait_ = 0;
    if (OperationMode() == kModeStation) StartScan();
    ShowModeCombo();
    if (zeroConfig_.TakeOverAdapter()) {
        wantedIcon_ = shownIcon_ = kTrayZeroConfig;
        tray_.SetIcon(ui::LoadIcon(kTrayIconResources[kTrayZeroConfig]));
    }
    // On the access-point page the panel button opens the AP settings, and Refresh stays disabled.
    if (OperationMode() == kModeAccessPoint) {
        BuildApSettingsPanel();
        StartBridge();
        EnableItem(kPanelButton, true);
        ShowItem(kPanelButton, true);
        EnableItem(kRefreshButton, false);
    }
    if (Config().ivtBluetoothSupport) StartBluetoothUtility(this);
    tray_.LocaliseMenuTexts();
    tray_.ShowIcon(ui::LoadIcon(kTrayIconResources[shownIcon_]));
    // The rate display and the traffic baselines start over for each opened adapter.
    showMaximumRate_ = false;
    lastTransmitted_ = transmittedAtToggle_ = 0;
    lastTotal_ = totalAtToggle_ = 0;
}

// Zero Configuration host callback: reapplies the stored settings to the current adapter and
// passes StartAuthentication to the restore.
void CKWConfigDlg::RestoreStoredSettings() { RestoreSettings(Adapter(), StartAuthentication); }

// Zero Configuration host callback: shows the zero-config tray icon and closes the dialog chain,
// with HideMainWindow given for this window.
void CKWConfigDlg::OnServiceTookAdapter() {
    wantedIcon_ = shownIcon_ = kTrayZeroConfig;
    tray_.SetIcon(ui::LoadIcon(kTrayIconResources[kTrayZeroConfig]));
    CloseDialogChain([this] { HideMainWindow(); });
}

void CKWConfigDlg::HideMainWindow() { Show(false); }

// Tick calls this when the driver version query returns -1. Authentication and the dialogs stop
// before the adapter is handed back and closed, and discovery is marked closed before
// KwCloseAdapter, so later ticks take the no-adapter branch.
void CKWConfigDlg::OnAdapterGone() {
    CWpaSettingDlg::StopAuthentication();
    CloseDialogChain([this] { HideMainWindow(); });
    HandBackOnRemoval();
    discovery_.SetAdapterOpen(false);
    KwCloseAdapter(Adapter());
    tray_.HideIcon();
    EndBluetoothUtility();
}

// ---------------------------------------------------------------- the tick

void CKWConfigDlg::OnTimer(int id) {
    // Other timer ids are ignored.
    if (id == kTimerId) Tick();
}

// The requests a starting copy leaves in the registry; true ends the tick.
bool CKWConfigDlg::TickRequests() {
    // Each request is a registry value equal to 1, reset to 0 before acting so it is handled once.
    // Exit is checked first; when both are set, wake-up waits for a later tick. Wake-up posts the
    // open command only while an adapter is open.
    if (ReadChipDword(kValueExitRequest).value_or(0) == 1) {
        WriteChipDword(kValueExitRequest, 0);
        StopTimer();
        PostCommand(kCmdExit);
        return true;
    }
    if (ReadChipDword(kValueWakeUpRequest).value_or(0) == 1) {
        WriteChipDword(kValueWakeUpRequest, 0);
        if (discovery_.AdapterOpen()) PostCommand(kCmdOpenUtilityWindow);
        return true;
    }
    return false;
}

// The order matters: requests first, then adapter presence, then Zero Configuration, which can
// swallow the tick, and only then the mode-specific work.
void CKWConfigDlg::Tick() {
    // Outside programs that ended since are collected, so none lingers as a zombie.
    process::ReapDetached();
    if (TickRequests()) return;
    // While the start-hidden flag is set, every tick hides the window again; OpenUtilityWindow
    // clears the flag.
    if (StartHidden()) Show(false);
    if (!discovery_.AdapterOpen()) {
        // With no adapter open, the tick goes on only if discovery's TimerSide is true, and then
        // resets the station UI state and re-enables the list and Refresh.
        if (!discovery_.TimerSide()) return;
        selectionHold_ = false;
        animationFrame_ = 0;
        connectingDots_ = 0;
        apTickCount_ = 0;
        EnableItem(kNetworkList, true);
        EnableItem(kRefreshButton, true);
    } else if (QueryWL_DriverVersion(Adapter()) == -1) {
        OnAdapterGone();
        return;
    }
    if (zeroConfig_.Tick()) return;
    AnimateActivity();
    if (OperationMode() == kModeAccessPoint) {
        ApPageTick();
        return;
    }
    if (scanPending_) {
        // Results are collected on the tick after scanWait_ reaches 0. For example, scanWait_ = 2
        // gives 1, then 0, then collection on the third tick.
        if (scanWait_ > 0) {
            --scanWait_;
        } else {
            CollectScanResults();
            scanPending_ = false;
            SetPanelView(0);
            RefreshLinkStatus();
            selectionHold_ = false;
        }
    }
    if (selectionHold_) {
        // A held selection blocks RefreshCurrentNetwork until it expires. For example, holdCount_
        // = 3 returns to view 0 on the third tick.
        if (--holdCount_ <= 0) {
            SetPanelView(0);
            selectionHold_ = false;
        }
    } else {
        RefreshCurrentNetwork();
    }
    RefreshLinkStatus();
}

void CKWConfigDlg::AnimateActivity() {
    Static(kActivityIcon).SetIcon(ui::LoadIcon(kActivityIconFirst + animationFrame_));
    // Cycles three consecutive icon resources from kActivityIconFirst: frames 0, 1, 2, 0, and so
    // on.
    animationFrame_ = (animationFrame_ + 1) % 3;
}

// ---------------------------------------------------------------- commands

void CKWConfigDlg::OnCommand(int id, ui::Notify code) {
    // Combo notifications other than a selection change, and button notifications other than a
    // click, return without reaching CDialog.
    switch (id) {
        case kCmdOpenUtilityWindow: OpenUtilityWindow(); return;
        case kCmdExit: ExitProgram(); return;
        case kAdapterCombo:
            if (code == ui::Notify::SelChange) discovery_.SelectAdapter();
            return;
        case kModeCombo:
            if (code == ui::Notify::SelChange) OnModeChange();
            return;
        case kRefreshButton:
            if (code != ui::Notify::Clicked) return;
            // In access-point mode Refresh reloads the station list; in station mode a click
            // during a pending scan is ignored.
            if (OperationMode() == kModeAccessPoint) {
                RefreshStationList();
            } else if (!scanPending_) {
                StartScan();
            }
            return;
        case kPanelButton:
            if (code == ui::Notify::Clicked) OnPanelButton();
            return;
        default: CDialog::OnCommand(id, code);
    }
}

void CKWConfigDlg::OnPanelButton() {
    // The panel button has three roles: AP settings in access-point mode, connecting while a
    // selection is held, and the More Setting dialog otherwise.
    if (OperationMode() == kModeAccessPoint) {
        OpenApSettings();
        return;
    }
    if (selectionHold_) {
        ConnectSelectedNetwork();
        return;
    }
    RunChildDialog<CMoreSettingDlg>(kDialogIdMain);
}

void CKWConfigDlg::OpenApSettings() {
    // The timer is stopped around the child dialog, and the settings panel is rebuilt after the
    // dialog returns.
    StopTimer();
    RunChildDialog<CApSettingDlg>(kDialogIdMain);
    BuildApSettingsPanel();
    StartTimer();
}

void CKWConfigDlg::OpenUtilityWindow() {
    StopTimer();
    // Clearing the start-hidden flag stops Tick from hiding the window again. If Zero
    // Configuration holds the adapter, the user is first asked to reclaim it, and the window is
    // shown only if the service's status afterwards is no longer in control.
    SetStartHidden(false);
    if (zeroConfig_.ControlState() == kZeroConfigInControl) zeroConfig_.ReclaimPrompt(this);
    if (QueryWL_CheckWZCStatus(Adapter()) != kZeroConfigInControl) {
        Center();
        Show(true);
        BringToTop();
        SetForeground();
    }
    StartTimer();
}

void CKWConfigDlg::ExitProgram() {
    // Sets the driver's KWUseKWXOidState to 0, ends the Bluetooth utility and closes the dialog
    // chain, ending this dialog. The adapter is handed back unless the class-key access flag is 1.
    SetWL_KWUseKWXOidState(Adapter(), 0);
    EndBluetoothUtility();
    CloseDialogChain([this] { EndDialog(0); });
    if (ClassKeyAccessFlag() != 1) HandBackAdapter();
}

void CKWConfigDlg::OnSysCommand(int code, int position) {
    if (code == kSysCommandIgnored) return;
    // The low four bits of a system command are reserved for the system, so only the masked value
    // is compared.
    int command = code & 0xFFF0;
    if (command == ui::kSysCommandMinimize || command == ui::kSysCommandClose) {
        // Minimise and close hide the window when position is nonzero and only bring it to the
        // foreground when position is 0. Neither reaches CDialog, so this path never closes the
        // dialog.
        if (position != 0) {
            Show(false);
        } else {
            SetForeground();
        }
        return;
    }
    CDialog::OnSysCommand(code, position);
}

bool CKWConfigDlg::PreTranslateKey(ui::Key) { return true; }

void CKWConfigDlg::OnMessage(unsigned msg, uintptr_t wparam, intptr_t lparam) {
    // The zero check keeps a failed registration from matching message 0.
    if (msg == taskbarCreatedMessage_ && taskbarCreatedMessage_ != 0) {
        OnTaskbarCreated();
        return;
    }
    CDialog::OnMessage(msg, wparam, lparam);
}

void CKWConfigDlg::OnTaskbarCreated() {
    // The icon is re-added only while the driver still answers.
    if (QueryWL_DriverVersion(Adapter()) == -1) {
        tray_.HideIcon();
    } else {
        tray_.ShowIcon(ui::LoadIcon(kTrayIconResources[shownIcon_]));
    }
}

void CKWConfigDlg::OnEndSession(bool) {
    // On the Windows 95 family only the RunServices entry is looked up. On other systems the
    // property is removed, but only when the service key can be opened.
    if (QueryWL_IsWindows95()) {
        reg::Key runServices;
        if (reg::Key::Open(reg::Hive::LocalMachine, kRunServicesKey, reg::Access::Full, runServices) != reg::kSuccess) {
            return;
        }
        // Staying registered as a service process keeps the program alive through a log-off; this
        // platform offers no such registration to renew, so finding the entry changes nothing.
        (void)runServices.ReadString(kServiceName);
        return;
    }
    reg::Key service;
    // For example, SYSTEM\CurrentControlSet\Services\KWWlan.
    std::u16string path = FormatW("SYSTEM\\CurrentControlSet\\Services\\%s", ToUtf8(kServiceName).c_str());
    if (reg::Key::Open(reg::Hive::LocalMachine, path, reg::Access::Read, service) != reg::kSuccess) return;
    for (ui::CWnd* window : ui::ThreadWindows()) {
        if (window->GetProp(kOldWndProcProperty) != 0) window->RemoveProp(kOldWndProcProperty);
    }
}

void CKWConfigDlg::OnDestroy() {
    // The hooks are cleared first, so a later language switch cannot call into this window; the
    // survey buffer is released last.
    SetLanguageSwitchHooks({});
    SetLanguageChoiceHandler({});
    CWpaSettingDlg::StopAuthentication();
    StopTimer();
    surveyBuffer_.reset();
}

}  // namespace kw
