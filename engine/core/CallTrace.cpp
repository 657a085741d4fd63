#include "engine/core/CallTrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

namespace detail {
// Filled by the throw hook (ThrowHook.cpp) at every throw.
thread_local void* lastThrowFrames[64];
thread_local int lastThrowDepth = 0;
int throwHookAnchor();
}  // namespace detail

namespace {

// "binary(_ZN6engine4NodeD2Ev+0x1c) [0x55d...]" → "engine::Node::~Node() +0x1c (binary)"
std::string describe(const char* symbol) {
    std::string s = symbol;
    auto open = s.find('(');
    auto plus = s.find('+', open == std::string::npos ? 0 : open);
    auto close = s.find(')', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) return s;
    std::string binary = s.substr(0, open);
    auto slash = binary.rfind('/');
    if (slash != std::string::npos) binary = binary.substr(slash + 1);
    std::string mangled =
        s.substr(open + 1, (plus != std::string::npos && plus < close ? plus : close) - open - 1);
    std::string offset =
        plus != std::string::npos && plus < close ? s.substr(plus, close - plus) : "";
    if (mangled.empty()) return "?? " + offset + " (" + binary + ")";
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name + " " + offset + " (" + binary + ")";
}

std::string format(void* const* frames, int depth, int skip) {
    std::string out;
    char** symbols = backtrace_symbols(frames, depth);
    if (!symbols) return out;
    for (int i = skip; i < depth; ++i) {
        std::string line = describe(symbols[i]);
        out += "  " + std::to_string(i - skip) + ": " + line + "\n";
        // Below the engine's guard lies only the engine's own dispatch.
        if (line.find("engine::Director::guard") != std::string::npos) break;
    }
    std::free(symbols);
    if (!out.empty()) out.pop_back();
    return out;
}

}  // namespace

std::string CallTrace::ofLastThrow() {
    // A real call, so that a static link always keeps the throw hook.
    if (detail::throwHookAnchor() != 1) return {};
    // Frame 0 is the hook itself, frame 1 the runtime's throw entry.
    return format(detail::lastThrowFrames, detail::lastThrowDepth, 1);
}

std::string CallTrace::here(int skipFrames) {
    void* frames[64];
    int depth = backtrace(frames, 64);
    return format(frames, depth, skipFrames);
}

}  // namespace engine
