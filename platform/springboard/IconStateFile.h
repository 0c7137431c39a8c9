#pragma once
// The layout file on the device, "/var/mobile/Library/SpringBoard/IconState.plist", resolved
// under the device root. Without a device root nothing is read or written: the home screen of
// a process that is not on a device never touches the machine's own files.
#include "objc/objc.h"

#include <string>

namespace springboard {

using objc::Id;

class IconStateFile {
public:
    static constexpr const char* devicePath = "/var/mobile/Library/SpringBoard/IconState.plist";

    enum class Status { Missing, Read, Unreadable };
    struct Contents {
        Status status = Status::Missing;
        Id plist;
        std::string problem;
    };

    // The host path of the file; empty when there is no device root.
    static std::string hostPath();
    static Contents read();
    // Moves a bad file aside as IconState.plist.corrupt (or .corrupt.N beside older ones, see
    // ns::KeptCopy) so that it is kept for inspection and the next save starts clean.
    static bool quarantine();
    // Writes atomically (binary property list): a reader, or a home screen restarted after a
    // crash at any moment, finds the old layout or the new one, never a torn file.
    static bool write(const Id& plist);
    // The same for a layout already encoded (IconState::encodeBinary).
    static bool writeBytes(const std::string& bytes);
};

} // namespace springboard
