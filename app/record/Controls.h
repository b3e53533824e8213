#pragma once
#include <functional>
#include <memory>
#include <string>

#include "runtime/Clip.h"
#include "runtime/Geometry.h"
#include "runtime/Shape.h"
#include "runtime/TextField.h"

namespace app::controls {

// The grown-ups' screens are made by code, not drawn in the book's library: plain panels,
// labels and buttons in the book's caption font.
inline const rt::Color kInk{0.13, 0.13, 0.16, 1};
inline const rt::Color kPaper{0.98, 0.97, 0.94, 1};
inline const rt::Color kAccent{0.70, 0.15, 0.12, 1};
inline const rt::Color kCalm{0.20, 0.42, 0.55, 1};
inline const rt::Color kMuted{0.55, 0.55, 0.58, 1};

// A filled rectangle with rounded corners, at x, y in its parent.
std::shared_ptr<rt::Shape> panel(double x, double y, double w, double h, rt::Color fill,
                                 double radius = 18);
// A text box; `size` in design units.
std::shared_ptr<rt::TextField> label(const std::string& name, const std::string& text, double x,
                                     double y, double w, double h, double size,
                                     rt::Color color = kInk, bool centred = false,
                                     bool multiline = false);
// A control: a clip named `name` holding its face and its centred caption, which takes the taps
// its caption would otherwise catch.
std::shared_ptr<rt::Clip> button(const std::string& name, const std::string& caption, double x,
                                 double y, double w, double h, rt::Color fill = kCalm);
// Runs `action` on a click of `node`, once however often it is wired.
void onTap(rt::Node& node, const std::string& key, std::function<void()> action);

}  // namespace app::controls
