#pragma once
// The file of one preference domain on the host: reading it tolerantly, and updating it as a
// locked read-modify-write so that processes writing different keys keep each other's values.
//
// Writers serialise on an advisory lock (flock on "<file>.lock" beside the file) and replace the
// file atomically (temporary file, flushed, renamed), so a reader never needs the lock: it sees
// either the old or the new file whole.
#include "foundation/Dictionary.h"

#include <map>
#include <string>

namespace cfprefs {

using objc::Id;
using objc::Ref;

class DomainFile {
public:
    // Changes to apply onto the file's current contents; a none value removes the key.
    using Changes = std::map<std::string, Id>;

    enum class State { Absent, Valid, Unreadable };
    struct Snapshot {
        State state = State::Absent;
        Ref<ns::Dictionary> values; // never none; empty unless state is Valid
        std::string error;          // why the file is unreadable
    };
    struct UpdateResult {
        bool ok = false;
        Ref<ns::Dictionary> values; // the contents written, when ok
        std::string error;
    };

    explicit DomainFile(std::string hostPath);

    const std::string& path() const noexcept { return path_; }
    std::string lockPath() const { return path_ + ".lock"; }
    // Where an unreadable file is kept before a write replaces it.
    std::string corruptPath() const { return path_ + ".corrupt"; }

    // Reads the file. A file that is not a property list, is truncated, is larger than
    // ns::PropertyList::maxFileSize, nests deeper than ns::PropertyList::maxDepth or whose top
    // level is not a dictionary is Unreadable. Never throws.
    Snapshot read() const;

    // Under the lock: re-reads the file, keeps an unreadable one as corruptPath(), applies the
    // changes and writes the result as a binary property list. Creates the directory when it
    // is missing. On failure the file is left as it was (or kept aside) and nothing is written.
    UpdateResult update(const Changes& changes) const;

private:
    std::string path_;
};

} // namespace cfprefs
