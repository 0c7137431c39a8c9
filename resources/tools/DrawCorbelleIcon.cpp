// Draws the menu entry's icon, corbelleIcon.png: a folder with a plus knocked out of it, black on
// transparent, 60 by 60 pixels. The menu shows it as a template, so only its alpha (the shape)
// counts. Edges are anti-aliased by 8 × 8 supersampling.
//
//   draw_corbelle_icon <out.png>        writes the icon
//   draw_corbelle_icon --check <png>    exits 0 when the file holds exactly the pixels drawn here
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int side = 60;
constexpr int samples = 8;

struct Box {
    double x0, y0, x1, y1, radius;
    bool contains(double x, double y) const {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        double cx = std::clamp(x, x0 + radius, x1 - radius), cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    }
};

// The tab on the folder's top left, its right edge slanting down to the body.
bool inTab(double x, double y) {
    if (y < 10 || y > 24) return false;
    double right = std::min(29.0, 23 + (y - 10) * 0.75); // from x 23 at the top to 29 where it meets the body
    return Box{6, 10, right, 24, 3}.contains(x, y);
}

bool inFolder(double x, double y) {
    bool body = Box{6, 16, 54, 50, 5}.contains(x, y) || inTab(x, y);
    bool plus = (x >= 20 && x <= 40 && y >= 30.5 && y <= 35.5) || (x >= 27.5 && x <= 32.5 && y >= 23 && y <= 43);
    return body && !plus;
}

std::vector<png_byte> draw() {
    std::vector<png_byte> rgba(side * side * 4, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    covered += inFolder(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples);
            rgba[(y * side + x) * 4 + 3] = png_byte(std::lround(255.0 * covered / (samples * samples)));
        }
    return rgba;
}

bool write(const char* path, const std::vector<png_byte>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = side;
    image.height = side;
    image.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr);
    if (!ok) std::fprintf(stderr, "draw_corbelle_icon: %s: %s\n", path, image.message);
    return ok;
}

bool matches(const char* path, const std::vector<png_byte>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "draw_corbelle_icon: %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    if (image.width != side || image.height != side) {
        std::fprintf(stderr, "draw_corbelle_icon: %s is %ux%u, not %dx%d\n", path, image.width, image.height, side, side);
        png_image_free(&image);
        return false;
    }
    std::vector<png_byte> read(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, read.data(), 0, nullptr)) {
        std::fprintf(stderr, "draw_corbelle_icon: %s: %s\n", path, image.message);
        return false;
    }
    if (read != rgba) {
        std::fprintf(stderr, "draw_corbelle_icon: %s differs from the drawing; regenerate it\n", path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2) return write(argv[1], draw()) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return matches(argv[2], draw()) ? 0 : 1;
    std::fprintf(stderr, "usage: draw_corbelle_icon <out.png> | --check <png>\n");
    return 2;
}
