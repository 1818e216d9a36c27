// The built program's windows on a real X server with a window manager and a notification area
// (Xvfb, openbox, trayer), driven as a person drives them: the mouse and the keys through the X
// server (xdotool), the console only to walk to the place under test. What happened is read
// from the hive, the call log and the window tree.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

namespace kwtest {
namespace {

using ::testing::HasSubstr;

using Clock = std::chrono::steady_clock;

// A child process with its standard input and output as pipes (either may be left alone).
class Child {
public:
    Child(const std::vector<std::string>& argv, bool pipes) {
        int in[2] = {-1, -1}, out[2] = {-1, -1};
        if (pipes && (::pipe(in) != 0 || ::pipe(out) != 0)) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (pipes) {
                ::dup2(in[0], STDIN_FILENO);
                ::dup2(out[1], STDOUT_FILENO);
                ::dup2(out[1], STDERR_FILENO);
            } else {
                int null = ::open("/dev/null", O_RDWR);
                ::dup2(null, STDIN_FILENO);
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
            ::setpgid(0, 0);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        if (pipes) {
            ::close(in[0]);
            ::close(out[1]);
            input_ = in[1];
            output_ = out[0];
        }
    }
    ~Child() {
        if (input_ >= 0) ::close(input_);
        if (output_ >= 0) ::close(output_);
        if (pid_ > 0 && !ended_) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void Send(const std::string& line) {
        std::string text = line + "\n";
        ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size())) << "the program has ended";
    }
    // The first line from here on that starts with prefix, or empty after ms.
    std::string WaitForLine(const std::string& prefix, int ms = 10000) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (true) {
            for (; seen_ < lines_.size(); ++seen_) {
                if (lines_[seen_].rfind(prefix, 0) == 0) return lines_[seen_++];
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0 || !ReadSome(static_cast<int>(left))) return {};
        }
    }
    int WaitForExit(int ms = 15000) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            ReadSome(20);
        }
        return -1;
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    pid_t Pid() const { return pid_; }

private:
    bool ReadSome(int ms) {
        if (output_ < 0) return false;
        pollfd waiter{output_, POLLIN, 0};
        if (::poll(&waiter, 1, ms) <= 0) return true;
        char buffer[4096];
        ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
            return true;
        }
        partial_.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1)) {
            lines_.push_back(partial_.substr(0, end));
        }
        return true;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool ended_ = false;
    std::string partial_;
    std::vector<std::string> lines_;
    size_t seen_ = 0;
};

std::string Shell(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    ::pclose(pipe);
    return output;
}

struct Place {
    int x = 0, y = 0, width = 0, height = 0;
    std::string window;  // the X window id of the dialog, 0x…
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

// A "where:" line of the program.
std::optional<Place> ParsePlace(const std::string& line) {
    std::smatch m;
    static const std::regex pattern(R"(where: \S+ (-?\d+) (-?\d+) (\d+) (\d+) window=(0x[0-9a-f]+))");
    if (!std::regex_match(line, m, pattern)) return std::nullopt;
    return Place{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), m[5]};
}

class DesktopTest : public IsolatedTest {
protected:
    // Each test gets its own server, window manager and tray: a failure to start them is a failure
    // of the test, never a skip.
    void SetUp() override {
        IsolatedTest::SetUp();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::string fd = std::to_string(fds[1]);
        server_ = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, false);
        ::close(fds[1]);
        // Xvfb writes the number of the display it took to the descriptor it was given.
        std::string number;
        char c;
        pollfd waiter{fds[0], POLLIN, 0};
        while (::poll(&waiter, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        manager_ = std::make_unique<Child>(std::vector<std::string>{"openbox"}, false);
        ASSERT_TRUE(WaitInRealTime([] { return Shell("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; }, 15000));
        tray_ = std::make_unique<Child>(std::vector<std::string>{"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "24"}, false);
        ASSERT_TRUE(WaitInRealTime([] { return !Shell("xdotool search --classname trayer").empty(); }, 15000));
    }
    void TearDown() override {
        program_.reset();
        tray_.reset();
        manager_.reset();
        server_.reset();
        ::unsetenv("DISPLAY");
        IsolatedTest::TearDown();
    }

    // Starts the program with its console on a pipe, beside its windows.
    void Start() {
        ::setenv("KWWLAN_LOG", root_.File("calls.log").c_str(), 1);
        ::unsetenv("KWWLAN_WORLD");
        ::unsetenv("QT_QPA_PLATFORM");
        program_ = std::make_unique<Child>(std::vector<std::string>{std::string(KW_TEST_BINARY_DIR) + "/KWConfig"}, true);
        ASSERT_FALSE(program_->WaitForLine("window: open").empty());
    }
    // Ticks until the adapter is open and the first scan is in; then opens the main window.
    void OpenMainWindow() {
        Send("tick 6");
        Send("tray dblclick");
        ASSERT_TRUE(Settled());
    }
    // Where the active window or its control is once the window manager has placed the window:
    // the same place twice, away from the corner where a window starts.
    std::optional<Place> Settled(const std::string& what = "") {
        std::optional<Place> last, now;
        bool settled = WaitInRealTime([&] {
            now = Where(what);
            bool same = now && last && now->x == last->x && now->y == last->y && (now->x > 0 || now->y > 0);
            last = now;
            return same;
        });
        return settled ? now : std::nullopt;
    }
    void Send(const std::string& line) { program_->Send(line); }
    std::optional<Place> Where(const std::string& what = "") {
        Send(what.empty() ? "where" : "where " + what);
        std::string line = program_->WaitForLine(what.empty() ? "where: window" : "where: " + what, 3000);
        if (line.empty()) line = program_->WaitForLine("error:", 10);
        return ParsePlace(line);
    }
    static void XDo(const std::string& args) { Shell("xdotool " + args); }
    // The notification-area icon's centre, from the window tree: the program's small window in the tray.
    static std::optional<std::pair<int, int>> TrayIcon() {
        std::istringstream tree(Shell("xwininfo -root -tree"));
        static const std::regex icon(R"x("KWConfig": \("KWConfig" "KWConfig"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))x");
        for (std::string line; std::getline(tree, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, icon)) continue;
            int width = std::stoi(m[1]), height = std::stoi(m[2]);
            if (width > 1 && width <= 64) return std::make_pair(std::stoi(m[3]) + width / 2, std::stoi(m[4]) + height / 2);
        }
        return std::nullopt;
    }
    static bool IsViewable(const std::string& window) {
        return Shell("xwininfo -id " + window).find("Map State: IsViewable") != std::string::npos;
    }
    // The registry's user hive as text (UTF-16 there; the values looked for are ASCII).
    std::string UserHive() const {
        std::string bytes = ReadFileBytes(root_.File("HKCU.reg")), text;
        for (char c : bytes) {
            if (c != '\0') text += c;
        }
        return text;
    }
    std::string CallLog() const { return ReadFileBytes(root_.File("calls.log")); }

    // Everything the program printed, for a failure's message.
    std::string Printed() const {
        std::string text;
        for (const auto& line : program_->Lines()) text += line + "\n";
        return text;
    }

    std::unique_ptr<Child> server_, manager_, tray_, program_;
};

// Enter clicks the push button that has the focus: Apply keeps the typed pass phrase and the
// join goes on with it. The dialog belongs to the main window.
TEST_F(DesktopTest, ReturnOnAFocusedApplyStoresThePassPhrase) {
    Start();
    OpenMainWindow();
    auto main = Settled();
    ASSERT_TRUE(main);
    Send("answer no");
    Send("dblclick 1243 3");  // HomeWPA2
    ASSERT_FALSE(program_->WaitForLine("window: open \"WPA Setting").empty()) << Printed();
    Send("click 1510");
    Send("type 1521 correct horse battery");
    auto apply = Settled("1510");
    ASSERT_TRUE(apply);
    EXPECT_THAT(Shell("xprop -id " + apply->window + " WM_TRANSIENT_FOR"), HasSubstr(main->window.substr(2)));
    // Pressed and let go away from it: the button takes the focus without a click.
    XDo("mousemove " + std::to_string(apply->CentreX()) + " " + std::to_string(apply->CentreY()) +
        " mousedown 1 mousemove_relative -- 0 -300 mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    XDo("key Return");
    // Applied: the dialog stays, back to viewing; the close box then ends it.
    ASSERT_TRUE(WaitInRealTime([this] {
        Send("get 1510");
        return program_->WaitForLine("1510 button", 500) == "1510 button \"Change\"";
    })) << Printed();
    Send("close");
    ASSERT_FALSE(program_->WaitForLine("window: close \"WPA Setting").empty());
    Send("tick 4");
    Send("quit");
    EXPECT_EQ(program_->WaitForExit(), 0);
    EXPECT_THAT(UserHive(), HasSubstr("\"Dot1xPassphrase\"=\"correct horse battery\""));
    EXPECT_THAT(CallLog(), HasSubstr("WriteOid(0xFF12FF1D"));  // a key was installed
}

// Editing in place: the caret stays where the user put it while the windows refresh.
TEST_F(DesktopTest, TypingInTheMiddleOfAFieldKeepsTheRest) {
    Start();
    OpenMainWindow();
    Send("click 1180");
    ASSERT_FALSE(program_->WaitForLine("window: open \"More Setting").empty());
    Send("click 1020");
    Send("click 1235");
    Send("type 1016 HelloWorld");
    auto field = Settled("1016");
    ASSERT_TRUE(field);
    XDo("mousemove " + std::to_string(field->CentreX()) + " " + std::to_string(field->CentreY()) + " click 1");
    XDo("key Home Right Right Right Right Right");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // several refreshes of the window
    XDo("type XY");
    ASSERT_TRUE(WaitInRealTime([this] {
        Send("get 1016");
        return program_->WaitForLine("1016 edit", 500) == "1016 edit \"HelloXYWorld\"";
    }));
    Send("quit");
    EXPECT_EQ(program_->WaitForExit(), 0);
}

// The icon and its menu work while a dialog is open: Exit from the menu ends the program as Exit
// does, handing the adapter back.
TEST_F(DesktopTest, TheTrayMenuExitsWhileADialogIsOpen) {
    Start();
    OpenMainWindow();
    Send("click 1180");
    ASSERT_FALSE(program_->WaitForLine("window: open \"More Setting").empty());
    ASSERT_TRUE(Where());
    auto icon = TrayIcon();
    ASSERT_TRUE(icon);
    XDo("mousemove " + std::to_string(icon->first) + " " + std::to_string(icon->second) + " click 3");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    XDo("key Down Down Return");
    EXPECT_EQ(program_->WaitForExit(), 0);
    EXPECT_THAT(CallLog(), HasSubstr("SetWL_KWUseKWXOidState(0) = 0\n"));
    std::string calls = CallLog();
    EXPECT_NE(calls.find("SetWL_WZCStatus(0)", calls.rfind("SetWL_KWUseKWXOidState(0) = 0")), std::string::npos);
}

// The survey list from the keyboard: the arrow keys move the marked row and the panel follows,
// as it does for a click on that row.
TEST_F(DesktopTest, TheArrowKeysMoveThroughTheNetworks) {
    Start();
    OpenMainWindow();
    auto list = Settled("1243");
    ASSERT_TRUE(list);
    // The first row, just below the column titles.
    XDo("mousemove " + std::to_string(list->x + 40) + " " + std::to_string(list->y + 28) + " click 1");
    XDo("key Down Down");
    std::string byKeys;
    ASSERT_TRUE(WaitInRealTime([&] {
        Send("get 1191");
        byKeys = program_->WaitForLine("1191 label", 500);
        return std::regex_match(byKeys, std::regex(R"(1191 label "([0-9A-F]{2} ){5}[0-9A-F]{2}")"));  // a BSSID
    }));
    Send("select 1243 2");
    Send("get 1191");
    EXPECT_EQ(program_->WaitForLine("1191 label"), byKeys);
    Send("select 1243 0");
    Send("get 1191");
    EXPECT_NE(program_->WaitForLine("1191 label"), byKeys);
    Send("quit");
    EXPECT_EQ(program_->WaitForExit(), 0);
}

// Minimising hides the main window to the icon (it does not become an icon nobody can reach);
// a double click on the icon brings it back.
TEST_F(DesktopTest, MinimiseHidesToTheIconAndTheIconBringsItBack) {
    Start();
    OpenMainWindow();
    auto main = Where();
    ASSERT_TRUE(main);
    ASSERT_TRUE(IsViewable(main->window));
    XDo("windowminimize " + main->window);
    // The window manager makes it iconic first; the program then takes it off the screen.
    EXPECT_TRUE(WaitInRealTime([&] {
        return !IsViewable(main->window) && Shell("xprop -id " + main->window + " WM_STATE").find("Iconic") == std::string::npos;
    }));
    auto icon = TrayIcon();
    ASSERT_TRUE(icon);
    XDo("mousemove " + std::to_string(icon->first) + " " + std::to_string(icon->second) + " click --repeat 2 --delay 80 1");
    EXPECT_TRUE(WaitInRealTime([&] { return IsViewable(main->window); }));
    Send("quit");
    EXPECT_EQ(program_->WaitForExit(), 0);
}

}  // namespace
}  // namespace kwtest
