// Image files: the header's declared size is read from any bytes without a crash, a file's
// chunks or segments are checked without a crash, and a file within the limits decodes to
// exactly that size or is refused.
#include "FuzzSupport.h"

#include "engine/render/Image.h"
#include "engine/render/ImageHeader.h"
#include "engine/render/JpegCheck.h"
#include "engine/render/PngCheck.h"

#include <SDL.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietConsole();
    const std::string bytes = fuzzing::bytes(data, size);
    std::string error;
    auto header = engine::ImageHeader::read(bytes, error);
    if (!header && error.empty()) fuzzing::broken("a refusal without a reason");
    if (header) {
        // Read for any bytes past a readable header, as the image cache does.
        if (std::string_view(header->format) == "PNG")
            engine::PngCheck::holdsTogether(bytes);
        else
            engine::JpegCheck::holdsTogether(bytes);
    }
    SDL_Surface* surface = engine::decodeImage(bytes, "fuzz.png");
    if (surface) {
        if (!header || !header->withinLimits()) fuzzing::broken("decoded past the header check");
        if (surface->w != header->width || surface->h != header->height)
            fuzzing::broken("decoded to another size than declared");
        SDL_FreeSurface(surface);
    }
    return 0;
}
