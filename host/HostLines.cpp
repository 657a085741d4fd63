/*
 * Builds the text of the console lines and writes none itself. For example, result("5") gives
 * "ret:", a tab and "5", and missingBridge("A", "b") gives "no host bridge: A.b".
 */
#include "host/HostLines.h"

namespace host {

std::string HostLines::result(const std::string& answer) {
    return "ret:\t" + answer;
}

std::string HostLines::androidFailure(const std::string& code) {
    return "android bridge error:\t" + code;
}

std::string HostLines::iosFailure(const std::string& code) {
    return "ios bridge error:\t" + code;
}

std::string HostLines::missingBridge(const std::string& className, const std::string& method) {
    return "no host bridge: " + className + "." + method;
}

}  // namespace host
