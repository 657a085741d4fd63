// Call traces from the unwinder: a throw the program recorded is traced from where it was
// thrown; an exception whose throw was not recorded (a library without the hook) is traced
// from the catch.
#include "engine/core/CallTrace.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Outside the anonymous namespace, so that the trace can name them.
[[gnu::noinline]] void throwingFunctionOfCallTraceTest() {
    throw std::runtime_error("thrown");
}

[[gnu::noinline]] std::string catchingFunctionOfCallTraceTest(const void* caught) {
    std::string trace = engine::CallTrace::ofCaught(caught);
    asm volatile("" ::: "memory");  // no tail call: this frame must be on the stack
    return trace;
}

[[gnu::noinline]] std::string tracingFunctionOfCallTraceTest() {
    std::string trace = engine::CallTrace::here();
    asm volatile("" ::: "memory");
    return trace;
}

namespace {

TEST(CallTraceTest, ARecordedThrowIsTracedFromTheThrowingCode) {
    try {
        throwingFunctionOfCallTraceTest();
        FAIL() << "no throw";
    } catch (const std::exception& e) {
        std::string trace = engine::CallTrace::ofCaught(&e);
        // The test programs link the throw hook, so frame 0 is the code that threw.
        EXPECT_EQ(trace.find("  0: throwingFunctionOfCallTraceTest"), 0u) << trace;
    }
}

TEST(CallTraceTest, AnUnrecordedExceptionIsTracedFromTheCatch) {
    std::runtime_error notThrown("never thrown");
    std::string trace = catchingFunctionOfCallTraceTest(&notThrown);
    EXPECT_EQ(trace.find("  0: catchingFunctionOfCallTraceTest"), 0u) << trace;
}

TEST(CallTraceTest, HereStartsAtTheCaller) {
    std::string trace = tracingFunctionOfCallTraceTest();
    EXPECT_EQ(trace.find("  0: tracingFunctionOfCallTraceTest"), 0u) << trace;
}

TEST(CallTraceTest, AFunctionTheBinaryDoesNotExportIsGivenByItsOffset) {
    // Functions of an anonymous namespace are not in the dynamic symbol table: the nearest
    // exported name below them would be a wrong one.
    std::string trace = engine::CallTrace::here();
    EXPECT_EQ(trace.find("  0: ?? (engine_tests+0x"), 0u) << trace;
}

}  // namespace
