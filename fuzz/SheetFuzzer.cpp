// Sprite-sheet descriptions: any bytes give frames with sane numbers, or one reason.
#include "FuzzSupport.h"

#include "engine/render/SheetDescription.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietConsole();
    std::string error;
    std::vector<std::string> skipped;
    auto frames = engine::SheetDescription::parse(fuzzing::bytes(data, size), error, skipped);
    if (!frames) {
        if (error.empty()) fuzzing::broken("a refusal without a reason");
        return 0;
    }
    for (const auto& f : *frames) {
        for (double v : {f.rect.x, f.rect.y, f.rect.width, f.rect.height, f.offset.x, f.offset.y,
                         f.sourceSize.width, f.sourceSize.height}) {
            // NaN needs the isfinite test, because it compares false with any bound. With each
            // value at most 1048576 in size, the four added below stay within 4194304 and fit an
            // int.
            if (!std::isfinite(v) || std::fabs(v) > (1 << 20)) fuzzing::broken("a wild number");
        }
        // Only sizes must not be negative; x, y and the offsets may be, as a position or shift can
        // point either way.
        if (f.rect.width < 0 || f.rect.height < 0 || f.sourceSize.width < 0 ||
            f.sourceSize.height < 0)
            fuzzing::broken("a negative size");
        // What the renderer does with a frame: whole pixels.
        volatile int pixels =
            static_cast<int>(f.rect.x + f.rect.width) + static_cast<int>(f.rect.y + f.rect.height);
        (void)pixels;
    }
    return 0;
}
