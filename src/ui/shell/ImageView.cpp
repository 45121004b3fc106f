/*
 * Turns a description that names one image into a panel showing it. configureWithXML looks the
 * image up in the drawing tool, writes an image entry and missing sizes into the description, and
 * only then passes it to the panel, which therefore reads the completed form.
 */
#include "ui/shell/ImageView.h"

#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QImage>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;
using jovTools::elementreading::addChild;
using jovTools::elementreading::firstChild;

ImageView::ImageView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovXMLElement *element)
    : InterfacePanel(parent, nullptr, nullptr)
{
    addViewableType("ImageView");
    // Must precede configureWithXML, which gets its image through getDrawTool(); the base was
    // built with a null tool.
    setDrawTool(tool);
    ImageView::configureWithXML(element);
    showViewable(true);
}

ImageView::~ImageView() = default;

void ImageView::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    const jovString name = element->getChildValue("ImageName");
    jovTools::jovGraphicsTool *tool = getDrawTool();
    mImage = tool && !name.IsEmpty() ? tool->getImage(name) : nullptr;
    if (mImage) {
        const jovString width = jovString::stringFromInt(mImage->width());
        const jovString height = jovString::stringFromInt(mImage->height());
        jovXMLElement *image = addChild(element, "Image");
        addChild(image, "ImageName", name);
        addChild(image, "ImageFillsView", "true");
        if (jovXMLElement *screenRect = firstChild(element, "ScreenRect")) {
            // A size is added only where a start is given without an end or extent: an image 64
            // wide with MinX 10 gets Width 64 and so spans 10 to 74.
            if (firstChild(screenRect, "MinX") && !firstChild(screenRect, "MaxX") && !firstChild(screenRect, "Width"))
                addChild(screenRect, "Width", width);
            if (firstChild(screenRect, "MinY") && !firstChild(screenRect, "MaxY")
                && !firstChild(screenRect, "Height"))
                addChild(screenRect, "Height", height);
        } else {
            screenRect = addChild(element, "ScreenRect");
            addChild(screenRect, "MinX", "0");
            addChild(screenRect, "MinY", "0");
            addChild(screenRect, "Width", width);
            addChild(screenRect, "Height", height);
        }
    }
    // Runs without an image too, so the panel's other keys still apply.
    InterfacePanel::configureWithXML(element);
}

} // namespace vornik
