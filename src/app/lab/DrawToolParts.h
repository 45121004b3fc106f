#pragma once
// The drawing tool's share of a lab load, both only with a window:
//  - "draw tool" empties the lab drawing tool's images and loads the "Font"
//    elements of every interface description root into its font table;
//  - "lab images" loads each image the lab names ("Image" of "LabImages"
//    with "Name" and "File") into it, the file found in the lab's image
//    folders, else relative to the module's or the experiment's folder.
// The lab drawing tool is the global drawing tool. The lab interface supplies
// its own tool through setLabDrawingToolSource; until it does, a plain global
// tool is made here on first use (unless one is global already) and released
// at quit.

#include <functional>

namespace jovTools {
class jovGraphicsTool;
}

namespace vornik {

// The lab's own drawing tool, as the lab interface supplies it. Each entry may
// be empty, which keeps the plain behaviour for that step.
struct LabDrawingToolSource
{
    // The tool, made on first use.
    std::function<jovTools::jovGraphicsTool *()> tool;
    // At each lab load: empties its images and whatever else it keeps for a lab.
    std::function<void()> reset;
    // At quit: deletes it.
    std::function<void()> release;
};

// Installs the source; an empty source restores the plain tool.
void setLabDrawingToolSource(LabDrawingToolSource source);

jovTools::jovGraphicsTool *labDrawingTool();

// Registers the two lab parts and the release of the lab drawing tool.
void installDrawToolParts();

} // namespace vornik
