/*
 * Runs modal dialogs built from a DialogTemplate and lets queued user actions drive them. DoModal
 * builds a control object for each template entry of a known kind and pushes the dialog onto a
 * process-wide stack of running loops. It then calls OnInitDialog and dispatches queued messages
 * until EndDialog sets the ending flag. The top of the stack is the active dialog, which a newly
 * opened dialog records as its owner. The User methods act for a person: each checks that the
 * control exists, is enabled and is visible, changes its state, then sends a message that
 * WindowProc routes to the virtual handlers.
 */
#include "platform/ui/dialog.h"

#include <algorithm>

#include "platform/registry.h"
#include "platform/ui/input_source.h"
#include "platform/ui/ui_thread.h"

namespace kw::ui {

namespace {

// The running modal loops, outermost first. User-interface thread only.
std::vector<CDialog*>& ModalStack() {
    // Pushed by DoModal and erased on return; the back is the most recently started loop still
    // running.
    static std::vector<CDialog*> stack;
    return stack;
}

// A kind not listed gives nullptr, which CreateControls skips, so such an entry has no control and
// Item never finds its id.
std::unique_ptr<CControl> MakeControl(CDialog* dialog, const ControlTemplate& t) {
    switch (t.kind) {
        case ControlKind::Label:
        case ControlKind::GroupBox:
        case ControlKind::Icon:
            return std::make_unique<CStatic>(dialog, t.id, t.kind, t.text, t.style);
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            return std::make_unique<CButton>(dialog, t.id, t.kind, t.text, t.style);
        case ControlKind::Edit:
            return std::make_unique<CEdit>(dialog, t.id, t.text, t.style);
        case ControlKind::ComboBox:
            return std::make_unique<CComboBox>(dialog, t.id, t.text, t.style);
        case ControlKind::ListBox:
            return std::make_unique<CListBox>(dialog, t.id, t.kind, t.text, t.style);
        case ControlKind::ListView:
            return std::make_unique<CListView>(dialog, t.id, t.kind, t.text, t.style);
        case ControlKind::ProgressBar:
            return std::make_unique<CProgressBar>(dialog, t.id, t.kind, t.text, t.style);
        case ControlKind::TrackBar:
            return std::make_unique<CTrackBar>(dialog, t.id, t.kind, t.text, t.style);
    }
    return nullptr;
}

// Detached controls have no dialog, id 0 and empty text; Typed makes one for each type on first
// need.
template <typename T>
std::unique_ptr<T> MakeDetached();

template <>
std::unique_ptr<CStatic> MakeDetached() { return std::make_unique<CStatic>(nullptr, 0, ControlKind::Label, u"", 0); }
template <>
std::unique_ptr<CButton> MakeDetached() {
    return std::make_unique<CButton>(nullptr, 0, ControlKind::PushButton, u"", 0);
}
template <>
std::unique_ptr<CEdit> MakeDetached() { return std::make_unique<CEdit>(nullptr, 0, u"", 0); }
template <>
std::unique_ptr<CComboBox> MakeDetached() { return std::make_unique<CComboBox>(nullptr, 0, u"", 0); }
template <>
std::unique_ptr<CListBox> MakeDetached() {
    return std::make_unique<CListBox>(nullptr, 0, ControlKind::ListBox, u"", 0);
}
template <>
std::unique_ptr<CListView> MakeDetached() {
    return std::make_unique<CListView>(nullptr, 0, ControlKind::ListView, u"", 0);
}
template <>
std::unique_ptr<CProgressBar> MakeDetached() {
    return std::make_unique<CProgressBar>(nullptr, 0, ControlKind::ProgressBar, u"", 0);
}
template <>
std::unique_ptr<CTrackBar> MakeDetached() {
    return std::make_unique<CTrackBar>(nullptr, 0, ControlKind::TrackBar, u"", 0);
}

}  // namespace

CDialog* ActiveDialog() { return ModalStack().empty() ? nullptr : ModalStack().back(); }
size_t ModalDepth() { return ModalStack().size(); }

CDialog::CDialog(DialogTemplate dialogTemplate) : template_(std::move(dialogTemplate)) {}

// Removes the dialog from the stack wherever it sits, so ActiveDialog never returns a destroyed
// dialog.
CDialog::~CDialog() {
    auto& stack = ModalStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

void CDialog::CreateControls() {
    // Controls are rebuilt from the template, dropping any left from an earlier run.
    controls_.clear();
    for (const ControlTemplate& t : template_.controls) {
        if (auto control = MakeControl(this, t)) controls_.push_back(std::move(control));
    }
}

int CDialog::DoModal() {
    // A dialog that is already running, or whose window still exists, cannot start a second loop.
    if (running_ || IsCreated()) return -1;
    // Read before this dialog is pushed, so it is the enclosing dialog, or nullptr at top level.
    owner_ = ActiveDialog();
    CreateControls();
    SetCaption(template_.caption);
    Move(Rect{0, 0, template_.width, template_.height});
    Center();
    running_ = true;
    ending_ = false;
    result_ = 0;
    // Registering and pushing before OnCreate and OnInitDialog make ActiveDialog return this
    // dialog during initialisation, so a dialog opened from OnInitDialog records it as owner.
    Register();
    ModalStack().push_back(this);
    OnCreate();
    Show(true);
    {
        // Registry writes made during initialisation are saved together, as each message's writes
        // are in the loop.
        reg::WriteGroup initialisation;
        OnInitDialog();
    }
    // When OnInitDialog has already ended the dialog, no loop runs, no open or close event is
    // reported and the input source is not told; DoModal returns the result given to EndDialog.
    if (!ending_) {
        ReportEvent("window: open " + QuoteText(Caption()));
        if (IInputSource* source = InputSource()) source->OnDialogOpened(*this);
        RunModalLoop();
        ReportEvent("window: close " + QuoteText(Caption()));
    }
    auto& stack = ModalStack();
    // Removed before Destroy, so ActiveDialog stops naming this dialog before its window goes
    // away.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    running_ = false;
    Destroy();
    return result_;
}

void CDialog::RunModalLoop() {
    // ending_ is checked only between messages, so EndDialog called from a handler takes effect
    // after that handler returns.
    while (!ending_) {
        {
            // Each message is one operation for the registry: its writes are saved together.
            reg::WriteGroup operation;
            // A dispatched message restarts the loop so ending_ is checked again before any
            // waiting; leaving the block first closes the group, saving that message's writes
            // together.
            if (detail::DispatchQueued()) continue;
        }
        // Whatever an enclosing operation wrote is on disk before the user is waited for.
        reg::Flush();
        IInputSource* source = InputSource();
        // true means the source supplied input, so the queue is tried again.
        if (source && source->Step()) continue;
        // No input will come: the dialog is left as its close box would leave it, minus the
        // dialog's own say in it, so a script that ends never leaves a loop running.
        EndDialog(IDCANCEL);
    }
}

void CDialog::EndDialog(int result) {
    // Only flags are set; the loop sees them at its next check and DoModal returns result_.
    result_ = result;
    ending_ = true;
}

// ---- controls ----

CControl* CDialog::Item(int id) const {
    // A linear search; with duplicate ids the first in template order wins.
    for (const auto& control : controls_) {
        if (control->Id() == id) return control.get();
    }
    return nullptr;
}

template <typename T>
T& CDialog::Typed(int id, std::unique_ptr<T>& detached) {
    // dynamic_cast gives nullptr both for a missing id and for a control of another kind; either
    // case falls through to the detached control.
    if (T* control = dynamic_cast<T*>(Item(id))) return *control;
    // Made once per type and then reused, so whatever is written to it is seen by later calls of
    // the same accessor with any wrong id.
    if (!detached) detached = MakeDetached<T>();
    return *detached;
}

CStatic& CDialog::Static(int id) { return Typed(id, detachedStatic_); }
CButton& CDialog::Button(int id) { return Typed(id, detachedButton_); }
CEdit& CDialog::Edit(int id) { return Typed(id, detachedEdit_); }
CComboBox& CDialog::Combo(int id) { return Typed(id, detachedCombo_); }
CListBox& CDialog::ListBox(int id) { return Typed(id, detachedListBox_); }
CListView& CDialog::ListView(int id) { return Typed(id, detachedListView_); }
CProgressBar& CDialog::Progress(int id) { return Typed(id, detachedProgress_); }
CTrackBar& CDialog::TrackBar(int id) { return Typed(id, detachedTrackBar_); }

void CDialog::SetItemText(int id, std::u16string_view text) {
    // An unknown id is ignored here, as in the item helpers that follow.
    if (CControl* control = Item(id)) control->SetText(text);
}

std::u16string CDialog::ItemText(int id) const {
    CControl* control = Item(id);
    // An unknown id gives an empty text.
    return control ? control->Text() : std::u16string();
}

void CDialog::ShowItem(int id, bool visible) {
    if (CControl* control = Item(id)) control->Show(visible);
}

void CDialog::EnableItem(int id, bool enabled) {
    if (CControl* control = Item(id)) control->Enable(enabled);
}

void CDialog::CheckItem(int id, bool checked) {
    // Any button kind, push buttons included, takes the check; other controls are ignored.
    if (auto* button = dynamic_cast<CButton*>(Item(id))) button->SetCheck(checked);
}

bool CDialog::IsItemChecked(int id) const {
    auto* button = dynamic_cast<CButton*>(Item(id));
    return button && button->IsChecked();
}

std::vector<CButton*> CDialog::RadioGroupOf(int id) const {
    std::vector<CButton*> group;
    // Searched in template order, because group boundaries depend on that order.
    auto at = std::find_if(controls_.begin(), controls_.end(), [id](const auto& c) { return c->Id() == id; });
    if (at == controls_.end() || (*at)->Kind() != ControlKind::RadioButton) return group;
    auto start = at;
    while (start != controls_.begin() && !((*start)->Style() & kGroup)) --start;
    // Collects radio buttons up to the next control styled kGroup; other controls in between are
    // skipped without ending the group. With [A radio kGroup, B radio, C label, D radio, E
    // kGroup], id D gives A, B, D.
    for (auto it = start; it != controls_.end(); ++it) {
        if (it != start && ((*it)->Style() & kGroup)) break;
        if ((*it)->Kind() == ControlKind::RadioButton) group.push_back(static_cast<CButton*>(it->get()));
    }
    return group;
}

int CDialog::RadioIndex(int firstId) const {
    // firstId may be any radio button of the group; each member yields the same group.
    auto group = RadioGroupOf(firstId);
    for (size_t i = 0; i < group.size(); ++i) {
        if (group[i]->IsChecked()) return static_cast<int>(i);
    }
    return -1;
}

void CDialog::SetRadioIndex(int firstId, int index) {
    auto group = RadioGroupOf(firstId);
    // An index of -1 or one past the end clears every button.
    for (size_t i = 0; i < group.size(); ++i) group[i]->SetCheck(static_cast<int>(i) == index);
}

void LocaliseControls(CDialog& dialog, const TextLookup& lookup) {
    for (const ControlTemplate& t : dialog.GetTemplate().controls) {
        // Goes through SetItemText, so a key on an entry that has no control is ignored.
        if (!t.textKey.empty()) dialog.SetItemText(t.id, lookup(t.textKey, t.text));
    }
}

// ---- user actions ----

void CDialog::UserClick(int id) {
    CControl* control = Item(id);
    // Disabled or hidden controls ignore the user.
    if (!control || !control->IsEnabled() || !control->IsVisible()) return;
    switch (control->Kind()) {
        case ControlKind::CheckBox: {
            auto* box = static_cast<CButton*>(control);
            box->SetCheck(!box->IsChecked());
            break;
        }
        case ControlKind::RadioButton:
            // Checks the clicked button and clears the rest of its group; clicking an already
            // checked radio button still notifies.
            for (CButton* radio : RadioGroupOf(id)) radio->SetCheck(radio == control);
            break;
        case ControlKind::PushButton:
            break;
        default:
            // Other kinds take no click and send nothing.
            return;
    }
    SendMessage(kMsgCommand, static_cast<uintptr_t>(id), static_cast<intptr_t>(Notify::Clicked));
}

void CDialog::UserSelect(int id, int index) {
    CControl* control = Item(id);
    if (!control || !control->IsEnabled() || !control->IsVisible()) return;
    if (auto* combo = dynamic_cast<CComboBox*>(control)) {
        // An index SetCurSel rejects (a negative return) sends no notification.
        if (combo->SetCurSel(index) < 0) return;
        SendMessage(kMsgCommand, static_cast<uintptr_t>(id), static_cast<intptr_t>(Notify::SelChange));
    } else if (auto* list = dynamic_cast<CListBox*>(control)) {
        if (list->SetCurSel(index) < 0) return;
        SendMessage(kMsgCommand, static_cast<uintptr_t>(id), static_cast<intptr_t>(Notify::SelChange));
    } else if (auto* view = dynamic_cast<CListView*>(control)) {
        if (index < 0 || index >= view->ItemCount()) return;
        // Keeps a single selection: every row but index is deselected, and the selection mark
        // moves to it.
        for (int row = 0; row < view->ItemCount(); ++row) view->SetItemSelected(row, row == index);
        view->SetSelectionMark(index);
        // List views report through kMsgListClick with the row, not through a command.
        SendMessage(kMsgListClick, static_cast<uintptr_t>(id), index);
    }
}

void CDialog::UserDoubleClick(int id, int row) {
    auto* view = dynamic_cast<CListView*>(Item(id));
    if (!view || !view->IsEnabled() || !view->IsVisible() || row < 0 || row >= view->ItemCount()) return;
    // A double click is a click followed by the double click, as the list view reports it.
    UserSelect(id, row);
    // The double click is sent only when the dialog still exists after the selection's handler
    // ran.
    if (IsCreated()) SendMessage(kMsgListDblClick, static_cast<uintptr_t>(id), row);
}

void CDialog::UserType(int id, std::u16string_view text) {
    CControl* control = Item(id);
    if (!control || !control->IsEnabled() || !control->IsVisible()) return;
    if (auto* edit = dynamic_cast<CEdit*>(control)) {
        if (edit->IsReadOnly()) return;
        // The text is cut to the edit's limit and the caret is put after it, as if typed up to the
        // end.
        std::u16string typed(text.substr(0, std::min(text.size(), edit->LimitText())));
        edit->SetText(typed);
        edit->SetSel(static_cast<int>(typed.size()), static_cast<int>(typed.size()));
    } else if (auto* combo = dynamic_cast<CComboBox*>(control)) {
        if (!combo->HasEditField()) return;
        // Typing into a combo's edit field clears its list selection before the text is set.
        combo->SetCurSel(-1);
        combo->SetText(text);
    } else {
        return;
    }
    // EditChange follows for edits and editable combos alike, even when the text is unchanged.
    SendMessage(kMsgCommand, static_cast<uintptr_t>(id), static_cast<intptr_t>(Notify::EditChange));
}

void CDialog::UserScroll(int id, int position) {
    auto* bar = dynamic_cast<CTrackBar*>(Item(id));
    if (!bar || !bar->IsEnabled() || !bar->IsVisible()) return;
    bar->SetPos(position);
    // The handler gets the position the bar holds after SetPos, not the raw argument.
    SendMessage(kMsgHScroll, static_cast<uintptr_t>(id), bar->Pos());
}

void CDialog::UserKey(Key key) {
    // The derived dialog sees the key first.
    if (PreTranslateKey(key)) return;
    if (key == Key::Escape) {
        SendMessage(kMsgCommand, IDCANCEL, static_cast<intptr_t>(Notify::Clicked));
        return;
    }
    // Every key other than Escape counts as Enter. The first push button styled kDefaultButton
    // gets a user click, which does nothing while it is disabled or hidden, and the key ends
    // there.
    for (const auto& control : controls_) {
        if (control->Kind() == ControlKind::PushButton && (control->Style() & kDefaultButton)) {
            UserClick(control->Id());
            return;
        }
    }
    CControl* ok = Item(IDOK);
    // Without a default button, IDOK is sent when there is no IDOK control or it is enabled, so a
    // disabled OK button blocks Enter.
    if (!ok || ok->IsEnabled()) SendMessage(kMsgCommand, IDOK, static_cast<intptr_t>(Notify::Clicked));
}

void CDialog::WindowProc(unsigned msg, uintptr_t wparam, intptr_t lparam) {
    switch (msg) {
        case kMsgCommand: {
            // wparam carries the control id and lparam the notification code.
            int id = static_cast<int>(wparam);
            auto code = static_cast<Notify>(lparam);
            // Clicks of IDOK and IDCANCEL go to OnOK and OnCancel, which end the dialog unless
            // overridden; every other command reaches OnCommand.
            if (id == IDOK && code == Notify::Clicked) {
                OnOK();
            } else if (id == IDCANCEL && code == Notify::Clicked) {
                OnCancel();
            } else {
                OnCommand(id, code);
            }
            break;
        }
        case kMsgKeyDown:
            UserKey(static_cast<Key>(wparam));
            break;
        case kMsgListClick:
            OnListClick(static_cast<int>(wparam), static_cast<int>(lparam));
            break;
        case kMsgListDblClick:
            OnListDblClick(static_cast<int>(wparam), static_cast<int>(lparam));
            break;
        case kMsgHScroll:
            OnHScroll(static_cast<int>(wparam), static_cast<int>(lparam));
            break;
        default:
            // Messages the dialog does not handle go to the window's own processing.
            CWnd::WindowProc(msg, wparam, lparam);
            break;
    }
}

}  // namespace kw::ui
