#pragma once
// Small files of the screen server written so that a reader sees the old contents or the new,
// never a part: a temporary file beside the target, then a rename.
#include <string>

namespace screen {

class AtomicFile {
public:
    // Throws std::runtime_error naming the file when it cannot be written.
    static void write(const std::string& path, const std::string& contents);
};

} // namespace screen
