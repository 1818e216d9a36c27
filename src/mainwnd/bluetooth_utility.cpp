/*
 * Starts and ends one external utility whose command and working folder come from its app-paths
 * registry key, with the current directory set to this program's folder during the start.
 * StartBluetoothUtility reads the key's unnamed value as the command and its Path value as the
 * working folder, showing a message box on failures. A successful start ends any utility recorded
 * earlier and records the new process in g_utility. EndBluetoothUtility and
 * BluetoothUtilityProcess read g_utility, where -1 means none.
 */
#include "src/mainwnd/bluetooth_utility.h"

#include <cerrno>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui/message_box.h"
#include "src/config/program_config.h"

namespace kw {

namespace {

constexpr char16_t kAppPathsKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\BlueSoleil.exe";
constexpr char16_t kPathValue[] = u"Path";
constexpr size_t kValueBytes = 520;
// Values of 260 characters or more are treated as missing.
constexpr size_t kValueCharacters = kValueBytes / 2;

pid_t g_utility = -1;

void ShowSystemError(const ui::CWnd* owner, int error) {
    ui::ShowMessageBox(owner, process::SystemErrorText(error), u"Error", ui::MessageBoxButtons::Ok, ui::MessageBoxIcon::Information);
}

std::optional<std::u16string> ReadLimited(const reg::Key& key, std::u16string_view name) {
    auto value = key.ReadString(name);
    if (value && value->size() >= kValueCharacters) return std::nullopt;  // more than the room for it
    return value;
}

std::string ProgramFolder() {
    std::string folder = Paths().directory;
    // A trailing slash is dropped, except when the folder is the root "/" itself.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

void StartBluetoothUtility(const ui::CWnd* owner) {
    process::CCurrentDirectoryScope programFolder(ProgramFolder());
    reg::Key appPaths;
    // A key that cannot be opened ends the start silently, with no message.
    if (reg::Key::Open(reg::Hive::LocalMachine, kAppPathsKey, reg::Access::Full, appPaths) != reg::kSuccess) return;
    auto path = ReadLimited(appPaths, u"");
    if (!path) {
        ShowSystemError(owner, ENOENT);
        return;
    }
    auto folder = ReadLimited(appPaths, kPathValue);
    std::string workingFolder;
    if (folder) {
        workingFolder = ToUtf8(*folder);
    } else {
        // A missing Path value is reported but not fatal; the start continues.
        ShowSystemError(owner, ENOENT);
        // Without its own folder the utility starts in the one that holds it.
        std::string program = process::ResolveCommandLine(ToUtf8(*path)).program;
        // An unresolvable command leaves the working folder empty.
        if (!program.empty()) workingFolder = DirectoryOf(program);
    }
    process::Started started = process::Start(*path, workingFolder);
    if (started.pid < 0) {
        ShowSystemError(owner, started.error);
        return;
    }
    // A second opening replaces the record; the earlier utility is ended rather than lost.
    EndBluetoothUtility();
    g_utility = started.pid;
}

void EndBluetoothUtility() {
    if (g_utility < 0) return;
    process::End(g_utility);
    g_utility = -1;
}

pid_t BluetoothUtilityProcess() { return g_utility; }

}  // namespace kw
