/*
 * Writes the bytes to a temporary file beside the target and renames it over the target only once
 * the mode, the contents and any flush asked for have succeeded. A failure after the temporary
 * file exists removes it and hands the caller the errno of the step that failed.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ns {

namespace {

// One write may take fewer bytes than it was given, so the loop goes on from what is done. A zero
// return sets no errno, hence EIO.
bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w == 0) errno = EIO;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

} // namespace

bool AtomicFile::write(const std::string& hostPath, std::string_view bytes, const Options& options) {
    const size_t slash = hostPath.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
    const std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    if (base.empty()) {
        errno = EISDIR;
        return false;
    }

    // A hidden, unique name that no reader of "<name>" or "<name>.*" mistakes for the file itself.
    std::string tmp = dir + "/." + base + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    mode_t mode = options.mode;
    struct stat st{};
    if (options.keepExistingMode && ::stat(hostPath.c_str(), &st) == 0) mode = st.st_mode & 07777;
    const bool flushFile = options.durability != Durability::None;
    // mkostemp creates the file with mode 0600, and fchmod is not subject to the umask.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && (!flushFile || ::fsync(fd) == 0);
    // Kept now, since close and unlink may change errno.
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(tmp.c_str(), hostPath.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = error;
        return false;
    }
    if (options.durability == Durability::FileAndDirectory) {
        // The rename is an entry in the folder; it is on the disk only once the folder is.
        const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return true;
}

} // namespace ns
