// The hive reader on any bytes: whatever it keeps, written out and read again, is the same tree,
// with no line left to drop.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry_parser.h"
#include "platform/registry_writer.h"

namespace {

// Deep keys written out grow with the square of their depth; past this a run is not worth its time.
constexpr size_t kMaxWrittenBytes = 64 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kw::reg;
    std::optional<ParsedExport> first = ParseExport(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!first) return 0;
    std::optional<std::string> written = WriteExport(first->root, kMaxWrittenBytes);
    if (!written) return 0;
    std::optional<ParsedExport> second = ParseExport(*written);
    if (!second || !second->dropped.empty() || !SameTree(first->root, second->root)) std::abort();
    return 0;
}
