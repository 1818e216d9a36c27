// The layers of the source tree, read from the tree itself: an include never runs upward, the
// simulated libraries are known only to the program's entry and the tests, and the libraries'
// link dependencies follow the same order, so no cycle can form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kwtest {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

// Top to bottom: app, mainwnd, dialogs, security, settings, device, lang and config, then the
// platform: its screens (console, windows) above the dialog framework above the base.
const std::vector<std::pair<std::string, int>> kFolderRanks = {
    {"src/app", 90},      {"src/mainwnd", 80},    {"src/dialogs", 70},   {"src/security", 60},
    {"src/settings", 50}, {"src/device", 40},     {"src/lang", 30},      {"src/config", 30},
    {"platform/console", 20}, {"platform/qt", 20}, {"platform/ui", 10}, {"platform/shell", 10},
    {"platform", 0},
};
const std::map<std::string, int> kLibraryRanks = {
    {"kw_app", 90},     {"kw_mainwnd", 80}, {"kw_dialogs", 70}, {"kw_security", 60}, {"kw_settings", 50},
    {"kw_device", 40},  {"kw_lang", 30},    {"kw_config", 30},  {"kw_console", 20},  {"kw_qt", 20},
    {"kw_ui", 10},      {"kw_shell", 10},   {"kw_platform", 0},
};
// What the simulated libraries may use of the system: the device libraries' interfaces.
const std::set<std::string> kSeamHeaders = {"src/device/kwwlan.h", "src/device/dot1x.h", "src/device/records.h"};
// The program's entry, which chooses the implementation of the device libraries.
const std::set<std::string> kProgramEntry = {"src/app/main.cpp", "src/app/console_commands.cpp"};

// Returns the rank of the first folder in kFolderRanks that starts the path, so the order of that
// list matters. For example, "platform/qt/qt_screen.h" stops at "platform/qt" with 20 and never
// reaches the catch-all "platform" with 0. The added slash keeps "src/app" from matching a path
// such as "src/apps/x.h". A path under no listed folder, such as "sim/..." or "tests/...", gets no
// rank.
std::optional<int> FolderRank(const std::string& path) {
    for (const auto& [folder, rank] : kFolderRanks) {
        if (path.rfind(folder + "/", 0) == 0) return rank;
    }
    return std::nullopt;
}

// Reads the whole file byte for byte. A file that cannot be opened gives an empty string, so it
// yields no includes rather than an error.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Paths come back relative to the source root, e.g. "src/device/kwwlan.h", which is the form the
// quoted includes use, so the two compare as plain strings. Only .cpp and .h files count, and a
// missing top folder makes the directory iterator throw.
std::vector<std::string> SourceFiles() {
    std::vector<std::string> files;
    for (const char* top : {"src", "platform", "sim"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(KW_TEST_SOURCE_DIR) / top)) {
            std::string ext = entry.path().extension().string();
            if (ext == ".cpp" || ext == ".h") files.push_back(fs::relative(entry.path(), KW_TEST_SOURCE_DIR).string());
        }
    }
    return files;
}

std::vector<std::string> Includes(const std::string& file) {
    std::vector<std::string> found;
    // Only quoted includes are taken, so angle-bracket ones stay outside the layering. Blanks are
    // allowed before and after the '#', and the path is kept exactly as written.
    static const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::istringstream in(Read(fs::path(KW_TEST_SOURCE_DIR) / file));
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, include)) found.push_back(m[1]);
    }
    return found;
}

// Why the include breaks the layering, or nothing.
std::string Violation(const std::string& file, const std::string& included) {
    // The order of the checks matters. A simulated file may include anything except the system's
    // own sources, but the seam headers are allowed. Next, an include into sim is allowed only
    // from the program's entry. Last, ranks decide: src/device (40) including src/settings (50)
    // runs upward, while src/lang and src/config, both 30, pass. A side without a rank is not
    // judged.
    bool fromSim = file.rfind("sim/", 0) == 0, toSim = included.rfind("sim/", 0) == 0;
    if (fromSim) {
        if (included.rfind("src/", 0) == 0 && !kSeamHeaders.count(included)) return "the simulated libraries use the system";
        return {};
    }
    if (toSim) return kProgramEntry.count(file) ? std::string() : "only the program's entry knows the simulated libraries";
    auto from = FolderRank(file), to = FolderRank(included);
    if (from && to && *to > *from) return "runs upward";
    return {};
}

TEST(LayeringTest, NoIncludeRunsUpward) {
    std::vector<std::string> problems;
    for (const std::string& file : SourceFiles()) {
        for (const std::string& included : Includes(file)) {
            std::string why = Violation(file, included);
            if (!why.empty()) problems.push_back(file + " includes " + included + ": " + why);
        }
    }
    EXPECT_THAT(problems, IsEmpty());
}

// Fixed paths test the rule itself, so a rule that never fires cannot pass unnoticed. In the last
// case, mainwnd (80) includes dialogs (70), which is downward, so the result is empty.
TEST(LayeringTest, TheRuleSeesAnUpwardInclude) {
    EXPECT_EQ(Violation("src/device/regions.cpp", "src/settings/appliers.h"), "runs upward");
    EXPECT_EQ(Violation("platform/ui/dialog.cpp", "platform/qt/qt_screen.h"), "runs upward");
    EXPECT_EQ(Violation("src/settings/restore.cpp", "sim/control.h"), "only the program's entry knows the simulated libraries");
    EXPECT_EQ(Violation("sim/link.cpp", "src/settings/appliers.h"), "the simulated libraries use the system");
    EXPECT_EQ(Violation("src/mainwnd/kwconfig_dlg.cpp", "src/dialogs/more_setting_dlg.h"), "");
}

// Each library's link dependencies, from the target_link_libraries calls of the CMake files.
std::map<std::string, std::vector<std::string>> LinkDependencies() {
    std::map<std::string, std::vector<std::string>> links;
    // The first word after the parenthesis is the target, and everything up to the first closing
    // parenthesis is the rest, line breaks included. Only the kw_ words of the rest are kept, so
    // keywords such as PRIVATE drop out, and repeated calls for one target append.
    static const std::regex call(R"(target_link_libraries\(\s*(\w+)([^)]*)\))");
    static const std::regex library(R"(\bkw_\w+)");
    for (const char* top : {"src", "platform", "sim"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(KW_TEST_SOURCE_DIR) / top)) {
            if (entry.path().filename() != "CMakeLists.txt") continue;
            std::string text = Read(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
                std::string target = (*it)[1], rest = (*it)[2];
                for (std::sregex_iterator lib(rest.begin(), rest.end(), library); lib != end; ++lib) {
                    links[target].push_back(lib->str());
                }
            }
        }
    }
    return links;
}

TEST(LayeringTest, LibrariesLinkDownwardOnlyAndTheProgramChoosesTheDeviceLibraries) {
    auto links = LinkDependencies();
    // Without this, a parse that found no calls would leave the map empty and the test would pass
    // with nothing checked.
    ASSERT_TRUE(links.count("kw_device"));
    std::vector<std::string> problems;
    for (const auto& [target, dependencies] : links) {
        for (const std::string& dependency : dependencies) {
            // Only the program target may link the simulated libraries. kw_sim has no rank, so it
            // is skipped either way.
            if (dependency == "kw_sim") {
                if (target != "KWConfig") problems.push_back(target + " links the simulated libraries");
                continue;
            }
            auto from = kLibraryRanks.find(target), to = kLibraryRanks.find(dependency);
            if (from == kLibraryRanks.end() || to == kLibraryRanks.end() || target == dependency) continue;
            // Only a strictly higher rank counts as a problem. Equal ranks, such as kw_lang and
            // kw_config at 30, pass here and are left to the cycle walk below.
            if (to->second > from->second) problems.push_back(target + " links " + dependency + ", a library above it");
        }
    }
    // Libraries of one rank may use each other; none may come back round.
    std::map<std::string, int> state;  // 1 on the path, 2 done
    // Depth-first walk: a dependency still on the current path closes a cycle, which is reported
    // with the whole path, e.g. "kw_lang -> kw_config -> kw_lang". links[node] adds an empty list
    // for a dependency with no call of its own, and std::map insertion keeps the outer loop's
    // iterator valid.
    std::function<void(const std::string&, std::vector<std::string>&)> visit = [&](const std::string& node,
                                                                                 std::vector<std::string>& path) {
        state[node] = 1;
        path.push_back(node);
        for (const std::string& next : links[node]) {
            if (state[next] == 1) {
                std::string cycle;
                for (const auto& step : path) cycle += step + " -> ";
                problems.push_back("cycle: " + cycle + next);
            } else if (state[next] == 0) {
                visit(next, path);
            }
        }
        path.pop_back();
        // Marking a node done lets a library reached again by another route without a loop pass
        // without being walked a second time.
        state[node] = 2;
    };
    for (const auto& [target, dependencies] : links) {
        std::vector<std::string> path;
        // Every target is a possible start, because the graph may fall into separate pieces. The
        // state map persists across starts, so each node is walked once.
        if (state[target] == 0) visit(target, path);
    }
    EXPECT_THAT(problems, IsEmpty());
}

}  // namespace
}  // namespace kwtest
