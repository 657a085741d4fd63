/*
 * Reaches the system clipboard through SDL once its video subsystem is running; before that,
 * setting fails and reading gives an empty text.
 */
#include "engine/platform/Clipboard.h"

#include "engine/core/Console.h"

#include <SDL.h>

namespace engine {

bool Clipboard::setText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_SetClipboardText(text.c_str()) != 0) {
        Console::write(std::string("clipboard unavailable: ") +
                       (SDL_WasInit(SDL_INIT_VIDEO) == 0 ? "no window" : SDL_GetError()));
        return false;
    }
    return true;
}

std::string Clipboard::text() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL's text belongs to the caller, so it is copied and then freed.
    SDL_free(text);
    return out;
}

}  // namespace engine
