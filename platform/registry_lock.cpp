/*
 * Takes an exclusive flock on the hive's ".lock" companion when built and holds it until
 * destruction; a failed open keeps its error for Failure.
 */
#include "platform/registry_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"

namespace kw::reg {

SaveFailure FailureOf(const std::string& file, int error) { return {file, std::strerror(error)}; }

int LastError() { return errno != 0 ? errno : EIO; }

FileLock::FileLock(const std::string& hivePath) : path_(hivePath + ".lock") {
    errno = 0;
    fd_ = OpenPrivateFile(path_, O_RDWR);
    if (fd_ < 0) {
        error_ = LastError();
        return;
    }
    // Waits for the lock, trying again whenever a signal interrupts the wait.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace kw::reg
