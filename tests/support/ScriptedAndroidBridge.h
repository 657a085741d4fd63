// An Android bridge for tests: records every call and answers from a table set up by the
// test, per method name; a method without an entry answers the default (ok, empty text).
// A game function passed in a call is issued a handle, so the test can call it back
// through GameFunctions as the host would.
#pragma once

#include "host/AndroidBridge.h"

#include <map>
#include <string>
#include <vector>

namespace host {

class ScriptedAndroidBridge : public AndroidBridge {
public:
    struct Call {
        std::string className;                    // with dots
        std::string method;                       // the static method's name
        AndroidArg arg = AndroidArg::ofText("");  // the one argument passed
        std::string signature;                    // in JNI form
        int handle = 0;  // the handle issued for a function argument, else 0
    };

    // `method` answers ok with `value`.
    void answer(const std::string& method, std::string value);
    // `method` fails with the failure code `error`.
    void fail(const std::string& method, std::string error);
    // What a method without an entry gives.
    void setDefault(AndroidResult result);

    AndroidResult callStaticMethod(const std::string& className, const std::string& method,
                                   const AndroidArg& arg, const std::string& signature) override;

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

private:
    std::map<std::string, AndroidResult> table_;
    AndroidResult default_{true, "", ""};
    std::vector<Call> calls_;
};

}  // namespace host
