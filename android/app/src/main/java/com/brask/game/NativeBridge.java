package com.brask.game;

/**
 * The game's native entry for the host: calls a game function back by the handle the game
 * passed (for example to setJifenCallBack), with one text. The game's library registers the
 * method when its Android bridge is made.
 */
public final class NativeBridge {
    private NativeBridge() {}

    public static native void callGameFunction(int handle, String arg);
}
