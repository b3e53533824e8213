#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Clip.h"

namespace rt {

// Behaviour classes by name: the app registers one factory per symbol (or class) that has
// code. A symbol is created as the class registered under its own name, else under its `class`.
class Registry {
  public:
    using Factory = std::function<std::shared_ptr<Clip>()>;
    // `actions`: the frame action tags the class handles (besides the built-in ones).
    void add(const std::string& name, Factory factory, std::vector<std::string> actions = {});
    const Factory* find(const std::string& name) const;
    bool handlesAction(const std::string& name, const std::string& tag) const;
    size_t size() const { return _factories.size(); }

  private:
    std::map<std::string, Factory> _factories;
    std::map<std::string, std::vector<std::string>> _actions;
};

}  // namespace rt
