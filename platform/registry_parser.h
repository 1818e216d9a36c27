// Inside the registry: the text of an export file read into a tree, as the registry editor imports
// one. Works on the bytes alone, so that any file can be read here without touching the disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/registry_tree.h"

namespace kw::reg {

// The first line of an export: the editor's own, and its older one, which it still imports.
constexpr std::u16string_view kExportHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kOldExportHeader = u"REGEDIT4";
// A file that starts with it is UTF-16LE; any other is UTF-8, with or without its own mark.
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

struct ParsedExport {
    Node root;                    // one child for each root key named, e.g. HKEY_CURRENT_USER
    std::vector<size_t> dropped;  // one-based numbers of the lines the editor would reject
};

// Nothing when the bytes are not a registry export at all. Otherwise every line the editor would
// reject is left out and its number noted, and everything else is kept. An empty file is an empty
// hive.
std::optional<ParsedExport> ParseExport(std::string_view bytes);

}  // namespace kw::reg
