/*
 * Opens a mail draft by starting the desktop's mail program, or by handing a mailto: address to
 * the browser when that program is not found or cannot be started. compose() drives it: it clears
 * away ended children, looks the program up on the path, and spawns it with one argument per
 * value. Success means only that the program was started; how it ends is not looked at. The ids of
 * started programs stay in `_children` until they are reaped, so that they do not linger as
 * zombies.
 */
#include "platform/desktop/DesktopMail.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// POSIX leaves this declaration to the program; the child gets the same environment through it.
extern char** environ;

namespace platform::desktop {

namespace {

// RFC 3986 unreserved characters stay; everything else of the UTF-8 text is %XX, which is what
// RFC 6068 allows in every part of a mailto: address. An "@" may stay in the address itself.
std::string percentEncode(const std::string& text, bool keepAt) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned so that the shift below gives an index from 0 to 15: "é" is
    // the bytes C3 A9 and becomes %C3%A9.
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.' || c == '_' || c == '~' || (keepAt && c == '@');
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Line breaks of a mail body are CRLF (RFC 6068, section 5).
std::string crlf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a bare line feed gains a carriage return: "a\nb" becomes "a\r\nb", and text that
        // already has CRLF passes unchanged.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

// Programs still running are left to run on.
DesktopMail::~DesktopMail() { reapFinished(); }

std::vector<std::string> DesktopMail::arguments(const MailRequest& r) {
    std::vector<std::string> args{"--utf8"};
    // Option and value are separate arguments, so spaces and quotes in a value need no escaping.
    auto add = [&](const char* option, const std::string& value) {
        if (value.empty()) return;
        args.push_back(option);
        args.push_back(value);
    };
    add("--cc", r.cc);
    add("--bcc", r.bcc);
    add("--subject", r.subject);
    add("--body", r.body);
    for (const auto& file : r.attachments) add("--attach", file);
    if (!r.to.empty()) {
        // A recipient that looks like an option would be taken for one; as a mailto: address
        // it cannot be.
        args.push_back(r.to.front() == '-' ? "mailto:" + percentEncode(r.to, true) : r.to);
    }
    return args;
}

std::string DesktopMail::mailtoUrl(const MailRequest& r) {
    std::string url = "mailto:" + percentEncode(r.to, true);
    char sep = '?';
    auto add = [&](const char* key, const std::string& value) {
        if (value.empty()) return;
        url += sep;
        url += key;
        url += '=';
        // Encoding keeps a value from ending its own field: the subject "A&B" becomes
        // `subject=A%26B`.
        url += percentEncode(value, false);
        sep = '&';
    };
    add("cc", r.cc);
    add("bcc", r.bcc);
    add("subject", r.subject);
    add("body", crlf(r.body));
    return url;
}

std::string DesktopMail::findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos) return {};
    std::string dirs = path;
    size_t start = 0;
    // The last entry has no colon after it, so `end` becomes the length and `start` one more,
    // which ends the loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        // An empty entry would mean the working folder: never search there.
        if (dir.empty() || dir.front() != '/') continue;
        std::string full = dir + "/" + name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(full, ec) && ::access(full.c_str(), X_OK) == 0)
            return full;
    }
    return {};
}

bool DesktopMail::start(const std::string& path, const std::vector<std::string>& args) {
    // The pointers refer to the strings of `path` and `args`, which must stay unchanged until the
    // spawn returns; the null marks the end of the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself, so `rc` is what strerror gets, not errno.
    if (rc != 0) {
        _log.line("mail: cannot start " + path + ": " + std::strerror(rc));
        return false;
    }
    _children.push_back(pid);
    return true;
}

void DesktopMail::compose(const MailRequest& request) {
    reapFinished();
    std::string program = findProgram(kProgram);
    if (!program.empty() && start(program, arguments(request))) return;
    if (!request.attachments.empty())
        _log.line("mail: no mail program; the address alone cannot carry " +
                  request.attachments.front());
    _browser.open(mailtoUrl(request), "_blank");
}

void DesktopMail::reapFinished() {
    // With WNOHANG, waitpid gives 0 only while the child still runs. Its id means the child has
    // ended and is now reaped, and -1 that there is nothing to wait for; both drop the entry.
    std::erase_if(_children, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

void DesktopMail::waitForPrograms() {
    for (pid_t pid : _children) {
        int status = 0;
        // A signal can interrupt the wait, which is then repeated; any other error moves on to the
        // next program.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    _children.clear();
}

}  // namespace platform::desktop
