#include "app/lab/DrawToolParts.h"

#include "app/lab/LabParts.h"
#include "app/runtime/QuitReleases.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

#include <memory>

namespace vornik {

namespace {

std::unique_ptr<jovTools::jovGraphicsTool> &madeTool()
{
    static std::unique_ptr<jovTools::jovGraphicsTool> tool;
    return tool;
}

} // namespace

jovTools::jovGraphicsTool *labDrawingTool()
{
    if (jovTools::jovGraphicsTool::sGraphicsTool)
        return jovTools::jovGraphicsTool::sGraphicsTool;
    madeTool() = std::make_unique<jovTools::jovGraphicsTool>(true);
    return madeTool().get();
}

void installDrawToolParts()
{
    LabParts::add({laborder::DrawTool, "draw tool", true, [](LabContext &) { labDrawingTool()->clearImages(); },
                   [](LabContext &lab) {
                       jovTools::jovGraphicsTool *tool = labDrawingTool();
                       for (jovTools::jovXMLElement *root : lab.roots)
                           tool->loadFontsFromXML(root);
                   }});
    LabParts::add({laborder::LabImages, "lab images", true, {}, [](LabContext &lab) {
                       jovTools::jovGraphicsTool *tool = labDrawingTool();
                       for (const auto &image : labcontent::labImages(lab))
                           tool->loadImage(image.first, image.second);
                   }});
    QuitReleases::add(quitorder::DrawTool, "draw tool", [] { madeTool().reset(); });
}

} // namespace vornik
