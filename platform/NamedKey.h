#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace platform {

// A key without a character. Hosts turn their own key codes into one of these, the automation
// names them in `key NAME`, and the app reacts to them; the name is what travels between them.
enum class NamedKey {
    Back,  // the phone's back key
    Escape,
    Enter,
    Space,
    Left,
    Right,
    Up,
    Down,
    Home,
    PageUp,
    PageDown,
    F11,
    Tab,
    BackTab,  // Tab with Shift: the focus moves backwards
};

struct NamedKeyName {
    NamedKey key;
    std::string_view name;
};

// Every named key with its name, in the order of the enum.
inline constexpr std::array<NamedKeyName, 14> kNamedKeys = {{
    {NamedKey::Back, "back"},
    {NamedKey::Escape, "escape"},
    {NamedKey::Enter, "enter"},
    {NamedKey::Space, "space"},
    {NamedKey::Left, "left"},
    {NamedKey::Right, "right"},
    {NamedKey::Up, "up"},
    {NamedKey::Down, "down"},
    {NamedKey::Home, "home"},
    {NamedKey::PageUp, "pageup"},
    {NamedKey::PageDown, "pagedown"},
    {NamedKey::F11, "f11"},
    {NamedKey::Tab, "tab"},
    {NamedKey::BackTab, "backtab"},
}};

constexpr bool namedKeysInEnumOrder() {
    for (size_t i = 0; i < kNamedKeys.size(); ++i)
        if (static_cast<size_t>(kNamedKeys[i].key) != i) return false;
    return static_cast<size_t>(NamedKey::BackTab) + 1 == kNamedKeys.size();
}
static_assert(namedKeysInEnumOrder(), "a key's row sits at its enum value");

constexpr std::string_view keyName(NamedKey key) {
    return kNamedKeys[static_cast<size_t>(key)].name;
}

// The key a name stands for; nothing for a name that is not in the table.
constexpr std::optional<NamedKey> namedKeyFrom(std::string_view name) {
    for (const auto& entry : kNamedKeys)
        if (entry.name == name) return entry.key;
    return std::nullopt;
}

}  // namespace platform
