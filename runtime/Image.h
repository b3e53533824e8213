#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// Pixels in cairo's ARGB32 layout (premultiplied, native-endian 32-bit words), row-major with
// no padding: width * 4 bytes a row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    bool writePng(const std::string& path) const;
    // Straight (not premultiplied) RGBA of one pixel.
    void rgbaAt(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) const;
};

}  // namespace rt
