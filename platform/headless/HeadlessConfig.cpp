/*
 * Parses the key and value of one setting into the fields of the configuration, and picks the
 * store to report. A key is matched against the boolean switches first, then against the keys with
 * their own value forms. A value is checked before its field is written, so a refused setting
 * leaves the configuration as it was and puts the reason in error.
 */
#include "platform/headless/HeadlessConfig.h"

#include <cstdlib>

namespace platform {

namespace {

constexpr double kMaxInset = 400;

bool parseBool(const std::string& value, bool& out) {
    if (value == "true")
        out = true;
    else if (value == "false")
        out = false;
    else
        return false;
    return true;
}

// Four numbers, none negative and none deeper than 400 units, so the bars always leave room for
// the page between them.
std::optional<Insets> parseInsets(const std::string& value) {
    double edge[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = value.find(',', start);
        // A comma must follow the first three numbers and not the fourth: "10,20,30" fails at i =
        // 2, where none is found, and "1,2,3,4,5" fails at i = 3, where one is.
        if ((end == std::string::npos) != (i == 3)) return std::nullopt;
        std::string part =
            value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        char* stop = nullptr;
        edge[i] = std::strtod(part.c_str(), &stop);
        // An empty part needs its own test because strtod reads it as 0 with nothing left over.
        // The range test is negated so that NaN, for which both comparisons are false, is refused
        // too.
        if (part.empty() || *stop != '\0' || !(edge[i] >= 0 && edge[i] <= kMaxInset))
            return std::nullopt;
        start = end + 1;
    }
    return Insets{edge[0], edge[1], edge[2], edge[3]};
}

}  // namespace

bool HeadlessConfig::apply(const std::string& key, const std::string& value, std::string& error) {
    auto bad = [&](const char* expected) {
        error = "--set " + key + ": bad value '" + value + "' (expected " + expected + ")";
        return false;
    };
    bool* flag = nullptr;
    if (key == "core.supported")
        flag = &coreSupported;
    else if (key == "rating.supported")
        flag = &ratingSupported;
    else if (key == "share.supported")
        flag = &shareSupported;
    else if (key == "tracking.supported")
        flag = &trackingSupported;
    else if (key == "store.failWrites")
        flag = &storeFailWrites;
    // parseBool writes through the pointer only on success; otherwise bad() fills in the error and
    // gives the false result.
    if (flag) return parseBool(value, *flag) || bad("true or false");

    if (key == "parent.gate") {
        if (value != "on" && value != "off") return bad("on or off");
        parentGate = value == "on";
        return true;
    }
    if (key == "display.safe") {
        std::optional<Insets> insets = parseInsets(value);
        if (!insets) return bad("TOP,RIGHT,BOTTOM,LEFT, each 0 to 400 design units");
        safeArea = *insets;
        return true;
    }
    if (key == "rating.store") {
        if (value == "GooglePlay")
            ratingStore = InstallerStore::GooglePlay;
        else if (value == "AppStore")
            ratingStore = InstallerStore::AppStore;
        else if (value == "Amazon")
            ratingStore = InstallerStore::Amazon;
        else if (value == "Other")
            ratingStore = InstallerStore::Other;
        else
            return bad("GooglePlay, AppStore, Amazon or Other");
        return true;
    }
    if (key == "rating.retrieve") {
        if (value.rfind("ok:", 0) == 0) {
            retrieveOk = true;
            // A bare "ok:" stores an empty id, for which the rating service answers with
            // settingsAndroidId.
            retrieveId = value.substr(3);
            return true;
        }
        if (value.rfind("error:", 0) == 0) {
            std::string rest = value.substr(6);
            size_t colon = rest.find(':');
            // Only the first colon splits, so "error:7:no: net" gives code "7" and text "no: net";
            // the code must not be empty, the text may be.
            if (colon == std::string::npos || colon == 0) return bad("ok:ID or error:CODE:TEXT");
            retrieveOk = false;
            retrieveCode = rest.substr(0, colon);
            retrieveText = rest.substr(colon + 1);
            return true;
        }
        return bad("ok:ID or error:CODE:TEXT");
    }
    if (key == "tracking.answer") {
        if (value == "denied")
            trackingAnswer = TrackingStatus::Denied;
        else if (value == "authorized")
            trackingAnswer = TrackingStatus::Authorized;
        else if (value == "restricted")
            trackingAnswer = TrackingStatus::Restricted;
        else if (value == "notDetermined")
            trackingAnswer = TrackingStatus::NotDetermined;
        else
            return bad("denied, authorized, restricted or notDetermined");
        return true;
    }
    error = "--set: unknown key '" + key + "'";
    return false;
}

// An explicit rating.store wins over the platform kind, so Android with Amazon set reports Amazon.
InstallerStore HeadlessConfig::installerStore() const {
    if (ratingStore) return *ratingStore;
    if (platformKind == "Android") return InstallerStore::GooglePlay;
    if (platformKind == "iOS") return InstallerStore::AppStore;
    return InstallerStore::Other;
}

}  // namespace platform
