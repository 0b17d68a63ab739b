#pragma once
// The bridge to the host's Java VM: keeps the VM handed over by JNI_OnLoad and calls
// static methods of host classes. With no VM, or when a look-up fails, a call does
// nothing and reports false; a pending Java exception is cleared.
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
    // Number of calls attempted, and how many reached the host.
    int callsAttempted() const { return attempted_; }
    int callsDelivered() const { return delivered_; }
private:
    JavaVM* vm_ = nullptr;
    int attempted_ = 0, delivered_ = 0;
};

} // namespace eng
