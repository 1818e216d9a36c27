// Inside the registry: the lock that keeps processes from interleaving a read-modify-write of one
// hive file, and how a save that did not reach the disk (a lock not taken is one) is told.
#pragma once

#include <string>

namespace kw::reg {

// A save that did not reach the disk: the file it failed on and why.
struct SaveFailure {
    std::string file;
    std::string reason;
};

SaveFailure FailureOf(const std::string& file, int error);

// errno after a call that failed, never "success" (a write that took nothing leaves it unset).
int LastError();

// An exclusive advisory lock on a companion file, held from reading a hive for a change to saving
// it. Readers take none: a file replaced by rename reads whole through one descriptor.
class FileLock {
public:
    explicit FileLock(const std::string& hivePath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }
    SaveFailure Failure() const { return FailureOf(path_, error_); }

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace kw::reg
