/*
 * Checks PNG decoding, the scale taken from file names, resizing and driver snapshots against
 * results worked out by hand. The file tests write small pictures with libpng's encoder, or
 * damaged bytes directly, into a temporary device root and load them by message, so path resolving
 * and dispatch are exercised along with decoding. The resize and description tests need no files
 * and build their images from pixels in memory. One test forks, because it measures the peak
 * memory of a whole process.
 */
#include "Image.h"

#include "Constants.h"

#include "foundation/testing/TemporaryDeviceRoot.h"
#include "foundation/String.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;
using objc::Id;
using objc::Ref;
using objc::send;
using ui::CGSize;
using ui::Image;
using ui::ImageSnapshot;

// The input of writePng, by default one 8-bit RGBA pixel. Unless headerOnly is set, data must hold
// exactly height rows of equal length, since the row length is derived from its size.
struct PngPicture {
    uint32_t width = 1, height = 1;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    // One alpha for each palette entry, in palette order; PNG takes entries past the end of this
    // list as opaque.
    std::vector<png_byte> paletteAlpha;
    std::vector<png_byte> data; // rows as the colour type and depth lay them out
    bool headerOnly = false;    // stop after IHDR (a header that promises what never comes)
};

// Writes a PNG with libpng's own encoder; false when libpng refuses it.
bool writePng(const fs::path& path, const PngPicture& picture) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error callbacks were given, so libpng's default handler jumps back here on failure; the
    // writer and the file are both released on this path too.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    // Raised to the largest side PNG allows, so that the limits at work are those of the decoder
    // under test and not the encoder's.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty()) png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
    if (!picture.paletteAlpha.empty())
        png_set_tRNS(png, info, picture.paletteAlpha.data(), int(picture.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    if (!picture.headerOnly) {
        // A 2×2 RGBA picture has 16 bytes, so 8 a row; the one-pixel 16-bit RGB picture has 6. The
        // const_cast is needed only because libpng takes non-const rows; writing does not change
        // them.
        size_t rowBytes = picture.data.size() / picture.height;
        std::vector<png_bytep> rows(picture.height);
        for (uint32_t y = 0; y < picture.height; ++y) rows[y] = const_cast<png_bytep>(picture.data.data() + y * rowBytes);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// Expects w × h × 4 bytes; empty data is allowed only if the caller then sets headerOnly, as
// otherwise the rows would point at nothing.
PngPicture rgba(uint32_t w, uint32_t h, std::vector<png_byte> data) {
    PngPicture s;
    s.width = w;
    s.height = h;
    s.data = std::move(data);
    return s;
}

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device_.makeDirectories("/img")); }
    // Writes the PNG at the device path /img/<name>; returns the device path.
    std::string put(const std::string& name, const PngPicture& picture) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(writePng(root_ / "img" / name, picture)) << name;
        return "/img/" + name;
    }
    std::string putBytes(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is returned.
        std::ofstream(root_ / "img" / name, std::ios::binary) << bytes;
        return "/img/" + name;
    }
    std::string bytesOf(const std::string& devicePath) {
        // Joined as strings because devicePath starts with a slash: the / operator of fs::path
        // would drop the root and take the absolute path alone.
        std::ifstream in(root_.string() + devicePath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static Ref<Image> load(const std::string& devicePath) {
        return objc::cast<Image>(
            send<Id>(objc::getClass("UIImage"), "imageWithContentsOfFile:", Id(ns::str(devicePath))));
    }
    ns::test::TemporaryDeviceRoot device_{"image"};
    // Must stay declared after device_, from which it is initialised, as members are constructed
    // in declaration order.
    fs::path root_ = device_.root();
};

using Pixel = std::array<uint8_t, 4>;

TEST_F(ImageFiles, DecodesEveryColourTypeToRgba) {
    // Four pixels with alphas 255, 128, 0 and 40. The transparent blue one must come back as 0, 0,
    // 255, 0, which shows that decoding keeps straight alpha and does not multiply the colour
    // away.
    const std::vector<png_byte> rgbaData = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    PngPicture palette;
    palette.width = 2, palette.height = 1, palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 0, 255}};
    // Entry 1, the blue one, is fully transparent, so the second pixel is expected as 0, 0, 255,
    // 0.
    palette.paletteAlpha = {255, 0};
    palette.data = {0, 1};
    PngPicture grey;
    grey.width = 2, grey.height = 1, grey.colorType = PNG_COLOR_TYPE_GRAY, grey.data = {0, 200};
    PngPicture deep; // 16 bits per channel, RGB, big-endian samples
    deep.width = 1, deep.height = 1, deep.colorType = PNG_COLOR_TYPE_RGB, deep.bitDepth = 16;
    // Going from 16 to 8 bits keeps the high byte of each sample: 0xFFFF gives 255, 0x8000 gives
    // 128. The picture has no alpha, so the decoder fills in 255.
    deep.data = {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00};
    PngPicture interlaced = rgba(2, 2, rgbaData);
    interlaced.interlaced = true;

    struct Case {
        const char* name;
        PngPicture picture;
        std::vector<Pixel> pixels; // row by row
    } cases[] = {
        {"rgba.png", rgba(2, 2, rgbaData), {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {10, 20, 30, 40}}},
        {"interlaced.png", interlaced, {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {10, 20, 30, 40}}},
        {"palette.png", palette, {{255, 0, 0, 255}, {0, 0, 255, 0}}},
        {"grey.png", grey, {{0, 0, 0, 255}, {200, 200, 200, 255}}},
        {"deep.png", deep, {{255, 128, 0, 255}}},
    };
    for (const Case& c : cases) {
        auto image = load(put(c.name, c.picture));
        ASSERT_TRUE(image) << c.name;
        ASSERT_EQ(image->pixelWidth() * image->pixelHeight(), c.pixels.size()) << c.name;
        // Turns the running index into column and row: in a picture 2 wide, index 3 is column 1,
        // row 1.
        for (uint32_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(image->pixel(i % image->pixelWidth(), i / image->pixelWidth()), c.pixels[i])
                << c.name << " pixel " << i;
    }
}

TEST_F(ImageFiles, ScaleFromTheFileNameAndSizeInPoints) {
    PngPicture picture = rgba(60, 30, std::vector<png_byte>(60 * 30 * 4, 255));
    for (auto [name, scale] : std::vector<std::pair<const char*, double>>{
             {"icon.png", 1}, {"icon@2x.png", 2}, {"icon@3x~iphone.png", 3}, {"icon@4x.png", 1}, {"a@2x.b.png", 1}}) {
        auto image = load(put(name, picture));
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(send<double>(image, "scale"), scale) << name;
        EXPECT_EQ(send<CGSize>(image, "size"), (CGSize{60 / scale, 30 / scale})) << name;
        EXPECT_EQ(image->file(), std::string("/img/") + name);
        EXPECT_EQ(send<int64_t>(image, "renderingMode"), ui::UIImageRenderingModeAutomatic);
    }
}

TEST_F(ImageFiles, UnreadableFilesGiveNone) {
    const std::string good = bytesOf(put("good.png", rgba(16, 16, std::vector<png_byte>(16 * 16 * 4, 7))));
    // Keeps the unsigned subtractions of 20 and 30 below from wrapping past zero.
    ASSERT_GT(good.size(), 60u);
    std::string badCrc = good;
    // The file ends with the 12 bytes of the IEND chunk, preceded by the 4-byte CRC of the image
    // data, so the byte 20 from the end is still data and no longer matches that CRC.
    badCrc[good.size() - 20] ^= 0x55; // inside the image data
    PngPicture wide; // beyond the side limit
    // One row of 100000 pixels is only 400,000 bytes, so it is the side limit of 8192 that refuses
    // it, while the header is read.
    wide.width = 100000, wide.height = 1, wide.headerOnly = true;
    PngPicture bomb; // each side allowed, the pixels not (8000 × 8000 × 4 bytes)
    bomb.width = 8000, bomb.height = 8000, bomb.headerOnly = true;
    PngPicture promise = rgba(16, 16, {}); // a header and no image data
    promise.headerOnly = true;

    // The first two fail the signature check before libpng is involved. The next passes it but has
    // no header, and 20 bytes end inside the header chunk, which runs to byte 33.
    std::vector<std::pair<std::string, std::string>> files = {
        {"empty.png", ""},
        {"text.png", "this is not a PNG at all, just some text"},
        {"signature.png", good.substr(0, 8)},
        {"cutInHeader.png", good.substr(0, 20)},
        {"cutInData.png", good.substr(0, good.size() - 30)},
        {"badCrc.png", badCrc},
    };
    for (auto& [name, bytes] : files) EXPECT_FALSE(load(putBytes(name, bytes))) << name;
    for (auto& [name, picture] : std::vector<std::pair<std::string, PngPicture>>{
             {"wide.png", wide}, {"bomb.png", bomb}, {"promise.png", promise}})
        EXPECT_FALSE(load(put(name, picture))) << name;

    EXPECT_FALSE(Image::decodePngFile((root_ / "img/bomb.png").string()).error.empty());
    EXPECT_FALSE(load("/img/missing.png"));
    // The file good.png exists, so this load and the next are refused for how their paths are
    // written.
    EXPECT_FALSE(load("/img/../img/good.png")); // climbs: not a device path
    EXPECT_FALSE(load("img/good.png"));
    // A directory can exist under a .png name; the regular-file check turns it away before it is
    // opened.
    fs::create_directories(root_ / "img/dir.png");
    EXPECT_FALSE(load("/img/dir.png"));
    EXPECT_FALSE(send<Id>(objc::getClass("UIImage"), "imageWithContentsOfFile:", Id()));
    EXPECT_TRUE(load("/img/good.png")); // and the good one still loads
}

// The largest virtual size the process has had, in kB (a forked child starts at its current size).
long peakVirtualKb() {
    std::ifstream status("/proc/self/status");
    // The seven characters of the key are cut off; stol then skips the blanks before the number
    // and stops at the unit after it.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmPeak:", 0) == 0) return std::stol(line.substr(7));
    // Reached when there is no such file or line; the child below turns it into exit code 3.
    return -1;
}

TEST_F(ImageFiles, AChunkClaimingMoreThanTheFileHoldsTakesNoMemoryForIt) {
    // A text chunk after the header that claims 2 GB in a file of a few dozen bytes. libpng
    // only warns that it is beyond the chunk limit, then allocates what it claims.
    std::string bytes = bytesOf(put("tiny.png", rgba(1, 1, {1, 2, 3, 4}))).substr(0, 33); // signature and IHDR
    // A chunk starts with its length, here 0x7ffffff0 or 2,147,483,632 bytes in big-endian order,
    // then its type, tEXt. Only the five bytes "Title" of the promised data follow, making a file
    // of 46 bytes.
    bytes += std::string("\x7f\xff\xff\xf0", 4) + "tEXtTitle";
    const std::string path = (root_ / "img/claims.png").string();
    std::ofstream(path, std::ios::binary) << bytes;

    // In a child, so that the peak it measures is this decode's alone.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child answers only through its exit code, since a failed expectation in it would not
    // reach the parent. It leaves by _exit, so exit handlers and output buffers inherited from the
    // parent are not run or written twice.
    if (child == 0) {
        long before = peakVirtualKb();
        bool refused = !Image::decodePngFile(path).bitmap;
        // In kB, like the bound of 256 << 10, which is 256 MB: far above the 8 MB the decoder
        // grants a single libpng request and far below the 2 GB claimed.
        long grown = peakVirtualKb() - before;
        ::_exit(before < 0 ? 3 : !refused ? 2 : grown > (256 << 10) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so that case fails here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the decoder reserved memory for the claim, 2: it decoded an image";
}

TEST_F(ImageFiles, RenderingModeCopiesShareThePixels) {
    auto image = load(put("icon.png", rgba(2, 1, {1, 2, 3, 4, 5, 6, 7, 8})));
    ASSERT_TRUE(image);
    auto templ = objc::cast<Image>(send<Id>(image, "imageWithRenderingMode:", ui::UIImageRenderingModeAlwaysTemplate));
    ASSERT_TRUE(templ);
    // The mode is set on a new object; the source must keep its own mode, as images may be shared.
    EXPECT_NE(templ.get(), image.get());
    EXPECT_EQ(templ->renderingMode(), ui::UIImageRenderingModeAlwaysTemplate);
    EXPECT_EQ(image->renderingMode(), ui::UIImageRenderingModeAutomatic);
    EXPECT_EQ(templ->pixel(1, 0), (Pixel{5, 6, 7, 8}));
    EXPECT_EQ(templ->file(), "/img/icon.png");
    auto odd = objc::cast<Image>(send<Id>(image, "imageWithRenderingMode:", int64_t{99}));
    EXPECT_EQ(odd->renderingMode(), ui::UIImageRenderingModeAutomatic);
}

// The fixed file name lets tests see that copies carry it along. A byte count other than w × h × 4
// gives none.
Ref<Image> bitmap(uint32_t w, uint32_t h, std::vector<uint8_t> rgbaBytes, double scale = 1) {
    return Image::withBitmap({w, h, std::move(rgbaBytes)}, scale, "/test.png");
}

Ref<Image> resized(const Ref<Image>& image, double w, double h) {
    return objc::cast<Image>(send<Id>(image, "_imageWithSize:", CGSize{w, h}));
}

TEST(ImageResize, SizeInPointsAtTheImagesScale) {
    auto icon = bitmap(60, 60, std::vector<uint8_t>(60 * 60 * 4, 200));
    auto small = resized(icon, 24, 24);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 24u);
    EXPECT_EQ(small->pixelHeight(), 24u);
    EXPECT_EQ(send<CGSize>(small, "size"), (CGSize{24, 24}));
    // Colour and alpha are both 200, so the value survives only if the colour is divided by alpha
    // again after averaging.
    EXPECT_EQ(small->pixel(11, 13), (Pixel{200, 200, 200, 200}));
    EXPECT_EQ(small->file(), "/test.png");

    // 120 pixels at scale 2 are 60 points. Resizing to 24 points must give 24 × 2 = 48 pixels,
    // which the scale turns back into 24 points.
    auto retina = bitmap(120, 120, std::vector<uint8_t>(120 * 120 * 4, 255), 2);
    auto templ = objc::cast<Image>(send<Id>(retina, "imageWithRenderingMode:", ui::UIImageRenderingModeAlwaysTemplate));
    auto smallRetina = resized(templ, 24, 24);
    ASSERT_TRUE(smallRetina);
    EXPECT_EQ(smallRetina->pixelWidth(), 48u);
    EXPECT_EQ(send<double>(smallRetina, "scale"), 2.0);
    EXPECT_EQ(send<CGSize>(smallRetina, "size"), (CGSize{24, 24}));
    EXPECT_EQ(smallRetina->renderingMode(), ui::UIImageRenderingModeAlwaysTemplate);
}

TEST(ImageResize, ShrinkingAveragesAndTransparencyLendsNoColour) {
    // black | white -> one grey pixel
    auto halves = resized(bitmap(2, 1, {0, 0, 0, 255, 255, 255, 255, 255}), 1, 1);
    ASSERT_TRUE(halves);
    // Each source pixel weighs one half: the mean of 0 and 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(halves->pixel(0, 0), (Pixel{128, 128, 128, 255}));
    // opaque red | transparent green -> red at half coverage, no green
    auto edge = resized(bitmap(2, 1, {255, 0, 0, 255, 0, 255, 0, 0}), 1, 1);
    // Premultiplied, the green pixel is all zeros, so the average is red 0.5 with alpha 0.5.
    // Dividing by alpha restores red to 255, and alpha becomes 128.
    EXPECT_EQ(edge->pixel(0, 0), (Pixel{255, 0, 0, 128}));
    // 3 -> 2: each output pixel covers one and a half source pixels
    auto thirds = resized(bitmap(3, 1, {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255}), 2, 1);
    // The weights are 2/3 for the pixel fully covered and 1/3 for the one half covered: 0 × 2/3 +
    // 90 × 1/3 = 30, and for the other output 90 × 1/3 + 180 × 2/3 = 150.
    EXPECT_EQ(thirds->pixel(0, 0), (Pixel{30, 30, 30, 255}));
    EXPECT_EQ(thirds->pixel(1, 0), (Pixel{150, 150, 150, 255}));
}

TEST(ImageResize, GrowingInterpolatesBetweenNeighbours) {
    auto grown = resized(bitmap(2, 1, {0, 0, 0, 255, 200, 200, 200, 255}), 4, 1);
    ASSERT_TRUE(grown);
    ASSERT_EQ(grown->pixelWidth(), 4u);
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < 4; ++x) row.push_back(grown->pixel(x, 0)[0]);
    // The output centres fall at source positions -0.25, 0.25, 0.75 and 1.25; the outer two are
    // clamped to 0 and 1, so the edges repeat the end pixels instead of reading past them.
    EXPECT_EQ(row, (std::vector<uint8_t>{0, 50, 150, 200}));
    // With a single source pixel there is no neighbour to blend with, so it fills the whole
    // result.
    auto single = resized(bitmap(1, 1, {9, 8, 7, 255}), 3, 3);
    EXPECT_EQ(single->pixel(2, 2), (Pixel{9, 8, 7, 255}));
}

TEST(ImageResize, AbsurdSizesGiveNone) {
    auto image = bitmap(4, 4, std::vector<uint8_t>(64, 1));
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // 9000 exceeds the side limit; 5000 × 5000 × 4 is 100,000,000 bytes, beyond the 67,108,864
    // allowed. 1e300 is finite, so it must be refused while still a double, before the conversion
    // to an integer that could not hold it.
    for (CGSize s : {CGSize{0, 24}, CGSize{24, 0}, CGSize{-1, 24}, CGSize{nan, 24}, CGSize{24, inf},
                     CGSize{9000, 1}, CGSize{5000, 5000}, CGSize{1e300, 1e300}})
        EXPECT_FALSE(resized(image, s.width, s.height)) << s.width << "x" << s.height;
    EXPECT_TRUE(resized(image, 0.2, 0.2)); // rounds up to one pixel
    // A 2×2 bitmap needs 16 bytes. The next line has them, so there it is the zero scale, by which
    // size would divide, that is refused.
    EXPECT_FALSE(Image::withBitmap({2, 2, std::vector<uint8_t>(3)}, 1));
    EXPECT_FALSE(Image::withBitmap({2, 2, std::vector<uint8_t>(16)}, 0));
}

TEST(ImageDescribe, DriversSeeSizeScaleModeAndFile) {
    EXPECT_EQ(Image::snapshot(Id()).kind, ImageSnapshot::Kind::none);
    auto image = bitmap(48, 48, std::vector<uint8_t>(48 * 48 * 4), 2);
    // The snapshot is taken of a copy, so it also shows that scale and file are carried over.
    Id templ = send<Id>(image, "imageWithRenderingMode:", ui::UIImageRenderingModeAlwaysTemplate);
    const ImageSnapshot seen = Image::snapshot(templ);
    EXPECT_EQ(seen.kind, ImageSnapshot::Kind::image);
    EXPECT_EQ(seen.size, (CGSize{24, 24}));
    EXPECT_EQ(seen.scale, 2);
    EXPECT_EQ(seen.renderingMode, 2);
    EXPECT_EQ(seen.file, "/test.png");
    // An image made without a file has no file at all, not an empty name.
    EXPECT_EQ(Image::snapshot(Image::withBitmap({1, 1, {0, 0, 0, 0}}, 1)).file, std::nullopt);
    // A string object is not an image, so the snapshot falls back to the object's own description.
    EXPECT_EQ(Image::snapshot(ns::str("marker")).kind, ImageSnapshot::Kind::other);
    EXPECT_EQ(Image::snapshot(ns::str("marker")).description, "marker");
    // Searched for and not compared whole, because the text begins with what the base class
    // writes.
    EXPECT_NE(templ->description().find("{24, 24} @2x renderingMode=alwaysTemplate file=/test.png"), std::string::npos)
        << templ->description();
}

} // namespace
