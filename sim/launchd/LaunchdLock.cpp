/*
 * Takes and tests a whole-file write lock with fcntl; the lock lives as long as the process keeps
 * the descriptor open.
 */
#include "LaunchdLock.h"

#include <fcntl.h>
#include <unistd.h>

namespace sim {

namespace {
struct flock wholeFile(short type) {
    struct flock l{};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    // Length 0 reaches to the end of the file, however it grows.
    l.l_len = 0;
    return l;
}
} // namespace

int LaunchdLock::acquire(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct flock l = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_SETLK, &l) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

pid_t LaunchdLock::holder(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct flock l = wholeFile(F_WRLCK);
    pid_t pid = 0;
    // F_GETLK leaves F_UNLCK when nothing conflicts.
    if (::fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK) pid = l.l_pid;
    ::close(fd);
    return pid;
}

} // namespace sim
