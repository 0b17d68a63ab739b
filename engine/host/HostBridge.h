#pragma once
// The bridge to the host's Java VM: keeps the VM handed over by JNI_OnLoad and calls
// static methods of host classes, or hands them to a handler the host set. With neither,
// or when a look-up fails, a call does nothing and reports false; a pending Java
// exception is cleared.
#include <functional>
#include <string>

struct JavaVM_;
typedef JavaVM_ JavaVM;

namespace eng {

class HostBridge {
public:
    static HostBridge& instance();
    void setJavaVM(JavaVM* vm) { vm_ = vm; }
    JavaVM* javaVM() const { return vm_; }
    // classPath like "com/Qantor/JniTestHelper", signature like "()V".
    bool callStaticVoidMethod(const std::string& classPath, const std::string& name, const std::string& signature);
    // A host without a Java VM (the web page) may take the calls itself: the handler gets
    // them when no VM is set and answers whether it delivered them.
    using Handler = std::function<bool(const std::string& classPath, const std::string& name)>;
    void setHandler(Handler h) { handler_ = std::move(h); }
    // Number of calls attempted, and how many reached the host.
    int callsAttempted() const { return attempted_; }
    int callsDelivered() const { return delivered_; }
private:
    JavaVM* vm_ = nullptr;
    Handler handler_;
    int attempted_ = 0, delivered_ = 0;
};

} // namespace eng
