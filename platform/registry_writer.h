// Inside the registry: a tree written out as an export file, in the form the editor exports
// (UTF-16LE with its mark, every key on a line of its own with its full path).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/registry_tree.h"

namespace kw::reg {

// The file's bytes, which ParseExport reads as the same tree; nothing when they would be more
// than limit bytes (a deep tree written out grows with the square of its depth, every key's line
// naming its whole path).
std::optional<std::string> WriteExport(const Node& root, size_t limit);

}  // namespace kw::reg
