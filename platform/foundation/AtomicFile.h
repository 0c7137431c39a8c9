#pragma once
// A whole file replaced at once: a reader sees the old contents or the new, never a part, and a
// crash leaves one or the other. The bytes go to a hidden temporary file in the same folder (a
// rename is atomic only within one file system), which is then renamed over the target.
// Host paths only (not device paths). Thread-safe: concurrent writers each use their own
// temporary file, and the last rename wins.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace ns {

class AtomicFile {
public:
    // How much of the write must be on the disk when write returns. A power cut may otherwise
    // leave a renamed but empty file (None), or lose the rename itself (File).
    enum class Durability {
        None,            // readers are safe; nothing is flushed
        File,            // the new contents are flushed before the rename
        FileAndDirectory // and the folder after it, so the rename survives too
    };
    struct Options {
        Durability durability = Durability::FileAndDirectory;
        mode_t mode = 0644;            // the new file's permissions, exactly (no umask)
        bool keepExistingMode = false; // a file being replaced keeps its own permissions instead
    };

    // False when the file could not be replaced, with errno saying why and the target untouched.
    // The folder must exist.
    static bool write(const std::string& hostPath, std::string_view bytes, const Options& options);
};

} // namespace ns
