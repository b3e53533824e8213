#pragma once
#include <exception>
#include <functional>
#include <iosfwd>
#include <string>

namespace lectern {

// A fault that reached the top of a loop, as one line: "lectern: " and `context`, then the
// exception's text with its line breaks made spaces. A bundle's own messages already start with
// "lectern: " and keep their own start.
std::string faultLine(const std::string& context, const std::exception& e);

// Runs `body` and returns its exit code. An exception escaping it is written to `err` as one
// line and gives 1, so the caller can still take the app down in order.
int guarded(const std::string& context, const std::function<int()>& body, std::ostream& err);

}  // namespace lectern
