// Records the call stack at every C++ throw, then hands over to the runtime's own
// __cxa_throw. This file must not include <cxxabi.h>: it defines the function that
// header declares.
#include <dlfcn.h>
#include <execinfo.h>

#include <typeinfo>

namespace engine::detail {
extern thread_local void* lastThrowFrames[64];
extern thread_local int lastThrowDepth;
// Referenced from CallTrace.cpp so that a static link always keeps this file.
int throwHookAnchor() {
    return 1;
}
}  // namespace engine::detail

namespace {
using CxaThrow = void (*)(void*, std::type_info*, void (*)(void*));
}

extern "C" [[noreturn]] void __cxa_throw(void* exception, std::type_info* type,
                                         void (*destructor)(void*)) {
    engine::detail::lastThrowDepth = backtrace(engine::detail::lastThrowFrames, 64);
    static CxaThrow real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    real(exception, type, destructor);
    __builtin_unreachable();
}
