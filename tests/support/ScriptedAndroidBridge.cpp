/*
 * Answers are looked up by method name alone, so class name, argument and signature never change
 * the result; every call is recorded first, even one that falls back to the default.
 */
#include "ScriptedAndroidBridge.h"

#include "host/GameFunctions.h"

#include <utility>

namespace host {

void ScriptedAndroidBridge::answer(const std::string& method, std::string value) {
    // A later answer() or fail() for the same method replaces this entry.
    table_[method] = AndroidResult{true, std::move(value), ""};
}

void ScriptedAndroidBridge::fail(const std::string& method, std::string error) {
    table_[method] = AndroidResult{false, "", std::move(error)};
}

void ScriptedAndroidBridge::setDefault(AndroidResult result) {
    default_ = std::move(result);
}

AndroidResult ScriptedAndroidBridge::callStaticMethod(const std::string& className,
                                                      const std::string& method,
                                                      const AndroidArg& arg,
                                                      const std::string& signature) {
    Call call{className, method, arg, signature, 0};
    // The handle is issued before the call is stored, so calls() already holds it.
    if (arg.kind() == AndroidArg::Kind::function)
        call.handle = GameFunctions::issue(arg.function());
    calls_.push_back(std::move(call));
    auto it = table_.find(method);
    return it != table_.end() ? it->second : default_;
}

}  // namespace host
