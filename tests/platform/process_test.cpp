// Processes: the command-line splitting rules, the program lookup, a started child seeing its
// arguments and working folder, and End leaving neither a running child nor a zombie.
#include "platform/process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/text.h"
#include "tests/support/child_records.h"

namespace kwtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The cases show the splitting rules. Backslashes are literal unless they come before a quote. An
// even run before a quote is halved and the quote toggles quoting, as in a\\"b c" giving a\b c. An
// odd run is halved and yields a literal quote, as in a\\\"b giving a\"b. A doubled quote inside
// quotes gives one quote, and an unclosed quote runs to the end of the line.
TEST(SplitCommandLineTest, FollowsTheQuotingRules) {
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"  prog  a\tb  ", {"prog", "a", "b"}},
        {R"(KWBrgApp.EXE -W "\DEVICE\{A}" -E "\DEVICE\{B}")", {"KWBrgApp.EXE", "-W", R"(\DEVICE\{A})", "-E", R"(\DEVICE\{B})"}},
        {R"("C:\Program Files\x.exe" a)", {R"(C:\Program Files\x.exe)", "a"}},
        {R"(p a\\\"b)", {"p", R"(a\"b)"}},
        {R"(p a\\"b c")", {"p", R"(a\b c)"}},
        {R"(p a\b\c)", {"p", R"(a\b\c)"}},
        {R"(p "a""b")", {"p", R"(a"b)"}},
        {R"(p "" x)", {"p", "", "x"}},
        {R"(p "unterminated arg)", {"p", "unterminated arg"}},
        {R"("unterminated)", {"unterminated"}},
        {R"(p a"b c"d)", {"p", "ab cd"}},
    };
    // ElementsAreArray also compares the counts, so an empty argument produced by trailing blanks
    // would fail; the line is printed on failure.
    for (const Case& c : cases) EXPECT_THAT(kw::process::SplitCommandLine(c.line), ElementsAreArray(c.arguments)) << c.line;
}

class ProcessTest : public IsolatedTest {
protected:
    // Each test gets a copy of the recording program inside its isolated root. KW_RECORD_ARGS
    // names the file where the children record, and they see it through the environment they
    // inherit.
    void SetUp() override {
        IsolatedTest::SetUp();
        records_ = root_.File("records.txt");
        ::setenv("KW_RECORD_ARGS", records_.c_str(), 1);
        program_ = root_.File("Recorder.EXE");
        std::filesystem::copy_file(KW_RECORD_ARGS_PROGRAM, program_);
    }
    void TearDown() override {
        ::unsetenv("KW_RECORD_ARGS");
        IsolatedTest::TearDown();
    }
    // Polls in real time until at least count records exist, then reads them once more. A timeout
    // fails the test through the EXPECT, but whatever was recorded is still returned.
    std::vector<ChildRecord> WaitForRecords(size_t count) {
        EXPECT_TRUE(WaitInRealTime([&] { return ReadChildRecords(records_).size() >= count; }));
        return ReadChildRecords(records_);
    }
    std::string records_;
    std::string program_;
};

TEST_F(ProcessTest, StartsWithTheArgumentsInTheGivenFolderAndEndsWithoutZombie) {
    std::string folder = root_.File("work");
    std::filesystem::create_directory(folder);
    // The quoted argument holds a blank, so the child must receive it as one argument without its
    // quotes, and it must start in folder.
    auto started = kw::process::Start(kw::FromUtf8(program_ + R"( -W "\DEVICE\{A B}" plain)"), folder);
    ASSERT_GT(started.pid, 0);
    auto records = WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pid, started.pid);
    // Compared with the canonical path, because the working folder the child records is the fully
    // resolved one.
    EXPECT_EQ(records[0].cwd, std::filesystem::canonical(folder).string());
    EXPECT_THAT(records[0].args, ElementsAre("-W", R"(\DEVICE\{A B})", "plain"));
    // Our own folder is untouched by the child's.
    EXPECT_NE(std::filesystem::current_path(), std::filesystem::path(folder));
    // End returns 0 for a child it ended and leaves no zombie, so the pid is gone at once; a
    // second End on the same pid returns -1.
    EXPECT_EQ(kw::process::End(started.pid), 0);
    EXPECT_FALSE(ProcessExists(started.pid));
    EXPECT_EQ(kw::process::End(started.pid), -1);
}

TEST_F(ProcessTest, FindsAProgramByNameInTheCurrentFolderThenOnThePath) {
    {
        // Inside the scope, the current folder is the root, so the bare name resolves to the copy
        // there. Once the scope ends, the same name is no longer found.
        kw::process::CCurrentDirectoryScope scope(root_.path());
        ASSERT_TRUE(scope.Changed());
        EXPECT_EQ(kw::process::FindProgram("Recorder.EXE"), program_);
    }
    EXPECT_EQ(kw::process::FindProgram("Recorder.EXE"), "");
    // sh is found through PATH.
    EXPECT_EQ(kw::process::FindProgram("sh").empty(), false);
    EXPECT_EQ(kw::process::FindProgram("no-such-program-kw"), "");
    // A program that cannot be found gives pid -1 and a nonzero error whose system text is not
    // empty.
    auto started = kw::process::Start(u"no-such-program-kw arg");
    EXPECT_EQ(started.pid, -1);
    EXPECT_NE(started.error, 0);
    EXPECT_FALSE(kw::process::SystemErrorText(started.error).empty());
}

// An unquoted name is tried as ever longer blank-separated prefixes; the reason for a failure is the
// real one.
TEST_F(ProcessTest, AnUnquotedNameWithBlanksIsFoundAndAFailureSaysWhy) {
    // The blank in the folder name forces an unquoted line to try the prefixes root/bt, root/bt
    // dir/bt and finally root/bt dir/bt two, the first of these that exists.
    std::string folder = root_.File("bt dir");
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(program_, folder + "/bt two");
    std::filesystem::copy_file(program_, folder + "/plain");
    // plain loses every execute bit, so it exists but cannot run, which gives EACCES.
    std::filesystem::permissions(folder + "/plain", std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                 std::filesystem::perms::others_exec, std::filesystem::perm_options::remove);
    struct Case {
        std::string line;
        std::string program;  // empty: nothing starts
        std::vector<std::string> arguments;
        int error;
    } cases[] = {
        {folder + "/bt two -W \"a b\"", folder + "/bt two", {folder + "/bt two", "-W", "a b"}, 0},
        {"  " + folder + "/bt two", folder + "/bt two", {folder + "/bt two"}, 0},
        {"\"" + folder + "/bt\" two", "", {}, ENOENT},  // quoted: the quote ends the name
        {folder + "/bt", "", {}, ENOENT},
        {folder + "/plain x", "", {}, EACCES},
        {folder + " x", "", {}, EACCES},  // a folder is no program
        {"", "", {}, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // For the first line, the third prefix exists, so the program is that path and the rest
        // splits into -W and a b.
        kw::process::Command command = kw::process::ResolveCommandLine(c.line);
        EXPECT_EQ(command.error, c.error);
        EXPECT_EQ(command.program, c.program);
        if (c.error == 0) {
            EXPECT_THAT(command.arguments, ElementsAreArray(c.arguments));
        }
        // Start must fail with the same error as ResolveCommandLine, and a child that did start is
        // ended so none outlives the test.
        auto started = kw::process::Start(kw::FromUtf8(c.line));
        EXPECT_EQ(started.error, c.error);
        if (started.pid > 0) kw::process::End(started.pid);
    }
}

TEST_F(ProcessTest, ADetachedChildIsReapedOnceItEnds) {
    ::setenv("KW_RECORD_WAIT_MS", "0", 1);
    auto started = kw::process::StartDetached(kw::FromUtf8(program_));
    ::unsetenv("KW_RECORD_WAIT_MS");
    ASSERT_GT(started.pid, 0);
    EXPECT_EQ(kw::process::End(started.pid), -1);  // not ours to end
    // ReapDetached is polled until it returns 0, after which the detached child's pid must no
    // longer exist.
    EXPECT_TRUE(WaitInRealTime([&] { return kw::process::ReapDetached() == 0; }));
    EXPECT_FALSE(ProcessExists(started.pid));
}

}  // namespace
}  // namespace kwtest
