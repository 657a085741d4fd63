package com.brask.game;

import android.content.Context;
import android.content.SharedPreferences;
import android.content.res.AssetManager;
import android.os.Bundle;
import android.os.Vibrator;
import android.provider.Settings;
import android.util.Log;

import org.libsdl.app.SDLActivity;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

/**
 * The app's one activity. SDL's activity owns the main loop: it loads the native libraries
 * (the game's JNI_OnLoad installs the Android bridge), starts SDL's thread, which calls the
 * game's plimzo_sdl_main, and turns the activity's pause and resume into SDL's background and
 * foreground events, which stop and restart the game's clock and music. The back key reaches
 * the game as its back key.
 *
 * It is also the host class GameActivity whose static methods the game calls.
 */
public class GameActivity extends SDLActivity {
    private static final String TAG = "plimzo";
    private static volatile GameActivity current;

    @Override
    protected String[] getLibraries() {
        return new String[] {"c++_shared", "SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf",
                             "plimzo_embedded"};
    }

    @Override
    protected String getMainFunction() {
        return "plimzo_sdl_main";
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        current = this;
        installGameFiles();
        super.onCreate(savedInstanceState);
    }

    @Override
    protected void onDestroy() {
        if (current == this) current = null;
        super.onDestroy();
    }

    static GameActivity current() {
        return current;
    }

    /** Where the game's res/ folder lies on the device: the host's answer to getGamePath. */
    static String installFolder(Context context) {
        return new File(context.getFilesDir(), "game").getAbsolutePath();
    }

    // The game reads its assets as files: the APK's res/ is copied out once per app version.
    private void installGameFiles() {
        SharedPreferences state = getSharedPreferences("install", MODE_PRIVATE);
        long version;
        try {
            version = getPackageManager().getPackageInfo(getPackageName(), 0).lastUpdateTime;
        } catch (Exception e) {
            version = -1;
        }
        File target = new File(installFolder(this));
        if (state.getLong("version", 0) == version && new File(target, "res").isDirectory()) return;
        try {
            copyAssets(getAssets(), "res", target);
            state.edit().putLong("version", version).apply();
        } catch (IOException e) {
            Log.e(TAG, "cannot install the game's files: " + e);
        }
    }

    private static void copyAssets(AssetManager assets, String path, File into) throws IOException {
        String[] children = assets.list(path);
        if (children == null || children.length == 0) {
            File file = new File(into, path);
            File parent = file.getParentFile();
            if (parent != null && !parent.isDirectory() && !parent.mkdirs())
                throw new IOException("cannot make " + parent);
            File partial = new File(file.getPath() + ".part");
            try (InputStream in = assets.open(path); OutputStream out = new FileOutputStream(partial)) {
                byte[] buffer = new byte[64 * 1024];
                for (int n; (n = in.read(buffer)) > 0; ) out.write(buffer, 0, n);
            }
            if (!partial.renameTo(file)) throw new IOException("cannot write " + file);
            return;
        }
        for (String child : children) copyAssets(assets, path + "/" + child, into);
    }

    // ---- Host methods the game calls (one argument, a text answer) --------------------------

    public static String getImei(String unused) {
        GameActivity activity = current;
        if (activity == null) return "";
        String id = Settings.Secure.getString(activity.getContentResolver(),
                                              Settings.Secure.ANDROID_ID);
        return id != null ? id : "";
    }

    /** This app shows no adverts. */
    public static String getIsShowAds(String unused) {
        return "0";
    }

    public static String Vibrate(String milliseconds) {
        GameActivity activity = current;
        if (activity == null) return "not";
        Vibrator vibrator = (Vibrator) activity.getSystemService(Context.VIBRATOR_SERVICE);
        long time;
        try {
            time = Long.parseLong(milliseconds);
        } catch (NumberFormatException e) {
            return "not";
        }
        if (vibrator == null || time <= 0 || time > 5000) return "not";
        vibrator.vibrate(time);
        return "ok";
    }
}
