/*
 * Writes the whole contents to a temporary file and renames it over the target as the last step,
 * so a failure before that leaves the target as it was.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace screen {

void AtomicFile::write(const std::string& path, const std::string& contents) {
    // Beside the target because rename works only within one filesystem; the pid keeps two
    // processes from sharing a temporary file.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    size_t done = 0;
    bool ok = true;
    while (done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        // write may take only part of the data, so the loop goes on from there.
        done += static_cast<size_t>(n);
    }
    const int error = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(ok ? errno : error));
    }
}

} // namespace screen
