/*
 * Keeps a process id in a small text file; a reader gets 0 for a file that is absent or malformed.
 */
#include "PidFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>

namespace sim {

bool PidFile::write(const std::string& path, pid_t pid) {
    // Written beside the target and renamed over it, so a reader sees the old file or the new one,
    // not half of one; the writer's pid in the name keeps two writing processes apart.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string text = std::to_string(pid) + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

pid_t PidFile::read(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[32];
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    // A full buffer may hold a number that was cut off, so it is refused.
    if (n <= 0 || n == sizeof buf) return 0;
    std::string_view text(buf, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "123" gives 123; for "12x" the parse stops before the end and the result is 0.
    if (ec != std::errc() || end != text.data() + text.size() || value <= 0 || value > 0x3fffffff) return 0;
    return static_cast<pid_t>(value);
}

void PidFile::remove(const std::string& path) { ::unlink(path.c_str()); }

} // namespace sim
