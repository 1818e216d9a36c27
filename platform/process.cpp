/*
 * Turns a command line into a program path and argument list and starts it with posix_spawn.
 * SplitCommandLine and AppendArguments apply the quoting rules, LocateProgram searches the running
 * program's folder, the current directory and PATH, and ResolveCommandLine joins them, trying ever
 * longer unquoted prefixes as the program name. Spawn gives each child its own process group and
 * an empty signal mask, and can set its working folder. Detached children go into a mutex-guarded
 * list that each spawn and ReapDetached prune, and End refuses them, while it kills and waits for
 * the others.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/paths.h"
#include "platform/text.h"

// Handed to posix_spawn so the child gets this process's environment.
extern char** environ;

namespace kw::process {

namespace {

// The cap counts the program name too; text past the last allowed argument is dropped.
constexpr size_t kMaxArguments = 1024;

std::mutex g_detachedLock;
std::vector<pid_t> g_detached;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view WithoutLeadingBlanks(std::string_view line) {
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    return line;
}

// The arguments after the program name, by the runtime's quoting rules.
void AppendArguments(std::string_view line, std::vector<std::string>& arguments);

// rest is advanced past the name and any closing quote, so argument parsing starts after it; a
// quoted name with no closing quote takes the rest of the line.
std::string_view TakeProgramName(std::string_view& rest) {
    std::string_view name;
    if (!rest.empty() && rest.front() == '"') {
        size_t close = rest.find('"', 1);
        name = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
    } else {
        size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end])) ++end;
        name = rest.substr(0, end);
        rest.remove_prefix(end);
    }
    return name;
}

// 0 when PATH names a program we may run, else why not: ENOENT, or EACCES for a folder or a file
// without the right to run it.
int ProgramProblem(const std::string& path) {
    struct stat info {};
    // Any stat error is passed on as it stands, so a path through a plain file can give ENOTDIR
    // rather than ENOENT.
    if (::stat(path.c_str(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0) return EACCES;
    return 0;
}

std::string CurrentDirectory() {
    std::string buffer(4096, '\0');
    // A path longer than the buffer makes getcwd fail and gives an empty string, which Joined then
    // treats as no folder.
    if (!::getcwd(buffer.data(), buffer.size())) return {};
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // A folder already ending in '/' gets no second slash: "/bin/" and "ls" give "/bin/ls".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

Started Spawn(std::u16string_view commandLine, const std::string& workingFolder) {
    // Reaping first keeps the detached list from growing across starts.
    ReapDetached();
    Command command = ResolveCommandLine(ToUtf8(commandLine));
    if (command.error != 0) return {-1, command.error};
    std::vector<char*> argv;
    // argv points into command.arguments, which must stay unchanged until posix_spawn returns.
    for (std::string& argument : command.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own, as a new console would give it; signals meant for us pass it by.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    // Group 0 makes the child's process group id equal to its own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    // The mask applies because POSIX_SPAWN_SETSIGMASK is set; a child started from a thread that
    // blocks signals still receives them.
    posix_spawnattr_setsigmask(&attributes, &none);
    pid_t pid = -1;
    int error = ::posix_spawn(&pid, command.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn reports failure by its return value, not through errno.
    if (error != 0) return {-1, error};
    return {pid, 0};
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> arguments;
    line = WithoutLeadingBlanks(line);
    if (line.empty()) return arguments;
    arguments.emplace_back(TakeProgramName(line));
    AppendArguments(line, arguments);
    return arguments;
}

namespace {

// Traces: three backslashes then a quote give one backslash and a literal quote; two backslashes
// then a quote give one backslash and open a quoted run; backslashes before anything else are kept
// as they are. "\"a\"\"b\"" gives a"b, and an empty "\"\"" gives an empty argument. An unclosed
// quote runs to the end.
void AppendArguments(std::string_view line, std::vector<std::string>& arguments) {
    size_t i = 0;
    while (arguments.size() < kMaxArguments) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::string argument;
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            char c = line[i];
            if (c == '\\') {
                size_t slashes = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    argument.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        argument.push_back('"');
                        ++i;
                    }
                } else {
                    argument.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    argument.push_back('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            argument.push_back(c);
            ++i;
        }
        arguments.push_back(std::move(argument));
    }
}

}  // namespace

// A name with a slash is checked alone, made absolute against the current directory. Otherwise the
// first runnable candidate wins; empty PATH entries and folders are skipped. The error is ENOENT
// unless some candidate existed but could not be run, in which case it is the last such problem.
Located LocateProgram(const std::string& name) {
    if (name.empty()) return {{}, ENOENT};
    if (name.find('/') != std::string::npos) {
        std::string path = name.front() == '/' ? name : Joined(CurrentDirectory(), name);
        int problem = ProgramProblem(path);
        return problem == 0 ? Located{path, 0} : Located{{}, problem};
    }
    std::vector<std::string> folders = {DirectoryOf(ExecutablePath()), CurrentDirectory()};
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (true) {
            size_t colon = rest.find(':');
            std::string folder(rest.substr(0, colon));
            if (!folder.empty()) folders.push_back(folder);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    int problem = ENOENT;
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        std::string candidate = Joined(folder, name);
        int found = ProgramProblem(candidate);
        // A candidate is relative only when its folder was, as a PATH entry "bin" would be; it is
        // then joined to the current directory.
        if (found == 0) return {candidate.front() == '/' ? candidate : Joined(CurrentDirectory(), candidate), 0};
        // A file we may not run tells more than the folders where nothing is.
        if (found != ENOENT) problem = found;
    }
    return {{}, problem};
}

std::string FindProgram(const std::string& name) { return LocateProgram(name).path; }

// For "/opt/bt dir/bt -x" the loop tries "/opt/bt", then "/opt/bt dir/bt"; once that is found,
// "-x" becomes the next argument. The first argument is the prefix as written, blanks included.
Command ResolveCommandLine(std::string_view line) {
    line = WithoutLeadingBlanks(line);
    if (line.empty()) return {{}, {}, ENOENT};
    if (line.front() == '"') {
        std::vector<std::string> arguments = SplitCommandLine(line);
        Located program = LocateProgram(arguments.front());
        return {program.path, std::move(arguments), program.error};
    }
    Command command{{}, {}, ENOENT};
    for (size_t end = 0; end <= line.size(); ++end) {
        if (end < line.size() && !IsBlank(line[end])) continue;
        if (end == 0 || IsBlank(line[end - 1])) continue;  // the same name as a shorter prefix
        std::string name(line.substr(0, end));
        Located program = LocateProgram(name);
        if (program.error == 0) {
            command = {program.path, {name}, 0};
            AppendArguments(line.substr(end), command.arguments);
            return command;
        }
        // The first problem other than ENOENT is kept, as it tells more than a missing file.
        if (command.error == ENOENT) command.error = program.error;
    }
    return command;
}

Started Start(std::u16string_view commandLine, const std::string& workingFolder) { return Spawn(commandLine, workingFolder); }

Started StartDetached(std::u16string_view commandLine, const std::string& workingFolder) {
    Started started = Spawn(commandLine, workingFolder);
    if (started.pid > 0) {
        std::lock_guard lock(g_detachedLock);
        // The pid is recorded so ReapDetached collects it and End leaves it alone.
        g_detached.push_back(started.pid);
    }
    return started;
}

int End(pid_t pid) {
    if (pid <= 0) return -1;
    {
        std::lock_guard lock(g_detachedLock);
        // A detached child may already be reaped, so its pid could name an unrelated process; such
        // pids are refused.
        if (std::find(g_detached.begin(), g_detached.end(), pid) != g_detached.end()) return -1;
    }
    // The child stays ours (a zombie at worst) until reaped, so its id cannot name another process.
    if (::kill(pid, SIGKILL) != 0 && errno != ESRCH) return -1;
    int status = 0;
    // waitpid is retried after EINTR; any other failure, such as ECHILD for a pid that is not our
    // child, gives -1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return 0;
}

size_t ReapDetached() {
    std::lock_guard lock(g_detachedLock);
    std::erase_if(g_detached, [](pid_t pid) {
        int status = 0;
        pid_t result = ::waitpid(pid, &status, WNOHANG);
        // WNOHANG never blocks; an entry leaves the list once reaped here, or on ECHILD, when it
        // is no longer a child to wait for.
        return result == pid || (result < 0 && errno == ECHILD);
    });
    return g_detached.size();
}

std::u16string SystemErrorText(int error) {
    char buffer[256] = {};
    // The GNU variant may return a static text instead of filling the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    // The text is decoded as UTF-8; a null result gives an empty string.
    return FromUtf8(text ? text : "");
}

CCurrentDirectoryScope::CCurrentDirectoryScope(const std::string& folder) : previous_(CurrentDirectory()) {
    // The previous folder is captured before the change; with an empty folder or a failed chdir,
    // changed_ stays false and the destructor changes nothing.
    changed_ = !folder.empty() && ::chdir(folder.c_str()) == 0;
}

CCurrentDirectoryScope::~CCurrentDirectoryScope() {
    // Nothing better to do when the old folder went away meanwhile.
    if (changed_ && !previous_.empty() && ::chdir(previous_.c_str()) != 0) changed_ = false;
}

}  // namespace kw::process
