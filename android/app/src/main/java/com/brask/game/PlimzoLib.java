package com.brask.game;

/**
 * The embedded game library's entries for a Java host (the game's native library registers
 * them in its JNI_OnLoad). With SDL's activity owning the loop the app needs none of them but
 * the lifecycle; a host that drives frames itself uses them all, from the thread it gave the
 * game by calling main1 (pause, resume, touch and backKey may come from any thread).
 */
public final class PlimzoLib {
    private PlimzoLib() {}

    /** The embedded start: 0 when the game reached its loading screen, 1 when it failed. */
    public static native int main1();

    /** Headless: the screen's size in pixels, before main1; -1 for a size not positive. */
    public static native int setScreenSize(int width, int height);

    /** Headless: advances the game by that many simulated seconds; -1 for a bad time. */
    public static native int advance(double seconds);

    /** Headless input in design px; phase 0 began, 1 moved, 2 ended, 3 cancelled. */
    public static native int touch(int phase, int id, double x, double y);

    /** The back key, pressed and released. */
    public static native void backKey();

    /** Headless: writes the game's trace (JSON Lines) to a file; null or "" closes it. */
    public static native int traceTo(String path);

    /** The app went to the background: the game's clock and music stop. */
    public static native void pause();

    /** The app came back: clock and music carry on. */
    public static native void resume();
}
