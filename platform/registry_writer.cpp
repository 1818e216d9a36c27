#include "platform/registry_writer.h"

#include <utility>
#include <vector>

#include "platform/registry_parser.h"
#include "platform/text.h"

namespace kw::reg {

namespace {

std::u16string Escape(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'\\' || c == u'"') out += u'\\';
        out += c;
    }
    return out;
}

std::u16string HexList(std::string_view bytes) {
    std::u16string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += u',';
        out += FormatW("%02x", static_cast<unsigned char>(bytes[i]));
    }
    return out;
}

std::u16string ValueData(const Value& value) {
    switch (value.kind) {
        case Value::Kind::Dword:
            return FormatW("dword:%08x", value.dword);
        case Value::Kind::Raw:
            return value.text;
        case Value::Kind::String:
            break;
    }
    // Line breaks and NULs cannot stand in a quoted line: such texts go out in the hex form.
    if (value.text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos) {
        std::u16string withNul = value.text + u'\0';
        return u"hex(1):" + HexList(ToUtf16LeBytes(withNul));
    }
    return u"\"" + Escape(value.text) + u"\"";
}

// One key's line and its values' lines, then a blank line.
void WriteKey(const Node& node, const std::u16string& path, std::u16string& out) {
    // A path that starts with '-' would read as a removal; a leading separator, which the reader
    // skips, keeps it a key.
    out += (path[0] == u'-' ? u"[\\" : u"[") + path + u"]\r\n";
    for (const auto& value : node.values) {
        out += value.name.empty() ? std::u16string(u"@") : u"\"" + Escape(value.name) + u"\"";
        out += u"=" + ValueData(value) + u"\r\n";
    }
    out += u"\r\n";
}

size_t BytesOf(const std::u16string& text) { return kUtf16LeMark.size() + 2 * text.size(); }

}  // namespace

std::optional<std::string> WriteExport(const Node& root, size_t limit) {
    std::u16string text = std::u16string(kExportHeader) + u"\r\n\r\n";
    // Keys in the order a depth-first walk meets them, each with the length of its parent's path,
    // which is the start of the path last written when its turn comes.
    std::vector<std::pair<const Node*, size_t>> pending;
    auto pushChildren = [&pending](const Node& node, size_t pathLength) {
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
            pending.emplace_back(child->get(), pathLength);
        }
    };
    pushChildren(root, 0);
    std::u16string path;
    while (!pending.empty()) {
        auto [node, parentLength] = pending.back();
        pending.pop_back();
        path.resize(parentLength);
        path += (path.empty() ? u"" : u"\\") + node->name;
        WriteKey(*node, path, text);
        if (BytesOf(text) > limit) return std::nullopt;
        pushChildren(*node, path.size());
    }
    return std::string(kUtf16LeMark) + ToUtf16LeBytes(text);
}

}  // namespace kw::reg
