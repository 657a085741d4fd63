// The Android bridge: calls a static method of a host class (through JNI on a phone).
#pragma once

#include "host/AndroidArg.h"

#include <string>

namespace host {

// What one static call gave back.
struct AndroidResult {
    bool ok = false;    // the method ran and returned
    std::string value;  // its text result (empty for a null text or no result)
    std::string error;  // the bridge's failure code when !ok
};

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    // className with dots ("com.brask.game.GameActivity"); signature in JNI form
    // ("(I)Ljava/lang/String;"). Never throws: every failure comes back as !ok.
    virtual AndroidResult callStaticMethod(const std::string& className, const std::string& method,
                                           const AndroidArg& arg, const std::string& signature) = 0;
};

}  // namespace host
