/*
 * Gives each test its own temporary device root, maps application ids to property lists beneath
 * it, and lets a child process change them.
 */
#include "DomainFixture.h"

#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"

namespace fs = std::filesystem;

namespace cfprefs::testing {

// root_ is read from device_, so device_ must stay declared first.
DomainFixture::DomainFixture(const std::string& rootName) : device_(rootName), root_(device_.root()) {}

fs::path DomainFixture::prefsDir() const { return root_ / "var/mobile/Library/Preferences"; }

fs::path DomainFixture::domainFile(const std::string& appId) const { return prefsDir() / (appId + ".plist"); }

objc::Id DomainFixture::fileValue(const std::string& key) const {
    // Parsed again on each call, so a write by the child shows in the next read.
    auto r = ns::PropertyList::readFile(domainFile().string());
    auto dict = objc::cast<ns::Dictionary>(r.value);
    return dict ? dict->objectForKey(key) : objc::Id();
}

const char* DomainFixture::writerExecutable() { return CFPREFS_WRITER; }

int DomainFixture::runWriter(const std::vector<std::string>& args) const {
    WriterProcess child(writerExecutable(), root_.string(), args);
    if (!child.started()) {
        ADD_FAILURE() << "cannot start the writer: " << child.error();
        // wait() also gives -1 when a signal ends the child, but without a reported failure.
        return -1;
    }
    return child.wait();
}

} // namespace cfprefs::testing
