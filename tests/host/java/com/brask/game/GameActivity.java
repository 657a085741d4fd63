package com.brask.game;

/** Test double of the host's game activity: records each call and answers "method:arg". */
public final class GameActivity {
    private GameActivity() {}

    public static String getImei(String arg) {
        return HostLog.record("GameActivity", "getImei", arg);
    }

    public static String getIsShowAds(String arg) {
        return HostLog.record("GameActivity", "getIsShowAds", arg);
    }

    public static String Vibrate(String arg) {
        return HostLog.record("GameActivity", "Vibrate", arg);
    }
}
