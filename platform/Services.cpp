/*
 * Maps a tracking status to its fixed text name.
 */
#include "platform/Services.h"

namespace platform {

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
    // Reached only by a value outside the enumerators, such as a cast integer, which then reads as
    // undetermined.
    return "notDetermined";
}

}  // namespace platform
