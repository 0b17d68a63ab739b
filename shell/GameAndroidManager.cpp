/*
 * Asks the host application for its lobby and logs a line when the call fails.
 */
#include "shell/GameAndroidManager.h"

#include "engine/core/Log.h"
#include "engine/host/HostBridge.h"

void GameAndroidManager::DaTing() {
    if (!eng::HostBridge::instance().callStaticVoidMethod("com/Qantor/JniTestHelper", "andiordDaTing", "()V"))
        ENG_LOG("DaTing: no host lobby available");
}
