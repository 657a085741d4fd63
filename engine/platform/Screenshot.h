// Screenshots of the running scene with SDL's software renderer: no window and no display
// needed.
#pragma once

#include <string>

struct SDL_Surface;

namespace engine {

// Sets the visible size by the fixed-width rule for `width` x `height` pixels, draws the
// running scene into an image of that size and writes it as a PNG. False (with one console
// line) when the image cannot be made or written.
bool renderScreenshot(const std::string& pngPath, int width, int height);

// The same drawing into a new RGBA32 surface that the caller frees (null, with one console
// line, on failure). `batches`, when given, receives the number of draw calls it took.
SDL_Surface* renderToSurface(int width, int height, int* batches = nullptr);

}  // namespace engine
