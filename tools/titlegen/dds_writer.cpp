#include "titlegen/dds_writer.h"

#include <algorithm>
#include <limits>

#include "titlegen/palette_writer.h"

namespace tarvox::titlegen {

namespace {

constexpr std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                        kLinearSize = 0x80000;
constexpr std::uint32_t kFourCc = 0x4, kRgb = 0x40, kAlphaPixels = 0x1;
constexpr std::uint32_t kCapsTexture = 0x1000;

std::uint32_t FourCc(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

// The 128 bytes before the pixel data: the magic and the 124-byte header with its pixel format.
std::string Header(const Image& image, bool compressed, std::uint32_t pitchOrSize) {
    std::string out = "DDS ";
    AppendU32(out, 124);
    AppendU32(out, kCaps | kHeight | kWidth | kPixelFormat | (compressed ? kLinearSize : kPitch));
    AppendU32(out, image.height);
    AppendU32(out, image.width);
    AppendU32(out, pitchOrSize);
    AppendU32(out, 0);  // depth
    AppendU32(out, 1);  // mip levels
    for (int i = 0; i < 11; ++i) AppendU32(out, 0);
    AppendU32(out, 32);
    if (compressed) {
        AppendU32(out, kFourCc);
        AppendU32(out, FourCc("DXT1"));
        for (int i = 0; i < 5; ++i) AppendU32(out, 0);
    } else {
        AppendU32(out, kRgb | kAlphaPixels);
        AppendU32(out, 0);
        AppendU32(out, 32);
        AppendU32(out, 0x00FF0000u);
        AppendU32(out, 0x0000FF00u);
        AppendU32(out, 0x000000FFu);
        AppendU32(out, 0xFF000000u);
    }
    AppendU32(out, kCapsTexture);
    for (int i = 0; i < 4; ++i) AppendU32(out, 0);  // caps 2-4, reserved
    return out;
}

Rgba Unpack565(std::uint16_t c) {
    Rgba out;
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    out.r = static_cast<std::uint8_t>((r << 3) | (r >> 2));
    out.g = static_cast<std::uint8_t>((g << 2) | (g >> 4));
    out.b = static_cast<std::uint8_t>((b << 3) | (b >> 2));
    return out;
}

int Distance(Rgba a, Rgba b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The weights add up to 1000 and the sum is not scaled back, as the values are just compared with
// each other.
int Luma(Rgba c) { return 299 * c.r + 587 * c.g + 114 * c.b; }

Rgba Mix(Rgba a, Rgba b, int wa, int wb) {
    Rgba out;
    out.r = static_cast<std::uint8_t>((a.r * wa + b.r * wb) / (wa + wb));
    out.g = static_cast<std::uint8_t>((a.g * wa + b.g * wb) / (wa + wb));
    out.b = static_cast<std::uint8_t>((a.b * wa + b.b * wb) / (wa + wb));
    return out;
}

}  // namespace

Image SolidImage(std::uint32_t width, std::uint32_t height, Rgba colour) {
    Image image{width, height, std::vector<Rgba>(static_cast<std::size_t>(width) * height, colour)};
    return image;
}

Image CheckerImage(std::uint32_t width, std::uint32_t height, std::uint32_t cell, Rgba a, Rgba b) {
    Image image = SolidImage(width, height, a);
    const std::uint32_t size = std::max<std::uint32_t>(cell, 1);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            if (((x / size) + (y / size)) % 2) image.At(x, y) = b;
    return image;
}

Image GradientImage(std::uint32_t width, std::uint32_t height, Rgba left, Rgba right) {
    Image image = SolidImage(width, height, left);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const int wr = static_cast<int>(x), wl = static_cast<int>(width > 1 ? width - 1 - x : 1);
            Rgba c = Mix(left, right, wl, wr);
            const int shade = 256 - static_cast<int>(height > 1 ? 96 * y / (height - 1) : 0);
            c.r = static_cast<std::uint8_t>(c.r * shade / 256);
            c.g = static_cast<std::uint8_t>(c.g * shade / 256);
            c.b = static_cast<std::uint8_t>(c.b * shade / 256);
            c.a = 255;
            image.At(x, y) = c;
        }
    }
    return image;
}

std::uint16_t PackRgb565(Rgba c) {
    return static_cast<std::uint16_t>(((c.r * 31 + 127) / 255) << 11 | ((c.g * 63 + 127) / 255) << 5 |
                                      ((c.b * 31 + 127) / 255));
}

std::string CompressDxt1Block(const Rgba (&block)[16]) {
    // Endpoints: the darkest and the brightest pixel. Four-colour mode needs the first endpoint
    // to be the larger 565 value; equal endpoints make a flat block with every index 0.
    int low = 0, high = 0;
    for (int i = 1; i < 16; ++i) {
        if (Luma(block[i]) < Luma(block[low])) low = i;
        if (Luma(block[i]) > Luma(block[high])) high = i;
    }
    std::uint16_t c0 = PackRgb565(block[high]);
    std::uint16_t c1 = PackRgb565(block[low]);
    if (c0 < c1) std::swap(c0, c1);
    std::uint32_t indices = 0;
    if (c0 != c1) {
        const Rgba e0 = Unpack565(c0), e1 = Unpack565(c1);
        const Rgba palette[4] = {e0, e1, Mix(e0, e1, 2, 1), Mix(e0, e1, 1, 2)};
        for (int i = 0; i < 16; ++i) {
            std::uint32_t best = 0;
            int bestDistance = std::numeric_limits<int>::max();
            for (std::uint32_t p = 0; p < 4; ++p) {
                const int d = Distance(block[i], palette[p]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = p;
                }
            }
            indices |= best << (2 * i);
        }
    }
    std::string out;
    out.push_back(static_cast<char>(c0 & 0xFF));
    out.push_back(static_cast<char>(c0 >> 8));
    out.push_back(static_cast<char>(c1 & 0xFF));
    out.push_back(static_cast<char>(c1 >> 8));
    AppendU32(out, indices);
    return out;
}

std::string WriteDdsBgra(const Image& image) {
    std::string out = Header(image, false, image.width * 4);
    out.reserve(out.size() + image.pixels.size() * 4);
    for (const Rgba& p : image.pixels) {
        out.push_back(static_cast<char>(p.b));
        out.push_back(static_cast<char>(p.g));
        out.push_back(static_cast<char>(p.r));
        out.push_back(static_cast<char>(p.a));
    }
    return out;
}

std::string WriteDdsDxt1(const Image& image) {
    const std::uint32_t blocksX = (image.width + 3) / 4, blocksY = (image.height + 3) / 4;
    std::string out = Header(image, true, blocksX * blocksY * 8);
    if (image.width == 0 || image.height == 0) return out;
    for (std::uint32_t by = 0; by < blocksY; ++by) {
        for (std::uint32_t bx = 0; bx < blocksX; ++bx) {
            Rgba block[16];
            for (std::uint32_t y = 0; y < 4; ++y)
                for (std::uint32_t x = 0; x < 4; ++x)
                    block[y * 4 + x] =
                        image.At(std::min(bx * 4 + x, image.width - 1), std::min(by * 4 + y, image.height - 1));
            out += CompressDxt1Block(block);
        }
    }
    return out;
}

}  // namespace tarvox::titlegen
