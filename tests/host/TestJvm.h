// The one JVM of a test process (JNI allows no second one), started on first use with the
// compiled test doubles of the host classes on its class path, and the JNI bridge made on it.
#pragma once

#include "host/android/JniAndroidBridge.h"

#include <jni.h>

#include <memory>

namespace hosttest {

JavaVM* testJvm();
// Made once, on the first thread that asks (where the doubles' class loader is found).
std::shared_ptr<host::JniAndroidBridge> testJniBridge();

}  // namespace hosttest
