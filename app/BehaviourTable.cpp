#include "app/AppState.h"
#include "app/Lectern.h"
#include "app/timeline/AppIcon.h"
#include "app/timeline/BackButton.h"
#include "app/timeline/BookmarkControl.h"
#include "app/timeline/BookmarkRow.h"
#include "app/timeline/CloseClip.h"
#include "app/timeline/ContentClip.h"
#include "app/timeline/DonationForm.h"
#include "app/timeline/ExerciseButton.h"
#include "app/timeline/LangCaption.h"
#include "app/timeline/LetterDrill.h"
#include "app/timeline/LinkClip.h"
#include "app/timeline/LoopSwitch.h"
#include "app/timeline/MoreAppsList.h"
#include "app/timeline/MoreAppsStrip.h"
#include "app/timeline/PageDialog.h"
#include "app/timeline/SoundReel.h"
#include "app/timeline/TapPanel.h"
#include "app/ui/CreditsScreen.h"
#include "app/ui/ParentGate.h"
#include "runtime/Library.h"

// The one place that says which class plays each symbol of the book. A bundle names a
// behaviour by a symbol's own name or by its `class`; the names are the editor's and stay as
// the bundle spells them, the classes are named for what they do, and one class may stand
// behind several names, configured by its row.

namespace app {

namespace {

template <class T, class... Args>
rt::Registry::Factory make(Args... args) {
    return [args...] { return std::make_shared<T>(args...); };
}

const std::vector<std::string> kReelEnds = {"loopEnd", "plainEnd", "alphaEnd"};

struct Behaviour {
    const char* name;
    rt::Registry::Factory factory;
};

std::vector<Behaviour> behaviours() {
    using Panel = TapPanel::Layout;
    using Drill = LetterDrill::Layout;
    return {
        // The shell: the exit and back controls, the book's pages and the go-to-page dialog.
        {"CloseClip", make<CloseClip>()},
        {"btnBack", make<BackButton>()},
        {"mcCon", make<ContentClip>()},
        {"mcPageDialog", make<PageDialog>()},
        // Sound: the loop switch, the exercise button, the tap-to-play panels and the drills.
        {"mcLoop", make<LoopSwitch>()},
        {"excercise", make<ExerciseButton>()},
        {"auuclip", make<TapPanel>(Panel{"btnCon1", false, false})},
        {"m12", make<TapPanel>(Panel{"btnCon1", false, false})},
        {"lesson10_mc1", make<TapPanel>(Panel{"btnCon1", false, false})},
        {"lessson4", make<TapPanel>(Panel{"btnCon1", false, true})},
        {"mc_mataraye", make<TapPanel>(Panel{"mcBtnCon", false, false})},
        {"lessson1", make<TapPanel>(Panel{"mcBtnCon", true, false})},
        {"lessson1_1", make<TapPanel>(Panel{"mcBtnCon", true, false})},
        {"m4", make<LetterDrill>(Drill{30, LetterDrill::Reel::Alphabet})},
        {"m4matra", make<LetterDrill>(Drill{13, LetterDrill::Reel::Page})},
        // Bookmarks: the control, its list's rows and the captions that follow the language.
        {"mcBookMe", make<BookmarkControl>()},
        {"BarBgBookRow", make<BookmarkRow>()},
        {"bookmarkTopBorder", make<LangCaption>()},
        {"lblBookmarkThisPage", make<LangCaption>()},
        // The credits overlay, the parent gate, the more-apps strip, the donation form and
        // the links.
        {CreditsScreen::kSymbol, make<CreditsScreen>()},
        {ParentGate::kSymbol, make<ParentGate>()},
        {MoreAppsStrip::kSymbol, make<MoreAppsStrip>()},
        {MoreAppsList::kSymbol, make<MoreAppsList>()},
        {AppIcon::kSymbol, make<AppIcon>()},
        {DonationForm::kSymbol, make<DonationForm>()},
        {"islamicApps", make<LinkClip>(LinkClip::Kind::IslamicApps)},
        {"paraApps", make<LinkClip>(LinkClip::Kind::ParaApps)},
        {"mcYouTube", make<LinkClip>(LinkClip::Kind::YouTube)},
        {"sprite211", make<LinkClip>(LinkClip::Kind::Sprite211)},
    };
}

}  // namespace

void registerBehaviours(rt::Registry& registry, Session& session) {
    // The main timeline is made on the session of the runner that registered it.
    registry.add("Lectern", [&session] { return std::make_shared<Lectern>(session); });
    // The reels, and the alphabet reel by its own symbol: their segments end on these actions.
    registry.add("SoundReel", make<SoundReel>(), kReelEnds);
    registry.add("mcAlifSnd", make<SoundReel>(true), kReelEnds);
    for (Behaviour& row : behaviours()) registry.add(row.name, std::move(row.factory));
}

}  // namespace app
