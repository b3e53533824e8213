#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "main/ScriptHost.h"

namespace lectern {

// Runs automation commands from `in` against `host`, one line each, writing exactly one JSON
// object per command to `out` and flushing it at once (so a test can talk through a pipe).
// Blank lines and lines starting with '#' are skipped; a bad command answers
// {"ok":false,"error":...} and the run goes on. Ends at `quit`, at the end of input, or when the
// app asks to exit. Returns the process exit code.
int runScript(ScriptHost& host, std::istream& in, std::ostream& out);

// Whether a script line is a command: not blank and not a comment (a '#' first).
bool isCommand(const std::string& line);

// Each automation command's usage ("wait MS", "state", ...), in the order the help lists them.
std::vector<std::string> commandUsages();

// One command line; returns the answer line (without newline). Sets `quit` when the run ends.
std::string runCommand(ScriptHost& host, const std::string& line, bool& quit);

}  // namespace lectern
