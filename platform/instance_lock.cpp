#include "platform/instance_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/paths.h"

namespace kw {

namespace {
constexpr char kLockFileName[] = "/instance.lock";
int g_lockFd = -1;  // kept open for the life of the process: closing it would drop the lock
}  // namespace

bool TakeInstanceLock() {
    if (g_lockFd >= 0) return true;
    int fd = OpenPrivateFile(StateRoot() + kLockFileName, O_RDWR);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    g_lockFd = fd;
    return true;
}

void ReleaseInstanceLockForTests() {
    if (g_lockFd >= 0) ::close(g_lockFd);
    g_lockFd = -1;
}

}  // namespace kw
