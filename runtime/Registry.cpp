/*
 * Holds clip factories and the action tags their classes handle, under the same name. Both are set
 * together, so registering a name again replaces its factory and its tags.
 */
#include "runtime/Registry.h"

#include <algorithm>

namespace rt {

void Registry::add(const std::string& name, Factory factory, std::vector<std::string> actions) {
    _factories[name] = std::move(factory);
    _actions[name] = std::move(actions);
}

const Registry::Factory* Registry::find(const std::string& name) const {
    auto it = _factories.find(name);
    return it == _factories.end() ? nullptr : &it->second;
}

bool Registry::handlesAction(const std::string& name, const std::string& tag) const {
    auto it = _actions.find(name);
    if (it == _actions.end()) return false;
    return std::find(it->second.begin(), it->second.end(), tag) != it->second.end();
}

}  // namespace rt
