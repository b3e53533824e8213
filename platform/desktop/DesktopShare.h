#pragma once
#include <memory>
#include <string>

#include "platform/Services.h"
#include "platform/desktop/DesktopMail.h"

namespace platform::desktop {

// Sharing on a desktop: the picture is written as a PNG into the user's pictures folder (the
// data folder where there is none) and handed, with the message and the link, to the desktop's
// mail program as an attachment. The mail composer is the same program.
class DesktopShare : public Share {
  public:
    DesktopShare(Log& log, Browser& browser, std::string dataDir);

    bool isSupported() override { return true; }
    void share(const ShareRequest& request) override;
    void composeMail(const MailRequest& request) override { _mail.compose(request); }

    // Where shared pictures go: $XDG_PICTURES_DIR, else the pictures entry of the user's
    // user-dirs.dirs, when that folder exists; else the data folder.
    std::string picturesFolder() const;
    // The mail a share hands to the mail program.
    static MailRequest shareMail(const ShareRequest& request, const std::string& pictureFile);

    DesktopMail& mail() { return _mail; }

  private:
    std::string writePicture(const Image& image);

    Log& _log;
    std::string _dataDir;
    DesktopMail _mail;
};

}  // namespace platform::desktop
