// The preference file: any bytes decode to entries without a crash, and entries always come
// back unchanged through encode and decode (the round trip), with the same bytes again.
#include "FuzzSupport.h"

#include "engine/core/Application.h"
#include "engine/storage/PreferenceFile.h"

namespace {
// The corpus holds files the game wrote: read them under the game's magic text.
const bool described = [] {
    engine::AppDescription d;
    d.preferenceMagic = "plimzo-prefs ";
    engine::Application::describe(d);
    return true;
}();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietConsole();
    using engine::PreferenceFile;
    auto decoded = PreferenceFile::decode(fuzzing::bytes(data, size));
    const std::string encoded = PreferenceFile::encode(decoded.entries);
    auto again = PreferenceFile::decode(encoded);
    if (!again.damage.empty()) fuzzing::broken("an encoded file reads as damaged");
    if (again.entries != decoded.entries) fuzzing::broken("the round trip changed the entries");
    if (PreferenceFile::encode(again.entries) != encoded)
        fuzzing::broken("the round trip changed the bytes");
    // (A sound file need not encode to its own bytes: the reader also takes spellings the
    // writer never makes, such as "042" or an upper-case checksum, and means the same.)
    return 0;
}
