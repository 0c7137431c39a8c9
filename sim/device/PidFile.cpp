/*
 * Stores a pid as text by atomic replacement and reads it back strictly, so a caller gets either
 * one whole positive number or 0.
 */
#include "PidFile.h"

#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string>

namespace sim {

bool PidFile::write(const std::string& path, pid_t pid) {
    // A pid file means nothing after the device restarts (launchd writes them anew), so nothing
    // is flushed.
    return ns::AtomicFile::write(path, std::to_string(pid) + "\n",
                                 {.durability = ns::AtomicFile::Durability::None, .mode = 0644});
}

pid_t PidFile::read(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[32];
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    // A full buffer may mean a longer file cut short, so 32 bytes or more are refused rather than
    // parsed in part.
    if (n <= 0 || n == sizeof buf) return 0;
    std::string_view text(buf, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12 34" stops at the space and gives 0, as do "12x"
    // and "-5".
    if (ec != std::errc() || end != text.data() + text.size() || value <= 0 || value > 0x3fffffff) return 0;
    return static_cast<pid_t>(value);
}

void PidFile::remove(const std::string& path) { ::unlink(path.c_str()); }

} // namespace sim
