// The bridge to the host's Java VM: without a VM, and with a real JVM started in-process.
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#ifndef SKYFRONT_NO_JNI
#include <jni.h>
#endif

#include "engine/core/Log.h"
#include "engine/host/HostBridge.h"

using namespace eng;

namespace {

// Checks how HostBridge reports static Java calls in three situations: no VM at all, a host
// handler standing in for the VM, and a real JVM running a small probe class. A call returns true
// only when something took it, and two counters keep attempts apart from deliveries. The JVM test
// shares one VM held by testVm and reads the probe's static counter through pings, so it compares
// with a starting value. It is skipped where a JVM cannot run or the build has no JDK.
TEST(HostBridgeTest, WithoutVmEveryCallFails) {
    setLogQuiet(true);
    HostBridge b;
    EXPECT_EQ(b.javaVM(), nullptr);
    EXPECT_FALSE(b.callStaticVoidMethod("com/Qantor/JniTestHelper", "andiordDaTing", "()V"));
    EXPECT_FALSE(b.callStaticVoidMethod("", "", ""));
    // A call that fails still counts as attempted, even the one with empty names.
    EXPECT_EQ(b.callsAttempted(), 2);
    EXPECT_EQ(b.callsDelivered(), 0);
}

// A host without a VM (the web page) takes the calls it knows; the others still fail.
TEST(HostBridgeTest, WithoutVmTheHostsHandlerTakesTheCallsItKnows) {
    setLogQuiet(true);
    HostBridge b;
    std::vector<std::string> seen;
    b.setHandler([&](const std::string& cls, const std::string& name) {
        seen.push_back(cls + "." + name);
        return name == "andiordDaTing";
    });
    EXPECT_TRUE(b.callStaticVoidMethod("com/Qantor/JniTestHelper", "andiordDaTing", "()V"));
    EXPECT_FALSE(b.callStaticVoidMethod("com/Qantor/JniTestHelper", "other", "()V"));
    // The handler sees the class with its slashes as given, and it is asked about calls it then
    // declines. The signature is not passed on to it.
    EXPECT_EQ(seen, (std::vector<std::string>{"com/Qantor/JniTestHelper.andiordDaTing", "com/Qantor/JniTestHelper.other"}));
    EXPECT_EQ(b.callsAttempted(), 2);
    EXPECT_EQ(b.callsDelivered(), 1);
}

#ifndef SKYFRONT_NO_JNI
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer announces itself by a macro on GCC and through __has_feature on Clang. The
// inner test is nested because a compiler without __has_feature could not parse it.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// One JVM per process (a JVM cannot be created twice), loaded with dlopen.
JavaVM* testVm() {
    // The static initialiser runs once, so a failed start is remembered as null and not tried
    // again.
    static JavaVM* vm = [] () -> JavaVM* {
        void* lib = ::dlopen(ENGINE_TEST_LIBJVM, RTLD_NOW | RTLD_GLOBAL);
        if (!lib) return nullptr;
        using Create = jint (*)(JavaVM**, void**, void*);
        auto create = reinterpret_cast<Create>(::dlsym(lib, "JNI_CreateJavaVM"));
        if (!create) return nullptr;
        // The option below points into this string's buffer, so the string must outlive the create
        // call.
        static std::string cp = std::string("-Djava.class.path=") + ENGINE_TEST_CLASSES;
        JavaVMOption opts[2];
        opts[0].optionString = cp.data();
        opts[1].optionString = const_cast<char*>("-Xss1m");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = opts;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* v = nullptr;
        JNIEnv* env = nullptr;
        if (create(&v, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
        return v;
    }();
    return vm;
}

// The caller's thread must already be attached to the VM, since a JNIEnv belongs to one thread.
int pings(JNIEnv* env) {
    jclass c = env->FindClass("enginetest/BridgeProbe");
    jfieldID f = env->GetStaticFieldID(c, "pings", "I");
    int v = env->GetStaticIntField(c, f);
    env->DeleteLocalRef(c);
    return v;
}

TEST(HostBridgeTest, RealJvmCallsLookupFailuresAndExceptions) {
    if (kSanitized) GTEST_SKIP() << "a JVM does not run inside a sanitizer build";
    setLogQuiet(true);
    JavaVM* vm = testVm();
    ASSERT_NE(vm, nullptr) << "could not start a JVM from " << ENGINE_TEST_LIBJVM;
    JNIEnv* env = nullptr;
    // The thread that created the VM is attached to it, so GetEnv succeeds here without an attach.
    ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);

    HostBridge b;
    b.setJavaVM(vm);
    const int before = pings(env);
    EXPECT_TRUE(b.callStaticVoidMethod("enginetest/BridgeProbe", "ping", "()V"));
    EXPECT_EQ(pings(env), before + 1);

    struct Case { const char* cls; const char* name; const char* sig; } misses[] = {
        {"enginetest/NoSuchClass", "ping", "()V"},
        {"enginetest/BridgeProbe", "noSuchMethod", "()V"},
        {"enginetest/BridgeProbe", "ping", "(I)V"},
        {"enginetest/BridgeProbe", "ping", "not a signature"},
    };
    for (const Case& c : misses) {
        EXPECT_FALSE(b.callStaticVoidMethod(c.cls, c.name, c.sig)) << c.cls << "." << c.name << c.sig;
        // A failed JNI lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared. The bridge has to clear it before returning.
        EXPECT_FALSE(env->ExceptionCheck()) << "left a pending exception";
    }
    // The method throws: it ran, and the exception does not leak into later calls.
    EXPECT_TRUE(b.callStaticVoidMethod("enginetest/BridgeProbe", "boom", "()V"));
    EXPECT_FALSE(env->ExceptionCheck());
    // The first ping added 1 and boom adds 100 before it throws, hence 101.
    EXPECT_EQ(pings(env), before + 101);

    // From a thread the VM does not know yet: the bridge attaches it.
    bool fromThread = false;
    std::thread t([&] { fromThread = b.callStaticVoidMethod("enginetest/BridgeProbe", "ping", "()V"); });
    t.join();
    EXPECT_TRUE(fromThread);
    EXPECT_EQ(pings(env), before + 102);

    // Seven attempts are the first ping, four misses, boom and the ping from the thread. The
    // misses are not delivered, which leaves three.
    EXPECT_EQ(b.callsAttempted(), 7);
    EXPECT_EQ(b.callsDelivered(), 3);
}

#else

// Keeps the same test name as the JVM version, so a build without a JDK lists it as skipped.
TEST(HostBridgeTest, RealJvmCallsLookupFailuresAndExceptions) {
    GTEST_SKIP() << "this build has no JDK (configured without jni.h and javac)";
}

#endif

} // namespace
