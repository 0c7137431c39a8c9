/*
 * Checks on real files in a temporary folder that AtomicFile::write replaces contents and
 * permissions, and that a failed write leaves the target as it was. Both tests also count the
 * folder's entries, which is how a leftover temporary file would show.
 */
#include "AtomicFile.h"
#include "testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using ns::AtomicFile;

class AtomicFileTest : public ::testing::Test {
protected:
    ns::test::TemporaryDeviceRoot host{"atomicfile", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave};

    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static mode_t mode(const fs::path& p) {
        struct stat st{};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    // The iterator skips only "." and "..", so a hidden temporary file is counted too.
    size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }

    // Initialised from host, so it must stay declared after it.
    fs::path dir = host.root();
};

TEST_F(AtomicFileTest, ReplacesTheFileWithTheModeAskedForAtEveryDurability) {
    struct Case {
        AtomicFile::Options options;
        mode_t created, replaced; // an existing file was set to 0640 in between
    };
    using D = AtomicFile::Durability;
    for (const Case& c : {Case{{D::None, 0600, false}, 0600, 0600}, Case{{D::File, 0644, false}, 0644, 0644},
                          Case{{D::FileAndDirectory, 0644, true}, 0644, 0640}}) {
        const fs::path file = dir / "state.json";
        fs::remove(file);
        ASSERT_TRUE(AtomicFile::write(file, "first\n", c.options));
        EXPECT_EQ(contents(file), "first\n");
        EXPECT_EQ(mode(file), c.created);
        ::chmod(file.c_str(), 0640);
        // The length of 7 keeps the trailing NUL, which shows that the contents are not cut at a
        // terminator.
        ASSERT_TRUE(AtomicFile::write(file, std::string("second\0", 7), c.options));
        EXPECT_EQ(contents(file), std::string("second\0", 7));
        EXPECT_EQ(mode(file), c.replaced);
        EXPECT_EQ(entries(), 1u) << "no temporary file is left behind";
    }
}

TEST_F(AtomicFileTest, FailureLeavesTheTargetAndNoTemporaryFile) {
    const AtomicFile::Options options{};
    errno = 0;
    EXPECT_FALSE(AtomicFile::write(dir / "no/such/folder.plist", "x", options));
    EXPECT_EQ(errno, ENOENT);

    // A folder in the file's place cannot be renamed over.
    fs::create_directory(dir / "taken");
    std::ofstream(dir / "taken" / "inside") << "kept";
    errno = 0;
    // The temporary file can be created and filled here and it is the rename that fails, so the
    // count below tests its removal.
    EXPECT_FALSE(AtomicFile::write(dir / "taken", "x", options));
    EXPECT_NE(errno, 0);
    EXPECT_EQ(contents(dir / "taken" / "inside"), "kept");
    EXPECT_EQ(entries(), 1u);

    // A path that ends in a slash has no file name and is refused before a temporary file is made.
    EXPECT_FALSE(AtomicFile::write(dir.string() + "/", "x", options));
    EXPECT_EQ(entries(), 1u);
}

} // namespace
