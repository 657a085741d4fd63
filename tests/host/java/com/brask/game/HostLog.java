package com.brask.game;

import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * What the test doubles of the host classes were asked, for the native tests to read back,
 * and the switches that make a double fail or call the game back.
 */
public final class HostLog {
    private static final List<String> calls = Collections.synchronizedList(new ArrayList<>());
    private static final Set<String> failing = new HashSet<>();
    private static final Map<String, String> answers = new HashMap<>();
    private static int jifenHandle = 0;

    private HostLog() {}

    /** Records a call with a text argument (quoted, so that "200" differs from 200). */
    static String record(String cls, String method, String arg) {
        return answer(cls, method, "\"" + arg + "\"", arg);
    }

    /** Records a call with an integer argument. */
    static String record(String cls, String method, int arg) {
        return answer(cls, method, Integer.toString(arg), Integer.toString(arg));
    }

    private static String answer(String cls, String method, String shown, String plain) {
        calls.add(cls + "." + method + "(" + shown + ")");
        if (failing.contains(method)) {
            throw new IllegalStateException("host refused " + method);
        }
        String given = answers.get(method);
        return given != null ? given : method + ":" + plain;
    }

    /** Makes every later call of `method` answer `value` instead of "method:arg". */
    static void answerWith(String method, String value) {
        answers.put(method, value);
    }

    static void keepJifenHandle(int handle) {
        jifenHandle = handle;
    }

    /** Every call since the last take, one a line, and forgets them. */
    public static String take(String unused) {
        synchronized (calls) {
            String all = String.join("\n", calls);
            calls.clear();
            return all;
        }
    }

    /** Makes every later call of `method` throw. */
    public static String failOn(String method) {
        failing.add(method);
        return "";
    }

    public static String clearFailures(String unused) {
        failing.clear();
        return "";
    }

    /** The host's points callback: calls the game function it was given back with `result`. */
    public static String fireJifen(String result) {
        NativeBridge.callGameFunction(jifenHandle, result);
        return "fired";
    }

    /** Calls the game back through a handle the test names (an unknown one, say). */
    public static String callBack(int handle) {
        NativeBridge.callGameFunction(handle, "x");
        return "called";
    }

    /** How Java sees a text: its UTF-16 length, code points and each code point in hex. */
    public static String describe(String text) {
        StringBuilder out = new StringBuilder();
        out.append(text.length()).append(' ').append(text.codePointCount(0, text.length()));
        text.codePoints().forEach(c -> out.append(' ').append(Integer.toHexString(c)));
        return out.toString();
    }

    /** A text made in Java, for the way back: 中文, a supplementary character and NUL. */
    public static String madeInJava(String unused) {
        return "\u4e2d\u6587 " + new String(Character.toChars(0x1F600)) + " a\u0000b";
    }

    public static String nullAnswer(String unused) {
        return null;
    }

    public static int number(int n) {
        return n * 2;
    }

    public static boolean positive(int n) {
        return n > 0;
    }

    public static void nothing(int n) {}
}
