// Inside the registry: a tree written out as an export file, in the form the editor exports
// (UTF-16LE with its mark, every key on a line of its own with its full path).
#pragma once

#include <string>

#include "platform/registry_tree.h"

namespace kw::reg {

// The file's bytes; reading them with ParseExport gives the same tree back.
std::string WriteExport(const Node& root);

}  // namespace kw::reg
