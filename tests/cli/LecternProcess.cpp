/*
 * Runs a program as a child process with its three standard streams on pipes. send() writes
 * commands, readLine() gathers output in _buffer and cuts it into lines, and drainErrors() moves
 * standard error into _err along the way. finish() ends the conversation and collects the exit
 * code; until then _status stays negative, which tells the destructor that the child still has to
 * be killed.
 */
#include "LecternProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace cli {

LecternProcess::LecternProcess(const std::vector<std::string>& args, const std::string& exe) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    _pid = fork();
    if (_pid < 0) throw std::runtime_error("fork failed");
    if (_pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must not keep the write end of its own input, or it would never see that input
        // end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> argv;
        std::string program = exe;
        argv.push_back(program.data());
        // execv wants writable char pointers, so the arguments are copied; the copies live until
        // the new program replaces this one.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output
        // inherited from the test program.
        _exit(127);
    }
    // While the parent held the child's write ends, reading would never report the end of output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    _in = in[1];
    _out = out[0];
    _errFd = err[0];
    // A program that stops reading must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
}

LecternProcess::~LecternProcess() {
    if (_pid > 0 && _status < 0) {
        kill(_pid, SIGKILL);
        // Waiting after the kill keeps a zombie from being left behind.
        waitpid(_pid, nullptr, 0);
    }
    for (int fd : {_in, _out, _errFd})
        if (fd >= 0) close(fd);
}

void LecternProcess::send(const std::string& line) {
    std::string text = line + "\n";
    const char* p = text.data();
    size_t left = text.size();
    // A pipe may take only part of the text, so the rest is offered again.
    while (left > 0 && _in >= 0) {
        ssize_t n = write(_in, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

std::optional<std::string> LecternProcess::readLine(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // One read can bring several lines: from "a\nb\n" this call returns "a" and the next finds
        // "b" without polling.
        if (auto nl = _buffer.find('\n'); nl != std::string::npos) {
            std::string line = _buffer.substr(0, nl);
            _buffer.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return std::nullopt;
        pollfd fds[2] = {{_out, POLLIN, 0}, {_errFd, POLLIN, 0}};
        // A timeout or an interrupted poll goes back to the deadline check, which decides whether
        // to give up. A closed _errFd is -1, which poll ignores.
        if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
        // Standard error is read as it comes so that a chatty program never blocks on it.
        if (fds[1].revents) drainErrors(false);
        if (fds[0].revents) {
            char chunk[4096];
            ssize_t n = read(_out, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            _buffer.append(chunk, static_cast<size_t>(n));
        }
    }
}

void LecternProcess::drainErrors(bool untilEnd) {
    while (_errFd >= 0) {
        pollfd fd{_errFd, POLLIN, 0};
        // Without untilEnd only what is already waiting is taken; with it, each piece may take up
        // to 20 seconds.
        if (poll(&fd, 1, untilEnd ? 20000 : 0) <= 0) return;
        char chunk[4096];
        ssize_t n = read(_errFd, chunk, sizeof chunk);
        if (n <= 0) {
            // Closed: poll would report it again and again.
            close(_errFd);
            _errFd = -1;
            return;
        }
        _err.append(chunk, static_cast<size_t>(n));
    }
}

std::string LecternProcess::ask(const std::string& line) {
    send(line);
    // The placeholder makes a failed comparison name the command that got no answer.
    return readLine().value_or("<no answer to '" + line + "'>");
}

int LecternProcess::finish() {
    // Closing the input lets a program that reads to the end stop. Output is emptied before
    // waitpid, because a child blocked on a full pipe would never exit.
    close(_in);
    _in = -1;
    while (auto line = readLine()) _rest.push_back(*line);
    drainErrors(true);
    int status = 0;
    if (waitpid(_pid, &status, 0) != _pid) return -1;
    // Death by a signal is reported the way shells do it: signal 9 gives 137.
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return _status;
}

Outcome runLectern(const std::vector<std::string>& args, const std::string& input,
                   const std::string& exe) {
    LecternProcess p(args, exe);
    if (!input.empty()) {
        std::string text = input;
        // send() adds a newline itself, so one at the end is removed to avoid an extra empty line.
        if (text.back() == '\n') text.pop_back();
        p.send(text);
    }
    Outcome o;
    o.code = p.finish();
    o.lines = p.restOfOutput();
    o.errors = p.errors();
    return o;
}

}  // namespace cli
