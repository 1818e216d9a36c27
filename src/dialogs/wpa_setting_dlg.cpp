/*
 * Runs the 802.1X/WPA settings dialog as a two-state editor over the stored settings of the
 * current operation mode. SetUp rebuilds the window for the state in editing_. Viewing shows
 * stored values with every editable field disabled; editing fills the lists and enables fields by
 * opener (parentId_) and protocol. The Change/Apply button toggles the state; on Apply, StoreEdits
 * checks the pass phrase and writes only enabled fields, and writes the secrets and certificate
 * only when edited_ records a user change since the last SetUp. One shared certificate table backs
 * both the certificate list and the user name filled from a chosen certificate.
 */
#include "src/dialogs/wpa_setting_dlg.h"

#include <cstring>
#include <memory>

#include "platform/text.h"
#include "platform/ui/message_box.h"
#include "src/device/dot1x.h"
#include "src/lang/language_table.h"
#include "src/security/authentication.h"
#include "src/settings/setting_keys.h"
#include "src/settings/setting_store.h"

namespace kw {

using namespace wpadlg;

namespace {

// The pass phrase edit accepts at most 64 characters, one more than the ASCII maximum, so a full
// hexadecimal key fits.
constexpr size_t kPassphraseLimit = 64;
// FieldText keeps at most this many characters of any field it reads.
constexpr size_t kFieldReadLimit = 199;
constexpr size_t kHexPassphraseLength = 64;
// An ASCII pass phrase must be 8 to 63 characters long; a hexadecimal one must be exactly 64.
constexpr size_t kAsciiPassphraseMin = 8;
constexpr size_t kAsciiPassphraseMax = 63;
// Joins subject and issuer into the text the certificate box shows; stored and listed certificates
// are matched on this exact text.
constexpr char16_t kCertificateJoin[] = u" -issued by ";
// Stored as both subject and issuer when the certificate is saved with no entry to take them from.
constexpr char16_t kCertificateNotFound[] = u"Not Found";
constexpr char16_t kDefaultPassword[] = u"Wexlu";

// The order matches the protocol numbers (0 TLS, 1 PEAP, 2 TTLS), so a combo position and a stored
// protocol are the same number.
const char16_t* const kProtocols[] = {u"TLS", u"PEAP", u"TTLS"};
// Inner methods offered for TTLS; the stored choice is the method's text, not its position.
const char16_t* const kPhase2Methods[] = {u"PAP", u"CHAP", u"MSCHAP", u"MSCHAPv2"};

// Every field the opener's table switches, in the order viewing disables them.
const int kEditableFields[] = {kProtocolCombo, kUserEdit, kPasswordEdit, kPhase2Combo, kValidateCheck,
                               kPassphraseEdit, kFormatAscii, kFormatHex, kCertCombo};

// The user's personal certificates as the certificate box lists them: item i is entry i.
struct CertificateTable {
    // Zero-initialised storage for the full capacity, allocated once with the table.
    std::unique_ptr<CertListEntry[]> entries{new CertListEntry[kCertListCapacity]()};
    int count = 0;

    // Re-reads the certificate store into entries, clearing first so slots past the new count hold
    // no old data.
    void Refill() {
        std::memset(entries.get(), 0, sizeof(CertListEntry) * kCertListCapacity);
        int found = getMyCertList(entries.get());
        // A negative result counts as no certificates, and a larger one is capped at capacity; for
        // example, -1 gives count 0.
        count = found < 0 ? 0 : found > kCertListCapacity ? kCertListCapacity : found;
    }
    // Returns null for any index outside 0..count-1, such as a negative selection, so callers need
    // no separate range check.
    const CertListEntry* At(int index) const { return index >= 0 && index < count ? &entries[index] : nullptr; }
};

// One table per process, created on first use and shared by every dialog instance.
CertificateTable& Certificates() {
    static CertificateTable table;
    return table;
}

// Copies up to room characters, stopping early at a NUL; a buffer filled to room with no
// terminator still yields room characters.
std::u16string Terminated(const char16_t* text, size_t room) {
    size_t length = 0;
    while (length < room && text[length] != 0) ++length;
    return std::u16string(text, length);
}

std::u16string CertificateText(std::u16string_view subject, std::u16string_view issuer) {
    return std::u16string(subject) + kCertificateJoin + std::u16string(issuer);
}

// Settings are read and written under the current operation mode.
std::u16string Stored(std::u16string_view key) { return ReadSettingText(OperationMode(), key); }
void Store(std::u16string_view key, std::u16string_view text) { WriteSettingText(OperationMode(), key, text); }

// Modes that authenticate with the 802.1X account fields.
bool UsesAccount(int mode) { return mode == kAuthWpa || mode == kAuthWpa2; }
// Pre-shared-key modes, including WPA-None.
bool UsesPreSharedKey(int mode) { return mode == kAuthWpaPsk || mode == kAuthWpaNone || mode == kAuthWpa2Psk; }
bool RestartsAuthentication(int mode) {
    return mode == kAuthWpa || mode == kAuthWpaPsk || mode == kAuthWpa2 || mode == kAuthWpa2Psk;
}

using ui::Control;

}  // namespace

ui::DialogTemplate CWpaSettingDlg::Template() {
    using K = ui::ControlKind;
    // The ASCII radio starts a group that the certificate group box ends. So the two format radios
    // form one group, and RadioIndex counts from kFormatAscii: 0 is ASCII, 1 is hexadecimal.
    return ui::Dialog(kResource, u"WPA Setting...", 215, 241, {
        Control(kConnectGroup, K::GroupBox, u"DOT1X_CONNETCINFO", u"Connect Infomation", 0, {7, 7, 201, 104}),
        Control(kProtocolLabel, K::Label, u"DOT1X_PROTOCOL", u"Protocol:", 0, {14, 21, 80, 8}),
        Control(kProtocolCombo, K::ComboBox, u"", 0, {96, 19, 105, 12}),
        Control(kPhase2Label, K::Label, u"DOT1X_PHASE2AUTH", u"Phase2Auth:", 0, {14, 37, 80, 8}),
        Control(kPhase2Combo, K::ComboBox, u"", 0, {96, 35, 105, 12}),
        Control(kUserLabel, K::Label, u"DOT1X_USERNAME", u"User Name:", 0, {14, 53, 80, 8}),
        Control(kUserEdit, K::Edit, u"", 0, {96, 51, 105, 12}),
        Control(kPasswordLabel, K::Label, u"DOT1X_PASSWORD", u"Password:", 0, {14, 69, 80, 8}),
        Control(kPasswordEdit, K::Edit, u"", ui::kMasked, {96, 67, 105, 12}),
        Control(kValidateCheck, K::CheckBox, u"DOT1X_VALIDATE_SERVER_CERTIFICATE", u"Validate Server Certificate", 0, {14, 87, 187, 10}),
        Control(kPskGroup, K::GroupBox, u"DOT1X_PRESHAREDKEY", u"Pre-shared Key", 0, {7, 116, 201, 60}),
        Control(kPassphraseLabel, K::Label, u"DOT1X_PASSPHRASE", u"Passphrase:", 0, {14, 130, 80, 8}),
        Control(kPassphraseEdit, K::Edit, u"", ui::kMasked, {96, 128, 105, 12}),
        Control(kFormatLabel, K::Label, u"DOT1X_PASSPHRASE_FORMAT", u"Key Format:", 0, {14, 148, 80, 8}),
        Control(kFormatAscii, K::RadioButton, u"DOT1X_PASSPHRASE_ASCII", u"ASCII", ui::kGroup, {96, 147, 105, 10}),
        Control(kFormatHex, K::RadioButton, u"DOT1X_PASSPHRASE_HEX", u"Hexadecimal", 0, {96, 159, 105, 10}),
        Control(kCertGroup, K::GroupBox, u"DOT1X_CERT", u"Certificate", ui::kGroup, {7, 181, 201, 32}),
        Control(kCertCombo, K::ComboBox, u"", 0, {14, 194, 187, 12}),
        Control(kChangeApply, K::PushButton, u"Change", 0, {148, 220, 60, 14}),
    });
}

CWpaSettingDlg::CWpaSettingDlg() : CDialog(Template()) {}

// Static forwards to the authentication worker, usable without a dialog.
void CWpaSettingDlg::StartAuthentication() { kw::StartAuthentication(); }
void CWpaSettingDlg::StopAuthentication() { kw::StopAuthentication(); }

bool CWpaSettingDlg::OnInitDialog() {
    // Every opening starts in the viewing state.
    editing_ = false;
    SetUp();
    return true;
}

void CWpaSettingDlg::OnCommand(int id, ui::Notify code) {
    // Any edit or selection change is recorded before dispatch, whichever handler then runs. This
    // lets StoreEdits tell user changes from the values SetUp put there.
    if (code == ui::Notify::EditChange || code == ui::Notify::SelChange) edited_.insert(id);
    if (id == kChangeApply && code == ui::Notify::Clicked) {
        OnChangeApply();
    } else if (id == kProtocolCombo && code == ui::Notify::SelChange) {
        OnProtocolChanged();
    } else if (id == kCertCombo && code == ui::Notify::SelChange) {
        OnCertificateChanged();
    } else {
        CDialog::OnCommand(id, code);
    }
}

std::u16string CWpaSettingDlg::Title() { return GetText(u"DOT1X_Dialog_Title", u"WPA Setting..."); }

void CWpaSettingDlg::SetUp() {
    // Only changes made after this point count as user edits for the state being set up.
    edited_.clear();
    SetCaption(Title() + u"  ");
    // While editing, the button applies; while viewing, it switches to editing.
    SetItemText(kChangeApply, editing_ ? GetText(u"DOT1X_Button_Apply", u"Apply") : GetText(u"DOT1X_Button_Change", u"Change"));
    ui::LocaliseControls(*this, GetText);
    Edit(kPassphraseEdit).SetLimitText(kPassphraseLimit);
    // A stored format of 1 selects hexadecimal; any other value selects ASCII.
    SetRadioIndex(kFormatAscii, ReadSettingNumber(key::kDot1xPassphraseFormat) == 1 ? 1 : 0);
    if (editing_) {
        SetUpEditing();
    } else {
        SetUpViewing();
    }
}

void CWpaSettingDlg::SetUpEditing() {
    ui::CComboBox& phase2 = Combo(kPhase2Combo);
    // The lists are cleared first because SetUp runs again on every state change.
    phase2.ResetContent();
    for (int i = 0; i < 4; ++i) phase2.InsertString(i, kPhase2Methods[i]);
    ui::CComboBox& protocols = Combo(kProtocolCombo);
    protocols.ResetContent();
    for (int i = 0; i < 3; ++i) protocols.InsertString(i, kProtocols[i]);
    // A stored protocol other than PEAP or TTLS, including an out-of-range number, falls to TLS.
    // Only TLS loads the certificate list, and only TTLS restores the stored phase-2 method by its
    // text.
    int protocol = ReadSettingNumber(key::kDot1xProtocol);
    if (protocol == kProtocolPeap) {
        protocols.SetCurSel(kProtocolPeap);
    } else if (protocol == kProtocolTtls) {
        protocols.SetCurSel(kProtocolTtls);
        phase2.SelectString(-1, Stored(key::kDot1xPhase2Auth));
    } else {
        protocols.SetCurSel(kProtocolTls);
        FillCertificates(true);
    }
    CheckItem(kValidateCheck, ReadSettingNumber(key::kDot1xValidateServerCertificate) == 1);
    // Runs after the values are set, so enabling follows the opener and the stored protocol.
    EnableByOpener();
}

void CWpaSettingDlg::SetUpViewing() {
    int protocol = ReadSettingNumber(key::kDot1xProtocol);
    std::u16string certificate;
    // Only TLS shows a certificate; an empty stored subject shows a single space instead of the
    // joined text.
    if (protocol == kProtocolTls) {
        std::u16string subject = Stored(key::kDot1xCertSubject);
        certificate = subject.empty() ? std::u16string(u" ") : CertificateText(subject, Stored(key::kDot1xCertIssuer));
    }
    // The protocol combo shows the name as text without a list; a number outside 0..2 shows
    // nothing.
    Combo(kProtocolCombo).SetText(protocol >= kProtocolTls && protocol <= kProtocolTtls ? kProtocols[protocol] : u"");
    if (protocol == kProtocolTtls) Combo(kPhase2Combo).SetText(Stored(key::kDot1xPhase2Auth));
    Combo(kCertCombo).SetText(certificate);
    SetItemText(kUserEdit, Stored(key::kDot1xUsername));
    CheckItem(kValidateCheck, ReadSettingNumber(key::kDot1xValidateServerCertificate) == 1);
    // Pass phrase and password are never filled here, and every field that editing can enable is
    // disabled.
    for (int id : kEditableFields) EnableItem(id, false);
}

void CWpaSettingDlg::EnableByOpener() {
    int mode = ReadSettingNumber(key::kAuthenticationMode);
    // Opener 3 enables the account fields with the pre-shared-key fields off, and opener 0 chooses
    // by stored authentication mode. Any other opener, such as 1, enables everything. With opener
    // 0 and a mode in neither set, no branch runs and the fields stay disabled as viewing left
    // them.
    bool account = parentId_ == 3 || (parentId_ == 0 && UsesAccount(mode));
    bool preShared = parentId_ == 0 && UsesPreSharedKey(mode);
    bool everything = parentId_ != 0 && parentId_ != 3;
    if (account || everything) {
        for (int id : {kProtocolCombo, kUserEdit, kValidateCheck}) EnableItem(id, true);
        for (int id : {kPassphraseEdit, kFormatAscii, kFormatHex}) EnableItem(id, everything);
        // The password, phase-2 and certificate fields then follow the stored protocol, not the
        // combo.
        EnableProtocolFields(ReadSettingNumber(key::kDot1xProtocol));
    } else if (preShared) {
        for (int id : {kPassphraseEdit, kFormatAscii, kFormatHex}) EnableItem(id, true);
        for (int id : {kProtocolCombo, kUserEdit, kPasswordEdit, kPhase2Combo, kValidateCheck, kCertCombo}) EnableItem(id, false);
    }
}

void CWpaSettingDlg::EnableProtocolFields(int protocol) {
    // TLS enables the certificate only, PEAP the password only, and TTLS the password and phase 2;
    // a number outside 0..2 enables password and certificate.
    EnableItem(kPasswordEdit, protocol != kProtocolTls);
    EnableItem(kPhase2Combo, protocol == kProtocolTtls);
    EnableItem(kCertCombo, protocol != kProtocolPeap && protocol != kProtocolTtls);
}

void CWpaSettingDlg::FillCertificates(bool fillUserName) {
    CertificateTable& table = Certificates();
    // Refilling before listing keeps combo item i and table entry i the same certificate, which
    // OnCertificateChanged and StoreCertificate rely on.
    table.Refill();
    ui::CComboBox& box = Combo(kCertCombo);
    box.ResetContent();
    for (int i = 0; i < table.count; ++i) {
        box.InsertString(i, CertificateText(Terminated(table.entries[i].subject, 256), Terminated(table.entries[i].issuer, 256)));
    }
    // The user name comes from the first certificate's alternative name only when asked and only
    // when the stored name is blank after trimming, so a stored name is not overwritten here.
    if (fillUserName && table.count > 0 && Trim(Stored(key::kDot1xUsername)).empty()) {
        // The extra zeroed slot leaves a terminator even if the call fills all kSubjectAltNameRoom
        // characters.
        char16_t name[kSubjectAltNameRoom + 1] = {};
        getMyCertSubjectAltName(table.entries[0].subject, table.entries[0].issuer, name);
        SetItemText(kUserEdit, Terminated(name, kSubjectAltNameRoom));
    }
    // Selects the stored certificate by its joined text; if the store no longer holds it, nothing
    // is selected.
    box.SelectString(-1, CertificateText(Stored(key::kDot1xCertSubject), Stored(key::kDot1xCertIssuer)));
}

void CWpaSettingDlg::OnProtocolChanged() {
    // A selection outside the three protocols only enables the user name and changes nothing else.
    int protocol = Combo(kProtocolCombo).CurSel();
    EnableItem(kUserEdit, true);
    if (protocol == kProtocolTls) {
        EnableItem(kPasswordEdit, false);
        EnableItem(kPhase2Combo, false);
        Combo(kPhase2Combo).SetText(u"");
        EnableItem(kCertCombo, true);
        // Switching to TLS relists the certificates without refilling the user name.
        FillCertificates(false);
        return;
    }
    if (protocol != kProtocolPeap && protocol != kProtocolTtls) return;
    // An account for the inner method is the name alone, without the realm a certificate carries.
    std::u16string user = ItemText(kUserEdit);
    size_t at = user.find(u'@');
    // For example, "user@realm" becomes "user"; a name without '@' is left as typed.
    if (at != std::u16string::npos) SetItemText(kUserEdit, user.substr(0, at));
    EnableItem(kPasswordEdit, true);
    EnableItem(kCertCombo, false);
    Combo(kCertCombo).SetText(u"");
    if (protocol == kProtocolTtls) {
        EnableItem(kPhase2Combo, true);
        // TTLS restores the stored phase-2 text; PEAP clears it.
        Combo(kPhase2Combo).SetText(Stored(key::kDot1xPhase2Auth));
    } else {
        EnableItem(kPhase2Combo, false);
        Combo(kPhase2Combo).SetText(u"");
    }
}

void CWpaSettingDlg::OnCertificateChanged() {
    // Only TLS ties the user name to the chosen certificate.
    if (Combo(kProtocolCombo).CurSel() != kProtocolTls) return;
    // The combo position indexes the shared table; no selection gives null and leaves the user
    // name alone.
    const CertListEntry* entry = Certificates().At(Combo(kCertCombo).CurSel());
    if (!entry) return;
    char16_t name[kSubjectAltNameRoom + 1] = {};
    getMyCertSubjectAltName(entry->subject, entry->issuer, name);
    SetItemText(kUserEdit, Terminated(name, kSubjectAltNameRoom));
}

// For example, a 250-character entry yields its first 199 characters.
std::u16string CWpaSettingDlg::FieldText(int id) const { return ItemText(id).substr(0, kFieldReadLimit); }

bool CWpaSettingDlg::Editable(int id) const {
    // A missing control counts as not editable, so nothing is stored for it.
    const ui::CControl* field = Item(id);
    return field && field->IsEnabled();
}

// A field the opener keeps disabled stores nothing. The pass phrase and the password never show
// what is stored, nor does the certificate box once the user's store lost that certificate, so
// these are stored only when the user edited them; the other fields show the stored value and
// store what they show.
bool CWpaSettingDlg::StoreEdits() {
    // The protocol is taken from the combo even when it is disabled, and the protocol-specific
    // steps below use it either way.
    int protocol = Combo(kProtocolCombo).CurSel();
    if (Editable(kProtocolCombo)) WriteSettingNumber(OperationMode(), key::kDot1xProtocol, protocol);
    std::u16string passphrase = FieldText(kPassphraseEdit);
    bool passphraseTyped = Editable(kPassphraseEdit) && EditedByUser(kPassphraseEdit);
    if (passphraseTyped) Store(key::kDot1xPassphrase, passphrase);
    // RadioIndex 1 is the hexadecimal radio.
    bool hex = RadioIndex(kFormatAscii) == 1;
    if (Editable(kFormatAscii)) Store(key::kDot1xPassphraseFormat, hex ? u"1" : u"0");
    // An empty or untouched pass phrase skips the length check. For example, ASCII "abc" (3
    // characters) fails and returns false, so OnChangeApply keeps the dialog editing; a
    // hexadecimal phrase passes only at exactly 64.
    if (passphraseTyped && !passphrase.empty()) {
        if (hex && passphrase.size() != kHexPassphraseLength) {
            ui::ShowMessageBox(this, GetText(u"DOT1X_Passphrase_HEX_Error", u"Passphrase length must be 64 in Hexadecimal format"), Title());
            return false;
        }
        if (!hex && (passphrase.size() < kAsciiPassphraseMin || passphrase.size() > kAsciiPassphraseMax)) {
            ui::ShowMessageBox(this, GetText(u"DOT1X_Passphrase_ASCII_Error", u"Passphrase length must be 8..63 in ASCII format"), Title());
            return false;
        }
    }
    // Only TLS stores a certificate; PEAP and TTLS leave the stored one in place.
    if (protocol == kProtocolTls) StoreCertificate();
    std::u16string user = FieldText(kUserEdit);
    // A blank user name is stored as a single space rather than empty text.
    if (Editable(kUserEdit)) Store(key::kDot1xUsername, user.empty() ? u" " : user);
    bool innerMethod = protocol == kProtocolPeap || protocol == kProtocolTtls;
    if (innerMethod && Editable(kPasswordEdit) && EditedByUser(kPasswordEdit)) {
        std::u16string password = FieldText(kPasswordEdit);
        // A password that was edited but left empty stores kDefaultPassword instead.
        Store(key::kDot1xPassword, password.empty() ? kDefaultPassword : password);
    }
    // The phase-2 method is stored as its text, matching how SetUpEditing selects it.
    if (protocol == kProtocolTtls && Editable(kPhase2Combo)) Store(key::kDot1xPhase2Auth, Combo(kPhase2Combo).Text());
    if (Editable(kValidateCheck)) Store(key::kDot1xValidateServerCertificate, IsItemChecked(kValidateCheck) ? u"1" : u"0");
    return true;
}

void CWpaSettingDlg::StoreCertificate() {
    // An untouched certificate box keeps the stored certificate, even one no longer in the list.
    if (!Editable(kCertCombo) || !EditedByUser(kCertCombo)) return;
    // An empty list or no selection stores kCertificateNotFound as both subject and issuer.
    const CertListEntry* entry = Combo(kCertCombo).Count() > 0 ? Certificates().At(Combo(kCertCombo).CurSel()) : nullptr;
    Store(key::kDot1xCertSubject, entry ? Terminated(entry->subject, 256) : kCertificateNotFound);
    Store(key::kDot1xCertIssuer, entry ? Terminated(entry->issuer, 256) : kCertificateNotFound);
}

void CWpaSettingDlg::OnChangeApply() {
    // A failed check leaves editing_ and the fields as they are, so the user can correct them.
    if (editing_ && !StoreEdits()) return;
    // When opened from the general settings dialog, each press stops the authentication worker,
    // whether entering or leaving editing.
    if (parentId_ == 1) {
        kw::StopAuthentication();
        // It restarts only for WPA, WPA-PSK, WPA2 and WPA2-PSK, after forcing a reassociation; in
        // any other mode, WPA-None included, it stays stopped.
        if (RestartsAuthentication(ReadSettingNumber(key::kAuthenticationMode))) {
            ForceReassociation();
            kw::StartAuthentication();
        }
    }
    // SetUp runs after the toggle, so the button text and field states match the new state.
    editing_ = !editing_;
    SetUp();
}

}  // namespace kw
