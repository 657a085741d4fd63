// The iOS bridge: calls a class method of a host class (AppController) by selector.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace host {

// Named text values, both ways (NSDictionary of NSString on the host side).
using IosDictionary = std::map<std::string, std::string>;

// What one class-method call gave back.
struct IosResult {
    bool ok = false;       // the method ran and returned
    IosDictionary answer;  // the named values when the host answered with a dictionary
    std::string text;      // the answer as one text: a string itself, a number in decimal,
                           // a dictionary as "key=value" entries; empty for no answer
    std::string error;     // the bridge's failure code when !ok
};

class IosBridge {
public:
    virtual ~IosBridge() = default;
    // selector without its trailing colon ("showToast"); the bridge adds it when `args` is
    // given. Never throws: every failure comes back as !ok.
    virtual IosResult callClassMethod(const std::string& className, const std::string& selector,
                                      const std::optional<IosDictionary>& args) = 0;
};

}  // namespace host
