#include "engine/core/CallTrace.h"

#ifdef __EMSCRIPTEN__
// The page has no unwinder to walk: the browser's own stack of the WebAssembly frames is the
// trace, and a throw's stack is gone by the time its catch runs.
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

namespace engine {

namespace {
std::string browserStack() {
    const int flags = EM_LOG_C_STACK | EM_LOG_DEMANGLE | EM_LOG_NO_PATHS;
    const int size = emscripten_get_callstack(flags, nullptr, 0);
    std::vector<char> text(static_cast<size_t>(size > 0 ? size : 1));
    emscripten_get_callstack(flags, text.data(), static_cast<int>(text.size()));
    std::string out(text.data());
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}
}  // namespace

std::string CallTrace::ofCaught(const void*) {
    return browserStack();
}

std::string CallTrace::here(int) {
    return browserStack();
}

void CallTrace::recordThrow(const void*) {}

}  // namespace engine
#else
#include <cxxabi.h>
#include <dlfcn.h>
#include <unwind.h>
#if defined(__GLIBC__)
#include <link.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

constexpr int kMaxFrames = 64;

struct RecordedThrow {
    const void* thrown = nullptr;
    void* frames[kMaxFrames];
    int depth = 0;
};
thread_local RecordedThrow lastThrow;

struct Walk {
    void** frames;
    int skip;
    int depth;
};

_Unwind_Reason_Code collect(_Unwind_Context* context, void* arg) {
    auto& walk = *static_cast<Walk*>(arg);
    const auto ip = _Unwind_GetIP(context);
    if (ip == 0) return _URC_END_OF_STACK;
    if (walk.skip > 0) {
        --walk.skip;
        return _URC_NO_REASON;
    }
    if (walk.depth == kMaxFrames) return _URC_END_OF_STACK;
    // The unwinder gives code addresses as integers; dladdr takes them back as pointers.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    walk.frames[walk.depth++] = reinterpret_cast<void*>(ip);
    return _URC_NO_REASON;
}

// The return addresses of this thread's stack, leaving out this function's own frame and the
// `skip` frames above it.
[[gnu::noinline]] int capture(void** frames, int skip) {
    Walk walk{frames, skip + 1, 0};
    _Unwind_Backtrace(collect, &walk);
    return walk.depth;
}

std::string hex(std::uintptr_t value) {
    char text[2 + 2 * sizeof value + 1];
    std::snprintf(text, sizeof text, "0x%jx", static_cast<std::uintmax_t>(value));
    return text;
}

std::string demangled(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : name;
    std::free(plain);
    return out;
}

// "engine::Node::~Node() +0x1c (mygame)", or, for a function the binary does not export,
// "?? (libmygame_embedded.so+0x1a2b3c)": the offset in the binary, for an offline symboliser.
std::string describe(void* frame) {
    const auto ip = reinterpret_cast<std::uintptr_t>(frame);
    Dl_info info{};
    bool found = false;
#if defined(__GLIBC__)
    void* entry = nullptr;
    found = dladdr1(frame, &info, &entry, RTLD_DL_SYMENT) != 0;
    const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
    // dladdr names the nearest exported symbol below the address, which need not hold it.
    if (found && symbol && info.dli_saddr &&
        ip - reinterpret_cast<std::uintptr_t>(info.dli_saddr) >= symbol->st_size)
        info.dli_sname = nullptr;
#else
    found = dladdr(frame, &info) != 0;
#endif
    if (!found) return "?? (" + hex(ip) + ")";
    std::string binary = info.dli_fname ? info.dli_fname : "?";
    if (auto slash = binary.rfind('/'); slash != std::string::npos) binary.erase(0, slash + 1);
    if (!info.dli_sname || !info.dli_saddr) {
        return "?? (" + binary + "+" + hex(ip - reinterpret_cast<std::uintptr_t>(info.dli_fbase)) +
               ")";
    }
    return demangled(info.dli_sname) + " +" +
           hex(ip - reinterpret_cast<std::uintptr_t>(info.dli_saddr)) + " (" + binary + ")";
}

std::string format(void* const* frames, int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i) {
        std::string line = describe(frames[i]);
        out += "  " + std::to_string(i) + ": " + line + "\n";
        // Below the engine's guard lies only the engine's own dispatch.
        if (line.find("engine::Director::guard") != std::string::npos) break;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

}  // namespace

std::string CallTrace::ofCaught(const void* thrown) {
    const RecordedThrow& recorded = lastThrow;
    if (recorded.depth > 0 && (!thrown || recorded.thrown == thrown))
        return format(recorded.frames, recorded.depth);
    // Not recorded: the trace starts at the catch, in our caller.
    void* frames[kMaxFrames];
    int depth = capture(frames, 1);
    return format(frames, depth);
}

std::string CallTrace::here(int skipFrames) {
    void* frames[kMaxFrames];
    int depth = capture(frames, skipFrames);
    return format(frames, depth);
}

void CallTrace::recordThrow(const void* thrown) {
    // Leave out this function and the hook that called it.
    lastThrow.thrown = thrown;
    lastThrow.depth = capture(lastThrow.frames, 2);
}

}  // namespace engine
#endif
