/*
 * Starts the program: it checks the state root, decides whether windows are shown, builds a
 * console on standard input, registers the sim, snap and where commands, and then hands over to
 * the app's start-up and main window. Windows are shown only when Qt is built in, --console is
 * absent and HasDisplay finds a desktop. With windows, the Qt screen reads the console's input
 * itself, unless standard input is a non-terminal character device; in that case the windows are
 * the only input and virtual time is turned off. While the main window runs, the end of input
 * posts Exit to it, and that handler is cleared once the window returns.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console/console.h"
#include "platform/paths.h"
#include "platform/shell/window_lookup.h"
#include "platform/text.h"
#include "platform/ui/window.h"
#include "src/app/console_commands.h"
#include "src/app/kwconfig_app.h"
#include "src/mainwnd/tray_icon.h"

#ifdef KW_HAVE_QT
#include <QApplication>

#include "platform/qt/qt_screen.h"
#endif

namespace {

// The flag keeps Qt from starting, and every copy of it is dropped from the arguments the app
// receives.
constexpr char kConsoleOnlyFlag[] = "--console";
constexpr char kSnapForm[] = "snap [box] FILE";
constexpr char kSnapSummary[] =
    "write a PNG picture of the active window to FILE; with box, of the next message box as it appears";
constexpr char kWhereForm[] = "where [ID]";
constexpr char kWhereSummary[] =
    "where the active window, or its control ID, is on the screen: x, y, width and height in pixels";

// A variable that is set but empty counts as unset.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// A desktop to draw on; an explicit Qt platform (such as offscreen) counts as one.
[[maybe_unused]] bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"); }

// Standard input that can never give a line, as a desktop launcher leaves it.
bool InputIsNullDevice() {
    // True only for a character device that is not a terminal, such as the null device; a pipe or
    // a file still counts as input.
    struct stat info {};
    return !kw::console::CConsole::IsTerminal(STDIN_FILENO) && ::fstat(STDIN_FILENO, &info) == 0 &&
           S_ISCHR(info.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    // A non-empty problem text ends the program with status 1 before any console or window exists.
    if (std::string problem = kw::StateRootProblem(); !problem.empty()) {
        std::cerr << problem << '\n';
        return 1;
    }
    // Any position after argv[0] counts, so "prog x --console" is console-only too.
    bool consoleOnly = std::any_of(argv + 1, argv + argc, [](const char* arg) { return std::string(arg) == kConsoleOnlyFlag; });
    bool windows = false;
#ifdef KW_HAVE_QT
    windows = !consoleOnly && HasDisplay();
    std::unique_ptr<QApplication> qtApp;
    // Qt may remove its own options from argc and argv, and args is copied from what is left
    // afterwards.
    if (windows) qtApp = std::make_unique<QApplication>(argc, argv);
#endif
    std::vector<std::string> args;
    // argv[0] is kept, so the app receives the program path first.
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) != kConsoleOnlyFlag) args.emplace_back(argv[i]);
    }

    // Without windows, input is always read; the only case that skips it is windows together with
    // a null-device standard input.
    bool readsInput = !(windows && InputIsNullDevice());
    // Beside the windows the console is read only when the input shows data; a line that stdio had
    // already taken into its buffer would wait there unseen until more input came.
    if (windows && readsInput) std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::unique_ptr<kw::console::CConsole> console;
    // A terminal is read through its descriptor, and anything else through std::cin.
    if (kw::console::CConsole::IsTerminal(STDIN_FILENO)) {
        console = std::make_unique<kw::console::CConsole>(STDIN_FILENO, std::cout);
    } else {
        console = std::make_unique<kw::console::CConsole>(std::cin, std::cout);
    }
    console->Attach();
    // The sim command's output lines go through the console, and its error text, empty or not, is
    // returned for the console to report.
    console->RegisterCommand("sim", kw::kSimCommandForm, kw::kSimCommandSummary,
                             [&console](const std::vector<std::string>& args) {
                                 std::vector<std::string> output;
                                 std::string error = kw::RunSimCommand(args, output);
                                 for (const auto& line : output) console->PrintLine(line);
                                 return error;
                             });

#ifdef KW_HAVE_QT
    std::unique_ptr<kw::qt::CQtScreen> screen;
    if (windows) {
        kw::qt::ScreenOptions options;
        if (readsInput) {
            // The screen reads the console's input itself through the descriptor and asks
            // innerEnded whether that input has finished.
            options.inner = console.get();
            options.innerEnded = [&console] { return console->InputEnded(); };
            options.innerFd = STDIN_FILENO;
            // Only a terminal makes the screen interactive here; piped input is replayed, not
            // typed.
            options.interactive = kw::console::CConsole::IsTerminal(STDIN_FILENO);
        } else {
            // Nobody types: the windows are the only input, in real time.
            options.interactive = true;
            kw::clock::UseVirtualTime(false);
        }
        screen = std::make_unique<kw::qt::CQtScreen>(options);
        screen->Attach();
    }
#endif
    // Accepts "FILE" or "box FILE": ["box","a.png"] gives box true and size 2; ["box"] alone gives
    // box false and size 1, so it names a file called box.
    console->RegisterCommand("snap", kSnapForm, kSnapSummary, [&](const std::vector<std::string>& words) -> std::string {
        bool box = words.size() == 2 && words[0] == "box";
        if (words.size() != (box ? 2u : 1u)) return std::string("usage: ") + kSnapForm;
#ifdef KW_HAVE_QT
        if (screen) {
            if (!box) return screen->Snap(words[0]);
            // The picture is taken later, when the next message box appears, so success is
            // reported at once.
            screen->SnapNextMessageBox(words[1]);
            return {};
        }
#endif
        return "no windows to take a picture of: the program runs without a display";
    });
    // The optional ID must be all decimal digits: "x1" or "-3" is rejected, and so is a digit
    // string for which ParseStoredInt gives no value.
    console->RegisterCommand("where", kWhereForm, kWhereSummary, [&](const std::vector<std::string>& words) -> std::string {
        if (words.size() > 1) return std::string("usage: ") + kWhereForm;
        std::optional<int> id;
        if (!words.empty()) {
            bool digits = words[0].find_first_not_of("0123456789") == std::string::npos;
            if (digits) id = kw::ParseStoredInt(std::string_view(words[0]));
            if (!id) return "not a control id: " + words[0];
        }
#ifdef KW_HAVE_QT
        if (screen) {
            std::string line;
            std::string error = screen->Where(id, line);
            if (error.empty()) console->PrintLine(line);
            return error;
        }
#endif
        return "no windows on a screen: the program runs without a display";
    });

    // The app is given a way to ask whether a window with a given caption already exists.
    kw::CKWConfigApp app([](const std::u16string& caption) { return kw::shell::FindWindowByCaption(caption).has_value(); });
    // When start-up declines to go on, the program ends with status 0 and no main window.
    if (!app.StartUp(args, kw::ExecutablePath())) return 0;

    app.RunMainWindow([&console](kw::ui::CWnd& mainWindow) {
        // End of input (or "quit") is the user choosing Exit. The window gets its handle only when
        // its modal loop starts, so the handle is looked up when the input ends.
        console->SetEndOfInputHandler([&mainWindow] {
            // Posts the same command a Clicked Exit item sends, so ending input closes the program
            // the way the menu does.
            kw::ui::PostMessage(mainWindow.Handle(), kw::ui::kMsgCommand, kw::kCmdExit,
                                static_cast<intptr_t>(kw::ui::Notify::Clicked));
        });
    });
    // Cleared after the window returns, because the handler holds a reference to the main window.
    console->SetEndOfInputHandler(nullptr);
    return 0;
}
