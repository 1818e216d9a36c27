#include "platform/console/edit_line_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <ostream>

// clang-format off
#include <editline/readline.h>
// clang-format on

namespace kw::console {

namespace {

// What the library's line handler last received: a line, or end of input.
struct Completed {
    bool ready = false;
    bool ended = false;
    std::string line;
};
Completed g_completed;

// Ctrl-C reaches the reader through a pipe, so a wait for input wakes for it.
int g_interruptPipe[2] = {-1, -1};
struct sigaction g_previousInterrupt {};

void OnInterrupt(int) {
    int saved = errno;
    char byte = 1;
    (void)!::write(g_interruptPipe[1], &byte, 1);
    errno = saved;
}

// A character to hand the library before the terminal's next one (the key that kills the line).
int g_injected = -1;
constexpr int kKillLineKey = 0x15;  // Ctrl-U

int ReadByte(int fd) {
    unsigned char c = 0;
    while (true) {
        ssize_t n = ::read(fd, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        return EOF;
    }
}

// The library takes whole characters from this function: a UTF-8 sequence is read to its end and
// given as one code point. A byte that starts no valid sequence is given as it is.
int NextCharacter(FILE* in) {
    if (g_injected >= 0) {
        int c = g_injected;
        g_injected = -1;
        return c;
    }
    int fd = ::fileno(in);
    int first = ReadByte(fd);
    if (first < 0xC2 || first > 0xF4) return first;
    int more = first < 0xE0 ? 1 : first < 0xF0 ? 2 : 3;
    int code = first & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        int next = ReadByte(fd);
        if (next == EOF || (next & 0xC0) != 0x80) return next == EOF ? EOF : 0xFFFD;
        code = code << 6 | (next & 0x3F);
    }
    return code;
}

bool TakeInterrupt() {
    char bytes[16];
    bool any = false;
    while (::read(g_interruptPipe[0], bytes, sizeof bytes) > 0) any = true;
    return any;
}

void CatchInterrupts() {
    if (::pipe2(g_interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &g_previousInterrupt);
}

void ReleaseInterrupts() {
    if (g_interruptPipe[0] < 0) return;
    ::sigaction(SIGINT, &g_previousInterrupt, nullptr);
    ::close(g_interruptPipe[0]);
    ::close(g_interruptPipe[1]);
    g_interruptPipe[0] = g_interruptPipe[1] = -1;
}

// The library reads characters by the locale: without a UTF-8 one it would drop what is not ASCII.
// Only the character type is set, so numbers keep their format.
void ReadCharactersAsUtf8() {
    if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
}

// A stream that writes to the terminal behind fd, whatever standard output is.
FILE* OpenTerminalForWriting(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) return ::fdopen(::dup(fd), "w");
    const char* name = ::ttyname(fd);
    int out = name ? ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    return out >= 0 ? ::fdopen(out, "w") : stdout;
}

}  // namespace

EditLineReader::EditLineReader(int fd) : fd_(fd) {
    std::lock_guard lock(mutex_);
    ReadCharactersAsUtf8();
    terminal_ = OpenTerminalForWriting(fd_);
    rl_instream = ::fdopen(::dup(fd_), "r");
    rl_outstream = terminal_;
    rl_catch_signals = 0;
    rl_getc_function = NextCharacter;
    using_history();
    rl_callback_handler_install(prompt_.c_str(), &EditLineReader::TakeLine);
    CatchInterrupts();
}

EditLineReader::~EditLineReader() {
    std::lock_guard lock(mutex_);
    ReleaseInterrupts();
    rl_callback_handler_remove();
    // The shell's prompt takes the line where ours stood.
    if (!ended_) WipeLine();
    if (rl_instream) std::fclose(rl_instream);
    rl_instream = nullptr;
    rl_outstream = nullptr;
    if (terminal_ && terminal_ != stdout) std::fclose(terminal_);
}

void EditLineReader::TakeLine(char* line) {
    g_completed.ready = true;
    g_completed.ended = line == nullptr;
    g_completed.line.clear();
    if (line) {
        g_completed.line.assign(line, strnlen(line, kMaxLineBytes));
        if (!g_completed.line.empty()) add_history(line);
        std::free(line);
    }
}

void EditLineReader::WipeLine() {
    std::fputs("\r\033[K", terminal_);
    std::fflush(terminal_);
}

bool EditLineReader::Interrupt() {
    if (rl_end == 0) return true;
    std::fputs("^C\n", terminal_);
    std::fflush(terminal_);
    g_injected = kKillLineKey;
    rl_callback_read_char();
    WipeLine();
    rl_forced_update_display();
    return false;
}

// What the program prints as it ends goes below the prompt line, which is not drawn again.
ReadResult EditLineReader::End() {
    std::fputs("\n", terminal_);
    std::fflush(terminal_);
    ended_ = true;
    return ReadResult::End;
}

ReadResult EditLineReader::Read(std::string& line, int timeoutMs) {
    line.clear();
    while (true) {
        pollfd waiters[2] = {{fd_, POLLIN, 0}, {g_interruptPipe[0], POLLIN, 0}};
        int ready = ::poll(waiters, g_interruptPipe[0] >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno != EINTR) return ReadResult::End;
        std::lock_guard lock(mutex_);
        if (g_interruptPipe[0] >= 0 && TakeInterrupt()) {
            if (Interrupt()) return End();
            continue;
        }
        if (ready <= 0) return ReadResult::Timeout;
        g_completed = Completed{};
        rl_callback_read_char();
        if (!g_completed.ready) {
            if (waiters[0].revents & (POLLHUP | POLLERR)) return End();
            continue;
        }
        if (g_completed.ended) return End();
        line = std::move(g_completed.line);
        // The library leaves the old line's length until the next key; the new line is empty.
        rl_point = rl_end = 0;
        // The handler is removed once it has a line; the next line gets it anew.
        rl_callback_handler_install(prompt_.c_str(), &EditLineReader::TakeLine);
        return ReadResult::Line;
    }
}

void EditLineReader::SetPrompt(const std::string& prompt) {
    std::lock_guard lock(mutex_);
    if (prompt == prompt_ || ended_) return;
    prompt_ = prompt;
    rl_set_prompt(prompt_.c_str());
    // The old prompt is wiped first; the library would draw the new one after it.
    WipeLine();
    rl_forced_update_display();
}

void EditLineReader::PrintAbove(std::ostream& out, const std::string& text) {
    std::lock_guard lock(mutex_);
    // Wipe the line being typed, print, then draw the prompt and the typed text again below.
    if (!ended_) WipeLine();
    out << text << '\n' << std::flush;
    if (!ended_) rl_forced_update_display();
}

}  // namespace kw::console
