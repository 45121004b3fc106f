/*
 * Connects the utility library and the viewables to the window system and the drawing tool by
 * installing callbacks. They run later, when a position, an image or a font is asked for.
 */
#include "jovTools/ui/jovWidgetToolkit.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovLabel.h"
#include "jovTools/ui/jovNoteView.h"
#include "jovTools/ui/jovViewable.h"

#include <QCursor>
#include <QFont>
#include <QImage>

namespace jovTools {

void jovWidgetToolkit::install()
{
    jovMouse::setPositionSource([] { return jovPosition(QCursor::pos()); });

    jovViewableServices &services = jovViewable::services();
    services.findImage = [](jovGraphicsTool *tool, const jovString &name, QImage *image) {
        // The global tool is looked up at each call, so it may be created or replaced after
        // install().
        if (!tool)
            tool = jovGraphicsTool::sGraphicsTool;
        const QImage *found = tool ? tool->getImage(name) : nullptr;
        if (!found)
            return false;
        // A null image pointer only asks whether the name exists.
        if (image)
            *image = *found;
        return true;
    };
    services.findFont = [](const jovString &name, QFont *font) {
        jovFontConfig config;
        // Without a global tool the answer is false and the caller's font stays unchanged.
        if (!jovGraphicsTool::sGraphicsTool || !jovGraphicsTool::sGraphicsTool->getFontConfig(name, &config))
            return false;
        if (font)
            *font = config.toNativeFont();
        return true;
    };

    // Labels and notes on views: "Create Text Label", "Create Note",
    // pasting, and the "FlexLabel", "Note" and "DefaultNote" elements.
    jovLabel::installMakers();
    jovNoteView::installMakers();
}

} // namespace jovTools
