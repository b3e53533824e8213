#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace lectern::testing {

// Bytes of a bundle archive in the format of docs/BUNDLE.md, with the entries in the order
// given (the builder sorts them; the reader must not care). Tests damage the result on purpose.
inline std::string archiveBytes(const std::vector<std::pair<std::string, std::string>>& files) {
    auto put = [](std::string& out, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::string head = "LCTNPAK1";
    put(head, files.size(), 4);
    uint64_t offset = head.size();
    for (const auto& [name, bytes] : files) offset += 2 + name.size() + 16;
    std::string data;
    for (const auto& [name, bytes] : files) {
        put(head, name.size(), 2);
        head += name;
        put(head, offset + data.size(), 8);
        put(head, bytes.size(), 8);
        data += bytes;
    }
    return head + data;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace lectern::testing
