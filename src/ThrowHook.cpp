// The standalone binary's throw hook: records the call stack at every C++ throw of the
// process, then hands over to the runtime's own __cxa_throw. Only programs link it (the game
// binary and the test programs): a library that a host loads must not interpose on the host's
// exceptions. This file must not include <cxxabi.h>: it defines the function that header
// declares.
#include "engine/core/CallTrace.h"

#include <dlfcn.h>

#include <typeinfo>

namespace {
using CxaThrow = void (*)(void*, std::type_info*, void (*)(void*));
}

extern "C" [[noreturn]] void __cxa_throw(void* exception, std::type_info* type,
                                         void (*destructor)(void*)) {
    engine::CallTrace::recordThrow(exception);
    static CxaThrow real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    real(exception, type, destructor);
    __builtin_unreachable();
}
