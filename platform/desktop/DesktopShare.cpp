/*
 * Turns a share into a mail: a picture is first saved as a PNG, then its path goes with the
 * message and the link to the mail composer. The folder is looked up anew for each picture. A
 * picture that cannot be saved is logged and left out, and the mail is still composed.
 */
#include "platform/desktop/DesktopShare.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace platform::desktop {

namespace {

// An unset variable and an empty one come out the same, which the callers rely on.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: "$HOME/..." or an absolute path.
std::string picturesFromUserDirs(const fs::path& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The size test keeps the opening quote of a cut-off line from passing as the closing one.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With a home of /home/u, "$HOME/Pictures" loses its first five characters and becomes
        // /home/u/Pictures.
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) return {};
            return home + value.substr(5);
        }
        return value.empty() || value.front() != '/' ? std::string() : value;
    }
    return {};
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

DesktopShare::DesktopShare(Log& log, Browser& browser, std::string dataDir)
    : _log(log), _dataDir(std::move(dataDir)), _mail(log, browser) {}

std::string DesktopShare::picturesFolder() const {
    std::string dir = env("XDG_PICTURES_DIR");
    // A relative path counts as unset, here and for XDG_CONFIG_HOME below.
    if (dir.empty() || dir.front() != '/') {
        std::string home = env("HOME");
        std::string config = env("XDG_CONFIG_HOME");
        fs::path base = !config.empty() && config.front() == '/' ? fs::path(config)
                        : !home.empty()                          ? fs::path(home) / ".config"
                                                                 : fs::path();
        dir = base.empty() ? std::string() : picturesFromUserDirs(base / "user-dirs.dirs", home);
    }
    std::error_code ec;
    // A configured folder that does not exist is passed over, not created; writePicture creates
    // just the data folder when that is missing.
    if (!dir.empty() && fs::is_directory(dir, ec)) return dir;
    return _dataDir;
}

MailRequest DesktopShare::shareMail(const ShareRequest& request, const std::string& pictureFile) {
    MailRequest mail;
    mail.body = request.message;
    // A blank line parts message and link; a link without a message stands alone.
    if (!request.link.empty()) mail.body += (mail.body.empty() ? "" : "\n\n") + request.link;
    if (!pictureFile.empty()) mail.attachments.push_back(pictureFile);
    return mail;
}

std::string DesktopShare::writePicture(const Image& image) {
    std::string folder = picturesFolder();
    std::error_code ec;
    // create_directories also returns false for a folder that is already there, so only a false
    // with an error set is a failure.
    if (folder.empty() || (!fs::create_directories(folder, ec) && ec)) {
        _log.line("share: no folder to keep the picture in");
        return {};
    }
    std::string stem = (fs::path(folder) / ("lectern-share-" + timestamp())).string();
    std::string file = stem + ".png";
    // Shares within the same second get the same stem; the second file ends in -2.png, the third
    // in -3.png.
    for (int n = 2; fs::exists(file, ec); ++n) file = stem + "-" + std::to_string(n) + ".png";
    if (!image.writePng(file)) {
        _log.line("share: cannot write " + file);
        return {};
    }
    return file;
}

void DesktopShare::share(const ShareRequest& request) {
    std::string file;
    // With no image, or one without area, the mail goes out with text alone.
    if (request.image && request.image->width > 0 && request.image->height > 0)
        file = writePicture(*request.image);
    _mail.compose(shareMail(request, file));
}

}  // namespace platform::desktop
