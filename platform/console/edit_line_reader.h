// Lines from a terminal with line editing and history (libedit): the arrow keys move in the line
// and recall earlier ones, and lines printed meanwhile appear above the one being typed without
// splitting it. The editing is drawn on the terminal itself, so standard output may go to a file
// or a pipe. Ctrl-C clears the line being typed, as shells do; on an empty line it ends the input,
// as Ctrl-D does. One reader at a time: the library keeps its state per process.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/console/line_reader.h"

namespace kw::console {

class EditLineReader : public LineReader {
public:
    explicit EditLineReader(int fd);
    ~EditLineReader() override;
    EditLineReader(const EditLineReader&) = delete;
    EditLineReader& operator=(const EditLineReader&) = delete;

    ReadResult Read(std::string& line, int timeoutMs) override;
    bool ShowsPrompt() const override { return true; }
    void SetPrompt(const std::string& prompt) override;
    void PrintAbove(std::ostream& out, const std::string& text) override;

private:
    static void TakeLine(char* line);
    // Ctrl-C: true when it ends the input (nothing was typed).
    bool Interrupt();
    void WipeLine();
    ReadResult End();

    int fd_;
    FILE* terminal_ = nullptr;  // where the line being edited is drawn
    std::mutex mutex_;          // the library's state: the reading thread and any printing thread
    std::string prompt_ = "> ";
    bool ended_ = false;        // no prompt is drawn again
};

}  // namespace kw::console
