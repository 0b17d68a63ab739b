package com.Qantor;

/**
 * The host side of the remote: one static native per key event, and the lobby call the
 * game makes on the main menu's Back.
 */
public final class JniTestHelper {
    private JniTestHelper() {}

    private static volatile int lobbyCalls = 0;

    // Arrow pressed.
    public static native void KeyUp1();
    public static native void KeyDown1();
    public static native void KeyLeft1();
    public static native void KeyRight1();
    // Arrow released.
    public static native void KeyUp2();
    public static native void KeyDown2();
    public static native void KeyLeft2();
    public static native void KeyRight2();
    // Single keys.
    public static native void KeyEnter();
    public static native void KeyBack();
    public static native void KeyMenu();
    public static native void KeyYinUp();
    public static native void KeyYinDown();
    public static native void KeyShouB();

    /** Called by the game (GameAndroidManager::DaTing): open the host's lobby. */
    public static void andiordDaTing() {
        lobbyCalls++;
        System.out.println("andiordDaTing called (" + lobbyCalls + ")");
    }

    /** How many times the game asked for the lobby. */
    public static int lobbyCalls() {
        return lobbyCalls;
    }
}
