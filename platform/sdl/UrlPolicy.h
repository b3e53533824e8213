#pragma once
#include <string>

namespace platform::sdl {

// Whether an address may be handed to the desktop: only web pages and mail, so that content can
// never make the desktop open a local file, run a registered handler or reach another program.
// On refusal `reason` says why in a few words.
bool urlAllowed(const std::string& url, std::string& reason);

}  // namespace platform::sdl
