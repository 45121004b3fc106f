/*
 * Connects the lab's single DrawTool to lab loading. Three callbacks let the runtime fetch,
 * initialise and release the tool, and a lab part first empties its per-model settings, then
 * configures it from the interface description.
 */
#include "ui/landscape/LabDrawToolConnection.h"

#include "app/lab/DrawToolParts.h"
#include "app/lab/LabParts.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/DrawTool.h"


using jovTools::jovGraphicsTool;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

void installLabDrawTool()
{
    setLabDrawingToolSource({[]() -> jovGraphicsTool * { return DrawTool::getDrawTool(); },
                             [] { DrawTool::init(); }, [] { DrawTool::release(); }});

    LabParts::add({laborder::DrawToolTraits, "draw tool traits", true,
                   [](LabContext &) {
                       DrawTool *tool = DrawTool::getDrawTool();
                       tool->clearTraitCodes();
                       tool->clearSpeciesDrawOrders();
                       // The models of the lab before are gone: so are their headings.
                       tool->clearOrientationTraits();
                   },
                   [](LabContext &lab) {
                       DrawTool *tool = DrawTool::getDrawTool();
                       // The file list may be shorter than the root list: with three roots and two
                       // files, the third root is configured with an empty file name.
                       for (size_t i = 0; i < lab.roots.size(); ++i)
                           tool->configureWithXML(lab.roots[i], i < lab.files.size() ? lab.files[i] : jovString());
                   }});
}

} // namespace vornik
