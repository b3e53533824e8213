#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace cli {

// The real `lectern` program as a child process, talked to through pipes one line at a time,
// the way an automation client talks to it.
class LecternProcess {
  public:
    // `exe` is the program to run: the one built here unless another copy is named.
    explicit LecternProcess(const std::vector<std::string>& args,
                            const std::string& exe = LECTERN_EXE);
    ~LecternProcess();
    LecternProcess(const LecternProcess&) = delete;
    LecternProcess& operator=(const LecternProcess&) = delete;

    void send(const std::string& line);
    // The next answer line; nullopt when the program ends its output or stays silent too long.
    std::optional<std::string> readLine(int timeoutMs = 20000);
    // One command, one answer.
    std::string ask(const std::string& line);
    // Closes the input, reads what is left and waits for the exit code.
    int finish();
    // Everything the program wrote on its standard error (complete after finish()).
    const std::string& errors() const { return _err; }
    const std::vector<std::string>& restOfOutput() const { return _rest; }

  private:
    void drainErrors(bool untilEnd);
    pid_t _pid = -1;
    int _in = -1, _out = -1, _errFd = -1;
    std::string _buffer, _err;
    std::vector<std::string> _rest;
    int _status = -1;
};

// Runs the program to its end with `input` on its standard input.
struct Outcome {
    int code = -1;
    std::vector<std::string> lines;
    std::string errors;
};
Outcome runLectern(const std::vector<std::string>& args, const std::string& input = "",
                   const std::string& exe = LECTERN_EXE);

}  // namespace cli
