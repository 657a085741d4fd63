// The embedded library's throw recorder. The library is linked with --wrap=__cxa_throw, so
// that only the throws of the code linked into it come here; the host's own throws, and the
// runtime's, go straight to __cxa_throw. Nothing here is exported.
#include "engine/core/CallTrace.h"

#include <typeinfo>

extern "C" {
[[noreturn]] void __real___cxa_throw(void* exception, std::type_info* type,
                                     void (*destructor)(void*));

[[noreturn]] __attribute__((visibility("hidden"))) void __wrap___cxa_throw(
    void* exception, std::type_info* type, void (*destructor)(void*)) {
    engine::CallTrace::recordThrow(exception);
    __real___cxa_throw(exception, type, destructor);
}
}
