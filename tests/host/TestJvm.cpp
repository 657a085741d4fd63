#include "TestJvm.h"

#include <gtest/gtest.h>

#include <string>

namespace hosttest {

JavaVM* testJvm() {
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + PLIMZO_TEST_CLASS_PATH;
        // -Xcheck:jni turns any misuse of JNI by the bridge (a pending exception, a wrong
        // type) into a loud failure; -Xrs leaves the process's signals to the test runner.
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("-Xmx64m"), nullptr},
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
            {const_cast<char*>("-XX:TieredStopAtLevel=1"), nullptr},
            {const_cast<char*>("-XX:-UsePerfData"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        jint status = JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args);
        if (status != JNI_OK) {
            ADD_FAILURE() << "JNI_CreateJavaVM failed with " << status;
            return static_cast<JavaVM*>(nullptr);
        }
        return created;
    }();
    return vm;
}

std::shared_ptr<host::JniAndroidBridge> testJniBridge() {
    static std::shared_ptr<host::JniAndroidBridge> bridge =
        std::make_shared<host::JniAndroidBridge>(testJvm());
    return bridge;
}

}  // namespace hosttest
