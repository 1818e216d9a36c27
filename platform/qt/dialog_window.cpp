/*
 * Builds a Qt widget for each control of a framework dialog and keeps the two in step in both
 * directions. The constructor sizes the window from the template's layout in dialog units and
 * creates the widgets, recording them in widgets_ by control id. Sync then copies the dialog's
 * caption, icon, size, visibility and every control's state into them, touching only values that
 * differ. User input flows the other way: each widget's signal calls a ui::user action on the
 * dialog, and Act reports a refusal. Window events (close, minimise, Enter, Escape) also go to the
 * dialog rather than acting on the window itself.
 */
#include "platform/qt/dialog_window.h"

#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTreeWidget>

#include "platform/qt/icons.h"
#include "platform/text.h"
#include "platform/ui/input_source.h"
#include "platform/ui/user_input.h"

namespace kw::qt {

namespace {

// Both sides are UTF-16, so the code units are reused as they are; the length counts code units,
// not characters.
QString ToQ(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The reverse of ToQ: the string's UTF-16 units are copied out one for one, text.size() of them.
std::u16string FromQ(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// A button shows '&' as the mark of its access key; the framework's texts mean the character.
QString ButtonText(std::u16string_view text) { return ToQ(text).replace(QLatin1Char('&'), QLatin1String("&&")); }

// Left breaks out to the shared return. Left and right are centred vertically so cells of mixed
// alignment line up in a row.
Qt::Alignment ColumnAlignment(ui::Align align) {
    switch (align) {
        case ui::Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
        case ui::Align::Center: return Qt::AlignCenter;
        case ui::Align::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Labels two lines high or more wrap their words, as a dialog's static text does.
constexpr int kWrappingHeight = 16;

// A place is on the screen unless the program parked the window far outside it.
bool IsOnScreen(const ui::Rect& place) { return place.x < ui::kScreen.width && place.y < ui::kScreen.height; }

// Writing only on a real change lets Sync run often without disturbing a widget the user is
// working in, such as the caret of a line edit.
template <typename Widget>
void SetTextIfChanged(Widget* widget, const QString& text) {
    if (widget->text() != text) widget->setText(text);
}

// One QString per framework item, in the same order, so indexes agree between the widget and the
// dialog.
QStringList ItemTexts(const std::vector<std::u16string>& items) {
    QStringList texts;
    for (const auto& item : items) texts.append(ToQ(item));
    return texts;
}

}  // namespace

// A dialog belongs to the window that opened it: the window manager keeps it above that window,
// and it holds the input of that window alone, so the notification-area icon and its menu go on
// working whatever is open. The main window, opened by nobody, has a minimise box (minimising
// hides it to the icon); no window can be maximised, as none can be resized.
CDialogWindow::CDialogWindow(ui::CDialog& dialog, QWidget* opener)
    : QWidget(opener, opener ? Qt::Dialog : Qt::Window), handle_(dialog.Handle()), layout_(ui::LayoutOf(dialog.GetTemplate())) {
    // Closing never deletes the window: the screen's map owns it through a unique_ptr, and
    // closeEvent refuses the close anyway.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // WindowModal blocks input only to the opener's window, which leaves the notification icon
    // usable; the main window blocks nothing.
    setWindowModality(opener ? Qt::WindowModal : Qt::NonModal);
    // CustomizeWindowHint turns off the default decorations, so only the listed ones appear; no
    // maximise hint is ever added.
    Qt::WindowFlags frame = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (!opener) frame |= Qt::WindowMinimizeButtonHint;
    // The window type is given again because setWindowFlags replaces all the flags, the type
    // included.
    setWindowFlags((opener ? Qt::Dialog : Qt::Window) | frame);
    // Named after the dialog's resource number, as CreateWidgets names each widget after its
    // control id.
    setObjectName(QStringLiteral("dialog%1").arg(dialog.ResourceId()));
    // The template's client area in pixels; Sync later changes only its height, to the height
    // currently shown.
    QRect client = ToPixels(ui::Rect{0, 0, layout_.width, layout_.height});
    setFixedSize(client.size());
    // Needs handle_ and layout_, both set in the initialiser list, and ends with a first Sync.
    CreateWidgets();
}

CDialogWindow::~CDialogWindow() {
    // The windows this one opened have owners of their own in the screen: they are let go, not
    // deleted with it.
    for (QObject* child : children()) {
        auto* window = qobject_cast<QWidget*>(child);
        if (window && window->isWindow()) window->setParent(nullptr);
    }
}

// The dialog is looked up by handle on each call instead of being held. A window that outlives its
// dialog therefore gets nullptr, and every caller returns early.
ui::CDialog* CDialogWindow::Dialog() const { return dynamic_cast<ui::CDialog*>(ui::FromHandle(handle_)); }

QRect CDialogWindow::ToPixels(const ui::Rect& rect) const {
    // The dialog base units: the average width of the Latin letters and the height of a line.
    QFontMetrics metrics(font());
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing the advance of all 52 letters by 26 gives twice the average width, and (…+1)/2
    // rounds it to the nearest pixel: an advance of 364 gives 364/26 = 14, then (14+1)/2 = 7.
    int baseX = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
    int baseY = metrics.height();
    // A horizontal unit is a quarter of baseX and a vertical one an eighth of baseY, both rounded
    // to nearest: with baseX 7, x(10) = (70+2)/4 = 18; with baseY 16, y(8) = (128+4)/8 = 16.
    auto x = [baseX](int units) { return (units * baseX + 2) / 4; };
    auto y = [baseY](int units) { return (units * baseY + 4) / 8; };
    // Width and height are the differences of the converted edges, so rectangles that touch in
    // dialog units still touch in pixels after rounding.
    return QRect(x(rect.x), y(rect.y), x(rect.x + rect.width) - x(rect.x), y(rect.y + rect.height) - y(rect.y));
}

QWidget* CDialogWindow::ControlWidget(int id) const {
    auto found = widgets_.find(id);
    // Ids of controls that got no widget, and ids never seen, give nullptr.
    return found == widgets_.end() ? nullptr : found->second;
}

void CDialogWindow::Act(const std::string& refusal) {
    // The widget may have run ahead of the framework (a check mark drawn before the click was
    // refused); the next sync puts it back.
    if (!refusal.empty()) ui::ReportEvent("error: " + refusal);
}

void CDialogWindow::CreateWidgets() {
    ui::CDialog* dialog = Dialog();
    if (!dialog) return;
    const auto& controls = dialog->Controls();
    // Controls and layout rectangles are paired by index, and the shorter list bounds the loop, so
    // surplus controls get no widget.
    for (size_t i = 0; i < controls.size() && i < layout_.rects.size(); ++i) {
        QWidget* widget = CreateWidget(*controls[i], ToPixels(layout_.rects[i]));
        // Kinds that CreateWidget does not handle come back as nullptr and are left out of
        // widgets_.
        if (!widget) continue;
        widget->setObjectName(QStringLiteral("control%1").arg(controls[i]->Id()));
        // The geometry is set here, after construction; CreateWidget used the rectangle only to
        // choose options such as label wrapping.
        widget->setGeometry(ToPixels(layout_.rects[i]));
        // Keyed by control id: a later control with the same id replaces the earlier entry.
        widgets_[controls[i]->Id()] = widget;
    }
    // Group boxes are drawn under their members.
    for (const auto& [id, widget] : widgets_) {
        if (qobject_cast<QGroupBox*>(widget)) widget->lower();
    }
    // Until this first Sync the widgets are empty, enabled and visible, whatever the dialog says.
    Sync();
}

QWidget* CDialogWindow::CreateWidget(ui::CControl& control, const QRect& place) {
    const int id = control.Id();
    // Every handler below goes through this. While syncing_ is set it yields nullptr, so a change
    // made by Sync is never sent back to the dialog as the user's. The QSignalBlocker in
    // SyncControl blocks only the control's own widget, not inner objects such as a combo box's
    // line edit.
    auto dialog = [this]() -> ui::CDialog* { return syncing_ ? nullptr : Dialog(); };
    switch (control.Kind()) {
        case ui::ControlKind::Label: {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            // kWrappingHeight units convert to exactly two line heights, because y(16) =
            // (16·baseY+4)/8 = 2·baseY. A label at least that tall wraps; a shorter one stays on
            // one line.
            label->setWordWrap(place.height() >= ToPixels(ui::Rect{0, 0, 0, kWrappingHeight}).height());
            if (control.Style() & ui::kCentered) label->setAlignment(Qt::AlignCenter);
            return label;
        }
        case ui::ControlKind::Icon: {
            auto* label = new QLabel(this);
            label->setAlignment(Qt::AlignCenter);
            return label;
        }
        case ui::ControlKind::GroupBox:
            return new QGroupBox(this);
        case ui::ControlKind::PushButton: {
            auto* button = new QPushButton(this);
            // Auto-default is off, so focus alone does not make a button the default; only
            // kDefaultButton does, and keyPressEvent handles Enter itself.
            button->setAutoDefault(false);
            button->setDefault(control.Style() & ui::kDefaultButton);
            // The click is only reported; whatever it leads to is the dialog's decision, shown at
            // the next Sync.
            connect(button, &QPushButton::clicked, this, [this, id, dialog] {
                if (auto* d = dialog()) Act(ui::user::Click(*d, id));
            });
            return button;
        }
        case ui::ControlKind::CheckBox:
        case ui::ControlKind::RadioButton: {
            // Both kinds share one handler. The click is reported, and the framework's check state
            // then comes back through Sync to set or clear the mark.
            QAbstractButton* button = control.Kind() == ui::ControlKind::CheckBox
                                          ? static_cast<QAbstractButton*>(new QCheckBox(this))
                                          : static_cast<QAbstractButton*>(new QRadioButton(this));
            // The framework keeps the radio groups; Qt's own grouping would disagree with it.
            button->setAutoExclusive(false);
            connect(button, &QAbstractButton::clicked, this, [this, id, dialog] {
                if (auto* d = dialog()) Act(ui::user::Click(*d, id));
            });
            return button;
        }
        case ui::ControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            // textEdited, unlike textChanged, fires only on user edits, so setText from
            // SyncControl is not reported; the whole text is sent on each keystroke.
            connect(edit, &QLineEdit::textEdited, this, [this, id, dialog](const QString& text) {
                if (auto* d = dialog()) Act(ui::user::Type(*d, id, FromQ(text)));
            });
            return edit;
        }
        case ui::ControlKind::ComboBox: {
            auto* combo = new QComboBox(this);
            // The size hint asks for room for four characters rather than the longest item; the
            // geometry itself still comes from the layout.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(4);
            combo->setEditable(static_cast<ui::CComboBox&>(control).HasEditField());
            // activated fires only when the user picks an item, not when setCurrentIndex changes
            // the selection.
            connect(combo, &QComboBox::activated, this, [this, id, dialog](int index) {
                if (auto* d = dialog()) Act(ui::user::Select(*d, id, index));
            });
            // Only an editable combo box has a line edit; typing in it is reported like typing in
            // an edit control.
            if (combo->lineEdit()) {
                connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, id, dialog](const QString& text) {
                    if (auto* d = dialog()) Act(ui::user::Type(*d, id, FromQ(text)));
                });
            }
            return combo;
        }
        case ui::ControlKind::ListBox: {
            auto* list = new QListWidget(this);
            // The item's row is the index the dialog knows, because SyncControl fills the list in
            // framework order.
            connect(list, &QListWidget::itemClicked, this, [this, id, dialog, list](QListWidgetItem* item) {
                if (auto* d = dialog()) Act(ui::user::Select(*d, id, list->row(item)));
            });
            return list;
        }
        case ui::ControlKind::ListView: {
            auto* view = new QTreeWidget(this);
            view->setRootIsDecorated(false);
            view->setUniformRowHeights(true);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->setAllColumnsShowFocus(true);
            // Rows are top-level items only (no root decoration, no children), so the top-level
            // index is the framework's row.
            connect(view, &QTreeWidget::itemClicked, this, [this, id, dialog, view](QTreeWidgetItem* item) {
                if (auto* d = dialog()) Act(ui::user::Select(*d, id, view->indexOfTopLevelItem(item)));
            });
            connect(view, &QTreeWidget::itemDoubleClicked, this, [this, id, dialog, view](QTreeWidgetItem* item) {
                if (auto* d = dialog()) Act(ui::user::DoubleClick(*d, id, view->indexOfTopLevelItem(item)));
            });
            // The arrow keys move the marked row: to the dialog that is the click on the row.
            connect(view, &QTreeWidget::currentItemChanged, this, [this, id, dialog, view](QTreeWidgetItem* item) {
                // A mouse click also changes the current item, and itemClicked already reports it,
                // so changes while a button is held are skipped. Changes while the view lacks
                // focus, and a null item when no row is current, are skipped too.
                if (!item || !view->hasFocus() || QApplication::mouseButtons() != Qt::NoButton) return;
                if (auto* d = dialog()) Act(ui::user::Select(*d, id, view->indexOfTopLevelItem(item)));
            });
            return view;
        }
        case ui::ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(this);
            bar->setTextVisible(false);
            return bar;
        }
        case ui::ControlKind::TrackBar: {
            auto* slider = new QSlider(Qt::Horizontal, this);
            slider->setTickPosition(QSlider::TicksBelow);
            // valueChanged fires on drags, arrow keys and page steps, and each position is
            // reported; the signal blocker keeps Sync's own setValue out.
            connect(slider, &QSlider::valueChanged, this, [this, id, dialog](int position) {
                if (auto* d = dialog()) Act(ui::user::Scroll(*d, id, position));
            });
            return slider;
        }
    }
    // Reached only for a kind not handled above; CreateWidgets then skips the control.
    return nullptr;
}

void CDialogWindow::Sync() {
    ui::CDialog* dialog = Dialog();
    if (!dialog) return;
    // From here to syncing_ = false, the handlers in CreateWidget ignore any widget signal that
    // gets through.
    syncing_ = true;
    QString caption = ToQ(dialog->Caption());
    if (windowTitle() != caption) setWindowTitle(caption);
    // Setting the icon again would tell the window system each time and wake this loop again.
    if (dialog->Icon() != 0 && dialog->Icon() != windowIconShown_) {
        // Remembering the handle avoids comparing QIcons, which never compare equal. A zero icon
        // leaves the current window icon in place.
        windowIconShown_ = dialog->Icon();
        setWindowIcon(IconOf(windowIconShown_));
    }
    for (const auto& control : dialog->Controls()) {
        // Controls without a widget are skipped.
        if (QWidget* widget = ControlWidget(control->Id())) SyncControl(*control, widget);
    }
    syncing_ = false;
    // Only the height follows the dialog: ShownHeight gives the units now shown, and the width
    // stays that of the template.
    QSize size = ToPixels(ui::Rect{0, 0, layout_.width, ui::ShownHeight(*dialog, layout_)}).size();
    if (size != this->size()) setFixedSize(size);
    // A visible, unminimised dialog placed at x = kScreen.width fails IsOnScreen, so its window is
    // hidden.
    bool shown = dialog->IsVisible() && !dialog->IsMinimized() && IsOnScreen(dialog->Position());
    if (shown != isVisible()) setVisible(shown);
}

void CDialogWindow::SyncControl(ui::CControl& control, QWidget* widget) {
    // Blocks the widget's own signals for the rest of this call; they are released when blocker
    // goes out of scope.
    QSignalBlocker blocker(widget);
    if (widget->isEnabled() != control.IsEnabled()) widget->setEnabled(control.IsEnabled());
    // isVisibleTo(this) reads the widget's own flag even while the whole window is hidden, where
    // isVisible would be false for every widget.
    if (widget->isVisibleTo(this) != control.IsVisible()) widget->setVisible(control.IsVisible());
    // Icon controls are QLabels too, so the kind decides between picture and text. The icon handle
    // is kept in a property so the pixmap is rebuilt only when it changes.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (control.Kind() == ui::ControlKind::Icon) {
            auto icon = static_cast<ui::CStatic&>(control).Icon();
            if (label->property("icon").toUInt() != icon) {
                label->setProperty("icon", icon);
                label->setPixmap(IconPixmap(icon));
            }
        } else {
            SetTextIfChanged(label, ToQ(control.Text()));
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        if (group->title() != ToQ(control.Text())) group->setTitle(ToQ(control.Text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Push buttons, check boxes and radio buttons all land here; only the checkable ones take
        // the framework's check state.
        SetTextIfChanged(button, ButtonText(control.Text()));
        // Relies on every control that got a QAbstractButton being a ui::CButton.
        bool checked = static_cast<ui::CButton&>(control).IsChecked();
        if (button->isCheckable() && button->isChecked() != checked) button->setChecked(checked);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        auto& field = static_cast<ui::CEdit&>(control);
        // Each of these setters puts the caret at the end and drops the selection: only a real
        // change may, or the user could not edit in the middle of the text.
        QLineEdit::EchoMode echo = field.IsMasked() ? QLineEdit::Password : QLineEdit::Normal;
        if (edit->echoMode() != echo) edit->setEchoMode(echo);
        if (edit->isReadOnly() != field.IsReadOnly()) edit->setReadOnly(field.IsReadOnly());
        // The framework's limit is clamped to 32767, QLineEdit's own default maximum, before it is
        // narrowed to int; a limit of 100 gives maxLength 100.
        int limit = static_cast<int>(std::min<size_t>(field.LimitText(), 32767));
        if (edit->maxLength() != limit) edit->setMaxLength(limit);
        SetTextIfChanged(edit, ToQ(field.Text()));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        auto& box = static_cast<ui::CComboBox&>(control);
        QStringList items = ItemTexts(box.Items());
        // Items are compared one by one, and the box is rebuilt only if any differ; clearing
        // resets the current item, which is set again just below from CurSel.
        bool same = combo->count() == items.size();
        for (int i = 0; same && i < items.size(); ++i) same = combo->itemText(i) == items[i];
        if (!same) {
            combo->clear();
            combo->addItems(items);
        }
        // Qt treats an index of -1 as no current item; the framework's value is passed through
        // unchanged.
        if (combo->currentIndex() != box.CurSel()) combo->setCurrentIndex(box.CurSel());
        // The edit text is set only when it differs, so the caret stays where the user is typing.
        if (combo->isEditable() && combo->currentText() != ToQ(box.Text())) combo->setEditText(ToQ(box.Text()));
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        auto& box = static_cast<ui::CListBox&>(control);
        QStringList items = ItemTexts(box.Items());
        bool same = list->count() == items.size();
        for (int i = 0; same && i < items.size(); ++i) same = list->item(i)->text() == items[i];
        if (!same) {
            list->clear();
            list->addItems(items);
        }
        // The row is set after the items so that it refers to the rebuilt list.
        if (list->currentRow() != box.CurSel()) list->setCurrentRow(box.CurSel());
    } else if (auto* view = qobject_cast<QTreeWidget*>(widget)) {
        auto& lv = static_cast<ui::CListView&>(control);
        // At least one column even when the framework has none, so rows still show their first
        // cell; the header is then hidden.
        int columns = std::max(1, lv.ColumnCount());
        QStringList titles;
        for (int c = 0; c < lv.ColumnCount(); ++c) titles.append(ToQ(lv.Column(c)->title));
        // The header is rebuilt when the column count, the first title, or the titles recorded at
        // the last rebuild in the "titles" property differ.
        if (view->columnCount() != columns || view->headerItem()->text(0) != (titles.isEmpty() ? QString() : titles[0]) ||
            view->property("titles").toStringList() != titles) {
            view->setColumnCount(columns);
            view->setHeaderLabels(titles);
            view->setProperty("titles", titles);
            view->setHeaderHidden(titles.isEmpty());
            for (int c = 0; c < lv.ColumnCount(); ++c) {
                // The framework's column width is taken at two thirds and converted as horizontal
                // dialog units: 90 becomes 60 units, which is (420+2)/4 = 105 pixels with baseX 7.
                view->setColumnWidth(c, ToPixels(ui::Rect{0, 0, lv.Column(c)->width * 2 / 3, 0}).width());
                view->headerItem()->setTextAlignment(c, ColumnAlignment(lv.Column(c)->align));
            }
        }
        while (view->topLevelItemCount() > lv.ItemCount()) delete view->takeTopLevelItem(view->topLevelItemCount() - 1);
        // Surplus rows were just removed from the end. Here missing rows are appended, and each
        // cell is set only where its text differs; cells beyond the column count are dropped.
        for (int row = 0; row < lv.ItemCount(); ++row) {
            QTreeWidgetItem* item = view->topLevelItem(row);
            if (!item) item = new QTreeWidgetItem(view);
            std::vector<std::u16string> cells = lv.RowCells(row);
            for (int c = 0; c < static_cast<int>(cells.size()) && c < columns; ++c) {
                if (item->text(c) != ToQ(cells[c])) item->setText(c, ToQ(cells[c]));
                if (const ui::ListColumn* column = lv.Column(c)) item->setTextAlignment(c, ColumnAlignment(column->align));
            }
            // Selection is copied per row; with SelectRows a row is always selected as a whole.
            if (item->isSelected() != lv.IsItemSelected(row)) item->setSelected(lv.IsItemSelected(row));
        }
    } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
        auto& range = static_cast<ui::CRangeControl&>(control);
        // setRange may clamp the current value, so the position is set after the range.
        if (bar->minimum() != range.RangeMin() || bar->maximum() != range.RangeMax()) {
            bar->setRange(range.RangeMin(), range.RangeMax());
        }
        if (bar->value() != range.Pos()) bar->setValue(range.Pos());
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        auto& range = static_cast<ui::CRangeControl&>(control);
        if (slider->minimum() != range.RangeMin() || slider->maximum() != range.RangeMax()) {
            slider->setRange(range.RangeMin(), range.RangeMax());
            // The tick interval and page step are a tenth of the range, at least 1: 0..100 gives
            // 10, while 0..5 gives 5/10 = 0, raised to 1.
            slider->setTickInterval(std::max(1, (range.RangeMax() - range.RangeMin()) / 10));
            slider->setPageStep(std::max(1, (range.RangeMax() - range.RangeMin()) / 10));
        }
        if (slider->value() != range.Pos()) slider->setValue(range.Pos());
    }
}

void CDialogWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only a change to the minimised state matters; other state changes and restores pass through.
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
    // The window decides what minimising means (the main window hides to the icon); the
    // desktop's own iconic state would leave it where nothing brings it back.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // The dialog then decides, and Sync reflects its IsMinimized by hiding the window.
    if (ui::CDialog* dialog = Dialog()) Act(ui::user::Minimize(*dialog));
}

void CDialogWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Opened centred on the window that opened it.
    if (QWidget* opener = parentWidget(); opener && !placed_) {
        placed_ = true;
        move(opener->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void CDialogWindow::closeEvent(QCloseEvent* event) {
    // The dialog decides whether it closes; its loop ending takes the window away.
    event->ignore();
    // Any close request from the window system becomes the dialog's Close action.
    if (ui::CDialog* dialog = Dialog()) Act(ui::user::Close(*dialog));
}

// The id of the control whose widget has the keyboard focus, or 0.
int CDialogWindow::FocusedControl() const {
    // focusWidget is the child that has, or last had, the focus in this window. Controls are
    // matched by pointer, and the result is 0 when the focus is on none of them.
    QWidget* focused = focusWidget();
    for (const auto& [id, widget] : widgets_) {
        if (widget == focused) return id;
    }
    return 0;
}

void CDialogWindow::keyPressEvent(QKeyEvent* event) {
    ui::CDialog* dialog = Dialog();
    // Return and Enter are both taken as Enter; without a dialog, every key goes to QWidget.
    if (dialog && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Enter clicks the push button that has the focus; otherwise the dialog's default button.
        int focused = FocusedControl();
        // A focused check box, edit or list falls through to the dialog's Enter, not a click.
        if (focused != 0 && qobject_cast<QPushButton*>(ControlWidget(focused))) {
            Act(ui::user::Click(*dialog, focused));
        } else {
            Act(ui::user::PressKey(*dialog, ui::Key::Enter));
        }
    } else if (dialog && event->key() == Qt::Key_Escape) {
        Act(ui::user::PressKey(*dialog, ui::Key::Escape));
    } else {
        // Other keys go to QWidget's handling, which passes them on to the parent.
        QWidget::keyPressEvent(event);
    }
}

}  // namespace kw::qt
