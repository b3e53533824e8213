/*
 * Finding a member is a linear walk over whole subtrees, on to the end so that a repeated name
 * yields its last value.
 */
#include "runtime/JsonValue.h"

namespace rt {

const JsonValue* JsonValue::find(std::string_view key) const {
    if (_type != Type::Object) return nullptr;
    const JsonValue* found = nullptr;
    for (const JsonValue& member : *this)
        if (member.key() == key) found = &member;
    return found;
}

}  // namespace rt
