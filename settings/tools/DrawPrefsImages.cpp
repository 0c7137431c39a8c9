// Draws the settings bundle's two images: icon@2x.png (the pane's bar icon, 58x58 pixels) and
// header.png (the banner above the rows, 1080x360 pixels). Both show the bundle's own motif, an
// app tile dropping into a folder, in the pane's tint colour. Run once and commit the results:
//   DrawPrefsImages <output directory>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
    double r, g, b, a;
};

constexpr Rgba tint{146 / 255.0, 54 / 255.0, 113 / 255.0, 1};
constexpr Rgba tintLight{196 / 255.0, 120 / 255.0, 168 / 255.0, 1};
constexpr Rgba white{1, 1, 1, 1};

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0}) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Covers the pixels for which inside(x, y) holds (coordinates in pixels), with 4x4
    // supersampling for smooth edges.
    void fill(const std::function<bool(double, double)>& inside, const std::function<Rgba(double, double)>& colour) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++hits;
                if (!hits) continue;
                Rgba c = colour(x + 0.5, y + 0.5);
                blend(px_[static_cast<size_t>(y) * w_ + x], c, c.a * hits / 16.0);
            }
    }

    bool write(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!png || !info || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
            return false;
        }
        png_init_io(png, f);
        png_set_IHDR(png, info, w_, h_, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(w_) * 4);
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const Rgba& p = px_[static_cast<size_t>(y) * w_ + x];
                auto byte = [](double v) { return static_cast<png_byte>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
                // Stored straight (not premultiplied), as PNG wants.
                const double a = p.a;
                row[x * 4 + 0] = byte(a > 0 ? p.r / a : 0);
                row[x * 4 + 1] = byte(a > 0 ? p.g / a : 0);
                row[x * 4 + 2] = byte(a > 0 ? p.b / a : 0);
                row[x * 4 + 3] = byte(a);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return std::fclose(f) == 0;
    }

private:
    // Premultiplied "over".
    static void blend(Rgba& dst, const Rgba& src, double coverage) {
        const double a = coverage;
        dst.r = src.r * a + dst.r * (1 - a);
        dst.g = src.g * a + dst.g * (1 - a);
        dst.b = src.b * a + dst.b * (1 - a);
        dst.a = a + dst.a * (1 - a);
    }
    int w_, h_;
    std::vector<Rgba> px_;
};

std::function<bool(double, double)> roundedRect(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

std::function<Rgba(double, double)> solid(Rgba c) {
    return [c](double, double) { return c; };
}

// The motif in a box of side s at (ox, oy): a folder with a tab, and a small tile with a plus
// dropping into it.
void drawMotif(Canvas& c, double ox, double oy, double s, Rgba folder, Rgba tile, Rgba mark) {
    c.fill(roundedRect(ox + 0.08 * s, oy + 0.30 * s, ox + 0.45 * s, oy + 0.45 * s, 0.04 * s), solid(folder));
    c.fill(roundedRect(ox + 0.08 * s, oy + 0.38 * s, ox + 0.92 * s, oy + 0.88 * s, 0.07 * s), solid(folder));
    c.fill(roundedRect(ox + 0.50 * s, oy + 0.10 * s, ox + 0.80 * s, oy + 0.40 * s, 0.07 * s), solid(tile));
    c.fill(roundedRect(ox + 0.62 * s, oy + 0.16 * s, ox + 0.68 * s, oy + 0.34 * s, 0.02 * s), solid(mark));
    c.fill(roundedRect(ox + 0.56 * s, oy + 0.22 * s, ox + 0.74 * s, oy + 0.28 * s, 0.02 * s), solid(mark));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: DrawPrefsImages <output directory>\n");
        return 2;
    }
    const std::string dir = argv[1];

    Canvas icon(58, 58);
    icon.fill(roundedRect(0, 0, 58, 58, 13), solid(tint));
    drawMotif(icon, 4, 4, 50, white, tintLight, tint);

    Canvas header(1080, 360);
    header.fill(roundedRect(0, 0, 1080, 360, 36), [](double x, double y) {
        const double t = std::clamp((x + y) / (1080.0 + 360.0), 0.0, 1.0);
        return Rgba{tint.r + (tintLight.r - tint.r) * t, tint.g + (tintLight.g - tint.g) * t,
                    tint.b + (tintLight.b - tint.b) * t, 1};
    });
    drawMotif(header, 390, 30, 300, white, tintLight, tint);
    for (int i = 0; i < 5; ++i) // the home screen's grid of tiles behind the motif
        for (int j = 0; j < 2; ++j) {
            const double x = 60 + i * 60, y = 90 + j * 110;
            header.fill(roundedRect(x, y, x + 40, y + 40, 10), solid(Rgba{1, 1, 1, 0.35}));
            header.fill(roundedRect(1080 - x - 40, y, 1080 - x, y + 40, 10), solid(Rgba{1, 1, 1, 0.35}));
        }

    if (!icon.write(dir + "/icon@2x.png") || !header.write(dir + "/header.png")) {
        std::fprintf(stderr, "DrawPrefsImages: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
