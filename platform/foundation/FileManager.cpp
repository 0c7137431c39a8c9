/*
 * Answers whether something exists at a device path, through one shared object, and registers that
 * object and the question as NSFileManager messages.
 */
#include "FileManager.h"

#include "DeviceRoot.h"
#include "String.h"

#include <sys/stat.h>

namespace ns {

Ref<FileManager> FileManager::defaultManager() {
    // Made on the first call and kept; the language makes this initialisation thread-safe, and
    // later calls return the same object.
    static Ref<FileManager> shared = objc::make<FileManager>();
    return shared;
}

bool FileManager::fileExistsAtPath(const std::string& devicePath) const {
    const std::string host = DeviceRoot::resolve(devicePath);
    if (host.empty()) return false;
    struct stat st{};
    // A folder counts as existing too, since only the success of stat is looked at.
    return ::stat(host.c_str(), &st) == 0;
}

using objc::Object;
using objc::Sel;

void FileManager::registerClass() {
    objc::define<FileManager>("NSFileManager", "NSObject")
        .classMethod<&FileManager::defaultManager>("defaultManager")
        .method("fileExistsAtPath:", +[](Object* o, Sel, Id path) -> bool {
            // A none or non-string path names no file.
            if (!objc::isKindOf(path, "NSString")) return false;
            return objc::self<FileManager>(o)->fileExistsAtPath(text(path));
        });
}

} // namespace ns
