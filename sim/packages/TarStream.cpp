/*
 * Turns a tar stream, cut into chunks of any size, into a list of checked members and a copy of
 * the archive with modes cleaned. feed alternates between gathering a 512-byte header and passing
 * data through, steered by dataLeft_; header validates a full block, sets up the data that follows
 * and may rewrite the mode before emitting. Long-name records fill pendingName_ or pendingLink_,
 * which the next real member uses up. Output is emitted as it is read, so a TarError can come
 * after part of the archive has gone out. finish must be called after the last feed.
 */
#include "TarStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sim {

namespace {

constexpr size_t blockSize = 512;
constexpr size_t maxLongName = 4096;

// A field that fills its whole width has no terminator, so the length is bounded by size.
std::string field(const char* block, size_t offset, size_t size) {
    const char* start = block + offset;
    return std::string(start, strnlen(start, size));
}

// An octal number field; false when it holds anything else (base-256 sizes included, which only
// members of 8 GiB and more need).
bool octal(const char* block, size_t offset, size_t size, uint64_t& value) {
    value = 0;
    size_t i = 0;
    while (i < size && block[offset + i] == ' ') ++i;
    bool any = false;
    for (; i < size && block[offset + i] >= '0' && block[offset + i] <= '7'; ++i) {
        // Stops before the shift by three bits could overflow: below 2^60, a further octal digit
        // still fits in 64 bits.
        if (value >> 60) return false;
        value = value * 8 + static_cast<uint64_t>(block[offset + i] - '0');
        any = true;
    }
    for (; i < size; ++i)
        if (block[offset + i] != ' ' && block[offset + i] != '\0') return false;
    // A field of blanks or NULs alone is no number, so it fails and does not read as 0.
    return any;
}

// The eight bytes of the checksum field itself count as spaces, as tar defines it, so the sum can
// be taken whether or not the field is filled in.
unsigned checksum(const char* block) {
    unsigned sum = 0;
    for (size_t i = 0; i < blockSize; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(block[i]);
    return sum;
}

// Makes a name fit for a one-line error: control characters become "?", and anything past 200
// bytes is cut.
std::string shown(const std::string& name) {
    std::string s;
    for (char c : name) s += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return s.size() > 200 ? s.substr(0, 200) + "…" : s;
}

bool hasControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// "./Library/X/" becomes "Library/X", while "." and "./" both become empty, the archive's root.
std::string normalised(std::string name) {
    if (name.rfind("./", 0) == 0) name = name.substr(2);
    else if (name == ".") name.clear();
    while (!name.empty() && name.back() == '/') name.pop_back();
    return name;
}

std::string mebibytes(uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

} // namespace

TarStream::TarStream(Limits limits, std::function<void(const char*, size_t)> out)
    : limits_(limits), out_(std::move(out)) {}

void TarStream::emit(const char* data, size_t size) {
    if (out_) out_(data, size);
}

void TarStream::feed(const char* data, size_t size) {
    // Input after the end block is dropped, neither parsed nor emitted.
    while (size > 0 && !ended_) {
        if (dataLeft_ > 0) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(dataLeft_, size));
            if (data_ == Data::LongName || data_ == Data::LongLink) {
                std::string& to = data_ == Data::LongName ? longName_ : longLink_;
                // contentLeft_ excludes the padding, so the bytes that fill up the last block
                // never join the name.
                to.append(data, std::min<size_t>(n, static_cast<size_t>(contentLeft_)));
            }
            contentLeft_ -= std::min<uint64_t>(contentLeft_, n);
            emit(data, n);
            dataLeft_ -= n;
            data += n;
            size -= n;
            // The name is complete only once its padding has passed too. It is cut at the first
            // NUL, since GNU tar counts a terminator in the record's size.
            if (dataLeft_ == 0 && (data_ == Data::LongName || data_ == Data::LongLink)) {
                std::string& from = data_ == Data::LongName ? longName_ : longLink_;
                (data_ == Data::LongName ? pendingName_ : pendingLink_) = from.substr(0, strnlen(from.data(), from.size()));
                from.clear();
            }
            continue;
        }
        // A header may arrive split over several calls; block_ keeps the part received until 512
        // bytes are there.
        const size_t n = std::min(blockSize - block_.size(), size);
        block_.append(data, n);
        data += n;
        size -= n;
        if (block_.size() == blockSize) {
            header(block_.data());
            block_.clear();
        }
    }
}

void TarStream::header(char* block) {
    if (std::all_of(block, block + blockSize, [](char c) { return c == '\0'; })) {
        // dpkg ends the archive at its first empty header; what follows is never unpacked.
        ended_ = true;
        emit(block, blockSize);
        return;
    }
    uint64_t sum = 0;
    // Checked before any other field is used, so that data read out of step is not taken for a
    // header.
    if (!octal(block, 148, 8, sum) || sum != checksum(block)) throw TarError("a header's checksum is wrong");
    const bool posix = std::memcmp(block + 257, "ustar\0", 6) == 0;
    const bool gnu = std::memcmp(block + 257, "ustar  \0", 8) == 0;
    if (!posix && !gnu) throw TarError("a member is in no tar format dpkg reads (neither POSIX ustar nor GNU)");
    const char type = block[156];
    uint64_t size = 0, mode = 0;
    if (!octal(block, 124, 12, size)) throw TarError("a member's size is unreadable or over 8 GiB");
    if (!octal(block, 100, 8, mode)) mode = 0;

    if (type == 'L' || type == 'K') {
        if (size > maxLongName) throw TarError("a member's long name is over 4 KiB");
        data_ = type == 'L' ? Data::LongName : Data::LongLink;
        // Rounded up to whole blocks: a size of 513 gives 1024, and 0 gives 0.
        dataLeft_ = (size + blockSize - 1) / blockSize * blockSize;
        contentLeft_ = size;
        emit(block, blockSize);
        // With no data to come, feed never reaches the step that sets the pending name, so it is
        // cleared here.
        if (dataLeft_ == 0) (type == 'L' ? pendingName_ : pendingLink_).clear();
        return;
    }
    Member m;
    switch (type) {
    case '0':
    case '\0': m.type = '-'; break;
    case '5': m.type = 'd'; break;
    case '2': m.type = 'l'; break;
    case '1': m.type = 'h'; break;
    case 'x':
    case 'g': throw TarError("the archive uses pax extended headers, which dpkg does not read as tar does");
    default:
        throw TarError(std::string("a member is of type '") + (type >= 0x20 && type < 0x7f ? std::string(1, type) : "?") +
                       "' (device, FIFO, sparse or unknown), not a plain file, directory or link");
    }
    std::string name = pendingName_.empty() ? field(block, 0, 100) : pendingName_;
    // POSIX ustar splits a long path into a prefix and a name. GNU headers use those bytes for
    // other fields, so the prefix is read for POSIX only.
    if (pendingName_.empty() && posix && block[345] != '\0') name = field(block, 345, 155) + "/" + name;
    m.target = pendingLink_.empty() ? field(block, 157, 100) : pendingLink_;
    // Long names apply to one member; left in place, they would rename the next one too.
    pendingName_.clear();
    pendingLink_.clear();
    if (hasControl(name) || hasControl(m.target))
        throw TarError("the member \"" + shown(name) + "\" has a control character in its name or link");
    m.path = normalised(name);
    if (m.type != 'l' && m.type != 'h') m.target.clear();
    // dpkg reads data after a file's header only: a directory's or a link's "data" is, for dpkg,
    // the next member, which skipping it here would leave unchecked.
    if (m.type != '-' && size != 0)
        throw TarError("/" + shown(m.path) + " carries " + std::to_string(size) +
                       " bytes of data, which only a file has (dpkg would read them as the next member)");
    m.size = size;
    if (m.type == '-') total_ += size;
    // Tested before the member is added: with a limit of 20000, the 20001st is refused.
    if (members_.size() + 1 > limits_.maxMembers)
        throw TarError("it holds more than " + std::to_string(limits_.maxMembers) + " files, more than any extension needs");
    if (total_ > limits_.maxBytes)
        throw TarError("it unpacks to more than " + mebibytes(limits_.maxBytes) + " (at /" + shown(m.path) +
                       "), more than any extension needs");

    // What dpkg unpacks carries no set-ID bits, nor a sticky bit on a file.
    m.mode = static_cast<unsigned>(mode) & (m.type == 'd' ? 01777u : 0777u);
    // A changed mode must go into the block before it is emitted, and the checksum must follow.
    // For example, 04755 on a file becomes 0755, written as "0000755" and a NUL.
    if (m.mode != mode) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%07o", m.mode);
        std::memcpy(block + 100, digits, 8);
        // The field is blanked and then written as six digits, a NUL and a space, the usual tar
        // layout.
        std::memset(block + 148, ' ', 8);
        std::snprintf(digits, sizeof digits, "%06o", checksum(block));
        std::memcpy(block + 148, digits, 7);
        block[155] = ' ';
    }
    emit(block, blockSize);
    data_ = Data::Member;
    dataLeft_ = (size + blockSize - 1) / blockSize * blockSize;
    // A member's data is only passed on, not collected, so no content is counted for it.
    contentLeft_ = 0;
    members_.push_back(std::move(m));
}

void TarStream::finish() {
    // ended_ is set only by an empty header, so an archive cut off cleanly between two members is
    // refused as well.
    if (!ended_)
        throw TarError(members_.empty() && block_.empty() ? "the archive is empty" : "the archive stops in the middle of a member");
    // The empty header that ended it was written; a second one closes the archive for tar.
    const std::string zeros(blockSize, '\0');
    emit(zeros.data(), zeros.size());
}

} // namespace sim
