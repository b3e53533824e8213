#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Clip.h"

namespace rt {

// A group of radio buttons of which one at a time is selected. A radio button is a clip with
// frames labelled "off" and "on" and a `value` prop. The group relays a click on any of its
// buttons to its listener after updating the selection.
class RadioGroup {
  public:
    explicit RadioGroup(std::string name);
    const std::string& name() const { return _name; }
    void addButton(const std::shared_ptr<Clip>& button);
    size_t size() const { return _buttons.size(); }
    Clip* selection() const;
    void setSelection(Clip* button);
    // The selected button's `value` prop (its label when it has no value); empty when none.
    std::string selectedValue() const;
    std::function<void(Event&)> onClick;

  private:
    std::string _name;
    std::vector<std::weak_ptr<Clip>> _buttons;
    std::weak_ptr<Clip> _selected;
};

}  // namespace rt
