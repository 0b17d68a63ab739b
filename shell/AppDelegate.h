#pragma once
// The application hooks the engine calls: launch, background, foreground, destroy.
#include "engine/director/Application.h"

class AppDelegate : public eng::Application {
public:
    AppDelegate();
    ~AppDelegate() override; // shuts the audio service down
    // Design resolution 1280 x 720 (show-all), frame interval 1/60 s, first scene the logo.
    bool applicationDidFinishLaunching() override;
    // Stops the animation and pauses the background music.
    void applicationDidEnterBackground() override;
    // Restarts the animation and resumes the background music.
    void applicationWillEnterForeground() override;
};
