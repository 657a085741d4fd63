/* What the small C hosts of the embedded library share: a check that counts its failures,
 * a whole file read into memory, and a count of the lines holding two texts. */
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

#define CHECK(condition, ...)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            ++failures;                                                                   \
            fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #condition); \
            fprintf(stderr, __VA_ARGS__);                                                 \
            fputc('\n', stderr);                                                          \
        }                                                                                 \
    } while (0)

/* The whole file, NUL-terminated (its length in *size when size is given); NULL when it
 * cannot be read. The caller frees it. */
static char* readFile(const char* path, size_t* size) {
    FILE* file = fopen(path, "rb");
    if (!file) return NULL;
    fseek(file, 0, SEEK_END);
    long length = ftell(file);
    fseek(file, 0, SEEK_SET);
    char* bytes = malloc((size_t)length + 1);
    if (bytes && fread(bytes, 1, (size_t)length, file) != (size_t)length) {
        free(bytes);
        bytes = NULL;
    }
    fclose(file);
    if (bytes) bytes[length] = '\0';
    if (size) *size = (size_t)length;
    return bytes;
}

/* Lines of `text` holding `first`, and `second` too unless it is NULL; lines of 8 KiB or more
 * are not looked at. */
static int countLines(const char* text, const char* first, const char* second) {
    int count = 0;
    for (const char* line = text; line && *line;) {
        const char* end = strchr(line, '\n');
        size_t length = end ? (size_t)(end - line) : strlen(line);
        char buffer[8192];
        if (length < sizeof buffer) {
            memcpy(buffer, line, length);
            buffer[length] = '\0';
            if (strstr(buffer, first) && (!second || strstr(buffer, second))) ++count;
        }
        line = end ? end + 1 : NULL;
    }
    return count;
}
