#include <type_traits>

#include "app/AppBound.h"
#include "app/AppState.h"
#include "app/Lectern.h"
#include "app/Session.h"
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
#include "app/timeline/PageViews.h"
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

// Makes a T, bound to the app when it is a behaviour that needs one.
template <class T, class... Args>
rt::Registry::Factory make([[maybe_unused]] AppContext& context, Args... args) {
    if constexpr (std::is_base_of_v<AppBound, T>) {
        return [&context, args...] {
            auto made = std::make_shared<T>(args...);
            made->bindApp(context);
            return made;
        };
    } else {
        return [args...] { return std::make_shared<T>(args...); };
    }
}

const std::vector<std::string> kReelEnds = {"loopEnd", "plainEnd", "alphaEnd"};

struct Behaviour {
    const char* name;
    rt::Registry::Factory factory;
};

std::vector<Behaviour> behaviours(AppContext& context) {
    using Panel = TapPanel::Layout;
    using Drill = LetterDrill::Layout;
    return {
        // The shell: the exit and back controls, the book's pages and the go-to-page dialog.
        {"CloseClip", make<CloseClip>(context)},
        {"btnBack", make<BackButton>(context)},
        {"mcCon", make<ContentClip>(context)},
        {"mcPageDialog", make<PageDialog>(context)},
        // Sound: the loop switch, the exercise button, the tap-to-play panels and the drills.
        {"mcLoop", make<LoopSwitch>(context)},
        {"excercise", make<ExerciseButton>(context)},
        {"auuclip", make<TapPanel>(context, Panel{"btnCon1", false, false})},
        {"m12", make<TapPanel>(context, Panel{"btnCon1", false, false})},
        {"lesson10_mc1", make<TapPanel>(context, Panel{"btnCon1", false, false})},
        {"lessson4", make<TapPanel>(context, Panel{"btnCon1", false, true})},
        {"mc_mataraye", make<TapPanel>(context, Panel{"mcBtnCon", false, false})},
        {"lessson1", make<TapPanel>(context, Panel{"mcBtnCon", true, false})},
        {"lessson1_1", make<TapPanel>(context, Panel{"mcBtnCon", true, false})},
        {"pageViews", make<PageViews>(context)},
        {"m4", make<LetterDrill>(context, Drill{30, LetterDrill::Reel::Alphabet})},
        {"m4matra", make<LetterDrill>(context, Drill{13, LetterDrill::Reel::Page})},
        // Bookmarks: the control, its list's rows and the captions that follow the language.
        {"mcBookMe", make<BookmarkControl>(context)},
        {"BarBgBookRow", make<BookmarkRow>(context)},
        {"bookmarkTopBorder", make<LangCaption>(context)},
        {"lblBookmarkThisPage", make<LangCaption>(context)},
        // The credits overlay, the parent gate, the more-apps strip, the donation form and
        // the links.
        {CreditsScreen::kSymbol, make<CreditsScreen>(context)},
        {ParentGate::kSymbol, make<ParentGate>(context)},
        {MoreAppsStrip::kSymbol, make<MoreAppsStrip>(context)},
        {MoreAppsList::kSymbol, make<MoreAppsList>(context)},
        {AppIcon::kSymbol, make<AppIcon>(context)},
        {DonationForm::kSymbol, make<DonationForm>(context)},
        {"islamicApps", make<LinkClip>(context, LinkClip::Kind::IslamicApps)},
        {"paraApps", make<LinkClip>(context, LinkClip::Kind::ParaApps)},
        {"mcYouTube", make<LinkClip>(context, LinkClip::Kind::YouTube)},
        {"sprite211", make<LinkClip>(context, LinkClip::Kind::Sprite211)},
    };
}

}  // namespace

void registerBehaviours(rt::Registry& registry, Session& session) {
    // The main timeline is made on the session of the runner that registered it.
    registry.add("Lectern", [&session] { return std::make_shared<Lectern>(session); });
    // The reels, and the alphabet reel by its own symbol: their segments end on these actions.
    registry.add("SoundReel", make<SoundReel>(session.context), kReelEnds);
    registry.add("mcAlifSnd", make<SoundReel>(session.context, true), kReelEnds);
    for (Behaviour& row : behaviours(session.context))
        registry.add(row.name, std::move(row.factory));
}

}  // namespace app
