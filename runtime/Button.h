#pragma once
#include <memory>

#include "runtime/Clip.h"

namespace rt {

// A button with up, over and down looks and a hit area. The looks are clips of their own,
// owned by the button and not among its children.
class Button : public Node {
  public:
    enum class State { Up, Over, Down };
    Button();
    ~Button() override;

    State state() const { return _state; }
    void setState(State s);
    // The look for a state (up, over, down) or the hit area; may be null.
    Clip* look(State s) const;
    Clip* hitArea() const { return _hit.get(); }
    // A latched button shows its down look whatever the pointer does, until it is let go.
    bool latched() const { return _latched; }
    void setLatched(bool latched);
    Clip* currentLook() const { return look(_latched ? State::Down : _state); }
    void setLooks(std::shared_ptr<Clip> up, std::shared_ptr<Clip> over, std::shared_ptr<Clip> down,
                  std::shared_ptr<Clip> hit);
    // Where the button takes taps from now on, whatever its looks draw; null goes back to its
    // up look.
    void setHitArea(std::shared_ptr<Clip> hit);

    Rect localBounds() const override;
    bool hitContent(double lx, double ly) const override;

  private:
    State _state = State::Up;
    bool _latched = false;
    std::shared_ptr<Clip> _up, _over, _down, _hit;
};

}  // namespace rt
