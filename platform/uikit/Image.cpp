#include "Image.h"

#include "Constants.h"

#include "foundation/DeviceRoot.h"
#include "foundation/String.h"

#include <png.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

// ---- Decoding ---------------------------------------------------------------------------------
// libpng reports errors by calling onError, which must not return: it jumps back to the setjmp
// in decodeStream. Everything that jump skips over is libpng's own C code; whatever C++ state the
// decoding needs lives in a ReadState made before setjmp and reached only through a pointer that
// is never changed afterwards, so nothing is lost or left half-made by the jump.

struct ReadState {
    std::string error;
    std::shared_ptr<Image::Bitmap> bitmap = std::make_shared<Image::Bitmap>();
    std::vector<png_bytep> rows;
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    if (state && state->error.empty()) state->error = message ? message : "PNG error";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {} // warnings (bad ancillary chunks) change nothing we keep

// The most one ancillary chunk (an ICC profile, compressed text) may take when read or expanded.
constexpr png_alloc_size_t chunkLimit = 4u << 20;

// libpng treats a chunk beyond chunkLimit as a mere warning when reading and then allocates all
// the chunk claims (up to 2 GB, even in a file of a few bytes). No buffer of its own that an
// image within the limits needs comes near twice the limit (rows are at most 64 KB), so larger
// requests are refused, and libpng then skips the chunk or fails.
png_voidp boundedMalloc(png_structp, png_alloc_size_t size) {
    return size > 2 * chunkLimit ? nullptr : std::malloc(size);
}
void plainFree(png_structp, png_voidp p) { std::free(p); }

// Returns false with state->error set; true with state->bitmap filled.
bool decodeStream(std::FILE* file, ReadState* const state) {
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, state, &onError, &onWarning, nullptr,
                                                &boundedMalloc, &plainFree);
    if (!png) {
        state->error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        state->error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (state->error.empty()) state->error = "PNG error";
        return false;
    }
    png_init_io(png, file);
    // Refused in the header, before any image memory: IHDR beyond these is an error.
    png_set_user_limits(png, Image::maxSide, Image::maxSide);
    png_set_chunk_malloc_max(png, chunkLimit);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (uint64_t(width) * height * 4 > Image::maxPixelBytes) png_error(png, "image too large");
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    png_set_expand(png); // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected pixel layout");

    state->bitmap->width = width;
    state->bitmap->height = height;
    bool allocated = true;
    try {
        state->bitmap->rgba.resize(size_t(width) * height * 4);
        state->rows.resize(height);
    } catch (const std::bad_alloc&) {
        allocated = false; // jumping out of a handler would leave the exception behind
    }
    if (!allocated) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) state->rows[y] = state->bitmap->rgba.data() + size_t(y) * width * 4;
    png_read_image(png, state->rows.data());
    // The chunks after the image data are not needed; reading them would only cost time.
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// ---- Resampling -------------------------------------------------------------------------------

struct Tap {
    uint32_t index;
    float weight;
};

// For each output index, the source indexes it draws from and their weights (summing to 1).
std::vector<std::vector<Tap>> taps(uint32_t from, uint32_t to) {
    std::vector<std::vector<Tap>> out(to);
    const double ratio = double(from) / to;
    for (uint32_t i = 0; i < to; ++i) {
        if (ratio >= 1) { // shrinking: the average of the source span the output pixel covers
            double start = i * ratio, end = (i + 1) * ratio;
            for (auto j = uint32_t(start); j < from && j < end; ++j) {
                double overlap = std::min<double>(end, j + 1) - std::max<double>(start, j);
                if (overlap > 0) out[i].push_back({j, float(overlap / ratio)});
            }
        } else { // growing: between the two nearest source pixel centres
            double centre = std::clamp((i + 0.5) * ratio - 0.5, 0.0, double(from - 1));
            auto j = uint32_t(centre);
            auto f = float(centre - j);
            out[i].push_back({j, 1 - f});
            if (j + 1 < from && f > 0) out[i].push_back({j + 1, f});
        }
    }
    return out;
}

std::shared_ptr<Image::Bitmap> resample(const Image::Bitmap& src, uint32_t width, uint32_t height) {
    // Premultiplied floats, then horizontal and vertical passes.
    std::vector<float> pre(size_t(src.width) * src.height * 4);
    for (size_t p = 0; p < size_t(src.width) * src.height; ++p) {
        float a = src.rgba[p * 4 + 3] / 255.0f;
        for (int c = 0; c < 3; ++c) pre[p * 4 + c] = src.rgba[p * 4 + c] / 255.0f * a;
        pre[p * 4 + 3] = a;
    }
    auto across = taps(src.width, width), down = taps(src.height, height);
    std::vector<float> wide(size_t(width) * src.height * 4, 0.0f);
    for (uint32_t y = 0; y < src.height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (const Tap& t : across[x])
                for (int c = 0; c < 4; ++c)
                    wide[(size_t(y) * width + x) * 4 + c] += t.weight * pre[(size_t(y) * src.width + t.index) * 4 + c];
    auto out = std::make_shared<Image::Bitmap>();
    out->width = width;
    out->height = height;
    out->rgba.resize(size_t(width) * height * 4);
    auto toByte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            float px[4] = {0, 0, 0, 0};
            for (const Tap& t : down[y])
                for (int c = 0; c < 4; ++c) px[c] += t.weight * wide[(size_t(t.index) * width + x) * 4 + c];
            uint8_t* o = &out->rgba[(size_t(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) o[c] = px[3] > 0 ? toByte(px[c] / px[3]) : 0;
            o[3] = toByte(px[3]);
        }
    return out;
}

bool withinLimits(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= Image::maxSide && height <= Image::maxSide &&
           width * height * 4 <= Image::maxPixelBytes;
}

std::string modeName(int64_t mode) {
    switch (mode) {
    case UIImageRenderingModeAlwaysOriginal: return "alwaysOriginal";
    case UIImageRenderingModeAlwaysTemplate: return "alwaysTemplate";
    default: return "automatic";
    }
}

} // namespace

using objc::Object;
using objc::Sel;

void Image::registerClass() {
    objc::define<Image>("UIImage", "NSObject")
        .classMethod("imageWithContentsOfFile:",
                     +[](Object*, Sel, Id path) -> Id { return Image::withContentsOfFile(ns::text(path)); })
        .method("initWithContentsOfFile:",
                +[](Object*, Sel, Id path) -> Id { return Image::withContentsOfFile(ns::text(path)); })
        .method<&Image::imageWithRenderingMode>("imageWithRenderingMode:")
        .method<&Image::renderingMode>("renderingMode")
        .method<&Image::size>("size")
        .method<&Image::scale>("scale")
        .method<&Image::imageWithSize>("_imageWithSize:");
}

Image::Image() : bitmap_(std::make_shared<Bitmap>()) {}

Image::Decoded Image::decodePngFile(const std::string& hostPath) {
    struct stat st{};
    if (hostPath.empty() || ::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {nullptr, "no such file"};
    if (uint64_t(st.st_size) > maxFileSize) return {nullptr, "file too large"};
    std::FILE* file = std::fopen(hostPath.c_str(), "rb");
    if (!file) return {nullptr, std::strerror(errno)};
    unsigned char signature[8];
    size_t got = std::fread(signature, 1, sizeof signature, file);
    if (got != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
        std::fclose(file);
        return {nullptr, "not a PNG file"};
    }
    std::rewind(file);
    auto state = std::make_unique<ReadState>();
    bool ok = decodeStream(file, state.get());
    std::fclose(file);
    if (!ok) return {nullptr, state->error};
    return {std::move(state->bitmap), {}};
}

double Image::scaleForFileName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
    if (size_t tilde = name.find('~'); tilde != std::string::npos) name.erase(tilde);
    if (name.size() > 3 && name[name.size() - 3] == '@' && name.back() == 'x') {
        char digit = name[name.size() - 2];
        if (digit >= '1' && digit <= '3') return digit - '0';
    }
    return 1;
}

Ref<Image> Image::withContentsOfFile(const std::string& devicePath) {
    std::string host = ns::DeviceRoot::resolve(devicePath);
    if (host.empty()) return {};
    Decoded decoded = decodePngFile(host);
    if (!decoded.bitmap) return {};
    auto image = objc::make<Image>();
    image->bitmap_ = std::move(decoded.bitmap);
    image->scale_ = scaleForFileName(devicePath);
    image->file_ = devicePath;
    return image;
}

Ref<Image> Image::withBitmap(Bitmap bitmap, double scale, std::string file) {
    if (!withinLimits(bitmap.width, bitmap.height) || bitmap.rgba.size() != size_t(bitmap.width) * bitmap.height * 4)
        return {};
    if (!std::isfinite(scale) || scale <= 0) return {};
    auto image = objc::make<Image>();
    image->bitmap_ = std::make_shared<const Bitmap>(std::move(bitmap));
    image->scale_ = scale;
    image->file_ = std::move(file);
    return image;
}

Id Image::imageWithRenderingMode(int64_t mode) const {
    auto copy = objc::make<Image>();
    copy->bitmap_ = bitmap_;
    copy->scale_ = scale_;
    copy->file_ = file_;
    copy->renderingMode_ = mode >= UIImageRenderingModeAutomatic && mode <= UIImageRenderingModeAlwaysTemplate
                               ? mode
                               : UIImageRenderingModeAutomatic;
    return copy;
}

CGSize Image::size() const noexcept { return {bitmap_->width / scale_, bitmap_->height / scale_}; }

Id Image::imageWithSize(CGSize points) const {
    if (!std::isfinite(points.width) || !std::isfinite(points.height) || points.width <= 0 || points.height <= 0)
        return Id();
    double w = std::max(1.0, std::round(points.width * scale_)), h = std::max(1.0, std::round(points.height * scale_));
    if (w > maxSide || h > maxSide || !withinLimits(uint64_t(w), uint64_t(h))) return Id();
    if (bitmap_->width == 0 || bitmap_->height == 0) return Id();
    auto copy = objc::make<Image>();
    copy->bitmap_ = resample(*bitmap_, uint32_t(w), uint32_t(h));
    copy->scale_ = scale_;
    copy->renderingMode_ = renderingMode_;
    copy->file_ = file_;
    return copy;
}

std::array<uint8_t, 4> Image::pixel(uint32_t x, uint32_t y) const {
    if (x >= bitmap_->width || y >= bitmap_->height) return {0, 0, 0, 0};
    const uint8_t* p = &bitmap_->rgba[(size_t(y) * bitmap_->width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::string Image::description() const {
    CGSize s = size();
    char size[64];
    std::snprintf(size, sizeof size, "{%g, %g}", s.width, s.height);
    std::string out = objc::Object::description();
    out.pop_back(); // the closing '>'
    out += " " + std::string(size) + " @" + std::to_string(int(scale_)) + "x renderingMode=" + modeName(renderingMode_);
    if (!file_.empty()) out += " file=" + file_;
    return out + ">";
}

ImageSnapshot Image::snapshot(const Id& image) {
    ImageSnapshot s;
    if (!image) return s;
    auto img = objc::cast<Image>(image);
    if (!img) {
        s.kind = ImageSnapshot::Kind::other;
        s.description = image->description();
        return s;
    }
    s.kind = ImageSnapshot::Kind::image;
    s.size = img->size();
    s.scale = img->scale();
    s.renderingMode = img->renderingMode();
    if (!img->file().empty()) s.file = img->file();
    return s;
}

} // namespace ui
