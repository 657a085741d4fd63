// An iOS bridge for tests: records every call and answers from a table set up by the test,
// per selector; a selector without an entry answers the default (ok, no answer).
#pragma once

#include "host/IosBridge.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

class ScriptedIosBridge : public IosBridge {
public:
    struct Call {
        std::string className;              // "AppController" for the game
        std::string selector;               // without a trailing colon
        std::optional<IosDictionary> args;  // the named arguments, if any were passed
    };

    // `selector` answers ok with the dictionary `answer` (its text form follows from it).
    void answer(const std::string& selector, IosDictionary answer);
    // `selector` answers ok with a single text.
    void answerText(const std::string& selector, std::string text);
    // `selector` fails with the failure code `error`.
    void fail(const std::string& selector, std::string error);

    IosResult callClassMethod(const std::string& className, const std::string& selector,
                              const std::optional<IosDictionary>& args) override;

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

private:
    std::map<std::string, IosResult> table_;
    std::vector<Call> calls_;
};

}  // namespace host
