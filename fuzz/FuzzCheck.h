#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What a fuzz target asserts. A failed check prints one line and aborts, which libFuzzer reports
// as a crash and keeps the input; the corpus replay of the test suite fails the same way.
namespace lectern::fuzz {

void require(bool holds, const std::string& what);

// A message of the "one clear line" kind: not empty, no line break, starting with `prefix`.
void requireOneLine(const std::string& message, const std::string& prefix);

// The input as text, byte for byte.
inline std::string text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace lectern::fuzz
