/*
 * Decides which drawing tool a lab uses and fills it during a lab load. labDrawingTool() prefers
 * the supplied source, then a tool that is global already, then one made here. The registered
 * parts and the quit release go through the same source, so a supplied tool is also emptied and
 * deleted by its own functions.
 */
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

LabDrawingToolSource &toolSource()
{
    static LabDrawingToolSource source;
    return source;
}

void resetLabDrawingTool()
{
    // A supplied reset takes over the whole step; clearImages() is then not called from here.
    if (toolSource().reset)
        toolSource().reset();
    else
        labDrawingTool()->clearImages();
}

void releaseLabDrawingTool()
{
    if (toolSource().release)
        toolSource().release();
    // Runs in either case, as a plain tool may have been made before the source was set; with none
    // made it does nothing.
    madeTool().reset();
}

} // namespace

void setLabDrawingToolSource(LabDrawingToolSource source)
{
    toolSource() = std::move(source);
}

jovTools::jovGraphicsTool *labDrawingTool()
{
    if (toolSource().tool)
        return toolSource().tool();
    if (jovTools::jovGraphicsTool::sGraphicsTool)
        return jovTools::jovGraphicsTool::sGraphicsTool;
    madeTool() = std::make_unique<jovTools::jovGraphicsTool>(true);
    return madeTool().get();
}

void installDrawToolParts()
{
    // The first function empties the tool before the second loads the fonts.
    LabParts::add({laborder::DrawTool, "draw tool", true, [](LabContext &) { resetLabDrawingTool(); },
                   [](LabContext &lab) {
                       jovTools::jovGraphicsTool *tool = labDrawingTool();
                       for (jovTools::jovXMLElement *root : lab.roots)
                           tool->loadFontsFromXML(root);
                   }});
    LabParts::add({laborder::LabImages, "lab images", true, {}, [](LabContext &lab) {
                       // The tool is looked up at each load and not at registration, so a source
                       // set later is still used.
                       jovTools::jovGraphicsTool *tool = labDrawingTool();
                       for (const auto &image : labcontent::labImages(lab)) {
                           // In the image folders, else relative to the module or the experiment.
                           if (!tool->loadImage(image.first, image.second)
                               && !tool->loadImage(lab.moduleFolder + "/" + image.first, image.second))
                               tool->loadImage(lab.experimentFolder() + "/" + image.first, image.second);
                       }
                   }});
    QuitReleases::add(quitorder::DrawTool, "draw tool", [] { releaseLabDrawingTool(); });
}

} // namespace vornik
