#pragma once
#include <cstdint>
#include <optional>
#include <random>

#include "platform/Services.h"

namespace platform::sdl {

// The random source: fixed by --seed for a repeatable run, else seeded by the system.
class SdlRandom : public Random {
  public:
    explicit SdlRandom(std::optional<uint64_t> seed)
        : _engine(seed ? *seed : std::random_device{}()) {}
    // The top 53 bits as a fraction: exactly uniform and never 1, which the standard
    // distribution does not promise.
    double next() override { return static_cast<double>(_engine() >> 11) * 0x1.0p-53; }

  private:
    std::mt19937_64 _engine;
};

}  // namespace platform::sdl
