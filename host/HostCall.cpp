/*
 * Makes one host call and records it. Both kinds take the same path: look up the bridge, write the
 * trace event, then either stop or call the bridge and turn its result into an outcome. The event
 * comes before the call, so it is on record even if the call does not return, and it says nothing
 * of the result.
 */
#include "host/HostCall.h"

#include "engine/core/Trace.h"
#include "host/Bridges.h"

namespace host {

namespace {
void traceAndroid(const char* bridge, const std::string& className, const std::string& method,
                  const AndroidArg& arg) {
    engine::Trace::Fields fields{{"bridge", bridge}, {"class", className}, {"method", method}};
    switch (arg.kind()) {
        case AndroidArg::Kind::text:
            fields["arg"] = arg.text();
            break;
        case AndroidArg::Kind::number:
            fields["arg"] = arg.number();
            break;
        case AndroidArg::Kind::function:
            // Only the kind is recorded; a handle, if the bridge issues one, comes later than this
            // event.
            fields["arg"] = "function";
            break;
    }
    engine::Trace::event("host", fields);
}

void traceIos(const char* bridge, const std::string& className, const std::string& selector,
              const std::optional<IosDictionary>& args) {
    engine::Trace::Fields fields{{"bridge", bridge}, {"class", className}, {"method", selector}};
    // Without a dictionary the event has no "arg" at all, while an empty dictionary gives an empty
    // object.
    if (args) {
        engine::Trace::Fields dictionary = engine::Trace::Fields::object();
        for (const auto& [key, value] : *args) dictionary[key] = value;
        fields["arg"] = dictionary;
    }
    engine::Trace::event("host", fields);
}
}  // namespace

AndroidCall HostCall::android(const std::string& className, const std::string& method,
                              const AndroidArg& arg, const std::string& signature) {
    AndroidBridge* bridge = Bridges::android();
    traceAndroid(bridge ? "android" : "none", className, method, arg);
    AndroidCall call;
    // A fresh call already says noBridge, with empty texts.
    if (!bridge) return call;
    AndroidResult result = bridge->callStaticMethod(className, method, arg, signature);
    call.outcome = result.ok ? CallOutcome::succeeded : CallOutcome::failed;
    // Both texts are taken over whatever the outcome, so a caller must read the outcome first.
    call.value = std::move(result.value);
    call.error = std::move(result.error);
    return call;
}

IosCall HostCall::ios(const std::string& className, const std::string& selector,
                      const std::optional<IosDictionary>& args) {
    IosBridge* bridge = Bridges::ios();
    traceIos(bridge ? "ios" : "none", className, selector, args);
    IosCall call;
    if (!bridge) return call;
    IosResult result = bridge->callClassMethod(className, selector, args);
    // From here on the outcome is failed or succeeded; noBridge is left to the return above.
    call.outcome = result.ok ? CallOutcome::succeeded : CallOutcome::failed;
    call.answer = std::move(result.answer);
    call.text = std::move(result.text);
    call.error = std::move(result.error);
    return call;
}

}  // namespace host
