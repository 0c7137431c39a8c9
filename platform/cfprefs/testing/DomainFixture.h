#pragma once
// Test support: a test on a device root of its own, so it gets fresh domains, with the domain
// files under that root as the domain layer keeps them, and a second process (cfprefs-writer)
// that changes them from outside. Link target cfprefs_testing.
#include "WriterProcess.h"

#include "foundation/testing/TemporaryDeviceRoot.h"
#include "objc/objc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cfprefs::testing {

class DomainFixture : public ::testing::Test {
protected:
    // The domain the tests write, the deliverables' own.
    static constexpr const char* domain = "com.velmaro.corbelle";

    // rootName names the temporary root, for whoever looks at a leftover one.
    explicit DomainFixture(const std::string& rootName);

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path prefsDir() const;
    // The file of an application id's domain (the tests' own by default).
    std::filesystem::path domainFile(const std::string& appId = domain) const;
    // A key's value as the file holds it now, read behind the domain layer's back; none when the
    // file or the key is missing or the file is unreadable.
    objc::Id fileValue(const std::string& key) const;

    // The writer, for a child the test drives itself.
    static const char* writerExecutable();
    // Runs the writer with the arguments on this root to completion; its exit status, or -1 (with
    // a failure reported) when it cannot start.
    int runWriter(const std::vector<std::string>& args) const;

private:
    ns::test::TemporaryDeviceRoot device_;
    std::filesystem::path root_;
};

} // namespace cfprefs::testing
