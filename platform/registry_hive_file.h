// Inside the registry: one hive's file and the tree read from it. The file is read whole or not
// at all, set aside rather than overwritten when it cannot be read, and replaced whole by a save.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_lock.h"
#include "platform/registry_tree.h"

namespace kw::reg {

// A file as last seen; a different file at the name, or the same one changed, looks different.
struct FileSignature {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec mtime {};

    bool operator==(const FileSignature& other) const {
        return exists == other.exists && inode == other.inode && size == other.size &&
               mtime.tv_sec == other.mtime.tv_sec && mtime.tv_nsec == other.mtime.tv_nsec;
    }
};

// A change to the tree that can be made again on a fresh copy read from the file; true when it
// changed anything.
using Change = std::function<bool(Node&)>;

struct WriteResult {
    long status = kSuccess;
    bool changed = false;
    std::optional<SaveFailure> failure;  // set when status is a failure to save
};

class HiveFile {
public:
    explicit HiveFile(std::string path);

    // A file replaced by rename is read whole through one descriptor, so reading needs no lock.
    // The file is looked at once per instant of the clock: a tick's many reads cost one stat.
    template <typename Fn>
    auto Read(Fn&& fn) {
        std::lock_guard lock(mutex_);
        RefreshOncePerInstant();
        return fn(static_cast<const Node&>(root_));
    }

    // Made on the file as it is now and saved before it returns.
    WriteResult Write(Change change);
    // Seen by readers at once, saved by the next Flush.
    WriteResult WriteAtFlush(Change change);
    // The writes waiting for it reach the disk together, made again on the file as it is now so
    // that another process's writes meanwhile are kept.
    std::optional<SaveFailure> Flush();

    int Saves() const { return saves_; }

private:
    void RefreshOncePerInstant();
    void RewriteWithoutDroppedLines();
    std::optional<SaveFailure> RefreshUnderLock();
    void Refresh(bool locked);
    void Forget();
    bool Load(bool locked);
    void Refuse(const std::string& reason);
    std::string AsideName() const;
    void ReportDroppedLines(const std::string& bytes, const std::vector<size_t>& lines) const;
    bool MoveAside(const FileSignature& read, const std::string& reason, bool locked);
    std::optional<SaveFailure> Save();
    void SyncDirectory() const;

    std::mutex mutex_;
    std::string path_;
    bool usable_;
    Node root_;
    bool loaded_ = false;
    bool repairDue_ = false;  // lines were dropped: the file should be written without them
    std::string refusal_;     // why the file at the name is not ours to read or replace
    FileSignature refusedFile_;
    uint64_t checkedAt_ = 0;
    FileSignature signature_;
    std::vector<Change> pending_;
    int saves_ = 0;
};

}  // namespace kw::reg
