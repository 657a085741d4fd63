/*
 * Holds one scripted result per selector and returns a copy of it on each call, after recording
 * the call; scripting a selector again replaces its earlier result.
 */
#include "ScriptedIosBridge.h"

#include "host/IosAnswerText.h"

#include <utility>

namespace host {

void ScriptedIosBridge::answer(const std::string& selector, IosDictionary answer) {
    IosResult result{true, std::move(answer), "", ""};
    // Derived from result.answer, because the parameter has already been moved from.
    result.text = iosAnswerText(result.answer);
    table_[selector] = std::move(result);
}

void ScriptedIosBridge::answerText(const std::string& selector, std::string text) {
    table_[selector] = IosResult{true, {}, std::move(text), ""};
}

void ScriptedIosBridge::fail(const std::string& selector, std::string error) {
    table_[selector] = IosResult{false, {}, "", std::move(error)};
}

IosResult ScriptedIosBridge::callClassMethod(const std::string& className,
                                             const std::string& selector,
                                             const std::optional<IosDictionary>& args) {
    calls_.push_back(Call{className, selector, args});
    // The class name plays no part in the lookup, so equal selectors of two classes share an
    // entry.
    auto it = table_.find(selector);
    return it != table_.end() ? it->second : IosResult{true, {}, "", ""};
}

}  // namespace host
