#include "platform/headless/HeadlessConfig.h"

namespace platform {

namespace {

bool parseBool(const std::string& value, bool& out) {
    if (value == "true")
        out = true;
    else if (value == "false")
        out = false;
    else
        return false;
    return true;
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
    if (flag) return parseBool(value, *flag) || bad("true or false");

    if (key == "parent.gate") {
        if (value != "on" && value != "off") return bad("on or off");
        parentGate = value == "on";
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
            retrieveId = value.substr(3);
            return true;
        }
        if (value.rfind("error:", 0) == 0) {
            std::string rest = value.substr(6);
            size_t colon = rest.find(':');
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

InstallerStore HeadlessConfig::installerStore() const {
    if (ratingStore) return *ratingStore;
    if (platformKind == "Android") return InstallerStore::GooglePlay;
    if (platformKind == "iOS") return InstallerStore::AppStore;
    return InstallerStore::Other;
}

}  // namespace platform
