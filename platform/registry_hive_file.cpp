#include "platform/registry_hive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/registry_parser.h"
#include "platform/registry_writer.h"

namespace kw::reg {

namespace {

constexpr size_t kMaxHiveBytes = 256u << 20;
std::atomic<size_t> hiveByteLimit{kMaxHiveBytes};

// Cleared only by fuzz targets, whose millions of writes need no crash safety.
std::atomic<bool> durableWrites{true};

FileSignature SignatureOf(const struct stat& st) {
    FileSignature sig;
    sig.exists = true;
    sig.inode = st.st_ino;
    sig.size = st.st_size;
    sig.mtime = st.st_mtim;
    return sig;
}

// Of the name itself: a link planted there is a file of its own, not the one it points at.
FileSignature SignatureOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? SignatureOf(st) : FileSignature();
}

// ---------------------------------------------------------------- reading one file whole

// What reading a hive file found.
struct HiveRead {
    enum class Outcome {
        Whole,       // bytes hold the file from its first byte to its last
        Missing,     // there is no file
        Refused,     // not ours to read: a link, another user's file, not a regular file
        Unreadable,  // ours, but it cannot be read (too large for the reader, an input error)
        Changing,    // written in place while it was read, every time it was tried
    };
    Outcome outcome = Outcome::Missing;
    std::string bytes;
    FileSignature signature;  // of the opened file, when it could be opened
    std::string reason;       // Refused and Unreadable: why, as one phrase
};

// A file written in place while it is read is read again, this many times at most.
constexpr int kReadAttempts = 5;

HiveRead Refused(std::string reason) { return {HiveRead::Outcome::Refused, {}, {}, std::move(reason)}; }

HiveRead Unreadable(int error, const FileSignature& signature = {}) {
    return {HiveRead::Outcome::Unreadable, {}, signature, std::strerror(error)};
}

// Why a file that was opened is not ours to read; empty when it is.
std::string RefusalOf(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (st.st_uid != ::geteuid()) return "it belongs to another user";
    return {};
}

// Up to limit bytes and one more, so that a file that grew past the limit shows it.
bool ReadUpTo(int fd, size_t limit, std::string& bytes) {
    constexpr size_t kChunk = 64 << 10;
    while (bytes.size() <= limit) {
        size_t done = bytes.size();
        bytes.resize(done + std::min(kChunk, limit + 1 - done));
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        bytes.resize(done + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
    }
    return true;
}

// One opened file, read whole: its size and time the same before and after, and as many bytes
// as its size.
HiveRead ReadOpened(int fd) {
    struct stat before {};
    if (::fstat(fd, &before) != 0) return Unreadable(LastError());
    if (std::string refusal = RefusalOf(before); !refusal.empty()) return Refused(refusal);
    const size_t limit = hiveByteLimit.load();
    if (static_cast<uint64_t>(before.st_size) > limit) return Unreadable(EFBIG, SignatureOf(before));
    HiveRead read;
    read.bytes.reserve(static_cast<size_t>(before.st_size) + 1);
    struct stat after {};
    if (!ReadUpTo(fd, limit, read.bytes) || ::fstat(fd, &after) != 0) return Unreadable(LastError(), SignatureOf(before));
    read.signature = SignatureOf(after);
    bool settled = SignatureOf(before) == read.signature && read.bytes.size() == static_cast<uint64_t>(after.st_size);
    read.outcome = settled ? HiveRead::Outcome::Whole : HiveRead::Outcome::Changing;
    return read;
}

// Reads through one descriptor, so a file replaced by rename meanwhile is read whole, the old one
// or the new one; a file changed in place is read again.
HiveRead ReadHiveFile(const std::string& path) {
    HiveRead read;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        // Never follows a link, never waits for a writer at a pipe.
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) return {};
        if (fd < 0 && errno == ELOOP) return Refused("it is a symbolic link");
        if (fd < 0) return Unreadable(LastError());
        read = ReadOpened(fd);
        ::close(fd);
        if (read.outcome != HiveRead::Outcome::Changing) break;
    }
    return read;
}

// ---------------------------------------------------------------- changing it

WriteResult Failed(SaveFailure failure, bool changed = false) { return {kAccessDenied, changed, std::move(failure)}; }

constexpr char kUnusableFolder[] = "the state folder cannot be used";
constexpr char kKeptChanging[] = "it kept changing while it was read";

}  // namespace

HiveFile::HiveFile(std::string path) : path_(std::move(path)), usable_(StateRootProblem().empty()) {}

WriteResult HiveFile::Write(Change change) {
    std::lock_guard lock(mutex_);
    if (!usable_) return Failed({path_, kUnusableFolder});
    FileLock fileLock(path_);
    if (!fileLock.held()) return Failed(fileLock.Failure());
    if (auto problem = RefreshUnderLock()) return Failed(*problem);
    bool changed = change(root_);
    if (!changed && pending_.empty() && !repairDue_) return {kSuccess, false, std::nullopt};
    if (auto failure = Save()) {
        Forget();
        return Failed(*failure, changed);
    }
    return {kSuccess, changed, std::nullopt};
}

WriteResult HiveFile::WriteAtFlush(Change change) {
    std::lock_guard lock(mutex_);
    if (!usable_) return Failed({path_, kUnusableFolder});
    // The flush reads the file again under the lock before it saves.
    RefreshOncePerInstant();
    bool changed = change(root_);
    if (changed) pending_.push_back(std::move(change));
    return {kSuccess, changed, std::nullopt};
}

std::optional<SaveFailure> HiveFile::Flush() {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return std::nullopt;
    FileLock fileLock(path_);
    std::optional<SaveFailure> failure = fileLock.held() ? RefreshUnderLock() : fileLock.Failure();
    if (!failure) failure = Save();
    if (failure) Forget();
    return failure;
}

void HiveFile::RefreshOncePerInstant() {
    uint64_t now = clock::NowMs();
    if (loaded_ && now == checkedAt_) return;
    Refresh(false);
    checkedAt_ = now;
    if (repairDue_) RewriteWithoutDroppedLines();
}

void HiveFile::RewriteWithoutDroppedLines() {
    FileLock fileLock(path_);
    if (fileLock.held() && SignatureOf(path_) == signature_) Save();
}

// With the exclusive lock held: why the tree cannot be saved over the file, if it cannot.
std::optional<SaveFailure> HiveFile::RefreshUnderLock() {
    Refresh(true);
    if (!refusal_.empty()) return SaveFailure{path_, refusal_};
    if (!loaded_) return SaveFailure{path_, kKeptChanging};
    return std::nullopt;
}

void HiveFile::Refresh(bool locked) {
    if (!usable_) return;  // an empty hive: the folder is not safe to read from
    FileSignature sig = SignatureOf(path_);
    if (loaded_ && sig == signature_) return;
    root_ = Node();
    signature_ = sig;
    repairDue_ = false;
    refusal_.clear();
    loaded_ = !sig.exists || Load(locked);
    for (const auto& change : pending_) change(root_);
}

// The tree holds changes the file does not: the next access reads the file again.
void HiveFile::Forget() {
    pending_.clear();
    loaded_ = false;
}

// False when the file kept changing while it was read: nothing was taken from it.
bool HiveFile::Load(bool locked) {
    HiveRead read = ReadHiveFile(path_);
    switch (read.outcome) {
        case HiveRead::Outcome::Changing:
            return false;
        case HiveRead::Outcome::Missing:
            signature_ = FileSignature();
            return true;
        case HiveRead::Outcome::Refused:
            Refuse(read.reason);
            return true;
        case HiveRead::Outcome::Unreadable:
            return MoveAside(read.signature.exists ? read.signature : signature_, read.reason, locked);
        case HiveRead::Outcome::Whole:
            break;
    }
    signature_ = read.signature;
    std::optional<ParsedExport> parsed = ParseExport(read.bytes);
    if (!parsed) return MoveAside(read.signature, "not a registry export", locked);
    root_ = std::move(parsed->root);
    if (!parsed->dropped.empty()) {
        ReportDroppedLines(read.bytes, parsed->dropped);
        repairDue_ = true;
    }
    return true;
}

// Worded as a state folder that cannot be used; named once for each file found there.
void HiveFile::Refuse(const std::string& reason) {
    refusal_ = reason;
    if (refusedFile_ == signature_) return;
    refusedFile_ = signature_;
    std::fprintf(stderr, "KWConfig: registry file %s cannot be used: %s\n", path_.c_str(), reason.c_str());
}

std::string HiveFile::AsideName() const {
    return path_ + ".corrupt." + std::to_string(static_cast<long long>(std::time(nullptr)));
}

// The file as it was is kept beside it; the hive is written again at once without the lines.
void HiveFile::ReportDroppedLines(const std::string& bytes, const std::vector<size_t>& lines) const {
    std::string numbers;
    for (size_t line : lines) numbers += (numbers.empty() ? "" : ", ") + std::to_string(line);
    std::string aside = AsideName();
    int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        aside += "." + std::to_string(::getpid());
        fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    bool kept = fd >= 0 && WriteAll(fd, bytes);
    if (fd >= 0) kept = ::close(fd) == 0 && kept;
    std::fprintf(stderr, "KWConfig: registry file %s: line%s %s could not be read and %s dropped%s%s\n",
                 path_.c_str(), lines.size() > 1 ? "s" : "", numbers.c_str(), lines.size() > 1 ? "were" : "was",
                 kept ? "; the file as it was is kept as " : "", kept ? aside.c_str() : "");
}

// Moves the file that was read, whole, under the lock and only while it is still the one that
// was read; false when a writer has replaced it since (the new file is to be read instead).
bool HiveFile::MoveAside(const FileSignature& read, const std::string& reason, bool locked) {
    root_ = Node();
    signature_ = read;
    std::optional<FileLock> ownLock;
    if (!locked) ownLock.emplace(path_);
    bool mayMove = locked || ownLock->held();
    if (mayMove && !(SignatureOf(path_) == read)) return false;
    std::string aside = AsideName();
    if (::access(aside.c_str(), F_OK) == 0) aside += "." + std::to_string(::getpid());
    if (!mayMove || ::rename(path_.c_str(), aside.c_str()) != 0) {
        std::fprintf(stderr, "KWConfig: registry file %s could not be read: %s\n", path_.c_str(), reason.c_str());
        return true;
    }
    std::fprintf(stderr, "KWConfig: registry file %s could not be read: %s; kept as %s\n", path_.c_str(),
                 reason.c_str(), aside.c_str());
    signature_ = SignatureOf(path_);
    return true;
}

// What the reader could not take whole is not written.
std::optional<SaveFailure> HiveFile::Save() {
    std::optional<std::string> bytes = WriteExport(root_, hiveByteLimit.load());
    if (!bytes) return FailureOf(path_, EFBIG);
    const std::string tempPrefix = path_ + ".tmp.";
    RemoveStaleUniqueFiles(tempPrefix);
    std::string temp;
    int fd = CreateUniqueFile(tempPrefix, temp);
    if (fd < 0) return FailureOf(path_, LastError());
    const bool durable = durableWrites.load();
    int error = 0;
    if (!WriteAll(fd, *bytes) || (durable && ::fsync(fd) != 0)) error = LastError();
    if (::close(fd) != 0 && error == 0) error = LastError();
    if (error == 0 && ::rename(temp.c_str(), path_.c_str()) != 0) error = LastError();
    if (error != 0) {
        ::unlink(temp.c_str());
        return FailureOf(path_, error);
    }
    if (durable) SyncDirectory();
    signature_ = SignatureOf(path_);
    pending_.clear();
    repairDue_ = false;
    ++saves_;
    return std::nullopt;
}

void HiveFile::SyncDirectory() const {
    std::string dir = DirectoryOf(path_);
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void LimitHiveBytesForTests(size_t bytes) { hiveByteLimit = bytes ? bytes : kMaxHiveBytes; }

void SkipDurableWritesForFuzzing(bool skip) { durableWrites = !skip; }

}  // namespace kw::reg
