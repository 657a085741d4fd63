// The three console lines of host calls. The host operations decide where each goes (the
// console, or the host's own log).
#pragma once

#include <string>

namespace host {

class HostLines {
public:
    // "ret:" TAB answer: a host call succeeded.
    static std::string result(const std::string& answer);
    // "android bridge error:" TAB code: the Android bridge failed the call.
    static std::string androidFailure(const std::string& code);
    // "ios bridge error:" TAB code: the iOS bridge failed the call.
    static std::string iosFailure(const std::string& code);
    // "no host bridge: " class "." method: the call needs a bridge that is absent.
    static std::string missingBridge(const std::string& className, const std::string& method);
};

}  // namespace host
