#include "ui/landscape/LabDrawToolConnection.h"

#include "app/lab/DrawToolParts.h"
#include "app/lab/LabParts.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/DrawTool.h"


#include <cstdio>

using jovTools::jovGraphicsTool;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

// In development mode, one line when the lab holds trait codes, which nothing
// reads yet.
void noteUnreadTraitCodes(const LabContext &lab)
{
    if (!jovTools::jovProperty::getPropertyValueAsBool("dev.mode"))
        return;
    for (jovXMLElement *root : lab.roots) {
        if (root && root->getFirstChild("DrawTraitCodes")) {
            std::fputs("Lab loading: \"DrawTraitCodes\" skipped, nothing reads it yet\n", stdout);
            std::fflush(stdout);
            return;
        }
    }
}

} // namespace

void installLabDrawTool()
{
    setLabDrawingToolSource({[]() -> jovGraphicsTool * { return DrawTool::getDrawTool(); },
                             [] { DrawTool::init(); }, [] { DrawTool::release(); }});

    LabParts::add({laborder::DrawToolTraits, "draw tool traits", true,
                   [](LabContext &) {
                       DrawTool *tool = DrawTool::getDrawTool();
                       tool->clearTraitCodes();
                       tool->clearSpeciesDrawOrders();
                   },
                   [](LabContext &lab) {
                       DrawTool *tool = DrawTool::getDrawTool();
                       for (jovXMLElement *root : lab.roots)
                           tool->configureWithXML(root);
                       noteUnreadTraitCodes(lab);
                   }});
}

} // namespace vornik
