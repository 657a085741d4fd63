#include "host/web/WebBridge.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

namespace host {

namespace {

// The page's side lives in web/page/host.js (Module.plimzoHost); a page without it answers
// nothing, and the calls fail with "no page host".
EM_JS(int, webHostPresent, (), { return Module.plimzoHost ? 1 : 0; });

EM_JS(void, webToast, (const char* text), { Module.plimzoHost.toast(UTF8ToString(text)); });

EM_JS(void, webShare, (const char* text), { Module.plimzoHost.share(UTF8ToString(text)); });

EM_JS(char*, webDeviceId, (), {
    var id = Module.plimzoHost.deviceId();
    var size = lengthBytesUTF8(id) + 1;
    var out = _malloc(size);
    stringToUTF8(id, out, size);
    return out;
});

IosResult answered(std::string text = {}) {
    IosResult r;
    r.ok = true;
    r.text = std::move(text);
    return r;
}

}  // namespace

IosResult WebBridge::callClassMethod(const std::string&, const std::string& selector,
                                     const std::optional<IosDictionary>& args) {
    IosResult failed;
    if (!webHostPresent()) {
        failed.error = "no page host";
        return failed;
    }
    if (selector == "showToast") {
        auto content = args ? args->find("content") : IosDictionary::const_iterator{};
        webToast(args && content != args->end() ? content->second.c_str() : "");
        return answered();
    }
    if (selector == "share") {
        // As on the phones, the host shares its own text: the page's address and title.
        webShare("");
        return answered();
    }
    if (selector == "getImei") {
        char* id = webDeviceId();
        IosResult r = answered(std::string("imei=") + id);
        r.answer["imei"] = id;
        std::free(id);
        return r;
    }
    // Adverts: none in the page; the call is made so that the cadence stays what it is.
    if (selector == "showcut") return answered();
    failed.error = "the page has no " + selector;
    return failed;
}

}  // namespace host
