#pragma once
#include <string>

#include "app/AppBound.h"
#include "runtime/Clip.h"

namespace app {

// The clips that lead out of the app: `islamicApps` (the maker's apps in the running platform's
// store), `paraApps` (a second page of apps), `mcYouTube` (the maker's video channel) and
// `sprite211` (a clip shown on iOS only, with no other behaviour). Each wires itself on its
// first frame: a tap on its control opens its address as a new window, a press anywhere on the
// clip scales the whole clip to 1.1 and a release on it back to 1.
class LinkClip : public rt::Clip, public AppBound {
  public:
    enum class Kind { IslamicApps, ParaApps, YouTube, Sprite211 };
    static constexpr double kPressedScale = 1.1;

    explicit LinkClip(Kind kind);

    Kind linkKind() const { return _kind; }
    // The control inside the clip; empty for a clip without one.
    static const char* controlName(Kind kind);
    // Whether the clip shows on a platform kind.
    static bool shownOn(Kind kind, const std::string& platformKind);
    // The address a tap opens now; empty for a clip without one.
    std::string address() const;

    // The channel page of `mcYouTube`, set on its first frame.
    std::string strURL;

  private:
    void firstFrame();
    Kind _kind;
};

}  // namespace app
