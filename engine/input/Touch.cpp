/*
 * Gives the lower-case word for a touch phase; a value outside the four named ones yields "?".
 */
#include "engine/input/Touch.h"

namespace engine {

const char* toString(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

}  // namespace engine
