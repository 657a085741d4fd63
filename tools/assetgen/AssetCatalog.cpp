/*
 * Ties the name of each generation job to the function that carries it out. Building the list
 * makes no asset: an entry holds a callable, and work starts when a caller runs it with a
 * JobContext.
 */
#include "tools/assetgen/AssetCatalog.h"

#include "tools/assetgen/BeltSheets.h"
#include "tools/assetgen/BitmapFont.h"
#include "tools/assetgen/BloodSheets.h"
#include "tools/assetgen/PropImages.h"
#include "tools/assetgen/PursuerSheet.h"
#include "tools/assetgen/RunnerSheets.h"
#include "tools/assetgen/SceneryImages.h"
#include "tools/assetgen/SkullSheet.h"
#include "tools/assetgen/SoundFiles.h"
#include "tools/assetgen/SpinnerSheet.h"
#include "tools/assetgen/TitleImage.h"
#include "tools/assetgen/UiImages.h"

namespace assetgen {

// The makers of sheets, images and the font take just the context, so they are listed by name.
// makeSound also needs to know which sound to make, so a small lambda per sound supplies that
// name. None of them captures anything, so the returned list depends on no local state.
std::vector<Job> allJobs() {
    return {
        // The two loops take longest: start them first.
        {"main.mp3", [](const JobContext& c) { makeSound(c, "main"); }},
        {"back.mp3", [](const JobContext& c) { makeSound(c, "back"); }},
        {"hurt.mp3", [](const JobContext& c) { makeSound(c, "hurt"); }},
        {"click.mp3", [](const JobContext& c) { makeSound(c, "click"); }},
        {"yindiantiao", makeJumpSheet},
        {"wushi", makePursuerSheet},
        {"yidianshache", makeBrakeSheet},
        {"yidianqianpao", makeStrollSheet},
        {"yidianqianchong", makeRunSheet},
        {"kulou", makeSkullSheet},
        {"xueyepenjian", makeSplashSheet},
        {"xue", makeBloodSheet},
        {"jiasu", makeFastBeltSheet},
        {"jiansu", makeSlowBeltSheet},
        {"loading", makeSpinnerSheet},
        {"props", makePropImages},
        {"bands", makeBandImages},
        {"sky", makeSkyImages},
        {"ground", makeGroundImage},
        {"ui", makeUiImages},
        {"title", makeTitleImage},
        {"font", makeBitmapFont},
    };
}

}  // namespace assetgen
