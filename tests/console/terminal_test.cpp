// The built program with a person at a pseudo-terminal: text beyond ASCII typed whole, Ctrl-C
// clearing the line and, on an empty line, performing Exit, help wrapped to the terminal, the
// form of a command shown for a wrong number of words, and standard output sent elsewhere.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/test_env.h"

namespace kwtest {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr unsigned short kColumns = 60;
constexpr char kCtrlC = '\x03';

// The screen's text without the terminal's control sequences, split into lines.
std::vector<std::string> ScreenLines(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\033') {
            // CSI: ESC [ parameters final-byte
            if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                i += 2;
                while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
            }
            continue;
        }
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        if (bytes[i] == '\r') {
            text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);  // back to the line's start
            continue;
        }
        if (bytes[i] == '\a' || bytes[i] == '\b') continue;
        text += bytes[i];
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// KWConfig on a pseudo-terminal of kColumns columns; standard output on the terminal too, or in
// a file.
class TerminalProgram {
public:
    TerminalProgram(const TempDir& root, const std::string& outputFile = "") {
        ::signal(SIGPIPE, SIG_IGN);
        winsize size{};
        size.ws_row = 40;
        size.ws_col = kColumns;
        pid_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            ::setenv("KWCONFIG_ROOT", root.path().c_str(), 1);
            ::setenv("KWWLAN_LOG", root.File("calls.log").c_str(), 1);
            ::unsetenv("KWWLAN_WORLD");
            ::unsetenv("LANG");
            ::unsetenv("LC_ALL");
            ::unsetenv("LC_CTYPE");
            if (!outputFile.empty()) {
                int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ::dup2(out, STDOUT_FILENO);
            }
            std::string program = std::string(KW_TEST_BINARY_DIR) + "/KWConfig";
            ::execl(program.c_str(), program.c_str(), "--console", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~TerminalProgram() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(terminal_);
    }
    void Type(const std::string& keys) {
        ASSERT_EQ(::write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Reads what the program shows until the screen holds text, for at most ms.
    bool WaitFor(const std::string& text, int ms = 8000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (screen_.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd waiter{terminal_, POLLIN, 0};
            if (::poll(&waiter, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            ssize_t n = ::read(terminal_, buffer, sizeof buffer);
            if (n <= 0) return false;
            screen_.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    int WaitForExit() {
        // The terminal is drained meanwhile, so a program printing as it ends never blocks.
        for (int i = 0; i < 2000; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            WaitFor("\x01never\x01", 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    // Gives the command every half second until the screen holds text (the window fills in as
    // the adapter opens and the first scan ends, in real time).
    bool RepeatUntil(const std::string& command, const std::string& text) {
        for (int i = 0; i < 30; ++i) {
            Type(command);
            if (WaitFor(text, 500)) return true;
        }
        return false;
    }
    std::vector<std::string> Lines() const { return ScreenLines(screen_); }
    const std::string& Screen() const { return screen_; }

private:
    pid_t pid_ = -1;
    int terminal_ = -1;
    bool exited_ = false;
    std::string screen_;
};

class TerminalTest : public IsolatedTest {
protected:
    std::vector<std::string> CallLog() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadFileBytes(root_.File("calls.log")));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(TerminalTest, TypingEditingHelpAndCtrlCAsAPersonUsesThem) {
    TerminalProgram program(root_);
    ASSERT_TRUE(program.WaitFor("window: open"));
    program.Type("tray dblclick\n");
    ASSERT_TRUE(program.RepeatUntil("get 1180\n", "1180 button \"More Setting...\"\r\n"));
    program.Type("click 1180\nclick 1020\nclick 1235\n");
    ASSERT_TRUE(program.WaitFor("1020 button \"Apply\""));
    // Ctrl-C throws away the half-typed line and nothing else.
    // The key waits for the line to show, as a person's would: the terminal flushes what the
    // program has not read when it turns Ctrl-C into a signal.
    program.Type("type 1016 Wrong");
    ASSERT_TRUE(program.WaitFor("Wrong"));
    program.Type(std::string(1, kCtrlC));
    ASSERT_TRUE(program.WaitFor("^C"));
    program.Type("type 1016 Caf\xC3\xA9 \xE2\x82\xAC\nget 1016\n");
    ASSERT_TRUE(program.WaitFor("1016 edit \"Caf\xC3\xA9 \xE2\x82\xAC\"")) << program.Screen();
    program.Type("select 1016\nhelp\n");
    ASSERT_TRUE(program.WaitFor("snap [box] FILE"));
    ASSERT_TRUE(program.WaitFor("> "));
    // On an empty line Ctrl-C is Exit.
    program.Type(std::string(1, kCtrlC));
    EXPECT_EQ(program.WaitForExit(), 0);

    auto lines = program.Lines();
    EXPECT_THAT(lines, Contains("error: usage: select ID N"));
    // Every line of help fits the terminal; a summary goes on under its own column.
    size_t helpLines = 0, continued = 0;
    for (const auto& line : lines) {
        if (line.rfind("tray click|dblclick", 0) == 0 || line.rfind(std::string(36, ' '), 0) == 0) {
            ++helpLines;
            EXPECT_LE(line.size(), kColumns) << line;
            continued += line.rfind(std::string(36, ' '), 0) == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(continued, 0u);
    EXPECT_GT(helpLines, continued);
    // Exit was performed: the driver's extra requests let go and the adapter handed back.
    auto calls = CallLog();
    auto release = std::find(calls.rbegin(), calls.rend(), "SetWL_KWUseKWXOidState(0) = 0");
    ASSERT_NE(release, calls.rend());
    EXPECT_THAT(std::vector<std::string>(calls.rbegin(), release), Contains(::testing::StartsWith("SetWL_WZCStatus(0)")));
    // The shell's prompt would start on a line of its own.
    EXPECT_EQ(program.Screen().back(), '\n');
}

TEST_F(TerminalTest, CommandsRunWhenStandardOutputGoesToAFile) {
    const std::string output = root_.File("out.txt");
    TerminalProgram program(root_, output);
    ASSERT_TRUE(program.WaitFor("> "));
    program.Type("tray dblclick\nget 1181\nquit\n");
    EXPECT_EQ(program.WaitForExit(), 0);
    std::string written = ReadFileBytes(output);
    EXPECT_THAT(written, HasSubstr("\n1181 combo \""));
    EXPECT_THAT(written, HasSubstr("window: close"));
    // The editing is drawn on the terminal alone: the file has the lines and nothing else.
    EXPECT_THAT(written, Not(HasSubstr("\033")));
    EXPECT_THAT(written, Not(HasSubstr("> ")));
}

}  // namespace
}  // namespace kwtest
