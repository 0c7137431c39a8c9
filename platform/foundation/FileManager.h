#pragma once
// NSFileManager: questions about files on the device. Paths are device paths, resolved under
// the device root (see Device); a path the root refuses does not exist.
#include "objc/objc.h"

#include <string>

namespace ns {

using objc::Id;
using objc::Ref;

class FileManager : public objc::Object {
public:
    static void registerClass();
    // The shared object (class-level `defaultManager`); lives until the process ends.
    static Ref<FileManager> defaultManager();

    // `fileExistsAtPath:`: whether something exists at the device path, following symbolic links
    // (a dangling link does not exist). Thread-safe.
    bool fileExistsAtPath(const std::string& devicePath) const;
};

} // namespace ns
