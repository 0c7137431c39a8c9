#pragma once
// Reads a tar archive as it streams in (a package's data or control archive, as dpkg-deb hands
// them out) and writes it out again as dpkg will unpack it: the same members in the same order,
// with set-user-ID, set-group-ID and (on files) sticky bits taken off, as an unprivileged unpack
// would. Only what dpkg reads the same way is taken: POSIX ustar and GNU headers with GNU long
// names; pax headers, sparse files and unknown member types are refused, so the names checked
// are exactly the names dpkg unpacks; so is a directory or link with a size, whose data dpkg would
// read as headers. Limits on the unpacked size and the number of members hold
// as each header arrives, before its data is read. A refusal throws TarError with one line.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

class TarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TarStream {
public:
    struct Member {
        char type = '-';     // '-' file, 'd' directory, 'l' symbolic link, 'h' hard link
        std::string path;    // "Library/X.dylib": no "./", no trailing "/"; "" is the archive's root
        std::string target;  // a link's target
        unsigned mode = 0;   // as written out (no set-ID bits)
        uint64_t size = 0;
    };
    struct Limits {
        uint64_t maxBytes = 256ull << 20; // the members' sizes together
        size_t maxMembers = 20000;
    };
    // out receives the archive as written out (may be empty: nothing is written).
    TarStream(Limits limits, std::function<void(const char*, size_t)> out);

    void feed(const char* data, size_t size);
    // The archive ended: throws when it stopped inside a member or before its end.
    void finish();
    const std::vector<Member>& members() const { return members_; }

private:
    void header(char* block);
    void emit(const char* data, size_t size);

    Limits limits_;
    std::function<void(const char*, size_t)> out_;
    std::vector<Member> members_;
    std::string block_;       // a header block being gathered
    uint64_t dataLeft_ = 0;   // bytes of the current member's data still to come, padding included
    uint64_t contentLeft_ = 0; // of a long name's
    enum class Data { Member, LongName, LongLink, Skip } data_ = Data::Skip;
    std::string longName_, longLink_, pendingName_, pendingLink_;
    uint64_t total_ = 0;
    bool ended_ = false;
};

} // namespace sim
