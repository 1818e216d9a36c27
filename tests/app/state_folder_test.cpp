// The program refuses a state folder it cannot use, in words and with its exit code, and tells
// the user of a save that failed in the folder it uses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/test_env.h"

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

// The console alone, reading script (nothing when empty).
ProgramRun RunProgram(const std::string& root, const std::string& script = "") {
    std::string input = script.empty() ? "</dev/null" : "<<'EOF'\n" + script + "EOF\n";
    std::string command = "KWCONFIG_ROOT='" + root + "' '" KW_TEST_BINARY_DIR "/KWConfig' --console 2>&1 " + input;
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) run.output.append(buffer, n);
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(StateFolder, UnusableRootIsNamedAndTheProgramFails) {
    kwtest::TempDir dir;
    const std::string file = dir.Write("plain", "x");
    const std::string shared = dir.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    for (const std::string& root : {file, file + "/below", shared}) {
        ProgramRun run = RunProgram(root);
        EXPECT_NE(run.exitCode, 0) << root;
        EXPECT_NE(run.output.find("state folder " + root + " cannot be used"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("window:"), std::string::npos) << run.output;
    }
}

// The lock cannot be had: the save at start-up fails, and the user sees a message box with the
// program's title that names the file and the cause. The program goes on.
TEST(StateFolder, ASaveThatFailsIsShownInAMessageBox) {
    kwtest::TempDir root;
    const std::string lock = root.File("HKCU.reg.lock");
    ASSERT_EQ(::symlink(root.File("elsewhere").c_str(), lock.c_str()), 0);
    ProgramRun run = RunProgram(root.path(), "tick 3\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string box = "messagebox: \"Vivurori DOD Ivirodevovove Dede Viva\" \"The settings could not be saved: " +
                            lock + ": " + std::strerror(ELOOP) + "\" [ok]";
    EXPECT_NE(run.output.find(box), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("window: open"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(root.File("elsewhere")));
}

}  // namespace
