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
        // The changes can never be written as they are: the domain would break a reader's limit
        // (see ns::PropertyListWriteCheck). Unlike a failed write, trying again cannot help.
        bool refused = false;
        Ref<ns::Dictionary> values; // the contents written when ok; when refused, the file's own
        std::string error; // why not, naming the file unless refused (then only the limit)
    };

    explicit DomainFile(std::string hostPath);

    const std::string& path() const noexcept { return path_; }
    std::string lockPath() const { return path_ + ".lock"; }
    // Where an unreadable file is kept before a write replaces it. Should anything already stand
    // there (an earlier bad copy, a folder), the first free "<corruptPath()>.N" takes the file
    // instead (ns::KeptCopy): each bad copy is kept, none replaced.
    std::string corruptPath() const { return path_ + ".corrupt"; }

    // Reads the file. A file that is not a property list, is truncated, is larger than
    // ns::PropertyList::maxFileSize, nests deeper than ns::PropertyList::maxDepth or whose top
    // level is not a dictionary is Unreadable. Never throws.
    Snapshot read() const;

    // Under the lock: re-reads the file, applies the changes and writes the result as a binary
    // property list, keeping an unreadable file aside first. An unreadable file's place is taken
    // by `unreadableBase` when given (the view of the domain its writer kept), else by nothing.
    // Creates the directory when it is missing. A result its readers would refuse is not written
    // (refused). On any failure the file is left as it was, or only kept aside, and nothing is
    // written.
    UpdateResult update(const Changes& changes, const ns::Dictionary* unreadableBase = nullptr) const;

private:
    // Moves what stands at path() aside; empty on success, else why not.
    std::string keepAside() const;

    std::string path_;
};

} // namespace cfprefs
