#pragma once
#include <string>
#include <vector>

#include "platform/Services.h"

// A developer log that keeps its lines for the test to read.
struct KeptLog : platform::Log {
    std::vector<std::string> lines;
    void line(const std::string& text) override { lines.push_back(text); }
};
