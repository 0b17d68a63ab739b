#pragma once
// The game's side of the bridge to the host application.
class GameAndroidManager {
public:
    // The host lobby: calls the static "andiordDaTing" "()V" of "com/Qantor/JniTestHelper"
    // through the engine's host bridge, looked up on every call. With no host VM, or
    // when the look-up fails, nothing happens (one log line); the game stays where it is.
    static void DaTing();
};
