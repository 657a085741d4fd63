package com.brask.game;

import android.app.AlertDialog;
import android.content.Intent;
import android.util.Log;
import android.widget.Toast;

/**
 * The host class GameFragmentActivity: the static methods the game calls, each with one
 * argument and a text answer. They are called on the game's thread (SDL's), so anything that
 * touches the UI is posted to the UI thread. Services this app does not have (points, rank,
 * adverts, banners) answer "not".
 */
public final class GameFragmentActivity {
    private static final String TAG = "plimzo";
    private static volatile int jifenHandle = 0;

    private GameFragmentActivity() {}

    public static String myLog(String line) {
        Log.i(TAG, line);
        return "";
    }

    public static String getGamePath(int unused) {
        GameActivity activity = GameActivity.current();
        return activity != null ? GameActivity.installFolder(activity) : "";
    }

    /** No rank service is configured in this app. */
    public static String getGameServer(int unused) {
        return "";
    }

    public static String showToast(final String message) {
        final GameActivity activity = GameActivity.current();
        if (activity == null) return "not";
        activity.runOnUiThread(() -> Toast.makeText(activity, message, Toast.LENGTH_SHORT).show());
        return "ok";
    }

    /** Asks before leaving; the game goes on if the player stays. */
    public static String exit(final String question) {
        final GameActivity activity = GameActivity.current();
        if (activity == null) return "not";
        activity.runOnUiThread(() -> new AlertDialog.Builder(activity)
                .setMessage(question)
                .setPositiveButton(android.R.string.ok, (dialog, which) -> activity.finish())
                .setNegativeButton(android.R.string.cancel, null)
                .show());
        return "asked";
    }

    public static String shareSimple(final String text) {
        final GameActivity activity = GameActivity.current();
        if (activity == null) return "not";
        activity.runOnUiThread(() -> {
            Intent send = new Intent(Intent.ACTION_SEND);
            send.setType("text/plain");
            send.putExtra(Intent.EXTRA_TEXT, text);
            activity.startActivity(Intent.createChooser(send, null));
        });
        return "ok";
    }

    public static String share(String text) {
        return shareSimple(text);
    }

    public static String onEvent(String event) {
        Log.i(TAG, "event " + event);
        return "";
    }

    /**
     * Keeps the game function's handle; a points service would call it back, from any thread,
     * with NativeBridge.callGameFunction(handle, result). The game runs it at its next frame.
     */
    public static String setJifenCallBack(int handle) {
        jifenHandle = handle;
        return "";
    }

    public static String showCutAds(int unused) { return "not"; }
    public static String showJifen(int unused) { return "not"; }
    public static String castJifen(int value) { return "not"; }
    public static String getScores(int value) { return "0"; }
    public static String handleAction(int unused) { return "not"; }
    public static String rate(int unused) { return "not"; }
    public static String showRank(int unused) { return "not"; }
    public static String showFeedBack(int unused) { return "not"; }
    public static String setScores(int scores) { return "not"; }
    public static String showMore(int scores) { return "not"; }
    public static String showBanner(int unused) { return "not"; }
    public static String hideBanner(int unused) { return "not"; }
    public static String downLoadMaShang(int unused) { return "not"; }
}
