/*
 * Turns an export's bytes into a tree. DecodeExport picks the encoding, LogicalLines joins hex
 * data continued over several lines, and Parse checks the header before handing each later line to
 * ParseLine. Key lines move the parser's current_ key, or remove a key and set skipping_, and
 * value lines then change or remove values under current_. A failing line is noted in the caller's
 * dropped list by its first physical line's number; only a bad header rejects the whole text.
 */
#include "platform/registry_parser.h"

#include <string>

#include "platform/text.h"

namespace kw::reg {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::u16string DecodeExport(std::string_view bytes) {
    // The UTF-16LE mark is checked first; otherwise the text is UTF-8, with its own mark stripped
    // so it cannot reach the header line.
    if (bytes.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) return FromUtf16LeBytes(bytes.substr(kUtf16LeMark.size()));
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) bytes.remove_prefix(kUtf8Mark.size());
    return FromUtf8(bytes);
}

// Reads an export as the registry editor imports one. A line the editor would reject is dropped
// and its number noted; everything else is kept.
class Parser {
public:
    explicit Parser(ParsedExport& out) : root_(out.root), dropped_(out.dropped) {}

    // False when the text is not a registry export at all.
    bool Parse(std::u16string_view text) {
        std::vector<LogicalLine> lines = LogicalLines(text);
        size_t i = 0;
        while (i < lines.size() && Trim(lines[i].text).empty()) ++i;
        if (i == lines.size()) return true;  // an empty file is an empty hive
        std::u16string header = Trim(lines[i].text);
        // A wrong first non-blank line rejects the whole text instead of being noted as dropped.
        if (header != kExportHeader && header != kOldExportHeader) return false;
        for (++i; i < lines.size(); ++i) {
            if (!ParseLine(Trim(lines[i].text))) dropped_.push_back(lines[i].number);
        }
        return true;
    }

private:
    struct LogicalLine {
        std::u16string text;
        size_t number;  // of its first physical line
    };

    static std::vector<LogicalLine> LogicalLines(std::u16string_view text) {
        std::vector<LogicalLine> lines;
        std::u16string pending;
        size_t pendingNumber = 0;
        size_t number = 0;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find_first_of(u"\r\n", start);
            if (end == std::u16string_view::npos) end = text.size();
            std::u16string line = Trim(text.substr(start, end - start));
            ++number;
            start = end + 1;
            // CRLF counts as one break, not two, so it adds no empty line to the numbering.
            if (end < text.size() && text[end] == u'\r' && start < text.size() && text[start] == u'\n') ++start;
            // Hex data may continue on the next line after a trailing backslash.
            bool continues = !line.empty() && line.back() == u'\\' && line.find(u"=hex") != std::u16string::npos;
            if (!pending.empty()) {
                pending += line;
                // Once joining has begun, any line ending in a backslash continues the value, even
                // without "=hex" on it.
                continues = !pending.empty() && pending.back() == u'\\';
            } else {
                pending = line;
                pendingNumber = number;
            }
            if (continues) {
                pending.pop_back();
                // On the text's last line there is nothing left to join, so the backslash is
                // dropped and the line kept as it is.
                if (start <= text.size()) continue;
            }
            lines.push_back({std::move(pending), pendingNumber});
            pending.clear();
        }
        return lines;
    }

    bool ParseLine(const std::u16string& line) {
        if (line.empty() || line[0] == u';' || line[0] == u'#') return true;
        if (line[0] == u'[') return ParseKeyLine(line);
        // A value line before any key, or after a key line that failed, belongs nowhere and is
        // dropped; after a removal it is still checked below.
        if (current_ == nullptr && !skipping_) return false;
        return ParseValueLine(line);
    }

    bool ParseKeyLine(const std::u16string& line) {
        // Until a good key line comes, the values that follow belong nowhere.
        current_ = nullptr;
        skipping_ = false;
        // line holds at least '[' here. Without a closing ']' the line is dropped and, with
        // current_ cleared, so are the values after it.
        if (line.back() != u']') return false;
        std::u16string_view inner = std::u16string_view(line).substr(1, line.size() - 2);
        bool remove = !inner.empty() && inner[0] == u'-';
        if (remove) inner.remove_prefix(1);
        std::vector<std::u16string> parts = SplitPath(inner);
        if (parts.empty()) return false;
        if (remove) {
            std::u16string last = parts.back();
            parts.pop_back();
            // Removing a key that is not there, or whose parent is not there, is still a good
            // line.
            if (Node* parent = Walk(root_, parts, false)) parent->RemoveChild(last);
            skipping_ = true;  // values under a removed key are ignored, as on import
            return true;
        }
        // Missing parents are made; an existing key, matched in any ASCII case, is reused and
        // keeps its first spelling.
        current_ = Walk(root_, parts, true);
        return true;
    }

    // "name"=data or @=data.
    bool ParseValueLine(const std::u16string& line) {
        size_t pos = 0;
        std::u16string name;
        if (line[0] == u'@') {
            pos = 1;
        } else if (!ReadQuoted(line, pos, name)) {
            return false;
        }
        while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t')) ++pos;
        if (pos >= line.size() || line[pos] != u'=') return false;
        std::u16string data = Trim(std::u16string_view(line).substr(pos + 1));
        Value value;
        value.name = name;
        bool remove = false;
        if (!ParseData(data, value, remove)) return false;
        // Data is parsed before this check, so a malformed line under a removed key is still
        // reported dropped.
        if (skipping_) return true;
        // A repeated name, matched in any ASCII case, replaces the earlier value where it stands,
        // taking its data and the new spelling; an unknown name is appended.
        if (remove) {
            current_->RemoveValue(name);
        } else if (Value* existing = current_->FindValue(name)) {
            *existing = value;
        } else {
            current_->AddValue(value);
        }
        return true;
    }

    // After a complete value only blanks and a ';' comment may follow.
    static bool OnlyCommentFollows(std::u16string_view rest) {
        std::u16string trimmed = Trim(rest);
        return trimmed.empty() || trimmed[0] == u';';
    }

    static std::u16string_view BeforeComment(std::u16string_view data) {
        return data.substr(0, data.find(u';'));
    }

    static bool ParseData(const std::u16string& data, Value& value, bool& remove) {
        std::u16string_view view(data);
        if (!view.empty() && view[0] == u'-') {
            remove = true;
            return OnlyCommentFollows(view.substr(1));
        }
        if (!view.empty() && view[0] == u'"') {
            size_t pos = 0;
            value.kind = Value::Kind::String;
            return ReadQuoted(data, pos, value.text) && OnlyCommentFollows(view.substr(pos));
        }
        // Type prefixes match case-sensitively. Example: dword:0000001f gives 31, with any ';'
        // comment after the digits cut first.
        if (view.rfind(u"dword:", 0) == 0) {
            value.kind = Value::Kind::Dword;
            return ParseDword(Trim(BeforeComment(view.substr(6))), value.dword);
        }
        if (view.rfind(u"hex(1):", 0) == 0) {
            std::string bytes;
            if (!ParseHexList(BeforeComment(view.substr(7)), bytes)) return false;
            // Example: hex(1):41,00,00,00 gives the units 'A' and NUL, stored as the string "A".
            value.text = FromUtf16LeBytes(bytes);
            // The data ends with one terminating NUL; any before it belong to the text.
            if (!value.text.empty() && value.text.back() == u'\0') value.text.pop_back();
            value.kind = Value::Kind::String;
            return true;
        }
        size_t colon = view.find(u':');
        // hex: or hex(N): for any other type; the type's number is checked but not used.
        if (view.rfind(u"hex", 0) == 0 && colon != std::u16string_view::npos && IsHexType(view.substr(3, colon - 3))) {
            std::string bytes;
            std::u16string_view list = BeforeComment(view.substr(colon + 1));
            if (!ParseHexList(list, bytes)) return false;
            // The kept text runs from "hex" to the end of the list, so a trailing comment is left
            // out.
            value.text = Trim(view.substr(0, colon + 1 + list.size()));  // other types are kept as written
            value.kind = Value::Kind::Raw;
            return true;
        }
        return false;
    }

    // "" (binary) or "(N)" with a hexadecimal type number.
    static bool IsHexType(std::u16string_view type) {
        if (type.empty()) return true;
        if (type.size() < 3 || type.front() != u'(' || type.back() != u')') return false;
        uint32_t unused = 0;
        return ParseDword(type.substr(1, type.size() - 2), unused);
    }

    // On success pos is left just past the closing quote. A backslash takes the next character
    // literally; an unclosed quote fails.
    static bool ReadQuoted(const std::u16string& line, size_t& pos, std::u16string& out) {
        if (pos >= line.size() || line[pos] != u'"') return false;
        for (++pos; pos < line.size(); ++pos) {
            char16_t c = line[pos];
            if (c == u'\\' && pos + 1 < line.size()) {
                out += line[++pos];
            } else if (c == u'"') {
                ++pos;
                return true;
            } else {
                out += c;
            }
        }
        return false;
    }

    static bool ParseDword(std::u16string_view digits, uint32_t& out) {
        // At most eight digits, so the shifts below cannot overflow 32 bits; e.g. "1f" gives 31.
        if (digits.empty() || digits.size() > 8) return false;
        out = 0;
        for (char16_t c : digits) {
            int d = HexDigitValue(c);
            if (d < 0) return false;
            out = (out << 4) | static_cast<uint32_t>(d);
        }
        return true;
    }

    // Each comma-separated item is one or two hex digits. Example: "1,ff," gives bytes 0x01 and
    // 0xff; an empty list gives none, but "01,,02" fails.
    static bool ParseHexList(std::u16string_view list, std::string& bytes) {
        std::vector<std::u16string> items = SplitOn(list);
        for (size_t i = 0; i < items.size(); ++i) {
            std::u16string part = Trim(items[i]);
            if (part.empty()) {
                if (i + 1 == items.size()) continue;  // nothing, or a trailing comma
                return false;
            }
            if (part.size() > 2 || HexDigitValue(part[0]) < 0 || (part.size() == 2 && HexDigitValue(part[1]) < 0)) return false;
            int value = part.size() == 1 ? HexDigitValue(part[0]) : HexDigitValue(part[0]) * 16 + HexDigitValue(part[1]);
            bytes += static_cast<char>(value);
        }
        return true;
    }

    static std::vector<std::u16string> SplitOn(std::u16string_view list) {
        std::vector<std::u16string> items;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(u',', start);
            if (end == std::u16string_view::npos) end = list.size();
            items.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
        return items;
    }

    // root_ and dropped_ refer into the ParsedExport given to the constructor, which must outlive
    // the parser; current_ points into that tree.
    Node& root_;
    Node* current_ = nullptr;
    bool skipping_ = false;
    std::vector<size_t>& dropped_;
};

}  // namespace

std::optional<ParsedExport> ParseExport(std::string_view bytes) {
    ParsedExport parsed;
    if (!Parser(parsed).Parse(DecodeExport(bytes))) return std::nullopt;
    return parsed;
}

}  // namespace kw::reg
