#pragma once
#include <cstdint>
#include <optional>
#include <random>

#include "platform/Services.h"

namespace platform {

// The random source: seeded for repeatable runs, else from the system's entropy.
class HeadlessRandom : public Random {
  public:
    explicit HeadlessRandom(std::optional<uint64_t> seed)
        : _engine(seed ? *seed
                       : (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}()) {}

    // The top 53 bits make every double in [0, 1) on a 2^-53 grid equally likely, the same on
    // every standard library (std::uniform_real_distribution is not specified bit for bit).
    double next() override { return double(_engine() >> 11) * 0x1.0p-53; }

  private:
    std::mt19937_64 _engine;
};

}  // namespace platform
