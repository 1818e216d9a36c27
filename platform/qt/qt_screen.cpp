/*
 * Drives the framework's dialogs through desktop windows and a notification-area icon, and can
 * wrap an inner input source that keeps receiving events and answers what the desktop does not.
 * Each Step syncs the windows with the framework, then either lets the inner source take a step
 * when it has input or waits for Qt events up to the next framework timer. Sync keeps windows_,
 * one CDialogWindow per running dialog keyed by handle, and drives each window's own Sync and the
 * tray icon. Message boxes and tray menus are shown with Qt when asked from the UI thread or from
 * the tray, and passed to the inner source otherwise. Attach records the UI thread, so it must run
 * before message boxes are answered.
 */
#include "platform/qt/qt_screen.h"

#include <poll.h>

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <thread>

#include "platform/qt/dialog_window.h"
#include "platform/qt/icons.h"
#include "platform/shell/notify_icon.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

namespace kw::qt {

namespace {

// The longest the windows wait before the framework looks at its queue again: work posted from
// other threads does not wake the windows.
constexpr int kLongestWaitMs = 50;

// Set by Attach and compared in AnswerMessageBox; a default-constructed id matches no thread.
std::thread::id g_uiThread;

QString ToQ(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon BoxIcon(ui::MessageBoxIcon icon) {
    switch (icon) {
        case ui::MessageBoxIcon::Information: return QMessageBox::Information;
        case ui::MessageBoxIcon::Question: return QMessageBox::Question;
        case ui::MessageBoxIcon::Warning: return QMessageBox::Warning;
        case ui::MessageBoxIcon::Error: return QMessageBox::Critical;
        case ui::MessageBoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

int AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Yes: return ui::IDYES;
        case QMessageBox::No: return ui::IDNO;
        // Any result other than Yes or No, Ok included, counts as OK.
        default: return ui::IDOK;
    }
}

}  // namespace

bool WriteWindowPicture(QWidget& window, const std::string& path) {
    QPixmap client = window.grab();
    QFont captionFont = window.font();
    captionFont.setBold(true);
    // The caption bar is the bold font's line height plus 10, so a 16-pixel line gives a 26-pixel
    // bar.
    const int bar = QFontMetrics(captionFont).height() + 10;
    const qreal ratio = client.devicePixelRatio();
    // Grabs are in device pixels, so sizes are divided by the ratio to get logical ones. The
    // picture adds a 1-pixel border on each side and the bar on top, so a 300 by 200 client with a
    // 26 bar gives 302 by 227.
    QImage picture(QSize(client.width() / ratio + 2, client.height() / ratio + bar + 1), QImage::Format_RGB32);
    picture.fill(window.palette().color(QPalette::Window));
    QPainter painter(&picture);
    QLinearGradient shade(0, 0, picture.width(), 0);
    shade.setColorAt(0, QColor(0x0A, 0x24, 0x6A));
    shade.setColorAt(1, QColor(0x3A, 0x6E, 0xA5));
    painter.fillRect(QRect(0, 0, picture.width(), bar), shade);
    int textLeft = 6;
    QIcon icon = window.windowIcon();
    if (!icon.isNull()) {
        // The icon is centred vertically in the bar, and the text then starts at 24 instead of 6.
        painter.drawPixmap(4, (bar - 16) / 2, icon.pixmap(16, 16));
        textLeft = 24;
    }
    painter.setFont(captionFont);
    painter.setPen(Qt::white);
    painter.drawText(QRect(textLeft, 0, picture.width() - textLeft - 4, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     window.windowTitle());
    // Drawing into a rectangle of logical size scales a high-density grab down to fit.
    painter.drawPixmap(QRect(1, bar, client.width() / ratio, client.height() / ratio), client);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    painter.end();
    return picture.save(QString::fromStdString(path), "PNG");
}

CQtScreen::CQtScreen(ScreenOptions options) : options_(std::move(options)) {
    // The tray icon exists from the start but stays hidden until SyncTray finds an icon to show.
    tray_ = std::make_unique<QSystemTrayIcon>();
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) { OnTrayActivated(reason); });
}

CQtScreen::~CQtScreen() {
    // The inner source is restored only if this screen is still the one registered, so a source
    // set since then is kept.
    if (ui::InputSource() == this) ui::SetInputSource(options_.inner);
}

void CQtScreen::Attach() {
    g_uiThread = std::this_thread::get_id();
    ui::SetInputSource(this);
}

// Without a callback, the inner source never counts as ended.
bool CQtScreen::InnerEnded() const { return options_.innerEnded && options_.innerEnded(); }

bool CQtScreen::InnerHasInput() const {
    // A negative fd cannot be polled, so the inner source is stepped every time.
    if (options_.innerFd < 0) return true;
    // On standard input, characters already read into cin's buffer are invisible to poll, so they
    // are checked first.
    if (options_.innerFd == 0 && std::cin.rdbuf()->in_avail() > 0) return true;
    pollfd waiter{options_.innerFd, POLLIN, 0};
    // A timeout of 0 makes poll return at once; a result above 0 means input is ready.
    return ::poll(&waiter, 1, 0) > 0;
}

CDialogWindow* CQtScreen::WindowOf(ui::WindowHandle dialog) const {
    auto found = windows_.find(dialog);
    return found == windows_.end() ? nullptr : found->second.get();
}

void CQtScreen::Sync() {
    for (auto it = windows_.begin(); it != windows_.end();) {
        auto* dialog = dynamic_cast<ui::CDialog*>(ui::FromHandle(it->first));
        // Erasing destroys the window, and its destructor detaches the windows it opened, which
        // stay in the map while their own dialogs run.
        it = dialog && dialog->IsRunning() ? std::next(it) : windows_.erase(it);
    }
    for (ui::CWnd* window : ui::ThreadWindows()) {
        auto* dialog = dynamic_cast<ui::CDialog*>(window);
        if (dialog && dialog->IsRunning() && !windows_.count(dialog->Handle())) {
            // The opener is the owner's window if the map already holds one; otherwise the dialog
            // opens as a top-level window.
            CDialogWindow* opener = dialog->Owner() ? WindowOf(dialog->Owner()->Handle()) : nullptr;
            windows_[dialog->Handle()] = std::make_unique<CDialogWindow>(*dialog, opener);
        }
    }
    for (auto& [handle, window] : windows_) {
        bool wasVisible = window->isVisible();
        window->Sync();
        // A window that has just appeared is brought to the front and given the focus.
        if (!wasVisible && window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
    }
    SyncTray();
}

void CQtScreen::SyncTray() {
    std::vector<shell::ShownIcon> icons = shell::NotificationIcons();
    if (icons.empty()) {
        if (tray_->isVisible()) tray_->hide();
        return;
    }
    // Only the last icon in the list is shown.
    const shell::ShownIcon& newest = icons.back();
    // Not a property of the tray icon: it has an "icon" property of its own, which a number
    // never matches, and setting the picture repaints the icon.
    if (trayIconShown_ != newest.icon) {
        trayIconShown_ = newest.icon;
        tray_->setIcon(IconOf(newest.icon));
    }
    if (tray_->toolTip() != ToQ(newest.tip)) tray_->setToolTip(ToQ(newest.tip));
    // Shown only once it has a picture, so a null icon is never displayed.
    if (!tray_->isVisible() && !tray_->icon().isNull()) tray_->show();
}

void CQtScreen::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    std::string refusal;
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            refusal = shell::UseIcon(shell::IconMouse::Click);
            break;
        case QSystemTrayIcon::DoubleClick:
            refusal = shell::UseIcon(shell::IconMouse::DoubleClick);
            break;
        case QSystemTrayIcon::Context:
            // Set before UseIcon, because the right click may make the framework ask for a menu at
            // once through ChooseMenuCommand, which reads this flag.
            menuFromWindow_ = true;
            refusal = shell::UseIcon(shell::IconMouse::RightClick);
            break;
        default:
            return;
    }
    if (!refusal.empty()) {
        // A refused click opens no menu; clearing the flag sends a later menu request to the inner
        // source.
        menuFromWindow_ = false;
        ui::ReportEvent("error: " + refusal);
    }
}

void CQtScreen::WaitForEvents(int timeoutMs) {
    // The single-shot timer bounds the wait: processEvents with WaitForMoreEvents returns once any
    // event, the timer's included, has been handled.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(std::max(0, timeoutMs));
    std::unique_ptr<QSocketNotifier> input;
    if (options_.inner && options_.innerFd >= 0) {
        // Input on the inner fd also ends the wait, so typed input is not held back for the full
        // timeout.
        input = std::make_unique<QSocketNotifier>(options_.innerFd, QSocketNotifier::Read);
        // Waking is all it is for: the inner source reads the input itself.
        QObject::connect(input.get(), &QSocketNotifier::activated, input.get(), [&input] { input->setEnabled(false); });
    }
    // The timer and the notifier are destroyed on return, so neither outlives this wait.
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool CQtScreen::Step() {
    // Sync first, so that new dialogs and changed state are on the screen before input is taken.
    Sync();
    if (options_.inner && InnerEnded()) return false;
    // The inner source gets its first step whether or not it has input, and after that only when
    // it has.
    if (options_.inner && (!steppedInner_ || InnerHasInput())) {
        steppedInner_ = true;
        bool more = options_.inner->Step();
        // Sync again so that what the inner step changed is shown, and processEvents lets the
        // windows repaint before the next step.
        Sync();
        QApplication::processEvents();
        return more;
    }
    int64_t untilTimer = ui::MsUntilNextTimer();
    // The wait is the time to the next framework timer, capped at 50 ms: a timer 120 ms away waits
    // 50, one 10 ms away waits 10, and no timer (negative) waits 50.
    WaitForEvents(untilTimer < 0 ? kLongestWaitMs : static_cast<int>(std::min<int64_t>(untilTimer, kLongestWaitMs)));
    return true;
}

int CQtScreen::AnswerMessageBox(const ui::MessageBoxRequest& box) {
    auto fromInner = [&] { return options_.inner ? options_.inner->AnswerMessageBox(box) : ui::FirstButton(box.buttons); };
    // Qt widgets may be used only from the UI thread, so requests from other threads go to the
    // inner source or take the first button.
    if (std::this_thread::get_id() != g_uiThread) return fromInner();
    QWidget* owner = nullptr;
    if (ui::CDialog* active = ui::ActiveDialog()) {
        CDialogWindow* window = WindowOf(active->Handle());
        // The box is parented to the active dialog's window only when that window is showing;
        // otherwise it has no parent.
        if (window && window->isVisible()) owner = window;
    }
    bool yesNo = box.buttons == ui::MessageBoxButtons::YesNo;
    QMessageBox shown(BoxIcon(box.icon), ToQ(box.caption), ToQ(box.text),
                      yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    // Modal to its window alone: the notification-area icon stays usable.
    shown.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    shown.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    // A pending snapshot path is used once: the box is shown, painted and captured, and the path
    // is cleared.
    if (!boxSnapPath_.empty()) {
        shown.show();
        QApplication::processEvents();
        if (!WriteWindowPicture(shown, boxSnapPath_)) ui::ReportEvent("error: cannot write " + boxSnapPath_);
        boxSnapPath_.clear();
    }
    // With no user at the screen, the box is only displayed while the inner source chooses the
    // answer; it goes away when shown leaves scope.
    if (!options_.interactive && options_.inner) {
        shown.show();
        QApplication::processEvents();
        return fromInner();
    }
    // shownBox_ points at this stack object only while exec runs, so that Snap can capture the
    // open box.
    shownBox_ = &shown;
    int button = shown.exec();
    shownBox_ = nullptr;
    return AnswerOf(button);
}

int CQtScreen::ChooseMenuCommand(const std::vector<ui::MenuEntry>& entries) {
    // Only a menu asked for by a right click on the tray is shown here; any other request goes to
    // the inner source, or gives 0 without one.
    if (!menuFromWindow_) return options_.inner ? options_.inner->ChooseMenuCommand(entries) : 0;
    menuFromWindow_ = false;
    QMenu menu;
    for (const ui::MenuEntry& entry : entries) {
        // '&' is doubled so that it shows as a character, not as an access-key mark.
        QAction* action = menu.addAction(ToQ(entry.text).replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setData(entry.command);
        if (entry.isDefault) menu.setDefaultAction(action);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    // Dismissing the menu gives 0.
    return chosen ? chosen->data().toInt() : 0;
}

void CQtScreen::OnEvent(const std::string& line) {
    if (options_.inner) options_.inner->OnEvent(line);
}

void CQtScreen::OnFrameEvent(const std::string& line) {
    if (options_.inner) options_.inner->OnFrameEvent(line);
}

void CQtScreen::OnDialogOpened(ui::CDialog& dialog) {
    Sync();
    if (options_.inner) options_.inner->OnDialogOpened(dialog);
}

std::string CQtScreen::Snap(const std::string& path) {
    if (path.empty()) return "snap takes a file name";
    Sync();
    // An open message box takes precedence over the active dialog.
    QWidget* window = shownBox_;
    if (!window) {
        ui::CDialog* active = ui::ActiveDialog();
        if (!active) return "no active window";
        window = WindowOf(active->Handle());
    }
    if (!window || !window->isVisible()) return "the active window is not on the screen";
    // Pending paint events are processed so that the picture shows the state Sync just set.
    QApplication::processEvents();
    if (!WriteWindowPicture(*window, path)) return "cannot write " + path;
    return {};
}

std::string CQtScreen::Where(std::optional<int> control, std::string& line) {
    Sync();
    QApplication::processEvents();
    ui::CDialog* active = ui::ActiveDialog();
    CDialogWindow* window = active ? WindowOf(active->Handle()) : nullptr;
    if (!window || !window->isVisible()) return "the active window is not on the screen";
    // Without a control, the whole window is located.
    QWidget* widget = control ? window->ControlWidget(*control) : window;
    if (!widget) return "no control " + std::to_string(*control) + " in the active window";
    if (!widget->isVisible()) return "control " + std::to_string(*control) + " is not on the screen";
    // The top-left corner in global screen coordinates, with the widget's size.
    QRect place(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    // Control 5 at (100, 200), 75 by 23 pixels, gives "where: 5 100 200 75 23 window=0x" followed
    // by the native window id in hex.
    line = QStringLiteral("where: %1 %2 %3 %4 %5 window=0x%6")
               .arg(control ? QString::number(*control) : QStringLiteral("window"))
               .arg(place.x())
               .arg(place.y())
               .arg(place.width())
               .arg(place.height())
               .arg(window->winId(), 0, 16)
               .toStdString();
    // An empty string means success; every other return is a message for the caller.
    return {};
}

}  // namespace kw::qt
