#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/Services.h"

namespace platform::desktop {

// The desktop's mail composer: the desktop's mail program (`xdg-email`), started directly with
// an argument list, so that no text of a mail ever reaches a shell. Where the program is
// missing, a mailto: address (RFC 6068, every part percent-encoded) goes to the browser
// service instead; it cannot carry attachments.
class DesktopMail {
  public:
    static constexpr const char* kProgram = "xdg-email";

    DesktopMail(Log& log, Browser& browser) : _log(log), _browser(browser) {}
    ~DesktopMail();
    DesktopMail(const DesktopMail&) = delete;
    DesktopMail& operator=(const DesktopMail&) = delete;

    // Opens the composer with the request.
    void compose(const MailRequest& request);

    // The mail program's arguments after its name, for a request.
    static std::vector<std::string> arguments(const MailRequest& request);
    // mailto:TO?cc=..&bcc=..&subject=..&body=.. with the empty parts left out.
    static std::string mailtoUrl(const MailRequest& request);
    // The program's full path from $PATH; empty when it is not there.
    static std::string findProgram(const std::string& name);

    // Waits for the programs started so far to end (tests; the destructor does not wait).
    void waitForPrograms();

  private:
    void reapFinished();
    bool start(const std::string& path, const std::vector<std::string>& args);

    Log& _log;
    Browser& _browser;
    std::vector<pid_t> _children;
};

}  // namespace platform::desktop
