#pragma once
// The application object a game derives from; hosts call these hooks.
namespace eng {

class Application {
public:
    virtual ~Application();
    static Application* instance();
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
protected:
    Application();
};

} // namespace eng
