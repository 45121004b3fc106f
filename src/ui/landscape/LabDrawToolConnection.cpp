#include "ui/landscape/LabDrawToolConnection.h"

#include "app/lab/DrawToolParts.h"
#include "app/lab/LabParts.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/DrawTool.h"

#include <QFont>
#include <QImage>

#include <cstdio>

using jovTools::jovGraphicsTool;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

jovGraphicsTool *lookupTool()
{
    return jovGraphicsTool::sGraphicsTool ? jovGraphicsTool::sGraphicsTool : DrawTool::getDrawTool();
}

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

    jovTools::jovViewableServices &services = jovTools::jovViewable::services();
    services.findImage = [](jovGraphicsTool *tool, const jovString &name, QImage *image) {
        const QImage *found = (tool ? tool : lookupTool())->getImage(name);
        if (!found)
            return false;
        *image = *found;
        return true;
    };
    services.findFont = [](const jovString &name, QFont *font) {
        jovTools::jovFontConfig config;
        if (!lookupTool()->getFontConfig(name, &config))
            return false;
        *font = config.toNativeFont();
        return true;
    };
}

} // namespace vornik
