// The Android side of the embedded library: JNI_OnLoad, run by the host's
// System.loadLibrary, installs the Android bridge while the host's class loader is in reach,
// and gives the host's class com.brask.game.PlimzoLib its native methods (the library's
// entries of PlimzoEmbedded.h, for a Java host).
#include "PlimzoEmbedded.h"

#include "engine/core/Console.h"
#include "host/Bridges.h"
#include "host/android/JniAndroidBridge.h"

#include <jni.h>

#include <iterator>
#include <memory>

namespace {

constexpr char kEntryClass[] = "com/brask/game/PlimzoLib";

jint JNICALL main1(JNIEnv*, jclass) {
    return plimzo_main1();
}
jint JNICALL setScreenSize(JNIEnv*, jclass, jint width, jint height) {
    return plimzo_set_screen_size(width, height);
}
jint JNICALL advance(JNIEnv*, jclass, jdouble seconds) {
    return plimzo_advance(seconds);
}
jint JNICALL touch(JNIEnv*, jclass, jint phase, jint id, jdouble x, jdouble y) {
    return plimzo_touch(phase, id, x, y);
}
void JNICALL backKey(JNIEnv*, jclass) {
    plimzo_back_key();
}
jint JNICALL traceTo(JNIEnv* env, jclass, jstring path) {
    if (!path) return plimzo_trace_to(nullptr);
    const char* chars = env->GetStringUTFChars(path, nullptr);
    if (!chars) return -1;
    jint result = plimzo_trace_to(chars);
    env->ReleaseStringUTFChars(path, chars);
    return result;
}
void JNICALL pause(JNIEnv*, jclass) {
    plimzo_pause();
}
void JNICALL resume(JNIEnv*, jclass) {
    plimzo_resume();
}

// Registered by hand, so that the library exports no Java_… names. A host that drives the
// game through SDL's activity alone has no such class, and needs none.
void registerEntries(JNIEnv* env) {
    jclass entry = env->FindClass(kEntryClass);
    if (!entry) {
        env->ExceptionClear();
        return;
    }
    const JNINativeMethod methods[] = {
        {const_cast<char*>("main1"), const_cast<char*>("()I"), reinterpret_cast<void*>(&main1)},
        {const_cast<char*>("setScreenSize"), const_cast<char*>("(II)I"),
         reinterpret_cast<void*>(&setScreenSize)},
        {const_cast<char*>("advance"), const_cast<char*>("(D)I"),
         reinterpret_cast<void*>(&advance)},
        {const_cast<char*>("touch"), const_cast<char*>("(IIDD)I"), reinterpret_cast<void*>(&touch)},
        {const_cast<char*>("backKey"), const_cast<char*>("()V"), reinterpret_cast<void*>(&backKey)},
        {const_cast<char*>("traceTo"), const_cast<char*>("(Ljava/lang/String;)I"),
         reinterpret_cast<void*>(&traceTo)},
        {const_cast<char*>("pause"), const_cast<char*>("()V"), reinterpret_cast<void*>(&pause)},
        {const_cast<char*>("resume"), const_cast<char*>("()V"), reinterpret_cast<void*>(&resume)},
    };
    if (env->RegisterNatives(entry, methods, static_cast<jint>(std::size(methods))) != JNI_OK) {
        env->ExceptionClear();
        engine::Console::write(
            "embedded library: cannot register the native methods of "
            "com.brask.game.PlimzoLib");
    }
    env->DeleteLocalRef(entry);
}

}  // namespace

extern "C" PLIMZO_EXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    host::Bridges::installAndroid(std::make_shared<host::JniAndroidBridge>(vm));
    registerEntries(env);
    return JNI_VERSION_1_6;
}
