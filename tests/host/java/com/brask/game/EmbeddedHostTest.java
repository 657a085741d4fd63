package com.brask.game;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * A Java host of the embedded game, as an Android app is one: it loads the built library with
 * System.loadLibrary (whose JNI_OnLoad installs the Android bridge with this class loader),
 * starts the game through PlimzoLib's native methods, drives a scripted flow frame by frame
 * and checks what the host classes (the test doubles) were asked and what they answered.
 *
 * Usage: EmbeddedHostTest INSTALL-FOLDER TRACE-FILE, with java.library.path naming the folder
 * of libplimzo_embedded. Exits 1 with one line per failed check.
 */
public final class EmbeddedHostTest {
    private static final List<String> failures = new ArrayList<>();
    private static Path trace;

    private EmbeddedHostTest() {}

    private static void check(boolean condition, String what) {
        if (!condition) failures.add(what);
    }

    private static void play(double seconds) {
        long frames = Math.round(seconds * 60);
        for (long i = 0; i < frames; ++i) check(PlimzoLib.advance(1.0 / 60) == 0, "advance refused");
    }

    private static void tap(double x, double y) {
        check(PlimzoLib.touch(0, 1, x, y) == 0, "touch-began refused");
        check(PlimzoLib.touch(2, 1, x, y) == 0, "touch-ended refused");
    }

    private static int count(String calls, String call) {
        int n = 0;
        for (String line : calls.split("\n")) {
            if (line.equals(call)) ++n;
        }
        return n;
    }

    private static List<String> traceLines(String ev) throws IOException {
        List<String> out = new ArrayList<>();
        for (String line : Files.readAllLines(trace, StandardCharsets.UTF_8)) {
            if (line.contains("\"ev\":\"" + ev + "\"")) out.add(line);
        }
        return out;
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.err.println("usage: EmbeddedHostTest INSTALL-FOLDER TRACE-FILE");
            System.exit(2);
        }
        String install = args[0];
        trace = Paths.get(args[1]);
        HostLog.answerWith("getGamePath", install);
        HostLog.answerWith("getGameServer", "rank.example.test");

        System.loadLibrary("plimzo_embedded");
        check(PlimzoLib.setScreenSize(1136, 640) == 0, "screen size refused");
        check(PlimzoLib.traceTo(trace.toString()) == 0, "trace file refused");
        check(PlimzoLib.main1() == 0, "the embedded start failed");

        // The start's host calls, in the Java doubles, with their answers used by the game.
        String start = HostLog.take("");
        check(count(start, "GameFragmentActivity.setJifenCallBack(1)") == 1,
              "the points callback is registered once with handle 1:\n" + start);
        check(count(start, "GameFragmentActivity.getGamePath(1)") == 1, "getGamePath once");
        check(count(start, "GameFragmentActivity.getGameServer(1)") == 1, "getGameServer once");
        check(count(start, "GameActivity.getIsShowAds(\"\")") == 1, "getIsShowAds once");
        check(count(start, "GameFragmentActivity.myLog(\"respath" + install + "/res/\")") == 1,
              "the install folder's res/ is logged as the asset folder:\n" + start);
        check(count(start, "GameFragmentActivity.myLog(\"serverAddress:rank.example.test\")") == 1,
              "the service address is logged");

        play(1.5);          // the loading screen's second, then the title
        tap(852, 360);      // start
        play(0.5);
        for (int pauses = 1; pauses <= 5; ++pauses) {
            tap(70, 640 - 60);  // pause
            play(0.5);
            String calls = HostLog.take("");
            check(count(calls, "GameFragmentActivity.showCutAds(1)") == (pauses == 5 ? 1 : 0),
                  "pause " + pauses + " asked for an advert: " + calls);
            tap(568, 400);      // resume
            play(0.5);
        }
        check(traceLines("scene").size() == 3, "loading screen, title and run: " + traceLines("scene"));

        // The host's points callback, from a thread of the host's: it waits for the game's
        // next frame and runs there.
        Thread host = new Thread(() -> HostLog.fireJifen("\u79ef\u5206+10"), "host-ui");
        host.start();
        host.join();
        check(traceLines("hostCallback").isEmpty(), "the callback ran outside the game's frame");
        play(1.0 / 60);
        List<String> callbacks = traceLines("hostCallback");
        check(callbacks.size() == 1, "one callback at the next frame: " + callbacks);
        if (callbacks.size() == 1) {
            check(callbacks.get(0).contains("\"arg\":\"\u79ef\u5206+10\""), "its argument whole");
            check(callbacks.get(0).contains("\"gameThread\":true"), "on the game's thread");
        }

        // Background and back: no time passes in between.
        PlimzoLib.pause();
        play(2.0);
        PlimzoLib.resume();
        play(0.1);
        List<String> audio = traceLines("audio");
        String paused = null;
        String resumed = null;
        for (String line : audio) {
            if (line.contains("pauseMusic")) paused = line.substring(0, line.indexOf(','));
            if (line.contains("resumeMusic")) resumed = line.substring(0, line.indexOf(','));
        }
        check(paused != null && paused.equals(resumed),
              "the clock stood in the background: " + paused + " / " + resumed);
        check(traceLines("died").isEmpty(), "the runner died during the flow");
        PlimzoLib.traceTo(null);

        for (String failure : failures) System.err.println("EmbeddedHostTest: " + failure);
        System.out.println("EmbeddedHostTest: " + (failures.isEmpty() ? "passed" : "failed"));
        System.exit(failures.isEmpty() ? 0 : 1);
    }
}
