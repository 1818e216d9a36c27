/*
 * Builds and shows a fixed information dialog: one label per entry of kLineTexts stacked above an
 * OK button. The caption and labels are localised when the dialog opens, and again whenever the
 * dialog chain calls back.
 */
#include "src/dialogs/wep_key_info_dlg.h"

#include "src/dialogs/dialog_chain.h"
#include "src/lang/language_table.h"

namespace kw {

using namespace wepinfodlg;

namespace {

struct Line {
    const char16_t* key;
    const char16_t* text;
};

// All four lengths are explained, whether or not 256-bit keys are offered.
const Line kLineTexts[kLines] = {
    {u"WS_ERROR_MESSAGE1", u"The WEP password does not contain the require number of  characters."},
    {u"WS_ERROR_MESSAGE2", u"64 bit - the Password is either 5 alphanumeric characters or 10 hexadecimal values."},
    {u"WS_ERROR_MESSAGE3", u"128 bit - the Password is either 13 alphanumeric characters or 26 hexadecimal values."},
    {u"WS_ERROR_MESSAGE4", u"256 bit - the Password is either 29 alphanumeric characters or 58 hexadecimal values."},
};

using ui::Control;

}  // namespace

ui::DialogTemplate CWepKeyInfoDlg::Template() {
    using K = ui::ControlKind;
    ui::DialogTemplate t = ui::Dialog(kResource, u"WEP keyInformation...", 300, 112, {});
    for (int i = 0; i < kLines; ++i) {
        const Line& line = kLineTexts[i];
        // Label i sits at y = 7 + 20*i, so the fourth line (i = 3) starts at 67, above the OK
        // button at 90. Each label's key lets LocaliseControls replace the English default.
        t.controls.push_back(Control(kLineFirst + i, K::Label, line.key, line.text, 0, {7, 7 + 20 * i, 286, 16}));
    }
    t.controls.push_back({ui::IDOK, K::PushButton, u"OK", ui::kDefaultButton, {125, 90, 50, 14}});
    return t;
}

CWepKeyInfoDlg::CWepKeyInfoDlg() : CDialog(Template()) {}
CWepKeyInfoDlg::~CWepKeyInfoDlg() = default;

bool CWepKeyInfoDlg::OnInitDialog() {
    // The scope registers this dialog under its chain id with the opener's id, and keeps it
    // registered until OnDestroy resets it. Its callback re-runs Relocalise so the texts follow a
    // language change.
    chain_ = std::make_unique<CChainedDialogScope>(kDialogIdWepKeyInfo, this, parentId_, [this] { Relocalise(); });
    Relocalise();
    return true;
}

void CWepKeyInfoDlg::OnDestroy() { chain_.reset(); }

void CWepKeyInfoDlg::Relocalise() {
    // The caption gets two trailing spaces after the localised title, as the WPA dialog's does.
    SetCaption(GetText(u"WS_INFO_Dialog_Title", u"WEP keyInformation...") + u"  ");
    ui::LocaliseControls(*this, GetText);
}

}  // namespace kw
