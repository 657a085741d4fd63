package com.brask.game;

/** Test double of the host's fragment activity: records each call and answers "method:arg". */
public final class GameFragmentActivity {
    private GameFragmentActivity() {}

    public static String exit(String arg) {
        return HostLog.record("GameFragmentActivity", "exit", arg);
    }

    public static String showToast(String arg) {
        return HostLog.record("GameFragmentActivity", "showToast", arg);
    }

    public static String onEvent(String arg) {
        return HostLog.record("GameFragmentActivity", "onEvent", arg);
    }

    public static String share(String arg) {
        return HostLog.record("GameFragmentActivity", "share", arg);
    }

    public static String shareSimple(String arg) {
        return HostLog.record("GameFragmentActivity", "shareSimple", arg);
    }

    public static String myLog(String arg) {
        return HostLog.record("GameFragmentActivity", "myLog", arg);
    }

    public static String showJifen(int arg) {
        return HostLog.record("GameFragmentActivity", "showJifen", arg);
    }

    public static String castJifen(int arg) {
        return HostLog.record("GameFragmentActivity", "castJifen", arg);
    }

    public static String getScores(int arg) {
        return HostLog.record("GameFragmentActivity", "getScores", arg);
    }

    public static String handleAction(int arg) {
        return HostLog.record("GameFragmentActivity", "handleAction", arg);
    }

    public static String showCutAds(int arg) {
        return HostLog.record("GameFragmentActivity", "showCutAds", arg);
    }

    public static String rate(int arg) {
        return HostLog.record("GameFragmentActivity", "rate", arg);
    }

    public static String showRank(int arg) {
        return HostLog.record("GameFragmentActivity", "showRank", arg);
    }

    public static String showFeedBack(int arg) {
        return HostLog.record("GameFragmentActivity", "showFeedBack", arg);
    }

    public static String setScores(int arg) {
        return HostLog.record("GameFragmentActivity", "setScores", arg);
    }

    public static String showMore(int arg) {
        return HostLog.record("GameFragmentActivity", "showMore", arg);
    }

    public static String showBanner(int arg) {
        return HostLog.record("GameFragmentActivity", "showBanner", arg);
    }

    public static String hideBanner(int arg) {
        return HostLog.record("GameFragmentActivity", "hideBanner", arg);
    }

    public static String downLoadMaShang(int arg) {
        return HostLog.record("GameFragmentActivity", "downLoadMaShang", arg);
    }

    public static String getGamePath(int arg) {
        return HostLog.record("GameFragmentActivity", "getGamePath", arg);
    }

    public static String getGameServer(int arg) {
        return HostLog.record("GameFragmentActivity", "getGameServer", arg);
    }

    /** Keeps the game function's handle so that HostLog.fireJifen can call it back. */
    public static String setJifenCallBack(int handle) {
        HostLog.keepJifenHandle(handle);
        return HostLog.record("GameFragmentActivity", "setJifenCallBack", handle);
    }
}
