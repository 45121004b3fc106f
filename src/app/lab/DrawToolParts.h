#pragma once
// The drawing tool's share of a lab load, both only with a window:
//  - "draw tool" empties the lab drawing tool's images and loads the "Font"
//    elements of every interface description root into its font table;
//  - "lab images" loads each image the lab names ("Image" of "LabImages"
//    with "Name" and "File") into it.
// The lab drawing tool is the global drawing tool. When no tool has been
// made global yet, one is made here on first use and released at quit.

namespace jovTools {
class jovGraphicsTool;
}

namespace vornik {

jovTools::jovGraphicsTool *labDrawingTool();

// Registers the two lab parts and the release of a tool made here.
void installDrawToolParts();

} // namespace vornik
