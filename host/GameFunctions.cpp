/*
 * Keeps game functions under integer handles in one registry for the whole program. issue adds an
 * entry and call finds it again; entries are not erased, so each issue makes the registry grow.
 */
#include "host/GameFunctions.h"

#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/GameThread.h"
#include "engine/core/Trace.h"

#include <map>
#include <utility>

namespace host {

namespace {
struct Registry {
    std::map<int, GameFunction> functions;
    int lastHandle = 0;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

int GameFunctions::issue(GameFunction function) {
    Registry& r = registry();
    int handle = ++r.lastHandle;
    r.functions.emplace(handle, std::move(function));
    return handle;
}

bool GameFunctions::call(int handle, const std::string& arg) {
    auto it = registry().functions.find(handle);
    // An empty function that was issued ends here too, as if its handle were unknown.
    if (it == registry().functions.end() || !it->second) {
        engine::Console::write("host called an unknown game function: handle " +
                               std::to_string(handle));
        return false;
    }
    // The reference stays valid even if the function issues further handles, since inserting into
    // a std::map moves no entry.
    const GameFunction& function = it->second;
    engine::Trace::event(
        "hostCallback",
        {{"handle", handle}, {"arg", arg}, {"gameThread", engine::GameThread::isCurrent()}});
    engine::Director::get().guard([&] { function(arg); });
    return true;
}

}  // namespace host
