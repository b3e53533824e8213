#include "app/BookmarkStore.h"
#include "app/Lectern.h"
#include "platform/Services.h"

namespace app {

Lectern* Lectern::s_instance = nullptr;
rt::Clip* Lectern::ROOT = nullptr;
bool Lectern::LOOPING = true;
std::string Lectern::FRAME_STR = "_1";
const std::string Lectern::GAME_LABEL = "_1_2";
int Lectern::SndChannel = -1;
std::string Lectern::lang = "en";
std::shared_ptr<rt::Clip> Lectern::creditWindow;
std::shared_ptr<platform::LocalStore> Lectern::so_Bookmark;
std::shared_ptr<std::vector<bool>> Lectern::arrBookMe;

Lectern* Lectern::getInstance() { return s_instance; }

void Lectern::resetProcessState() {
    s_instance = nullptr;
    ROOT = nullptr;
    LOOPING = true;
    FRAME_STR = "_1";
    SndChannel = -1;
    lang = "en";
    creditWindow.reset();
    so_Bookmark.reset();
    // A new app holds no removal of the old one's.
    BookmarkStore::undoRemoval();
    BookmarkStore::forgetRememberedPage();
    arrBookMe.reset();
}

}  // namespace app
