#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Services.h"

namespace platform {

// What the --set keys configure, each field a key's value. The defaults are those of a
// supported desktop.
struct ServiceSettings {
    bool coreSupported = true;
    bool ratingSupported = true;
    std::optional<InstallerStore> ratingStore;  // unset: by platform kind
    // The answer to an application-id retrieval: ok with an id (empty: the settings' Android
    // id), or an error with code and text.
    bool retrieveOk = true;
    std::string retrieveId, retrieveCode, retrieveText;
    bool shareSupported = true;
    bool trackingSupported = true;
    TrackingStatus trackingAnswer = TrackingStatus::Denied;
    bool storeFailWrites = false;
    bool parentGate = true;
    Insets safeArea;
    // A WAV file the headless capture device plays as its microphone; empty: no device.
    std::string captureFile;
};

// One --set key: what it takes and what it means, and how its value is read into the settings.
struct Setting {
    std::string_view key;
    std::string_view values;    // as the help shows them, the default first where there is one
    std::string_view expected;  // what a bad value's error says was expected
    std::string_view meaning;
    bool window;  // the window host takes it as well as the headless one
    // False, leaving the settings as they were, for a value the key does not take.
    bool (*read)(ServiceSettings& settings, const std::string& value);
};

// Every --set key, in the order the help lists them.
std::span<const Setting> settingTable();

// The key's row; null for a key that is not in the table.
const Setting* findSetting(std::string_view key);

// Applies one KEY=VALUE; false with a one-line reason for an unknown key or a bad value.
bool applySetting(ServiceSettings& settings, const std::string& key, const std::string& value,
                  std::string& error);

}  // namespace platform
