#include "DeviceRoot.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

namespace ns {

namespace {
std::mutex rootMutex;
std::optional<std::string> explicitRoot; // set by setRoot; wins over the environment

// An absolute root without trailing slashes; "/" and "" both mean no root.
std::string normaliseRoot(std::string r) {
    if (r.empty()) return r;
    if (r.front() != '/') {
        std::error_code ec;
        auto abs = std::filesystem::absolute(r, ec);
        if (ec) return {};
        r = abs.lexically_normal().string();
    }
    while (!r.empty() && r.back() == '/') r.pop_back();
    return r;
}
// The root's directory, opened once per root and kept (O_PATH: it holds no access to anything).
int rootDirectory(const std::string& root) {
    static std::mutex mutex;
    static std::string opened;
    static int fd = -1;
    std::lock_guard lock(mutex);
    if (fd < 0 || opened != root) {
        const int next = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) return -1; // no root yet: asked again next time
        if (fd >= 0) ::close(fd);
        fd = next;
        opened = root;
    }
    return fd;
}

int openUnder(int rootFd, const std::string& relative, unsigned long long resolve) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = resolve;
    return static_cast<int>(::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how));
}

// The host path that relative (normalised, without "..") reaches from the root as a process of
// the device would see it: the root is its "/", so absolute links are the device's paths and
// ".." stops at the root (the kernel's RESOLVE_IN_ROOT). A path whose last component is missing
// is its resolved folder and that name; a link that leads nowhere on the device, or a loop, is
// no path at all (""). depth bounds the walk up through missing folders.
std::string inRoot(const std::string& root, const std::string& relative, int depth = 0) {
    if (relative.empty()) return root;
    const std::string lexical = root + "/" + relative;
    const int rootFd = rootDirectory(root);
    if (rootFd < 0) return lexical; // no root yet: nothing on the way to follow
    // Most paths meet no link: then the path is itself, and one look says so. A missing
    // component with no link before it leaves nothing after it to follow either.
    int fd = openUnder(rootFd, relative, RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
    int error = errno;
    if (fd >= 0) {
        ::close(fd);
        return lexical;
    }
    if (error == ENOENT || error == ENOTDIR || error == ENOSYS || error == EACCES) return lexical;
    if (error != ELOOP) return {};
    fd = openUnder(rootFd, relative, RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS);
    error = errno;
    if (fd >= 0) {
        char buf[4096];
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(proc.c_str(), buf, sizeof buf);
        ::close(fd);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
        return std::string(buf, static_cast<size_t>(n));
    }
    if ((error != ENOENT && error != ENOTDIR) || depth > 64) return {};
    const size_t slash = relative.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : relative.substr(0, slash);
    const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    const std::string folder = inRoot(root, parent, depth + 1);
    if (folder.empty()) return {};
    const std::string path = folder + "/" + name;
    struct stat st {};
    // Still there by its name: a link whose target is missing on the device, which the kernel
    // would follow off the device from this machine's root.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return {};
    return path;
}

} // namespace

std::string DeviceRoot::root() {
    std::lock_guard lock(rootMutex);
    if (explicitRoot) return *explicitRoot;
    const char* env = std::getenv("SIMDEVICE_ROOT");
    return normaliseRoot(env ? env : "");
}

void DeviceRoot::setRoot(std::string root) {
    std::lock_guard lock(rootMutex);
    if (root.empty())
        explicitRoot.reset();
    else
        explicitRoot = normaliseRoot(std::move(root));
}

std::string DeviceRoot::resolve(const std::string& devicePath) {
    if (devicePath.empty() || devicePath.front() != '/') return {};
    if (devicePath.find('\0') != std::string::npos) return {};
    // Rebuilt component by component: "." and empty components drop out, ".." refuses the path,
    // so the result always lies under the root.
    const std::string base = root();
    std::string out = base;
    size_t i = 0;
    bool any = false;
    while (i < devicePath.size()) {
        size_t j = devicePath.find('/', i);
        if (j == std::string::npos) j = devicePath.size();
        std::string_view part(devicePath.data() + i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return {};
        out.push_back('/');
        out.append(part.data(), part.size());
        any = true;
    }
    if (!any && out.empty()) out.push_back('/');
    if (base.empty() || !any) return out;
    return inRoot(base, out.substr(base.size() + 1));
}

} // namespace ns
