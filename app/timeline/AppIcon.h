#pragma once
#include <string>

#include "app/AppBound.h"
#include "runtime/Clip.h"

namespace app {

// One item of the more-apps strip, laid out in the editor: the logo holder `mcIcons` (an
// `mcIcon` whose `pic` shows the logo), the title label `txtLabel` and the background `mcBg`.
// The row's address and type are kept on the item as the props `app_url` and `app_type`.
class AppIcon : public rt::Clip, public AppBound {
  public:
    static constexpr const char* kSymbol = "AppIcon";
    static constexpr double kMinLabelWidth = 120;
    static constexpr double kLabelPadding = 5;
    static constexpr double kLogoSize = 120;

    // The label's width for a title whose text measures `measured` units.
    static double labelWidthFor(double measured);

    // Sets the title and sizes label and background to it; returns the background's width.
    double setTitle(const std::string& title);
    // Starts loading the logo, a file of the bundle; a name the bundle refuses (absolute, or
    // climbing out of it) or a picture that fails to load leaves the logo empty.
    void loadLogo(const std::string& name);

    double backgroundWidth() const { return _bgWidth; }

  private:
    double _bgWidth = kMinLabelWidth;
};

}  // namespace app
