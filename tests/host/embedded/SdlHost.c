/* A small C host of the embedded library that starts the game the two ways a phone does, and
 * checks that what the game kept is in the preference file of SDL's per-user folder
 * (XDG_DATA_HOME, set here to a fresh folder) afterwards:
 *
 *   sdl    plimzo_sdl_main owns the loop, on SDL's dummy video and audio drivers, playing a
 *          script of touches: start on the title, a run that scores once and ends on a spike,
 *          the result panel, back to the title, and the back key, which ends the game.
 *   main1  plimzo_main1 with the host driving the frames: the title's music switch turned
 *          off, then plimzo_pause as a phone going to the background, and the switch is in
 *          the file.
 *
 * Usage: plimzo_sdl_host LIBRARY sdl|main1 WORK-FOLDER (run from the repository root). */
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HostCheck.h"

/* Seed 5: start at 6 s; the first tap jumps a spike (the score is 1), the later ones land the
 * runner on the next spike at 14.72 s; the result panel comes at 15.62 s and keeps the best
 * score; "main page" at 17 s, and the title's back key ends the game. */
static const double kTaps[][3] = {
    {6.0, 852, 360},  {7.8, 600, 300},  {12.5, 600, 300},
    {14.0, 600, 300}, {15.5, 600, 300}, {17.0, 568, 140},
};
enum { kTapCount = sizeof kTaps / sizeof kTaps[0] };
static const double kBackKeyAt = 19.0;

typedef int (*IntOfVoid)(void);
typedef int (*IntOfArgs)(int, char**);
typedef int (*IntOfSize)(int, int);
typedef int (*IntOfSeconds)(double);
typedef int (*IntOfTouch)(int, int, double, double);
typedef int (*IntOfPath)(const char*);
typedef void (*VoidOfVoid)(void);

/* ISO C has no conversion from dlsym's object pointer to a function pointer: copy the bytes. */
#define LOAD(variable, name)                         \
    do {                                             \
        void* address = dlsym(library, name);        \
        memcpy(&variable, &address, sizeof address); \
        if (!address) {                              \
            fprintf(stderr, "no entry %s\n", name);  \
            return 1;                                \
        }                                            \
    } while (0)

static int runSdlMain(void* library, const char* work, const char* trace) {
    IntOfArgs sdlMain;
    LOAD(sdlMain, "plimzo_sdl_main");
    char script[4096];
    snprintf(script, sizeof script, "%s/script.txt", work);
    FILE* out = fopen(script, "w");
    if (!out) return 1;
    for (int i = 0; i < kTapCount; ++i)
        fprintf(out, "%.3f tap %g %g\n", kTaps[i][0], kTaps[i][1], kTaps[i][2]);
    fprintf(out, "%.3f key back\n", kBackKeyAt);
    fclose(out);
    char* args[] = {"plimzo", "--seed", "5", "--script", script, "--trace", (char*)trace, NULL};
    int status = sdlMain(7, args);
    CHECK(status == 0, "plimzo_sdl_main gave %d", status);
    return 0;
}

/* Frames of 1/60 s up to `until` seconds of game time, then the rest exactly. */
static double playTo(IntOfSeconds advance, double now, double until) {
    while (now + 1.0 / 60 <= until) {
        CHECK(advance(1.0 / 60) == 0, "advance refused");
        now += 1.0 / 60;
    }
    if (until > now) CHECK(advance(until - now) == 0, "advance refused");
    return until > now ? until : now;
}

static int runMain1(void* library, const char* trace) {
    IntOfVoid main1;
    IntOfSize setScreenSize;
    IntOfSeconds advance;
    IntOfTouch touch;
    IntOfPath traceTo;
    VoidOfVoid pause;
    LOAD(main1, "plimzo_main1");
    LOAD(setScreenSize, "plimzo_set_screen_size");
    LOAD(advance, "plimzo_advance");
    LOAD(touch, "plimzo_touch");
    LOAD(traceTo, "plimzo_trace_to");
    LOAD(pause, "plimzo_pause");
    CHECK(setScreenSize(1136, 640) == 0, "screen size refused");
    CHECK(traceTo(trace) == 0, "trace file refused");
    CHECK(main1() == 0, "the embedded start failed");
    /* The title's music switch, turned off: a preference the next start must find. */
    double now = playTo(advance, 0, 2.0);
    CHECK(touch(0, 1, 986, 58) == 0, "touch-began refused");
    CHECK(touch(2, 1, 986, 58) == 0, "touch-ended refused");
    playTo(advance, now, 2.5);
    pause();
    CHECK(traceTo(NULL) == 0, "closing the trace");
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 4 || (strcmp(argv[2], "sdl") != 0 && strcmp(argv[2], "main1") != 0)) {
        fprintf(stderr, "usage: %s LIBRARY sdl|main1 WORK-FOLDER\n", argv[0]);
        return 2;
    }
    const char* work = argv[3];
    mkdir(work, 0700);
    /* SDL's per-user folder lies under XDG_DATA_HOME: a fresh one, so that no earlier run's
     * best score is there. */
    char home[4096];
    snprintf(home, sizeof home, "%s/data-%d", work, (int)getpid());
    mkdir(home, 0700);
    setenv("XDG_DATA_HOME", home, 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char trace[4096];
    snprintf(trace, sizeof trace, "%s/trace-%s.jsonl", work, argv[2]);
    /* A game that never ends its loop fails the test instead of holding it up. */
    alarm(90);

    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    const int sdl = strcmp(argv[2], "sdl") == 0;
    if ((sdl ? runSdlMain(library, work, trace) : runMain1(library, trace)) != 0) return 1;

    char* text = readFile(trace, NULL);
    CHECK(text != NULL, "no trace written");
    if (text && !sdl) {
        CHECK(countLines(text, "\"ev\":\"pref\"", "\"IsOnMusic\"") == 1, "the music switch kept");
    }
    if (text && sdl) {
        CHECK(countLines(text, "\"ev\":\"scene\"", "\"MainScene\"") == 2, "the title, twice");
        CHECK(countLines(text, "\"ev\":\"scene\"", "\"GameScene\"") == 1, "one run");
        CHECK(countLines(text, "\"ev\":\"died\"", NULL) == 1, "the run ended on a spike");
        CHECK(countLines(text, "\"ev\":\"panel\"", "\"OverLayer\"") >= 1, "the result panel");
        CHECK(countLines(text, "\"key\":\"highScore\"", "\"value\":1") == 1, "a best score of 1");
    }
    free(text);
    /* The best score (main1: the music switch) is in SDL's per-user file. */
    char command[8192];
    snprintf(command, sizeof command, "find '%s' -name prefs.dat", home);
    FILE* found = popen(command, "r");
    char path[4096] = "";
    if (found) {
        if (!fgets(path, sizeof path, found)) path[0] = '\0';
        pclose(found);
    }
    path[strcspn(path, "\n")] = '\0';
    CHECK(path[0] != '\0', "no preference file under %s", home);
    char* prefs = path[0] ? readFile(path, NULL) : NULL;
    if (prefs) {
        const char* wanted = sdl ? "\ni highScore 1\n" : "\nb IsOnMusic false\n";
        CHECK(strstr(prefs, wanted) != NULL, "%s is not in %s:\n%s", wanted + 1, path, prefs);
        free(prefs);
    }
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
