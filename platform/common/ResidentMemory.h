#pragma once
#include <cstdint>

namespace platform {

// The process's resident memory now, in bytes; 0 where the system does not tell.
uint64_t residentBytes();

}  // namespace platform
