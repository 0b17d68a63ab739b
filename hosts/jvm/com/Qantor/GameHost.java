package com.Qantor;

/**
 * The engine's entry points for a host: start, frames, touches, pause / resume,
 * screenshots, stop. Every call is safe from any thread: calls from a thread other than the
 * one running frames wait for the next frame, in order. The library is loaded from the path in
 * the system property "skyfront.library" (else "libskyfront.so" on java.library.path).
 */
public final class GameHost {
    private GameHost() {}

    private static boolean loaded = false;

    /** Loads libskyfront.so once; throws UnsatisfiedLinkError when it cannot be loaded. */
    public static synchronized void load() {
        if (loaded) return;
        String path = System.getProperty("skyfront.library");
        if (path != null && !path.isEmpty()) System.load(path);
        else System.loadLibrary("skyfront");
        loaded = true;
    }

    /** Starts the game headless (offscreen renderer) on the logo screen. */
    public static native boolean nativeStart(String assetDir, String storePath);
    /** Runs one frame (1/60 s of game time). Does nothing while paused by nativePause. */
    public static native void nativeFrame();
    /** A touch in design points: phase 0 began, 1 moved, 2 ended, 3 cancelled. */
    public static native void nativeTouch(int phase, float x, float y);
    /** The application goes to the background: frames stop, music pauses. */
    public static native void nativePause();
    /** Back in the foreground. */
    public static native void nativeResume();
    /** Writes the last rendered frame as a PNG file; false unless the whole file was written. */
    public static native boolean nativeScreenshot(String pngPath);
    /** Stops the game and releases everything. */
    public static native void nativeStop();

    /**
     * Test assists for unattended runs: the autopilot flies the plane of the battle in
     * front through the arrow entries, invincible keeps it from being hit. Off again after
     * nativeStop.
     */
    public static native void nativeSetTestAssist(boolean autopilot, boolean invincible);
    /** Drawing on (the default) or off; off, frames only run the game (fast-forward). */
    public static native void nativeSetRendering(boolean on);
    /**
     * Reduced flashing, a player setting (off by default): hit flashes show as a steady
     * tint. Only what is drawn changes; the game and its state hash stay the same.
     */
    public static native void nativeSetReducedFlashing(boolean on);
    /** A 64-bit hash of the game state (screen, profile, battle) as 16 hex digits. */
    public static native String nativeStateHash();
    /** The screen id in front: 1 battle, 2 pause, 3 upgrades, 4 stage select, 6 menu, ... */
    public static native int nativeScreenId();
}
