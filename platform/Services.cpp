#include "platform/Services.h"

namespace platform {

namespace {
Services& current() {
    static Services s;
    return s;
}
}  // namespace

Services& services() { return current(); }

void setServices(const Services& s) { current() = s; }

const char* trackingStatusName(TrackingStatus s) {
    switch (s) {
        case TrackingStatus::NotDetermined:
            return "notDetermined";
        case TrackingStatus::Restricted:
            return "restricted";
        case TrackingStatus::Denied:
            return "denied";
        case TrackingStatus::Authorized:
            return "authorized";
    }
    return "notDetermined";
}

}  // namespace platform
