#pragma once
#include <string>
#include <utility>
#include <vector>

namespace app {

// application/x-www-form-urlencoded: letters, digits and "-._~" stay, a space becomes "+",
// every other byte of the UTF-8 text becomes %XX.
std::string formEncode(const std::string& value);
// Joins key=value pairs with "&", both sides form-encoded.
std::string formQuery(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace app
