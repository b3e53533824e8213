/*
 * Turns the text of one --set key and value into a change to a ServiceSettings object, driven by a
 * single constant table. applySetting finds the key's row through findSetting and calls the row's
 * reader, which judges the whole value before it writes, so a refused value leaves the settings as
 * they were. The error for a bad value is built from the same row that holds the reader, so a
 * change to what a reader accepts needs its row's texts changed with it.
 */
#include "platform/ServiceSettings.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

constexpr double kMaxInset = 400;

// The field is a template argument rather than a parameter, so each instantiation is a plain
// function with the signature that Setting::read needs.
template <bool ServiceSettings::*Flag>
bool readFlag(ServiceSettings& s, const std::string& value) {
    if (value != "true" && value != "false") return false;
    s.*Flag = value == "true";
    return true;
}

// Matches exactly and by case: "Amazon" is found, "amazon" gives nullopt.
template <typename Choice, size_t N>
std::optional<Choice> choose(const std::array<std::pair<std::string_view, Choice>, N>& choices,
                             const std::string& value) {
    for (const auto& [name, choice] : choices)
        if (name == value) return choice;
    return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, InstallerStore>, 4> kStores = {{
    {"GooglePlay", InstallerStore::GooglePlay},
    {"AppStore", InstallerStore::AppStore},
    {"Amazon", InstallerStore::Amazon},
    {"Other", InstallerStore::Other},
}};

constexpr std::array<std::pair<std::string_view, TrackingStatus>, 4> kAnswers = {{
    {"denied", TrackingStatus::Denied},
    {"authorized", TrackingStatus::Authorized},
    {"restricted", TrackingStatus::Restricted},
    {"notDetermined", TrackingStatus::NotDetermined},
}};

// Writes only on a match, so a bad value leaves ratingStore unset or at its earlier choice.
bool readStore(ServiceSettings& s, const std::string& value) {
    auto store = choose(kStores, value);
    if (store) s.ratingStore = *store;
    return store.has_value();
}

bool readAnswer(ServiceSettings& s, const std::string& value) {
    auto answer = choose(kAnswers, value);
    if (answer) s.trackingAnswer = *answer;
    return answer.has_value();
}

bool readGate(ServiceSettings& s, const std::string& value) {
    if (value != "on" && value != "off") return false;
    s.parentGate = value == "on";
    return true;
}

// Takes two forms, told apart by their prefix. retrieveOk records which one came last; the other
// form's fields keep whatever they held, so they mean something only together with that flag.
bool readRetrieve(ServiceSettings& s, const std::string& value) {
    if (value.rfind("ok:", 0) == 0) {
        s.retrieveOk = true;
        // A bare "ok:" is accepted and stores an empty id, which stands for the default.
        s.retrieveId = value.substr(3);
        return true;
    }
    if (value.rfind("error:", 0) != 0) return false;
    std::string rest = value.substr(6);
    size_t colon = rest.find(':');
    // The code ends at the first colon, so the text may hold more of them: "error:12:a:b" gives
    // code "12" and text "a:b". An empty code is refused, an empty text is not.
    if (colon == std::string::npos || colon == 0) return false;
    s.retrieveOk = false;
    s.retrieveCode = rest.substr(0, colon);
    s.retrieveText = rest.substr(colon + 1);
    return true;
}

// Four numbers, none negative and none deeper than 400 units, so the bars always leave room for
// the page between them.
bool readInsets(ServiceSettings& s, const std::string& value) {
    double edge[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = value.find(',', start);
        // A comma must follow each of the first three parts and not the fourth: "1,2,3" fails at
        // the third part, "1,2,3,4,5" at the fourth.
        if ((end == std::string::npos) != (i == 3)) return false;
        std::string part =
            value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        char* stop = nullptr;
        edge[i] = std::strtod(part.c_str(), &stop);
        // The empty test is needed because strtod stops at once on "" and would pass it as 0. The
        // range is written as a negated "inside" test so that NaN, which strtod can return, is
        // refused too.
        if (part.empty() || *stop != '\0' || !(edge[i] >= 0 && edge[i] <= kMaxInset)) return false;
        // After the last part `end` is npos and this wraps to 0, which does no harm because the
        // loop is over.
        start = end + 1;
    }
    // Assigned only once all four parts have passed; "10,0,20,0" gives top 10 and bottom 20.
    s.safeArea = Insets{edge[0], edge[1], edge[2], edge[3]};
    return true;
}

// Only an empty path is refused here; the file itself is not opened or checked.
bool readCaptureFile(ServiceSettings& s, const std::string& value) {
    if (value.empty()) return false;
    s.captureFile = value;
    return true;
}

constexpr std::string_view kTrueOrFalse = "true or false";

const Setting kSettings[] = {
    {"core.supported", "true|false", kTrueOrFalse,
     "the platform core service reports itself supported", false,
     readFlag<&ServiceSettings::coreSupported>},
    {"rating.supported", "true|false", kTrueOrFalse,
     "false: no rating service, every call into it fails", false,
     readFlag<&ServiceSettings::ratingSupported>},
    {"rating.store", "GooglePlay|AppStore|Amazon|Other", "GooglePlay, AppStore, Amazon or Other",
     "the store that installed the app (default: by platform kind)", false, readStore},
    {"rating.retrieve", "ok:ID|error:CODE:TEXT", "ok:ID or error:CODE:TEXT",
     "the answer to an application-id retrieval (default: ok: and the settings' id)", false,
     readRetrieve},
    {"share.supported", "true|false", kTrueOrFalse, "the share service reports itself supported",
     false, readFlag<&ServiceSettings::shareSupported>},
    {"tracking.supported", "true|false", kTrueOrFalse, "the tracking-authorisation service exists",
     false, readFlag<&ServiceSettings::trackingSupported>},
    {"tracking.answer", "denied|authorized|restricted|notDetermined",
     "denied, authorized, restricted or notDetermined", "the user's answer to the prompt", false,
     readAnswer},
    {"store.failWrites", "false|true", kTrueOrFalse,
     "every write of the persistent store to disk fails", false,
     readFlag<&ServiceSettings::storeFailWrites>},
    {"parent.gate", "on|off", "on or off", "the parent gate in front of what leaves the app", true,
     readGate},
    {"display.safe", "TOP,RIGHT,BOTTOM,LEFT", "TOP,RIGHT,BOTTOM,LEFT, each 0 to 400 design units",
     "the safe area's insets in design units (default: 0,0,0,0)", false, readInsets},
    {"capture.file", "PATH", "the path of a WAV file",
     "a WAV file the capture device plays as the microphone (default: no capture device)", false,
     readCaptureFile},
};

}  // namespace

std::span<const Setting> settingTable() { return kSettings; }

const Setting* findSetting(std::string_view key) {
    // The pointer returned is into the static table, so it stays valid and must not be freed.
    for (const Setting& setting : kSettings)
        if (setting.key == key) return &setting;
    return nullptr;
}

bool applySetting(ServiceSettings& settings, const std::string& key, const std::string& value,
                  std::string& error) {
    const Setting* setting = findSetting(key);
    if (!setting) {
        error = "--set: unknown key '" + key + "'";
        return false;
    }
    if (setting->read(settings, value)) return true;
    // For parent.gate with "yes" this reads: --set parent.gate: bad value 'yes' (expected on or
    // off).
    error = "--set " + key + ": bad value '" + value + "' (expected " +
            std::string(setting->expected) + ")";
    return false;
}

}  // namespace platform
