#include "platform/registry_writer.h"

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

void WriteNode(const Node& node, std::u16string path, std::u16string& out) {
    path = path.empty() ? node.name : path + u"\\" + node.name;
    // A path that starts with '-' would read as a removal; a leading separator, which the reader
    // skips, keeps it a key.
    out += (path[0] == u'-' ? u"[\\" : u"[") + path + u"]\r\n";
    for (const auto& value : node.values) {
        out += value.name.empty() ? std::u16string(u"@") : u"\"" + Escape(value.name) + u"\"";
        out += u"=" + ValueData(value) + u"\r\n";
    }
    out += u"\r\n";
    for (const auto& child : node.children) WriteNode(*child, path, out);
}

}  // namespace

std::string WriteExport(const Node& root) {
    std::u16string text = std::u16string(kExportHeader) + u"\r\n\r\n";
    for (const auto& child : root.children) WriteNode(*child, u"", text);
    return std::string(kUtf16LeMark) + ToUtf16LeBytes(text);
}

}  // namespace kw::reg
