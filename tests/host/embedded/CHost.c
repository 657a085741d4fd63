/* A small C host of the embedded library: loads it with dlopen, checks that it exports its
 * entries and nothing else, and plays the scripted flow headless (loading screen, title, a
 * run paused five times until the advert, the app sent to the background and back), reading
 * what happened from the library's trace and console.
 *
 * Usage: plimzo_c_host LIBRARY TRACE-FILE (run from the repository root, where res/ is). */
#include <dlfcn.h>
#include <elf.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "HostCheck.h"

/* In the order of strcmp. JNI_OnLoad is there when the library was built with the JNI bridge. */
static const char* const kEntries[] = {
#ifdef PLIMZO_WITH_JNI
    "JNI_OnLoad",
#endif
    "plimzo_advance",  "plimzo_back_key",        "plimzo_main1", "plimzo_pause",    "plimzo_resume",
    "plimzo_sdl_main", "plimzo_set_screen_size", "plimzo_touch", "plimzo_trace_to",
};
enum { kEntryCount = sizeof kEntries / sizeof kEntries[0] };

/* The names of the defined global and weak symbols of the file's dynamic symbol table. */
static int exportedNames(const char* path, const char** names, int capacity) {
    size_t size = 0;
    char* image = readFile(path, &size);
    if (!image || size < sizeof(Elf64_Ehdr)) return -1;
    const Elf64_Ehdr* header = (const Elf64_Ehdr*)image;
    if (memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64)
        return -1;
    const Elf64_Shdr* sections = (const Elf64_Shdr*)(image + header->e_shoff);
    int count = 0;
    for (int s = 0; s < header->e_shnum; ++s) {
        if (sections[s].sh_type != SHT_DYNSYM) continue;
        const Elf64_Sym* symbols = (const Elf64_Sym*)(image + sections[s].sh_offset);
        const char* strings = image + sections[sections[s].sh_link].sh_offset;
        size_t total = sections[s].sh_size / sizeof(Elf64_Sym);
        for (size_t i = 1; i < total; ++i) {
            int binding = ELF64_ST_BIND(symbols[i].st_info);
            if (symbols[i].st_shndx == SHN_UNDEF) continue;
            if (binding != STB_GLOBAL && binding != STB_WEAK) continue;
            if (count < capacity) names[count] = strdup(strings + symbols[i].st_name);
            ++count;
        }
    }
    free(image);
    return count;
}

static int byName(const void* a, const void* b) {
    return strcmp(*(const char* const*)a, *(const char* const*)b);
}

static void checkExports(const char* library) {
    const char* names[64];
    int count = exportedNames(library, names, 64);
    CHECK(count == kEntryCount, "%d exported symbols, %d entries expected", count, kEntryCount);
    if (count <= 0 || count > 64) return;
    qsort(names, (size_t)count, sizeof names[0], byName);
    for (int i = 0; i < count && i < kEntryCount; ++i)
        CHECK(strcmp(names[i], kEntries[i]) == 0, "export %d is %s, %s expected", i, names[i],
              kEntries[i]);
    for (int i = 0; i < count; ++i) free((void*)names[i]);
}

typedef int (*IntOfVoid)(void);
typedef int (*IntOfSize)(int, int);
typedef int (*IntOfSeconds)(double);
typedef int (*IntOfTouch)(int, int, double, double);
typedef int (*IntOfPath)(const char*);
typedef void (*VoidOfVoid)(void);

static struct {
    IntOfVoid main1;
    IntOfSize setScreenSize;
    IntOfSeconds advance;
    IntOfTouch touch;
    IntOfPath traceTo;
    VoidOfVoid pause;
    VoidOfVoid resume;
} game;

/* Frames of 1/60 s, as a phone's display would give them. */
static void play(double seconds) {
    int frames = (int)(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) CHECK(game.advance(1.0 / 60) == 0, "advance refused");
}

static void tap(double x, double y) {
    CHECK(game.touch(0, 1, x, y) == 0, "touch-began refused");
    CHECK(game.touch(2, 1, x, y) == 0, "touch-ended refused");
}

static void* pauseFromAnotherThread(void* unused) {
    (void)unused;
    game.pause();
    return NULL;
}

/* The "t" of the first trace line holding both texts, or -1. */
static double timeOf(const char* text, const char* first, const char* second) {
    for (const char* line = text; line && *line;) {
        const char* end = strchr(line, '\n');
        size_t length = end ? (size_t)(end - line) : strlen(line);
        char buffer[4096];
        if (length < sizeof buffer) {
            memcpy(buffer, line, length);
            buffer[length] = '\0';
            const char* t = strstr(buffer, "\"t\":");
            if (t && strstr(buffer, first) && (!second || strstr(buffer, second)))
                return atof(t + 4);
        }
        line = end ? end + 1 : NULL;
    }
    return -1;
}

/* ISO C has no conversion from dlsym's object pointer to a function pointer: copy the bytes. */
#define LOAD(field, name)                              \
    do {                                               \
        void* address = dlsym(library, name);          \
        memcpy(&game.field, &address, sizeof address); \
    } while (0)

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s LIBRARY TRACE-FILE\n", argv[0]);
        return 2;
    }
    checkExports(argv[1]);

    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    LOAD(main1, "plimzo_main1");
    LOAD(setScreenSize, "plimzo_set_screen_size");
    LOAD(advance, "plimzo_advance");
    LOAD(touch, "plimzo_touch");
    LOAD(traceTo, "plimzo_trace_to");
    LOAD(pause, "plimzo_pause");
    LOAD(resume, "plimzo_resume");
    if (!game.main1 || !game.setScreenSize || !game.advance || !game.touch || !game.traceTo ||
        !game.pause || !game.resume) {
        fprintf(stderr, "an entry is missing\n");
        return 1;
    }

    /* Bad arguments are refused and change nothing. */
    CHECK(game.setScreenSize(0, 640) == -1, "a zero width accepted");
    CHECK(game.advance(-1) == -1, "a negative time accepted");
    CHECK(game.advance(0.0 / 0.0) == -1, "NaN accepted");
    CHECK(game.advance(1e9) == -1, "a time of years accepted");
    CHECK(game.touch(7, 1, 0, 0) == -1, "an unknown phase accepted");

    CHECK(game.setScreenSize(1136, 640) == 0, "screen size refused");
    CHECK(game.traceTo(argv[2]) == 0, "trace file refused");
    CHECK(game.main1() == 0, "the embedded start failed");
    play(1.5);     /* the loading screen's second, then the title */
    tap(852, 360); /* start */
    play(0.5);
    for (int pauses = 1; pauses <= 5; ++pauses) {
        tap(70, 640 - 60); /* pause */
        play(0.5);
        tap(568, 400); /* resume */
        play(0.5);
    }
    /* The app goes to the background from another thread: it takes effect at the next frame,
     * and then no time passes until it comes back. */
    pthread_t other;
    pthread_create(&other, NULL, pauseFromAnotherThread, NULL);
    pthread_join(other, NULL);
    play(2.0);
    game.resume();
    play(0.25); /* the runner, never jumping, meets its first spike after about 2 s of running */
    CHECK(game.traceTo(NULL) == 0, "closing the trace");

    char* trace = readFile(argv[2], NULL);
    CHECK(trace != NULL, "no trace written");
    if (trace) {
        CHECK(countLines(trace, "\"ev\":\"scene\"", "\"LoadScene\"") == 1, "one loading screen");
        CHECK(countLines(trace, "\"ev\":\"scene\"", "\"MainScene\"") == 1, "one title screen");
        CHECK(countLines(trace, "\"ev\":\"scene\"", "\"GameScene\"") == 1, "one run");
        CHECK(timeOf(trace, "\"MainScene\"", NULL) >= 1.0, "the title came before 1 s");
        CHECK(countLines(trace, "\"ev\":\"host\"", "\"getIsShowAds\"") == 1, "getIsShowAds once");
        CHECK(countLines(trace, "\"ev\":\"host\"", "\"getGamePath\"") == 1, "getGamePath once");
        CHECK(countLines(trace, "\"ev\":\"host\"", "\"showCutAds\"") == 1,
              "the fifth pause reaches the host's advert, the first four only count");
        CHECK(countLines(trace, "\"ev\":\"panel\"", "\"PauseLayer\"") >= 5, "five pause panels");
        CHECK(timeOf(trace, "\"showCutAds\"", NULL) > timeOf(trace, "\"PauseLayer\"", NULL),
              "the advert came with a later panel than the first");
        CHECK(countLines(trace, "\"ev\":\"died\"", NULL) == 0, "the runner died in the flow");
        double paused = timeOf(trace, "\"audio\"", "\"pauseMusic\"");
        double resumed = timeOf(trace, "\"audio\"", "\"resumeMusic\"");
        CHECK(paused > 0 && resumed == paused,
              "the clock stood while in the background (paused at %f, resumed at %f)", paused,
              resumed);
        free(trace);
    }
    /* No dlclose: a host keeps the game's library for the life of the process. */
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
