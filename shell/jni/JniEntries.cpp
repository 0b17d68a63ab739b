// The library's JNI surface: JNI_OnLoad, the fourteen remote-key entries of
// com.Qantor.JniTestHelper and the natives of com.Qantor.GameHost. Every entry is a thin
// wrapper over shell/HostCalls, which makes each safe to call from any thread.
#include <jni.h>

#include <string>

#include "engine/host/HostBridge.h"
#include "engine/host/JavaStrings.h"
#include "shell/GameRuntime.h"
#include "shell/HostCalls.h"
#include "shell/KeyEntries.h"

namespace hc = skyfront::hostcalls;

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::HostBridge::instance().setJavaVM(vm);
    return JNI_VERSION_1_4;
}

#define SKYFRONT_KEY_ENTRY(NAME, KEY) \
    JNIEXPORT void JNICALL Java_com_Qantor_JniTestHelper_##NAME(JNIEnv*, jclass) { hc::key(HostKey::KEY); }

SKYFRONT_KEY_ENTRY(KeyUp1, Up1)
SKYFRONT_KEY_ENTRY(KeyDown1, Down1)
SKYFRONT_KEY_ENTRY(KeyLeft1, Left1)
SKYFRONT_KEY_ENTRY(KeyRight1, Right1)
SKYFRONT_KEY_ENTRY(KeyUp2, Up2)
SKYFRONT_KEY_ENTRY(KeyDown2, Down2)
SKYFRONT_KEY_ENTRY(KeyLeft2, Left2)
SKYFRONT_KEY_ENTRY(KeyRight2, Right2)
SKYFRONT_KEY_ENTRY(KeyEnter, Enter)
SKYFRONT_KEY_ENTRY(KeyBack, Back)
SKYFRONT_KEY_ENTRY(KeyMenu, Menu)
SKYFRONT_KEY_ENTRY(KeyYinUp, YinUp)
SKYFRONT_KEY_ENTRY(KeyYinDown, YinDown)
SKYFRONT_KEY_ENTRY(KeyShouB, ShouB)

#undef SKYFRONT_KEY_ENTRY

// Starts the game headless: offscreen renderer, the store at storePath (default
// location when null or empty), audio on the dummy driver when there is no device.
JNIEXPORT jboolean JNICALL Java_com_Qantor_GameHost_nativeStart(JNIEnv* env, jclass, jstring assetDir,
                                                                 jstring storePath) {
    skyfront::RuntimeOptions opts;
    opts.assetDir = eng::utf8FromJava(env, assetDir);
    opts.storePath = eng::utf8FromJava(env, storePath);
    opts.offscreen = true;
    return hc::start(opts) ? JNI_TRUE : JNI_FALSE;
}

// One frame, unless the animation is stopped (background).
JNIEXPORT void JNICALL Java_com_Qantor_GameHost_nativeFrame(JNIEnv*, jclass) { hc::frame(); }

JNIEXPORT void JNICALL Java_com_Qantor_GameHost_nativeTouch(JNIEnv*, jclass, jint phase, jfloat x, jfloat y) {
    hc::touch(phase, x, y);
}

JNIEXPORT void JNICALL Java_com_Qantor_GameHost_nativePause(JNIEnv*, jclass) { hc::pause(); }

JNIEXPORT void JNICALL Java_com_Qantor_GameHost_nativeResume(JNIEnv*, jclass) { hc::resume(); }

JNIEXPORT jboolean JNICALL Java_com_Qantor_GameHost_nativeScreenshot(JNIEnv* env, jclass, jstring path) {
    if (!path) return JNI_FALSE;
    return hc::screenshot(eng::utf8FromJava(env, path)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_Qantor_GameHost_nativeStop(JNIEnv*, jclass) { hc::stop(); }

// Test assists for unattended journeys: the autopilot flies the battle in front through
// the arrow entries; invincible keeps its plane from being hit. Both end with nativeStop.
JNIEXPORT void JNICALL Java_com_Qantor_GameHost_nativeSetTestAssist(JNIEnv*, jclass, jboolean autopilot,
                                                                     jboolean invincible) {
    hc::setTestAssist(autopilot == JNI_TRUE, invincible == JNI_TRUE);
}

// The state hash of the game at this frame boundary, 16 hex digits.
JNIEXPORT jstring JNICALL Java_com_Qantor_GameHost_nativeStateHash(JNIEnv* env, jclass) {
    return env->NewStringUTF(hc::stateHash().c_str());
}

// Drawing on or off (on after nativeStart): off, frames only run the game. Screenshots
// show the last frame drawn.
JNIEXPORT void JNICALL Java_com_Qantor_GameHost_nativeSetRendering(JNIEnv*, jclass, jboolean on) {
    hc::setRendering(on == JNI_TRUE);
}

// Reduced flashing (a player setting, off by default): hits show as a steady tint.
JNIEXPORT void JNICALL Java_com_Qantor_GameHost_nativeSetReducedFlashing(JNIEnv*, jclass, jboolean on) {
    hc::setReducedFlashing(on == JNI_TRUE);
}

// The screen id in front (jiemianID): lets a host driver wait for a screen.
JNIEXPORT jint JNICALL Java_com_Qantor_GameHost_nativeScreenId(JNIEnv*, jclass) { return hc::screenId(); }

} // extern "C"
