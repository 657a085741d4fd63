/* The entry points of the embedded game library (libplimzo_embedded), the only symbols it
 * exports besides JNI_OnLoad. A host application either lets the library own the loop
 * (plimzo_sdl_main: SDL's window and frame loop, as on the phones) or drives frames itself
 * (plimzo_set_screen_size, plimzo_main1, then plimzo_advance per frame: the headless mode of
 * tests and of hosts without a window for the game).
 *
 * Threads: plimzo_main1 and plimzo_sdl_main make the calling thread the game's thread;
 * plimzo_advance and plimzo_trace_to must be called on it. Every other entry may be called
 * from any thread: a call from another thread waits for the game's next frame and runs there,
 * in order. */
#ifndef PLIMZO_EMBEDDED_H
#define PLIMZO_EMBEDDED_H

#ifdef __cplusplus
extern "C" {
#endif

#define PLIMZO_EXPORT __attribute__((visibility("default")))

/* The embedded start. Gives 0 when the game reached its loading screen, 1 when the start
 * failed (the failure has been written to the host's log). Once per process. The preferences
 * are kept in the file of SDL's per-user folder, as with plimzo_sdl_main. */
PLIMZO_EXPORT int plimzo_main1(void);

/* The library owns the loop: opens SDL's window and audio, runs the embedded start on the
 * calling thread and then the frame loop until the game ends. The name SDL's Android activity
 * is told to call. Gives 0 on a normal end, 1 when there is no display or the start failed.
 * Arguments (none on a phone) are the game binary's --seed N, --script FILE (timed touches),
 * --trace FILE and --prefs FILE; others are refused with one log line and the game starts
 * without them. */
PLIMZO_EXPORT int plimzo_sdl_main(int argc, char** argv);

/* Headless: the screen's size in pixels, from which the visible design area follows (1136
 * wide, the height by the screen's shape). Before plimzo_main1. Gives -1 for a size that is
 * not positive. */
PLIMZO_EXPORT int plimzo_set_screen_size(int width, int height);

/* Headless: advances the game by `seconds` of simulated time, running every event due in
 * order, on the engine's exact clock (the same as the game binary's headless runner: the sum
 * of the times asked for, in whole microseconds, so that many small steps do not drift).
 * While the game is paused no time passes. Gives -1 (and does nothing) for a time that is
 * negative, not a number, or over an hour. */
PLIMZO_EXPORT int plimzo_advance(double seconds);

/* Headless input, at the game's current instant. `phase`: 0 began, 1 moved, 2 ended,
 * 3 cancelled; `id` tells the fingers apart; x and y in design px (origin bottom-left, y up).
 * Gives -1 for an unknown phase. */
PLIMZO_EXPORT int plimzo_touch(int phase, int id, double x, double y);
/* The back key, pressed and released. */
PLIMZO_EXPORT void plimzo_back_key(void);

/* Headless: writes the engine's trace to the file `path` (JSON Lines: one event a line with
 * its simulated time, among them every scene shown, every panel and every host call), as the
 * game binary's --trace does. Null or "" closes it. Gives -1 when the file cannot be opened. */
PLIMZO_EXPORT int plimzo_trace_to(const char* path);

/* Lifecycle: the host went to the background / came back. Pausing stops the game's clock and
 * its music, as losing focus does on the desktop, and puts every preference write on disk (a
 * phone may end the process in the background); resuming carries both on. */
PLIMZO_EXPORT void plimzo_pause(void);
PLIMZO_EXPORT void plimzo_resume(void);

#ifdef __cplusplus
}
#endif

#endif
