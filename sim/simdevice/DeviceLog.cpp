/*
 * Reads the per-process log files of a device and prints them as plain lines or as one JSON object
 * per line. write() copies a whole log once, while follow() sleeps on an inotify watch of the log
 * folder and prints what is appended. Both pass their lines through emit(), which calls
 * parseLine() for the JSON form. Process names are checked against DeviceLayout's executables
 * before a path is built from them. follow() keeps a read offset and an unfinished line per
 * process, both held in memory for that call alone.
 */
#include "DeviceLog.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

using nlohmann::json;

namespace sim {

namespace {

// Logs may hold bytes that are not valid UTF-8. The replace handler turns them into U+FFFD, where
// the default handler would throw and end the output midway.
void emit(const std::string& process, const std::string& line, std::ostream& out, bool asJson) {
    if (asJson) out << DeviceLog::parseLine(process, line).dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
    else out << line << "\n";
}

bool digitsAt(const std::string& s, size_t at, size_t n) {
    if (at + n > s.size()) return false;
    for (size_t i = at; i < at + n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

} // namespace

std::vector<std::string> DeviceLog::processes() const {
    std::vector<std::string> names;
    struct stat st{};
    for (const auto& e : DeviceLayout::executables())
        if (::stat(layout_.logFile(e.name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(e.name);
    return names;
}

void DeviceLog::requireProcess(const std::string& name) {
    if (!DeviceLayout::executable(name)) {
        std::string known;
        for (const auto& e : DeviceLayout::executables()) known += (known.empty() ? "" : ", ") + e.name;
        throw std::runtime_error("no such process on the device: " + json(name).dump() + " (one of " + known + ")");
    }
}

json DeviceLog::parseLine(const std::string& process, const std::string& line) {
    // "YYYY-MM-DD HH:MM:SS.mmm Name[pid]: message"
    const bool stamped = line.size() > 24 && digitsAt(line, 0, 4) && line[4] == '-' && digitsAt(line, 5, 2) && line[7] == '-' &&
                         digitsAt(line, 8, 2) && line[10] == ' ' && digitsAt(line, 11, 2) && line[13] == ':' &&
                         digitsAt(line, 14, 2) && line[16] == ':' && digitsAt(line, 17, 2) && line[19] == '.' &&
                         digitsAt(line, 20, 3) && line[23] == ' ';
    if (stamped) {
        // The search starts at 24, just after the stamp and its space. In "2024-05-01 12:00:00.123
        // SpringBoard[42]: serving" open is 35 and close is 38, so the name is 11 characters, the
        // pid is the 2 digits from 36, and the message starts at 41. Taking the first match of
        // each leaves brackets inside the message alone.
        const size_t open = line.find('[', 24), close = line.find("]: ", 24);
        // open < close must be tested before the subtraction, which is unsigned and would wrap. At
        // most 10 digits keeps stoll within range, and close > open + 1 refuses "[]", which
        // digitsAt accepts as zero digits.
        if (open != std::string::npos && close != std::string::npos && open < close && close - open - 1 <= 10 &&
            digitsAt(line, open + 1, close - open - 1) && close > open + 1) {
            return {{"time", line.substr(0, 23)},
                    {"process", line.substr(24, open - 24)},
                    {"pid", std::stoll(line.substr(open + 1, close - open - 1))},
                    {"message", line.substr(close + 3)}};
        }
    }
    return {{"time", nullptr}, {"process", process}, {"pid", nullptr}, {"message", line}};
}

void DeviceLog::write(const std::string& process, std::ostream& out, bool asJson) const {
    requireProcess(process);
    std::ifstream in(layout_.logFile(process), std::ios::binary);
    if (!in) throw std::runtime_error("no log for " + process + " yet");
    std::string line;
    while (std::getline(in, line)) emit(process, line, out, asJson);
    out << std::flush;
}

void DeviceLog::follow(const std::vector<std::string>& wanted, std::ostream& out, bool asJson) const {
    for (const auto& p : wanted) requireProcess(p);
    const int fd = ::inotify_init1(IN_CLOEXEC);
    if (fd < 0 || ::inotify_add_watch(fd, layout_.logDir().c_str(), IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
        throw std::runtime_error("cannot watch " + layout_.logDir() + ": " + std::strerror(errno));

    struct Followed {
        off_t offset = 0;
        std::string partial; // a line not yet ended
    };
    std::map<std::string, Followed> files; // by process
    auto isWanted = [&](const std::string& process) {
        if (!DeviceLayout::executable(process)) return false;
        if (wanted.empty()) return true;
        for (const auto& w : wanted)
            if (w == process) return true;
        return false;
    };
    // What is there already is not shown: only what comes.
    for (const auto& e : DeviceLayout::executables()) {
        if (!isWanted(e.name)) continue;
        struct stat st{};
        // The watch is already in place, so a line written after this stat raises an event and is
        // not missed. A process without a log starts at 0, so its log is shown from the first byte
        // once it appears.
        files[e.name].offset = ::stat(layout_.logFile(e.name).c_str(), &st) == 0 ? st.st_size : 0;
    }
    auto readNew = [&](const std::string& process) {
        Followed& f = files[process];
        std::ifstream in(layout_.logFile(process), std::ios::binary);
        if (!in) return;
        in.seekg(0, std::ios::end);
        const off_t size = in.tellg();
        if (size < f.offset) f.offset = 0, f.partial.clear(); // truncated: read from the start
        in.seekg(f.offset);
        std::string chunk(static_cast<size_t>(size - f.offset), '\0');
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // Fewer bytes than asked for may arrive, so the offset advances by what was really read.
        chunk.resize(static_cast<size_t>(in.gcount()));
        f.offset += static_cast<off_t>(chunk.size());
        // A read can end in the middle of a line. With "ab\ncd" pending, "ab" is emitted and "cd"
        // waits in partial until its newline arrives with a later event.
        f.partial += chunk;
        size_t start = 0, nl;
        while ((nl = f.partial.find('\n', start)) != std::string::npos) {
            emit(process, f.partial.substr(start, nl - start), out, asJson);
            start = nl + 1;
        }
        f.partial.erase(0, start);
        out << std::flush;
    };
    // The events are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buf[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("lost the watch of " + layout_.logDir() + ": " + std::strerror(errno));
        }
        for (ssize_t i = 0; i < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + i);
            // Events vary in length: ev->len counts the name with its padding, and i must move
            // past both to reach the next event.
            i += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            if (ev->len == 0) continue;
            std::string name = ev->name;
            const std::string suffix = ".log";
            // "SpringBoard.log" becomes "SpringBoard". A file named just ".log" is skipped, since
            // no process name would remain.
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
            name.resize(name.size() - suffix.size());
            if (!isWanted(name)) continue;
            readNew(name);
        }
    }
}

} // namespace sim
