#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace rt {

// One written name of an enum's value: the bundle and the automation name values in text.
template <class E>
struct EnumText {
    std::string_view text;
    E value;
};

// The value that `text` names in `names`, or none.
template <class E, size_t N>
constexpr std::optional<E> enumFromText(std::string_view text, const EnumText<E> (&names)[N]) {
    for (const EnumText<E>& n : names)
        if (n.text == text) return n.value;
    return std::nullopt;
}

// The name of `value` in `names`; empty when it has none.
template <class E, size_t N>
constexpr std::string_view textOfEnum(E value, const EnumText<E> (&names)[N]) {
    for (const EnumText<E>& n : names)
        if (n.value == value) return n.text;
    return {};
}

}  // namespace rt
