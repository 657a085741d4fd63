/*
 * Makes one PNG for each entry of the interface table. makeUiImages loads the whole table first,
 * then has paint choose a widget painter by the entry's kind and writes the result under the
 * entry's file name. An error in one entry is reported and counted, and the job fails only after
 * the rest have been tried.
 */
#include "tools/assetgen/UiImages.h"

#include "tools/assetgen/AssetError.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Console.h"
#include "tools/assetgen/UiTable.h"
#include "tools/assetgen/WidgetPainter.h"

namespace assetgen {

namespace {

// A colour of "blue" looks up "button.blue" for the face and "button.blue.dark" for the base, so a
// new colour needs both palette entries.
ButtonLook look(const Palette& pal, const UiEntry& e) {
    const std::string colour = e.get("colour", "blue");
    return {pal["button." + colour], pal["button." + colour + ".dark"],
            e.get("state") == "pressed"};
}

double textSize(const UiEntry& e) {
    const std::string size = e.get("size");
    // Without a size setting the letters take 42% of the height: 42 px on a button 100 px high. A
    // setting that is not a number throws, which fails just this entry.
    return size.empty() ? e.height * 0.42 : std::stod(size);
}

std::string paint(const Palette& pal, const UiEntry& e) {
    Canvas c(e.width, e.height);
    cairo_t* cr = c.cr();
    const std::string text = e.get("text");
    if (e.kind == "button") {
        paintButton(cr, pal, e.width, e.height, look(pal, e), text, textSize(e));
    } else if (e.kind == "round") {
        // The smaller side is the diameter, and the drawing starts at the top left, so an entry
        // that is not square keeps an empty strip. The painter takes its shading from the state
        // text, not from the look's pressed flag.
        paintRoundButton(cr, pal, std::min(e.width, e.height), look(pal, e), e.get("icon"),
                         e.get("state", "on"));
    } else if (e.kind == "panel") {
        paintPanel(cr, pal, e.width, e.height, text);
    } else if (e.kind == "score-panel") {
        paintScorePanel(cr, pal, e.width, e.height, text);
    } else if (e.kind == "rank-panel") {
        paintRankPanel(cr, pal, e.width, e.height, text);
    } else if (e.kind == "name-panel") {
        paintNamePanel(cr, pal, e.width, e.height, text);
    } else if (e.kind == "field") {
        paintField(cr, pal, e.width, e.height);
    } else if (e.kind == "row") {
        paintRow(cr, pal, e.width, e.height, e.get("tint") == "dark");
    } else if (e.kind == "toast") {
        paintToast(cr, pal, e.width, e.height);
    } else {
        throw AssetError("no kind '" + e.kind + "'");
    }
    return c.png();
}

}  // namespace

void makeUiImages(const JobContext& context) {
    // This sits outside the try below: a malformed line in the table ends the job before any image
    // is drawn.
    const std::vector<UiEntry> entries = loadUiTable(context.assetsDir / "ui.txt");
    int failed = 0;
    for (const UiEntry& e : entries) {
        try {
            // The image is complete before write is called, so an entry that fails to paint writes
            // nothing.
            context.out.write(e.file, paint(context.palette, e));
        } catch (const std::exception& error) {
            // One line for the damaged entry; the other images are still made.
            consoleLine("assetgen: " + e.where + ": " + e.file + ": " + error.what());
            ++failed;
        }
    }
    // Thrown after the loop so that the job still counts as failed although the good images have
    // been written.
    if (failed) throw AssetError(std::to_string(failed) + " interface images could not be made");
}

}  // namespace assetgen
