#include "engine/host/HostBridge.h"

#include <set>

#ifndef SKYFRONT_NO_JNI
#include <jni.h>
#endif

#include "engine/core/Log.h"

namespace eng {

namespace {

#ifndef SKYFRONT_NO_JNI

// Clears a pending Java exception; true if there was one.
bool clearException(JNIEnv* env) {
    // Most JNI functions must not be called with an exception pending, so each failed lookup or
    // call clears it before going on.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Each failing (class, method) is logged once.
void logFailureOnce(const std::string& what, const std::string& cls, const std::string& name) {
    static auto* seen = new std::set<std::string>();
    if (seen->insert(what + cls + "." + name).second)
        ENG_WARN("host call %s.%s: %s", cls.c_str(), name.c_str(), what.c_str());
}

#endif

} // namespace

HostBridge& HostBridge::instance() {
    static auto* b = new HostBridge();
    return *b;
}

bool HostBridge::callStaticVoidMethod(const std::string& classPath, const std::string& name,
                                      const std::string& signature) {
    ++attempted_;
    if (!vm_) {
        // No host VM (desktop runner, tests, a web page): the host's handler, if any.
        if (!handler_ || !handler_(classPath, name)) return false;
        ++delivered_;
        return true;
    }
#ifdef SKYFRONT_NO_JNI
    // A build without a JDK has no way to call into a VM.
    static_cast<void>(signature);
    return false;
#else
    JNIEnv* env = nullptr;
    jint rc = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED) {
        if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env) {
            logFailureOnce("cannot attach this thread to the VM", classPath, name);
            return false;
        }
    } else if (rc != JNI_OK || !env) {
        logFailureOnce("no JNI environment", classPath, name);
        return false;
    }
    jclass cls = env->FindClass(classPath.c_str());
    if (!cls) {
        clearException(env);
        logFailureOnce("class not found", classPath, name);
        return false;
    }
    jmethodID m = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
    if (!m) {
        clearException(env);
        env->DeleteLocalRef(cls);
        logFailureOnce("no static method with signature " + signature, classPath, name);
        return false;
    }
    env->CallStaticVoidMethod(cls, m);
    if (clearException(env)) logFailureOnce("the method threw an exception (cleared)", classPath, name);
    env->DeleteLocalRef(cls);
    ++delivered_;
    return true;
#endif
}

} // namespace eng
