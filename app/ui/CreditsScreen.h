#pragma once
#include <memory>
#include <string>

#include "runtime/Clip.h"
#include "runtime/Image.h"

namespace app {

class Session;

// The credits overlay: a full-screen layer over the reader with share, rate, feedback, the
// maker's page and a plain mail link. It fades in, takes the picture that the share action sends
// on its first displayed frame, wires the four main buttons 200 ms later, and on a tap on its
// heading, pictures or background fades out, removes itself and empties the session's
// creditWindow.
//
// The opener (the reader's help button) does, only while the session's creditWindow is empty:
//
//   if (auto overlay = CreditsScreen::create(session)) {
//       session.creditWindow = overlay;
//       addChild(overlay);          // topmost child of the main timeline
//       overlay->showHandler();
//       stopAllSound();
//   }
class CreditsScreen : public rt::Clip {
  public:
    // The library symbol the overlay is drawn as.
    static constexpr const char* kSymbol = "CreditsScreen";
    static constexpr double kFadeMs = 500;
    static constexpr double kWiringDelayMs = 200;

    // A new overlay from the bundle of the session's app (its main timeline's library), its
    // children made and the mail link and close targets already wired; null when the bundle has no
    // overlay symbol.
    static std::shared_ptr<CreditsScreen> create(Session& session);

    CreditsScreen();
    ~CreditsScreen() override;

    // Fade-in from opacity 0, taking no tap until it ends; the opener calls it right after placing
    // the overlay.
    void showHandler();
    // Fade-out from the current opacity; ends in removal and an empty creditWindow, once.
    void closeHandler();
    // Wires share, rate, feedback and the maker's page (run by the 200 ms timer).
    void addListeners();

    // The root of the display tree, copied from the session's main timeline on the first displayed
    // frame.
    rt::Clip* rootClip = nullptr;
    // The share snapshot (750 x 1334, alpha included); null until the first displayed frame.
    std::shared_ptr<const rt::Image> snapshot() const { return _snapshot; }
    bool listenersAdded() const { return _listenersAdded; }
    // The session that made the overlay (null for one not made by create).
    Session* session() const { return _session; }

  protected:
    void onAddedToStage() override;

  private:
    void wireAtConstruction();
    void firstFrame();
    void finishClose();
    // While it fades, in or out, no tap reaches the overlay or what lies beneath.
    void pinTaps();
    void releaseTaps(double holdMs);

    // The session that made the overlay, which outlives it.
    Session* _session = nullptr;
    std::shared_ptr<const rt::Image> _snapshot;
    bool _firstFrameDone = false;
    bool _listenersAdded = false;
    bool _closed = false;
    bool _closing = false;
    bool _tapsPinned = false;
};

}  // namespace app
