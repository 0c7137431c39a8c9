#pragma once
// NSProcessInfo: facts about the running process. One shared object per process.
#include "objc/objc.h"

#include <mutex>
#include <string>

namespace ns {

using objc::Id;
using objc::Ref;

class ProcessInfo : public objc::Object {
public:
    static void registerClass();
    // The shared object (class-level `processInfo`); made on first use, lives until the process ends.
    static Ref<ProcessInfo> processInfo();

    // The executable's file name (`processName`), unless setProcessName: changed it. Thread-safe.
    std::string processName() const;
    void setProcessName(std::string name);
    int64_t processIdentifier() const;

    // The base name of the file this process runs (/proc/self/exe); empty when unknown.
    static std::string executableName();

private:
    mutable std::mutex mutex_;
    mutable bool named_ = false;
    mutable std::string name_;
};

} // namespace ns
