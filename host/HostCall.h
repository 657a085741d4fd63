// One attempted host call: through the bridge when it is present, and always recorded as a
// "host" trace event ("bridge":"none" when the call would have been made without a bridge).
// Writes no console line: what a failure or a missing bridge means is the caller's.
#pragma once

#include "host/AndroidArg.h"
#include "host/IosBridge.h"

#include <optional>
#include <string>

namespace host {

// noBridge: the bridge the call needs is absent, so nothing was called.
enum class CallOutcome { noBridge, failed, succeeded };

struct AndroidCall {
    CallOutcome outcome = CallOutcome::noBridge;  // what became of the call
    std::string value;                            // the host's text when succeeded
    std::string error;                            // the failure code when failed
};

struct IosCall {
    CallOutcome outcome = CallOutcome::noBridge;  // what became of the call
    IosDictionary answer;                         // the host's named values when succeeded
    std::string text;                             // the host's answer as one text when succeeded
    std::string error;                            // the failure code when failed
};

class HostCall {
public:
    // A static method of an Android host class (className with dots).
    static AndroidCall android(const std::string& className, const std::string& method,
                               const AndroidArg& arg, const std::string& signature);
    // A class method of an iOS host class, with or without a dictionary of named texts.
    static IosCall ios(const std::string& className, const std::string& selector,
                       const std::optional<IosDictionary>& args = std::nullopt);
};

}  // namespace host
