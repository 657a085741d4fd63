// The Android bridge over JNI: calls a static method of a host class by its dotted name,
// with one text or integer argument (a game function goes as the integer handle issued for
// it), and gives back the method's text result or a failure code. A Java exception, a missing
// class or a missing method is a failure; no exception is ever left pending.
//
// It also registers the native method com.brask.game.NativeBridge.callGameFunction(int, String)
// through which the host calls a game function back by its handle, from any thread: a call
// from another thread than the game's runs at the game's next frame.
#pragma once

#include "host/AndroidBridge.h"

#include <jni.h>

#include <string>

namespace host {

class JniAndroidBridge : public AndroidBridge {
public:
    // Java name of the class that carries the callback native method.
    static constexpr const char* nativeBridgeClass = "com.brask.game.NativeBridge";

    // Make it on a thread whose class loader sees the host classes (on Android, in
    // JNI_OnLoad or a call from Java): it keeps that loader for every later look-up, since
    // a thread attached from native code only sees the system classes.
    explicit JniAndroidBridge(JavaVM* vm);
    ~JniAndroidBridge() override;
    JniAndroidBridge(const JniAndroidBridge&) = delete;
    JniAndroidBridge& operator=(const JniAndroidBridge&) = delete;

    // Whether the host can call game functions back (NativeBridge was found and registered).
    bool callbacksRegistered() const { return callbacksRegistered_; }

    AndroidResult callStaticMethod(const std::string& className, const std::string& method,
                                   const AndroidArg& arg, const std::string& signature) override;

private:
    // The calling thread's environment, attaching the thread (as a daemon) when needed.
    JNIEnv* environment();
    // A local reference to the class, or null with `error` set.
    jclass findClass(JNIEnv* env, const std::string& className, std::string& error);
    void registerCallbacks(JNIEnv* env);

    JavaVM* vm_;
    jobject classLoader_ = nullptr;  // global reference; null: FindClass is used
    jmethodID loadClass_ = nullptr;  // ClassLoader.loadClass(String)
    bool callbacksRegistered_ = false;
};

}  // namespace host
