// libFuzzer entry point: any bytes in a PNG file give a bitmap or an error, never a crash, a hang,
// a leak or an allocation beyond the decoder's limits; a bitmap is always whole.
//
// The decoder reads host files only, so each input is written to an in-memory file (memfd) and
// decoded through its /proc path, exactly as a file on disk would be. Chunk checksums are made
// right first, as anyone crafting a file would: otherwise nearly every mutation ends at a CRC
// error and the code past it is never reached.
#include "uikit/Image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

namespace {
int memoryFile = -1;
std::string memoryPath;
void fixChecksums(std::vector<uint8_t>& png) {
    auto be32 = [&](size_t at) { return uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint64_t length = be32(at);
        if (at + 12 + length > png.size()) return;
        const uint32_t crc = uint32_t(crc32(0, &png[at + 4], uInt(4 + length)));
        for (int k = 0; k < 4; ++k) png[at + 8 + length + k] = uint8_t(crc >> (24 - 8 * k));
        at += 12 + length;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Without UIKit's library nothing else registers the one class the decoder's images need.
    ui::Image::registerClass();
    memoryFile = memfd_create("image-fuzz", 0);
    if (memoryFile < 0) std::abort();
    memoryPath = "/proc/self/fd/" + std::to_string(memoryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> png(data, data + size);
    fixChecksums(png);
    if (ftruncate(memoryFile, 0) != 0 || pwrite(memoryFile, png.data(), size, 0) != ssize_t(size)) std::abort();
    ui::Image::Decoded d = ui::Image::decodePngFile(memoryPath);
    if (!d.bitmap) {
        if (d.error.empty()) __builtin_trap();
        return 0;
    }
    const ui::Image::Bitmap& b = *d.bitmap;
    if (b.width == 0 || b.height == 0 || b.width > ui::Image::maxSide || b.height > ui::Image::maxSide) __builtin_trap();
    if (b.rgba.size() != size_t(b.width) * b.height * 4 || b.rgba.size() > ui::Image::maxPixelBytes) __builtin_trap();
    // What was decoded is an image the rest of the system accepts.
    if (!ui::Image::withBitmap(b, 1)) __builtin_trap();
    return 0;
}
