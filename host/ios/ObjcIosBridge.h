// The iOS bridge over the Objective-C runtime: calls a class method of a host class (the
// game uses AppController) by selector, with no argument or one NSDictionary of NSString
// keys and values, and turns its answer into texts. A missing class or selector, or an
// Objective-C exception, is a failure. Plain C++ header: callers need no Objective-C.
#pragma once

#include "host/IosBridge.h"

namespace host {

class ObjcIosBridge : public IosBridge {
public:
    IosResult callClassMethod(const std::string& className, const std::string& selector,
                              const std::optional<IosDictionary>& args) override;
};

}  // namespace host
