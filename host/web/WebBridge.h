// The browser's host: the page answers the host calls that a phone's app controller answers
// (toasts, sharing, the device's id, the feedback page), with what a browser has. Adverts are
// absent: their calls are made (and traced) and show nothing. Built into the web build only.
#pragma once

#include "host/IosBridge.h"

namespace host {

class WebBridge : public IosBridge {
public:
    IosResult callClassMethod(const std::string& className, const std::string& selector,
                              const std::optional<IosDictionary>& args) override;
};

}  // namespace host
