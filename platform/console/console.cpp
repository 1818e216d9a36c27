/*
 * Turns text commands into user actions on the active dialog and prints what happens as escaped
 * lines. A constructor picks the line reader (a script stream, a raw descriptor or a line-editing
 * terminal), and AddBuiltInCommands fills the command table. Attach then installs the console as
 * the input source and chooses virtual time for scripts. The dialog loop calls Step, which on a
 * terminal prints the window lines that changed, refreshes the prompt and reads with a timeout
 * bounded by the next timer; ReadAndExecute hands each line to Execute, which finds the command,
 * checks for waiting boxes and the word count, and runs it. Message boxes are answered from the
 * queue that `answer` fills in a script, or on a terminal by waiting on answerMutex_ and
 * answered_, while a `tray menu` leaves pendingMenuCommand_ for ChooseMenuCommand.
 */
#include "platform/console/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>

#include "platform/clock.h"
#include "platform/console/edit_line_reader.h"
#include "platform/shell/notify_icon.h"
#include "platform/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user_input.h"
#include "platform/ui/window.h"
#include "platform/ui/window_text.h"

namespace kw::console {

namespace {

// Most timer periods one `tick` may ask for.
constexpr long long kMaxTicks = 1000000;
// How much of a waiting box's caption the prompt shows.
constexpr size_t kPromptCaptionUnits = 40;
// How long a terminal read waits at most, so work posted from other threads is not held up.
constexpr int kTerminalPollMs = 250;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits only on runs of spaces and tabs, so " a  b" gives {"a", "b"}, and empty or all-blank text
// gives no words.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// Optional minus, then decimal digits only, inside [low, high].
std::optional<long long> ParseInteger(const std::string& text, long long low, long long high) {
    // One leading '-' is skipped; "" and a lone "-" are rejected below because no digit follows.
    size_t at = text.size() > 0 && text[0] == '-' ? 1 : 0;
    // With at most 12 digits, value * 10 stays far below the long long limit, so the loop cannot
    // overflow before the range check; for example "-42" reads 42 and is negated to -42.
    if (at == text.size() || text.size() - at > 12) return std::nullopt;
    long long value = 0;
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (at) value = -value;
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::optional<int> ParseId(const std::string& text) {
    // The range is symmetric, so the lowest int is rejected and the cast below cannot overflow.
    auto value = ParseInteger(text, -0x7FFFFFFFLL, 0x7FFFFFFFLL);
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

// The command's text without a trailing comment (a '#' after a blank).
std::string WithoutComment(const std::string& line) {
    // Starting at index 1 means a '#' in the first column is never taken here; Execute has already
    // dropped lines that start with '#'. "click 5 # ok" becomes "click 5 ", while "a#b" stays
    // whole.
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '#' && IsBlank(line[i - 1])) return line.substr(0, i);
    }
    return line;
}

// Where help's summaries start, and the width it wraps to when standard output is no terminal.
constexpr size_t kSummaryColumn = 36;

// Words of text laid into lines of at most width columns, the later ones indented by indent.
std::vector<std::string> WrapWords(const std::string& text, size_t width, size_t indent) {
    // Starts with one empty line, so the first word lands on it without a leading space.
    std::vector<std::string> lines(1);
    for (const std::string& word : SplitWords(text)) {
        std::string& last = lines.back();
        size_t start = lines.size() == 1 ? 0 : indent;
        // A new indented line opens only when the current one already holds a word past its
        // indent, so a word wider than width goes alone on a line and is never split.
        if (last.size() > start && last.size() + 1 + word.size() > width) lines.push_back(std::string(indent, ' '));
        // A space goes in only between words, never right after the indent of a fresh line.
        if (lines.back().size() > (lines.size() == 1 ? 0 : indent)) lines.back() += ' ';
        lines.back() += word;
    }
    return lines;
}

// Columns of the terminal behind fd; 0 when fd is no terminal.
size_t TerminalColumns(int fd) {
    winsize size{};
    // The ioctl fails for a descriptor that is no terminal, and the result is then 0, which
    // ExecuteHelp treats as "do not wrap".
    return ::ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

std::string ButtonList(ui::MessageBoxButtons buttons) {
    // Every button set other than YesNo is listed as "ok".
    return buttons == ui::MessageBoxButtons::YesNo ? "yes/no" : "ok";
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

// For `type ID TEXT`: everything after the one blank that follows ID.
std::string TextAfterId(const std::string& line) {
    size_t at = 0;
    // Passes over two words, the command and the ID, and stops on the blank after ID. "type 7 hi
    // there" gives "hi there", "type 7   a" keeps two leading blanks, and a line with nothing
    // after ID gives empty text.
    for (int word = 0; word < 2; ++word) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        while (at < line.size() && !IsBlank(line[at])) ++at;
    }
    return at < line.size() ? line.substr(at + 1) : std::string();
}

}  // namespace

CConsole::CConsole(std::istream& in, std::ostream& out)
    : reader_(std::make_unique<StreamLineReader>(in)), out_(out), terminal_(false) {
    AddBuiltInCommands();
}

// Terminal mode is kept even when fd is no tty: only the reader changes, to a plain descriptor
// reader without line editing.
CConsole::CConsole(int terminalFd, std::ostream& out) : out_(out), terminal_(true) {
    AddBuiltInCommands();
    if (IsTerminal(terminalFd)) {
        reader_ = std::make_unique<EditLineReader>(terminalFd);
    } else {
        reader_ = std::make_unique<FdLineReader>(terminalFd);
    }
}

CConsole::~CConsole() {
    // Uninstalls only if this console is still the installed source, so a source installed later
    // is left in place.
    if (ui::InputSource() == this) ui::SetInputSource(nullptr);
}

bool CConsole::IsTerminal(int fd) { return ::isatty(fd) == 1; }

std::unique_ptr<CConsole> MakeStandardConsole() {
    // A terminal on standard input gets the real-time console; anything else is read as a script
    // from std::cin.
    if (CConsole::IsTerminal(STDIN_FILENO)) return std::make_unique<CConsole>(STDIN_FILENO, std::cout);
    return std::make_unique<CConsole>(std::cin, std::cout);
}

void CConsole::Attach() {
    // The calling thread is recorded as the user-interface thread; OnUiThread compares against it
    // to decide whether a waiting box reads commands itself or just blocks.
    uiThread_ = std::this_thread::get_id();
    clock::UseVirtualTime(!terminal_);
    ui::SetInputSource(this);
}

void CConsole::AddBuiltInCommands() {
    using Words = const std::vector<std::string>&;
    // Wraps a handler so it runs only while an active dialog exists; otherwise the command prints
    // "no active window" and does nothing.
    auto window = [this](void (CConsole::*run)(ui::CDialog&, Words, const std::string&)) {
        return [this, run](Words words, const std::string& line) {
            ui::CDialog* dialog = ui::ActiveDialog();
            if (!dialog) return Error("no active window");
            (this->*run)(*dialog, words, line);
        };
    };
    // Wraps a handler that needs no dialog and ignores the raw line.
    auto plain = [this](void (CConsole::*run)(Words)) {
        return [this, run](Words words, const std::string&) { (this->*run)(words); };
    };
    // Used as the largest word count, this lets `type` take any number of words after its ID.
    constexpr size_t kRestOfLine = std::numeric_limits<size_t>::max();
    // Each entry holds word, form, summary, onlyLooks, then the fewest and the most words that may
    // follow. Only help, show, get, items, answer and quit may run while a box of the
    // user-interface thread waits.
    commands_ = {
        {"help", "help [COMMAND]", "list the commands, or show the form of one", true, 0, 1, plain(&CConsole::ExecuteHelp)},
        {"show", "show", "draw the active window: its caption, then one line per control", true, 0, 0,
         window(&CConsole::ExecuteShow)},
        {"get", "get ID", "one line for control ID: kind, text and state", true, 1, 1, window(&CConsole::ExecuteOnControl)},
        {"items", "items ID", "the items or rows of a list, one a line", true, 1, 1, window(&CConsole::ExecuteOnControl)},
        {"click", "click ID", "click a button, check box or radio button", false, 1, 1, window(&CConsole::ExecuteOnControl)},
        {"select", "select ID N", "choose item N of a combo box or list, or click row N of a list view", false, 2, 2,
         window(&CConsole::ExecuteOnControl)},
        {"dblclick", "dblclick ID N", "double-click row N of a list view", false, 2, 2, window(&CConsole::ExecuteOnControl)},
        {"type", "type ID TEXT", "replace the text of edit field ID with TEXT (the rest of the line)", false, 1, kRestOfLine,
         window(&CConsole::ExecuteOnControl)},
        {"scroll", "scroll ID POS", "move track bar ID to POS", false, 2, 2, window(&CConsole::ExecuteOnControl)},
        {"close", "close", "the close box of the active window", false, 0, 0, window(&CConsole::ExecuteClose)},
        {"key", "key enter|esc", "press Enter or Esc in the active window", false, 1, 1, window(&CConsole::ExecuteKey)},
        {"answer", "answer yes|no|ok", "reply to the message box that waits (in a script: to the next box an action raises)",
         true, 1, 1, plain(&CConsole::ExecuteAnswer)},
        {"tray", "tray click|dblclick|rclick|menu ID",
         "use the notification-area icon; menu ID right-clicks it and chooses command ID", false, 1, 2,
         plain(&CConsole::ExecuteTray)},
        {"tick", "tick [N]", "let N timer periods pass (default 1)", false, 0, 1, plain(&CConsole::ExecuteTick)},
        {"quit", "quit", "end the input: the program exits as when Exit is chosen", true, 0, 0,
         [this](Words, const std::string&) { EndInput(); }},
    };
}

CConsole::Command* CConsole::FindCommand(const std::string& word) {
    // Linear search; the first entry with the word wins, and RegisterCommand keeps words unique by
    // replacing.
    auto found = std::find_if(commands_.begin(), commands_.end(), [&](const Command& c) { return c.word == word; });
    return found == commands_.end() ? nullptr : &*found;
}

void CConsole::RegisterCommand(const std::string& word, const std::string& form, const std::string& summary,
                               CommandHandler handler) {
    // The handler checks its own words.
    Command command{word, form, summary, false, 0, std::numeric_limits<size_t>::max(),
                    [this, handler = std::move(handler)](const std::vector<std::string>& words, const std::string&) {
                        ErrorIfAny(handler(std::vector<std::string>(words.begin() + 1, words.end())));
                    }};
    // Registering an existing word, built-in ones included, replaces that command in place, so its
    // position in help stays the same.
    if (Command* existing = FindCommand(word)) {
        *existing = std::move(command);
    } else {
        commands_.push_back(std::move(command));
    }
}

void CConsole::SetEndOfInputHandler(std::function<void()> handler) { endOfInput_ = std::move(handler); }

std::string VisibleText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) {
            AppendEscape(out, "\\x%02X", byte);
        } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            AppendEscape(out, "\\u%04X", static_cast<unsigned char>(utf8[++i]));
        } else {
            out += utf8[i];
        }
    }
    return out;
}

void CConsole::PrintLine(const std::string& line) {
    // outMutex_ keeps lines from different threads whole. On a terminal the reader prints above
    // the line being edited, and prompted_ is cleared so Prompt writes the prompt again.
    std::lock_guard lock(outMutex_);
    if (terminal_) {
        reader_->PrintAbove(out_, VisibleText(line));
        prompted_ = false;
        return;
    }
    out_ << VisibleText(line) << '\n';
    out_.flush();
}

void CConsole::Error(const std::string& text) { PrintLine("error: " + text); }

void CConsole::ErrorIfAny(const std::string& text) {
    if (!text.empty()) Error(text);
}

void CConsole::OnEvent(const std::string& line) { PrintLine(line); }

void CConsole::OnFrameEvent(const std::string& line) {
    // A person at a terminal would see a line a second; a script keeps every frame.
    if (!terminal_) PrintLine(line);
}

void CConsole::EndInput() {
    // A second call returns at once, so the end handler runs at most once on one thread.
    if (ended_) return;
    {
        // ended_ is set under answerMutex_ before notify_all, so a thread blocked in WaitForAnswer
        // cannot miss the wake-up and stops waiting.
        std::lock_guard lock(answerMutex_);
        ended_ = true;
        answered_.notify_all();
    }
    if (endOfInput_) endOfInput_();
}

// Lines of the active window that differ from what the last command found.
void CConsole::PrintChangedLines() {
    // Consumes the snapshot that ReadAndExecute took before the command. If another window is
    // active now, nothing is printed.
    if (!beforeCommand_) return;
    WindowLines before = std::move(*beforeCommand_);
    beforeCommand_.reset();
    ui::CDialog* dialog = ui::ActiveDialog();
    if (!dialog || dialog->Handle() != before.window) return;
    std::vector<std::string> now = ui::DescribeDialog(*dialog);
    // Lines are compared by index: changed lines and lines added at the end are printed, and lines
    // removed from the end print nothing.
    for (size_t i = 0; i < now.size(); ++i) {
        if (i >= before.lines.size() || now[i] != before.lines[i]) PrintLine(now[i]);
    }
}

std::string CConsole::PromptText() {
    std::lock_guard lock(answerMutex_);
    // While boxes wait, the prompt names the oldest one, its caption cut to 40 UTF-16 units.
    if (waitingBoxes_.empty()) return "> ";
    // Short enough for one line of a terminal: the question itself was printed above it.
    const ui::MessageBoxRequest& box = waitingBoxes_.front()->box;
    std::u16string caption = box.caption.substr(0, kPromptCaptionUnits);
    return "messagebox " + VisibleText(ui::QuoteText(caption)) + " answer " + ButtonList(box.buttons) + "> ";
}

void CConsole::Prompt() {
    std::string prompt = PromptText();
    std::lock_guard lock(outMutex_);
    // A reader that shows its own prompt gets the text on every call; otherwise the prompt is
    // written once and again only after a line is printed or read.
    if (reader_->ShowsPrompt()) {
        reader_->SetPrompt(prompt);
    } else if (!prompted_) {
        out_ << prompt;
        out_.flush();
        prompted_ = true;
    }
}

void CConsole::ReadAndExecute(int timeoutMs) {
    std::string line;
    switch (reader_->Read(line, timeoutMs)) {
        case ReadResult::Line:
            prompted_ = false;
            if (terminal_) {
                if (ui::CDialog* dialog = ui::ActiveDialog()) {
                    // On a terminal the window is captured before the command, so that the next
                    // Step can print only what changed.
                    beforeCommand_ = WindowLines{dialog->Handle(), ui::DescribeDialog(*dialog)};
                }
            }
            Execute(line);
            break;
        case ReadResult::Timeout:
            break;
        case ReadResult::End:
            EndInput();
            break;
    }
}

bool CConsole::Step() {
    // Returns false once the input has ended and true otherwise.
    if (ended_) return false;
    if (pendingMenuCommand_ != 0) {
        // A `tray menu` whose right click showed no menu.
        Error("no menu was shown");
        pendingMenuCommand_ = 0;
    }
    int timeout = -1;
    if (terminal_) {
        PrintChangedLines();
        Prompt();
        int64_t untilTimer = ui::MsUntilNextTimer();
        // The read waits until the next timer falls due, but at most 250 ms: a timer due in 40 ms
        // gives 40, one due in 1000 ms gives 250, and no timer (a negative value) gives 250.
        // Scripts read with -1.
        timeout = untilTimer < 0 ? kTerminalPollMs : static_cast<int>(std::min<int64_t>(untilTimer, kTerminalPollMs));
    }
    ReadAndExecute(timeout);
    return true;
}

void CConsole::Execute(const std::string& rawLine) {
    size_t first = 0;
    while (first < rawLine.size() && IsBlank(rawLine[first])) ++first;
    if (first == rawLine.size() || rawLine[first] == '#') return;
    std::string line = rawLine.substr(first);
    std::vector<std::string> words = SplitWords(line);
    // words[0] exists, because the return above already dropped lines with no character that is
    // not a blank.
    const std::string command = words[0];
    // `type` keeps the words of the raw line, so a '#' in its text is not taken for a comment;
    // every other command is split again with its comment removed.
    if (command != "type") words = SplitWords(WithoutComment(line));
    auto argCount = words.size() - 1;

    const Command* found = FindCommand(command);
    if (!found) return Error("unknown command " + command + " (help lists the commands)");
    std::optional<ui::MessageBoxButtons> boxOfThisThread;
    {
        std::lock_guard lock(answerMutex_);
        // Only on a terminal, and only on the user-interface thread, does a waiting box block
        // commands; script boxes and boxes of other threads never do.
        if (!waitingBoxes_.empty() && OnUiThread() && terminal_) boxOfThisThread = waitingBoxes_.front()->box.buttons;
    }
    if (boxOfThisThread && !found->onlyLooks) {
        return Error("a message box waits: answer " + ButtonList(*boxOfThisThread) + " first");
    }
    // For example "select 5" has one word after the command, fewer than the two it needs, so it
    // prints the usage line.
    if (argCount < found->fewest || argCount > found->most) return Error("usage: " + found->form);
    found->run(words, line);
}

void CConsole::ExecuteTick(const std::vector<std::string>& words) {
    // With no count one period passes; 0 is accepted and queues nothing.
    std::optional<long long> count = words.size() == 2 ? ParseInteger(words[1], 0, kMaxTicks) : 1;
    if (!count) return Error("tick takes a count from 0 to " + std::to_string(kMaxTicks));
    ui::QueueTicks(static_cast<uint64_t>(*count));
}

void CConsole::ExecuteShow(ui::CDialog& dialog, const std::vector<std::string>&, const std::string&) {
    for (const auto& text : ui::DescribeDialog(dialog)) PrintLine(text);
}

void CConsole::ExecuteClose(ui::CDialog& dialog, const std::vector<std::string>&, const std::string&) {
    ErrorIfAny(ui::user::Close(dialog));
}

void CConsole::ExecuteKey(ui::CDialog& dialog, const std::vector<std::string>& words, const std::string&) {
    if (words[1] == "enter") return ErrorIfAny(ui::user::PressKey(dialog, ui::Key::Enter));
    if (words[1] == "esc") return ErrorIfAny(ui::user::PressKey(dialog, ui::Key::Escape));
    Error("key takes enter or esc");
}

// The commands that name a control: get, items, click, type, select, dblclick, scroll.
void CConsole::ExecuteOnControl(ui::CDialog& dialog, const std::vector<std::string>& words, const std::string& line) {
    const std::string& command = words[0];
    auto id = ParseId(words[1]);
    if (!id) return Error("not a control id: " + words[1]);
    ui::CControl* control = dialog.Item(*id);
    if (!control) return Error("no control " + words[1] + " in " + ui::QuoteText(dialog.Caption()));

    if (command == "get") return PrintLine(ui::DescribeControl(*control));
    if (command == "items") {
        if (!ui::HasItems(*control)) return Error("control " + words[1] + " has no items");
        for (const auto& text : ui::DescribeItems(*control)) PrintLine(text);
        return;
    }
    if (command == "click") return ErrorIfAny(ui::user::Click(dialog, *id));
    // The typed text is converted from UTF-8 before it reaches the edit field.
    if (command == "type") return ErrorIfAny(ui::user::Type(dialog, *id, FromUtf8(TextAfterId(line))));

    // Only select, dblclick and scroll reach this point, and Execute's count check guarantees them
    // a third word.
    auto number = ParseId(words[2]);
    if (!number) return Error("not a number: " + words[2]);
    if (command == "select") return ErrorIfAny(ui::user::Select(dialog, *id, *number));
    if (command == "dblclick") return ErrorIfAny(ui::user::DoubleClick(dialog, *id, *number));
    if (command == "scroll") return ErrorIfAny(ui::user::Scroll(dialog, *id, *number));
}

void CConsole::ExecuteHelp(const std::vector<std::string>& words) {
    if (words.size() == 1) {
        // Scripts, narrow terminals and output that is no terminal get one unwrapped line per
        // command; wrapping starts only above 46 columns.
        size_t width = terminal_ ? TerminalColumns(STDOUT_FILENO) : 0;
        for (const Command& command : commands_) {
            std::string line = command.form;
            // The form is padded to column 36, or to two blanks past a longer form; "help
            // [COMMAND]" (14 characters) gets 22 blanks.
            line.resize(std::max(line.size() + 2, kSummaryColumn), ' ');
            line += command.summary;
            if (width <= kSummaryColumn + 10) {
                PrintLine(line);
                continue;
            }
            for (const std::string& part : WrapWords(line, width, kSummaryColumn)) PrintLine(part);
        }
        return;
    }
    const Command* command = FindCommand(words[1]);
    if (!command) return Error("unknown command " + words[1] + " (help lists the commands)");
    PrintLine("usage: " + command->form);
    PrintLine("  " + command->summary);
}

void CConsole::ExecuteAnswer(const std::vector<std::string>& words) {
    static const std::map<std::string, int> kAnswers{{"yes", ui::IDYES}, {"no", ui::IDNO}, {"ok", ui::IDOK}};
    auto found = kAnswers.find(words[1]);
    if (found == kAnswers.end()) return Error("answer takes yes, no or ok");
    std::unique_lock lock(answerMutex_);
    // A script queues the answer for the next box without checking its buttons; AnswerMessageBox
    // checks them when that box comes.
    if (!terminal_) {
        answers_.push_back(found->second);
        return;
    }
    if (waitingBoxes_.empty()) {
        lock.unlock();
        return Error("no message box waits for an answer");
    }
    WaitingBox* box = waitingBoxes_.front();
    // On a terminal only the oldest waiting box is answered, and only with a button it has.
    if (!ui::HasButton(box->box.buttons, found->second)) {
        lock.unlock();
        return Error("the message box takes " + ButtonList(box->box.buttons));
    }
    box->answer = found->second;
    waitingBoxes_.pop_front();
    answered_.notify_all();
}

void CConsole::ExecuteTray(const std::vector<std::string>& words) {
    static const std::map<std::string, shell::IconMouse> kMouse{
        {"click", shell::IconMouse::Click}, {"dblclick", shell::IconMouse::DoubleClick},
        {"rclick", shell::IconMouse::RightClick}};
    if (words.size() == 2) {
        auto found = kMouse.find(words[1]);
        if (found == kMouse.end()) return Error("tray takes click, dblclick, rclick or menu ID");
        return ErrorIfAny(shell::UseIcon(found->second));
    }
    if (words.size() == 3 && words[1] == "menu") {
        auto command = ParseId(words[2]);
        // Zero is rejected because pendingMenuCommand_ uses 0 to mean that no choice is pending.
        if (!command || *command == 0) return Error("not a menu command: " + words[2]);
        std::string error = shell::UseIcon(shell::IconMouse::RightClick);
        if (!error.empty()) return Error(error);
        // The right click happens first; the menu it opens calls ChooseMenuCommand, which takes
        // this value.
        pendingMenuCommand_ = *command;
        return;
    }
    Error("tray takes click, dblclick, rclick or menu ID");
}

// A terminal's box waits for the person. On the user-interface thread this reads and runs the
// commands that may come meanwhile; another thread just waits.
int CConsole::WaitForAnswer(const ui::MessageBoxRequest& box) {
    // The entry lives on this stack frame, and its address stays in waitingBoxes_ only until the
    // erase below; an answer of 0 means "not yet answered".
    WaitingBox waiting{box, 0};
    PrintLine("messagebox: " + ui::QuoteText(box.caption) + " " + ui::QuoteText(box.text) + " [" +
              ButtonList(box.buttons) + "] waits for an answer");
    {
        std::lock_guard lock(answerMutex_);
        waitingBoxes_.push_back(&waiting);
    }
    if (OnUiThread()) {
        // On the user-interface thread the box keeps reading and running commands until it is
        // answered or the input ends.
        while (!ended_) {
            {
                std::lock_guard lock(answerMutex_);
                if (waiting.answer != 0) break;
            }
            Prompt();
            ReadAndExecute(kTerminalPollMs);
        }
    } else {
        Prompt();
        std::unique_lock lock(answerMutex_);
        answered_.wait(lock, [&] { return waiting.answer != 0 || ended_; });
    }
    std::lock_guard lock(answerMutex_);
    std::erase(waitingBoxes_, &waiting);
    // If the input ended with no answer, the box gets its first button.
    return waiting.answer != 0 ? waiting.answer : ui::FirstButton(box.buttons);
}

int CConsole::AnswerMessageBox(const ui::MessageBoxRequest& box) {
    // In a script each box takes the next queued answer, or its first button when the queue is
    // empty; an answer that does not fit is used up, prints an error and gives the first button.
    if (terminal_) return WaitForAnswer(box);
    int answer = ui::FirstButton(box.buttons);
    {
        std::lock_guard lock(answerMutex_);
        if (answers_.empty()) return answer;
        answer = answers_.front();
        answers_.pop_front();
    }
    if (ui::HasButton(box.buttons, answer)) return answer;
    Error(std::string("answer ") + ui::AnswerName(answer) + " does not fit the box " + ui::QuoteText(box.caption));
    return ui::FirstButton(box.buttons);
}

int CConsole::ChooseMenuCommand(const std::vector<ui::MenuEntry>& entries) {
    // Clearing the value first means a menu shown later never picks up a stale command; 0 returned
    // means no choice.
    int command = pendingMenuCommand_;
    pendingMenuCommand_ = 0;
    if (command == 0) return 0;
    bool listed =
        std::any_of(entries.begin(), entries.end(), [&](const ui::MenuEntry& e) { return e.command == command; });
    if (listed) return command;
    Error("the menu has no command " + std::to_string(command));
    return 0;
}

}  // namespace kw::console
