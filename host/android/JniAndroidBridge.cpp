/*
 * Carries calls both ways between the game and the Java host through JNI. A call from the game is
 * first checked against its signature, then gets the thread's environment, a local frame, the
 * class and the method, and its answer comes back as text. A call from the host enters at
 * callGameFunction and moves to the game's thread. takeException turns a pending Java exception
 * into an error text, because JNI allows only a few calls while one is pending. The class loader
 * kept at construction serves the later class lookups.
 */
#include "host/android/JniAndroidBridge.h"

#include "engine/core/Console.h"
#include "engine/core/GameThread.h"
#include "host/GameFunctions.h"
#include "host/android/Utf16.h"

#include <algorithm>
#include <string_view>

namespace host {

namespace {

constexpr char stringType[] = "Ljava/lang/String;";

// Goes through UTF-16 because JNI's own UTF-8 functions use a modified form, which differs for
// characters such as emoji. The explicit length keeps zero characters inside the text.
jstring toJava(JNIEnv* env, const std::string& text) {
    std::u16string utf16 = utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                          static_cast<jsize>(utf16.size()));
}

std::string fromJava(JNIEnv* env, jstring text) {
    // A null string reads as an empty text, so a caller cannot tell the two apart.
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<std::size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
    return utf16ToUtf8(utf16);
}

// Takes the pending exception, clears it and describes it ("java.lang.X: message").
std::string takeException(JNIEnv* env) {
    // The exception is fetched before it is cleared, as clearing drops it, and the calls below
    // need it cleared.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    if (!thrown) return "java exception";
    std::string description = "java exception";
    jclass objectClass = env->FindClass("java/lang/Object");
    jmethodID toString =
        objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
        auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        // toString can throw as well; the general description then stands.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (text) {
            description = fromJava(env, text);
        }
    } else {
        // The failed lookup of the class or method has left an exception of its own.
        env->ExceptionClear();
    }
    return description;
}

// The one parameter and the result of a signature such as "(I)Ljava/lang/String;".
struct Signature {
    std::string parameter;
    std::string result;
};

// Splits at the first closing bracket: "(I)Ljava/lang/String;" gives "I" and "Ljava/lang/String;".
// Several parameters stay in one piece, so "(II)V" gives "II", which argFits then refuses.
bool parseSignature(const std::string& signature, Signature& parsed) {
    if (signature.size() < 3 || signature.front() != '(') return false;
    std::size_t close = signature.find(')');
    if (close == std::string::npos) return false;
    parsed.parameter = signature.substr(1, close - 1);
    parsed.result = signature.substr(close + 1);
    return true;
}

bool argFits(const AndroidArg& arg, const std::string& parameter) {
    switch (arg.kind()) {
        case AndroidArg::Kind::text:
            return parameter == stringType;
        case AndroidArg::Kind::number:
        case AndroidArg::Kind::function:
            // A function travels as its integer handle, so it needs the same parameter as a
            // number.
            return parameter == "I";
    }
    return false;
}

bool resultSupported(const std::string& result) {
    return result == stringType || result == "V" || result == "I" || result == "Z";
}

// The text is converted here, before any queueing, because the jstring is a local reference: it is
// valid only on this thread and until this call returns.
void JNICALL callGameFunction(JNIEnv* env, jclass, jint handle, jstring arg) {
    // Nothing may unwind into the Java frames that called us.
    try {
        // The host may call from any of its threads; the game runs only on its own.
        engine::GameThread::runOrQueue(
            [handle, text = fromJava(env, arg)] { GameFunctions::call(handle, text); });
    } catch (...) {
        engine::Console::write("android bridge: a game function called by the host failed");
    }
}

// Pops the local frame pushed for one call, so that a thread that never returns to Java
// does not pile up local references.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env) : env_(env), pushed_(env->PushLocalFrame(16) == 0) {
        // A failed push leaves an exception pending; it is cleared and the work goes on without a
        // frame of its own.
        if (!pushed_) env->ExceptionClear();
    }
    ~LocalFrame() {
        // Frees the local references made since the push, so whatever must outlast the frame has
        // to be a C++ value or a global reference by then.
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    // A copy would pop the same frame twice.
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* env_;
    bool pushed_;
};

}  // namespace

JniAndroidBridge::JniAndroidBridge(JavaVM* vm) : vm_(vm) {
    JNIEnv* env = environment();
    if (!env) {
        engine::Console::write("android bridge: no JNI environment for this thread");
        return;
    }
    registerCallbacks(env);
}

JniAndroidBridge::~JniAndroidBridge() {
    JNIEnv* env = environment();
    // A global reference lives until it is deleted; no frame or thread end frees it.
    if (env && classLoader_) env->DeleteGlobalRef(classLoader_);
}

// An environment belongs to one thread, so it is asked for anew each time and must not be stored.
// A thread unknown to the JVM is attached on its first use.
JNIEnv* JniAndroidBridge::environment() {
    if (!vm_) return nullptr;
    void* env = nullptr;
    jint status = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_EDETACHED) {
        // A daemon thread: the game's thread must not keep the JVM from shutting down.
        if (vm_->AttachCurrentThreadAsDaemon(&env, nullptr) != JNI_OK) return nullptr;
    } else if (status != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

void JniAndroidBridge::registerCallbacks(JNIEnv* env) {
    LocalFrame frame(env);
    std::string slashed = nativeBridgeClass;
    std::replace(slashed.begin(), slashed.end(), '.', '/');
    // On a thread attached from native code, FindClass sees only system classes on Android, so the
    // bridge should be built on a thread that came from Java.
    jclass bridgeClass = env->FindClass(slashed.c_str());
    if (!bridgeClass) {
        engine::Console::write("android bridge: " + std::string(nativeBridgeClass) +
                               " not found (" + takeException(env) +
                               "); the host cannot call the game back");
        // No loader is kept in this case, so findClass falls back to FindClass.
        return;
    }

    JNINativeMethod methods[] = {
        {const_cast<char*>("callGameFunction"), const_cast<char*>("(ILjava/lang/String;)V"),
         reinterpret_cast<void*>(&callGameFunction)},
    };
    // A failure here stops only calls from the host; the loader is still fetched below for calls
    // to it.
    if (env->RegisterNatives(bridgeClass, methods, 1) != JNI_OK) {
        engine::Console::write("android bridge: cannot register the callback method (" +
                               takeException(env) + ")");
    } else {
        callbacksRegistered_ = true;
    }

    // The loader that found NativeBridge finds the host classes from any thread.
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getClassLoader =
        env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = env->CallObjectMethod(bridgeClass, getClassLoader);
    if (env->ExceptionCheck()) takeException(env);
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass =
        env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (env->ExceptionCheck()) takeException(env);
    if (loader && loadClass) {
        // The loader is a local reference that ends with the frame, hence the global one. A method
        // id is not a reference and can be kept as it is.
        classLoader_ = env->NewGlobalRef(loader);
        loadClass_ = loadClass;
    }
}

jclass JniAndroidBridge::findClass(JNIEnv* env, const std::string& className, std::string& error) {
    jclass found = nullptr;
    // loadClass takes the name with dots, while FindClass needs slashes: "a.b.C" becomes "a/b/C".
    if (classLoader_) {
        jstring name = toJava(env, className);
        found = static_cast<jclass>(env->CallObjectMethod(classLoader_, loadClass_, name));
    } else {
        std::string slashed = className;
        std::replace(slashed.begin(), slashed.end(), '.', '/');
        found = env->FindClass(slashed.c_str());
    }
    if (env->ExceptionCheck() || !found) {
        std::string cause = env->ExceptionCheck() ? takeException(env) : "no class";
        error = "class not found: " + className + " (" + cause + ")";
        return nullptr;
    }
    return found;
}

AndroidResult JniAndroidBridge::callStaticMethod(const std::string& className,
                                                 const std::string& method, const AndroidArg& arg,
                                                 const std::string& signature) {
    AndroidResult result;
    Signature parsed;
    // Both checks come before any JNI call, because the JVM reads the argument as the signature
    // says and would take a number for a reference if they disagreed.
    if (!parseSignature(signature, parsed) || !resultSupported(parsed.result)) {
        result.error = "unsupported signature: " + signature;
        return result;
    }
    if (!argFits(arg, parsed.parameter)) {
        result.error = "argument does not fit the signature " + signature;
        return result;
    }
    JNIEnv* env = environment();
    if (!env) {
        result.error = "no JNI environment for this thread";
        return result;
    }

    LocalFrame frame(env);
    jclass hostClass = findClass(env, className, result.error);
    if (!hostClass) return result;
    jmethodID id = env->GetStaticMethodID(hostClass, method.c_str(), signature.c_str());
    if (!id) {
        std::string cause = env->ExceptionCheck() ? takeException(env) : "no method";
        result.error =
            "method not found: " + className + "." + method + " " + signature + " (" + cause + ")";
        return result;
    }

    // One value is enough, since argFits lets only signatures with a single parameter through.
    jvalue value{};
    switch (arg.kind()) {
        case AndroidArg::Kind::text:
            value.l = toJava(env, arg.text());
            break;
        case AndroidArg::Kind::number:
            value.i = arg.number();
            break;
        case AndroidArg::Kind::function:
            // Issued only once the class and method are found, so a failed lookup uses up no
            // handle. The entry remains even if the call below fails.
            value.i = GameFunctions::issue(arg.function());
            break;
    }
    // Building the Java string may have failed, and the method must not be called with an
    // exception pending.
    if (env->ExceptionCheck()) {
        result.error = takeException(env);
        return result;
    }

    std::string text;
    if (parsed.result == stringType) {
        auto answer = static_cast<jstring>(env->CallStaticObjectMethodA(hostClass, id, &value));
        // After an exception there is no answer to convert; the check below reports it.
        if (!env->ExceptionCheck()) text = fromJava(env, answer);
    } else if (parsed.result == "I") {
        jint number = env->CallStaticIntMethodA(hostClass, id, &value);
        text = std::to_string(number);
    } else if (parsed.result == "Z") {
        jboolean flag = env->CallStaticBooleanMethodA(hostClass, id, &value);
        text = flag ? "true" : "false";
    } else {
        env->CallStaticVoidMethodA(hostClass, id, &value);
    }
    // Serves all four result types: a number or flag read from a call that threw means nothing,
    // and its text is dropped here.
    if (env->ExceptionCheck()) {
        result.error = takeException(env);
        return result;
    }
    result.ok = true;
    result.value = std::move(text);
    return result;
}

}  // namespace host
