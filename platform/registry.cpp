/*
 * Implements the registry API over one HiveFile per hive, kept in a process-wide map keyed by the
 * hive file's path under the state root. Reads hand HiveFile::Read a lambda that walks the parsed
 * tree, and every change goes through Apply. Apply saves at once, or, inside a WriteGroup on this
 * thread, applies the change and leaves the save to Flush. Paths are normalized with SplitPath and
 * JoinPath, then prefixed with the hive's root name, so the tree's first level is the root key.
 * Failed saves go to the save-failure handler or standard error.
 */
#include "platform/registry.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "platform/paths.h"
#include "platform/registry_hive_file.h"
#include "platform/registry_tree.h"
#include "platform/text.h"

namespace kw::reg {

namespace {

// Windows' answer to a name it cannot take.
constexpr long kInvalidParameter = 87;

// A line break cannot stand inside a key or value name of the export file.
bool FitsTheFile(std::u16string_view name) { return name.find_first_of(u"\r\n") == std::u16string_view::npos; }

// The first path component of every key in the tree, matching the full key names of the export
// file.
const char16_t* RootName(Hive hive) { return hive == Hive::CurrentUser ? u"HKEY_CURRENT_USER" : u"HKEY_LOCAL_MACHINE"; }

// Example: CurrentUser and "Software\\KW\\" give {"HKEY_CURRENT_USER", "Software", "KW"}.
std::vector<std::u16string> FullPath(Hive hive, std::u16string_view path) {
    std::vector<std::u16string> parts = SplitPath(path);
    parts.insert(parts.begin(), RootName(hive));
    return parts;
}

// Writes of this thread inside a WriteGroup wait for the group's end.
thread_local int t_groupDepth = 0;

// ---------------------------------------------------------------- process-wide state

struct Registry {
    // Guards every field below; it is released before a HiveFile is used or a handler runs.
    std::mutex mutex;
    std::string root;  // the state root, found once
    // Entries are only removed by ResetForTests, so a reference from FileOf stays usable until
    // then.
    std::map<std::string, std::unique_ptr<HiveFile>> files;
    // Stored upper-cased, so "a\\b" and "A\\B" are one entry.
    std::set<std::pair<Hive, std::u16string>> denied;  // upper-cased key paths
    SaveFailureHandler onSaveFailure;
};

Registry& State() {
    static Registry registry;
    return registry;
}

const char* HiveFileName(Hive hive) { return hive == Hive::CurrentUser ? "/HKCU.reg" : "/HKLM.reg"; }

// Lookup and creation share one lock, so threads asking for the same hive get the same HiveFile.
HiveFile& FileOf(Hive hive) {
    Registry& state = State();
    std::lock_guard lock(state.mutex);
    if (state.root.empty()) state.root = StateRoot();
    auto& slot = state.files[state.root + HiveFileName(hive)];
    if (!slot) slot = std::make_unique<HiveFile>(state.root + HiveFileName(hive));
    return *slot;
}

// Pointers are copied under the lock so each file can be flushed without holding the registry
// mutex.
std::vector<HiveFile*> OpenedFiles() {
    Registry& state = State();
    std::lock_guard lock(state.mutex);
    std::vector<HiveFile*> files;
    for (auto& [path, file] : state.files) files.push_back(file.get());
    return files;
}

// Set while this thread's handler runs: a save that fails inside it is only named.
thread_local bool t_reportingSaveFailure = false;

// The handler is copied under the lock and called outside it, so it may itself call
// SetSaveFailureHandler without deadlock.
void ReportSaveFailure(const SaveFailure& failure) {
    SaveFailureHandler handler;
    {
        Registry& state = State();
        std::lock_guard lock(state.mutex);
        handler = state.onSaveFailure;
    }
    if (!handler || t_reportingSaveFailure) {
        std::fprintf(stderr, "KWConfig: settings could not be saved: %s: %s\n", failure.file.c_str(), failure.reason.c_str());
        return;
    }
    // Sets the flag for the handler's call and clears it in the destructor, even when the handler
    // throws. A save failing inside goes to standard error instead of calling the handler again.
    struct Reporting {
        Reporting() { t_reportingSaveFailure = true; }
        ~Reporting() { t_reportingSaveFailure = false; }
    } reporting;
    handler(failure.file, failure.reason);
}

// Every change goes through here, so no failed save goes unreported.
WriteResult Apply(Hive hive, Change change) {
    HiveFile& file = FileOf(hive);
    // Inside a group, the change is applied to the tree and kept pending, so readers see it at
    // once. It reaches disk at Flush.
    WriteResult result = t_groupDepth > 0 ? file.WriteAtFlush(std::move(change)) : file.Write(std::move(change));
    if (result.failure) ReportSaveFailure(*result.failure);
    return result;
}

// Callers pass a normalized path; the upper-casing matches the keys stored by DenyFullAccess.
bool IsDenied(Hive hive, const std::u16string& path) {
    Registry& state = State();
    std::lock_guard lock(state.mutex);
    return state.denied.count({hive, ToUpperAscii(path)}) != 0;
}

}  // namespace

std::string HiveFilePath(Hive hive) { return StateRoot() + HiveFileName(hive); }

WriteGroup::WriteGroup() { ++t_groupDepth; }

// Flush runs before the depth drops and flushes every opened hive, not only the ones this group
// wrote. Its status is dropped here, but each failure has already been reported.
WriteGroup::~WriteGroup() {
    Flush();
    --t_groupDepth;
}

// Keeps flushing after a failure, so one bad hive does not hold back the other.
long Flush() {
    long result = kSuccess;
    for (HiveFile* file : OpenedFiles()) {
        if (auto failure = file->Flush()) {
            ReportSaveFailure(*failure);
            result = kAccessDenied;
        }
    }
    return result;
}

void SetSaveFailureHandler(SaveFailureHandler handler) {
    Registry& state = State();
    std::lock_guard lock(state.mutex);
    state.onSaveFailure = std::move(handler);
}

int SavesForTests(Hive hive) { return FileOf(hive).Saves(); }

// The save-failure handler survives the reset; references from FileOf must not be kept across it.
void ResetForTests() {
    Registry& state = State();
    std::lock_guard lock(state.mutex);
    state.root.clear();
    state.files.clear();
    state.denied.clear();
}

void DenyFullAccess(Hive hive, std::u16string_view path, bool deny) {
    Registry& state = State();
    std::lock_guard lock(state.mutex);
    // Normalized as Open normalizes, so "A\\B\\" and "a\\b" name the same entry.
    auto entry = std::make_pair(hive, ToUpperAscii(JoinPath(SplitPath(path))));
    if (deny) {
        state.denied.insert(entry);
    } else {
        state.denied.erase(entry);
    }
}

// Existence is checked first, so a denied key that is missing gives kFileNotFound. Read access
// never consults the denials.
long Key::Open(Hive hive, std::u16string_view path, Access access, Key& out) {
    std::u16string normal = JoinPath(SplitPath(path));
    std::vector<std::u16string> parts = FullPath(hive, normal);
    bool exists = FileOf(hive).Read([&](const Node& root) { return Find(root, parts) != nullptr; });
    if (!exists) return kFileNotFound;
    if (access == Access::Full && IsDenied(hive, normal)) return kAccessDenied;
    out.hive_ = hive;
    out.path_ = normal;
    return kSuccess;
}

long Key::Create(Hive hive, std::u16string_view path, Key& out) {
    std::u16string normal = JoinPath(SplitPath(path));
    if (!FitsTheFile(normal)) return kInvalidParameter;
    std::vector<std::u16string> parts = FullPath(hive, normal);
    // The lambda owns its path so a pending change can be replayed on a refreshed tree. Returning
    // false for an existing key means creating it again saves nothing.
    long result = Apply(hive, [parts](Node& root) {
        if (Walk(root, parts, false)) return false;
        Walk(root, parts, true);
        return true;
    }).status;
    if (result != kSuccess) return result;
    out.hive_ = hive;
    out.path_ = normal;
    return kSuccess;
}

// A missing key, missing value or other kind gives nullopt, e.g. a Dword value read with
// ReadString.
std::optional<std::u16string> Key::ReadString(std::u16string_view name) const {
    auto parts = FullPath(hive_, path_);
    return FileOf(hive_).Read([&](const Node& root) -> std::optional<std::u16string> {
        const Node* node = Find(root, parts);
        const Value* value = node ? node->FindValue(name) : nullptr;
        if (!value || value->kind != Value::Kind::String) return std::nullopt;
        return value->text;
    });
}

std::optional<uint32_t> Key::ReadDword(std::u16string_view name) const {
    auto parts = FullPath(hive_, path_);
    return FileOf(hive_).Read([&](const Node& root) -> std::optional<uint32_t> {
        const Node* node = Find(root, parts);
        const Value* value = node ? node->FindValue(name) : nullptr;
        if (!value || value->kind != Value::Kind::Dword) return std::nullopt;
        return value->dword;
    });
}

namespace {
long SetValue(Hive hive, const std::u16string& path, std::u16string_view name, const Value& newValue) {
    if (!FitsTheFile(name)) return kInvalidParameter;
    auto parts = FullPath(hive, path);
    // The name is copied into the lambda because a grouped change is kept and replayed after the
    // caller's view is gone. Walk with create true restores the key if another process deleted it
    // meanwhile.
    return Apply(hive, [parts, name = std::u16string(name), newValue](Node& root) {
        Node* node = Walk(root, parts, true);
        // Example: an existing "Width" written as "WIDTH" takes the new data but keeps the name
        // "Width". Equal data returns false, so no save happens.
        if (Value* existing = node->FindValue(name)) {
            if (existing->SameData(newValue)) return false;
            std::u16string keptName = existing->name;
            *existing = newValue;
            existing->name = keptName;
        } else {
            Value named = newValue;
            named.name = name;
            node->AddValue(named);
        }
        return true;
    }).status;
}
}  // namespace

long Key::WriteString(std::u16string_view name, std::u16string_view value) const {
    Value v;
    v.kind = Value::Kind::String;
    v.text = value;
    return SetValue(hive_, path_, name, v);
}

long Key::WriteDword(std::u16string_view name, uint32_t value) const {
    Value v;
    v.kind = Value::Kind::Dword;
    v.dword = value;
    return SetValue(hive_, path_, name, v);
}

long Key::DeleteValue(std::u16string_view name) const {
    auto parts = FullPath(hive_, path_);
    WriteResult result = Apply(hive_, [parts, name = std::u16string(name)](Node& root) {
        Node* node = Walk(root, parts, false);
        return node && node->RemoveValue(name);
    });
    // A missing key or value leaves changed false, which maps to kFileNotFound.
    return result.status != kSuccess ? result.status : (result.changed ? kSuccess : kFileNotFound);
}

long Key::DeleteTree(std::u16string_view subkey) const {
    auto parts = FullPath(hive_, path_);
    auto sub = SplitPath(subkey);
    // An empty or separator-only subkey such as "\\" names nothing to delete.
    if (sub.empty()) return kFileNotFound;
    // Example: key "A" and subkey "B\\C" give parent path {root, "A", "B"}; the lambda removes "C"
    // from it.
    parts.insert(parts.end(), sub.begin(), sub.end() - 1);
    WriteResult result = Apply(hive_, [parts, child = sub.back()](Node& root) {
        Node* parent = Walk(root, parts, false);
        return parent && parent->RemoveChild(child);
    });
    return result.status != kSuccess ? result.status : (result.changed ? kSuccess : kFileNotFound);
}

// A missing key yields an empty list, not an error.
std::vector<std::u16string> Key::SubKeyNames() const {
    auto parts = FullPath(hive_, path_);
    return FileOf(hive_).Read([&](const Node& root) {
        std::vector<std::u16string> names;
        if (const Node* node = Find(root, parts)) {
            for (const auto& child : node->children) names.push_back(child->name);
        }
        return names;
    });
}

std::vector<std::u16string> Key::ValueNames() const {
    auto parts = FullPath(hive_, path_);
    return FileOf(hive_).Read([&](const Node& root) {
        std::vector<std::u16string> names;
        if (const Node* node = Find(root, parts)) {
            for (const auto& value : node->values) names.push_back(value.name);
        }
        return names;
    });
}

std::optional<std::u16string> ReadString(Hive hive, std::u16string_view path, std::u16string_view name) {
    Key key;
    if (Key::Open(hive, path, Access::Read, key) != kSuccess) return std::nullopt;
    return key.ReadString(name);
}

std::optional<uint32_t> ReadDword(Hive hive, std::u16string_view path, std::u16string_view name) {
    Key key;
    if (Key::Open(hive, path, Access::Read, key) != kSuccess) return std::nullopt;
    return key.ReadDword(name);
}

// Create and the write are two Apply calls; outside a group a new key can be saved before its
// value.
long WriteString(Hive hive, std::u16string_view path, std::u16string_view name, std::u16string_view value) {
    Key key;
    long result = Key::Create(hive, path, key);
    return result != kSuccess ? result : key.WriteString(name, value);
}

long WriteDword(Hive hive, std::u16string_view path, std::u16string_view name, uint32_t value) {
    Key key;
    long result = Key::Create(hive, path, key);
    return result != kSuccess ? result : key.WriteDword(name, value);
}

// Read access, so a key denied full access still counts as existing.
bool KeyExists(Hive hive, std::u16string_view path) {
    Key key;
    return Key::Open(hive, path, Access::Read, key) == kSuccess;
}

}  // namespace kw::reg
