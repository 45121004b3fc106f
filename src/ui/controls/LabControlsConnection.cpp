/*
 * Registers the makers that turn XML elements into lab controls, and wires up the rest of the
 * control layer. installLabControls registers the makers and the command groups, then installs a
 * LabControlViews object that passes unanswered questions on to its base class, and last adds the
 * "menus" part, which runs later with a LabContext. Several element names share one maker, which
 * is not told the name it was called for.
 */
#include "ui/controls/LabControlsConnection.h"

#include "ui/commands/ControlCommands.h"
#include "ui/commands/MessageCommands.h"
#include "ui/commands/TabCommands.h"
#include "ui/commands/LandscapeCommands.h"
#include "ui/commands/ViewCommands.h"

#include "app/lab/LabParts.h"
#include "app/models/ModelCommandViews.h"
#include "jovTools/ui/jovViewable.h"
#include "ui/controls/ActionSlider.h"
#include "ui/controls/ActionTextEdits.h"
#include "ui/controls/ChoiceButtons.h"
#include "ui/controls/LabLabels.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"
#include "ui/shell/MainFrame.h"

#include <QApplication>

#include <memory>
#include <vector>

namespace vornik {

using jovTools::jovString;
using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace {

jovViewable *makeSlider(InterfaceLoader &loader, jovXMLElement *element)
{
    return new ActionSlider(loader.getParent(), loader.getDrawTool(), element);
}

jovViewable *makeTextChoice(InterfaceLoader &loader, jovXMLElement *element)
{
    // The constructor gets a null pointer and an empty string; the button's settings come from the
    // element through configureWithXML, so that call has to come before the button is returned.
    auto *button = new TextChoiceButton(loader.getParent(), loader.getDrawTool(), nullptr, jovString());
    button->configureWithXML(element);
    return button;
}

jovViewable *makeImageChoice(InterfaceLoader &loader, jovXMLElement *element)
{
    auto *button = new ImageChoiceButton(loader.getParent(), loader.getDrawTool(), nullptr, jovString());
    button->configureWithXML(element);
    return button;
}

jovViewable *makeTextEdit(InterfaceLoader &loader, jovXMLElement *element)
{
    return new ActionTextEdit(loader.getParent(), loader.getDrawTool(), element);
}

// Trait text edits by ViewId; every other question goes to the views
// installed before.
class LabControlViews : public ModelCommandViews
{
public:
    TraitEditAccess *findTraitTextEdit(const jovString &viewId) override
    {
        // The cast gives null for a null pointer and also for a view of another type; both cases
        // go on to the base class.
        if (auto *edit = dynamic_cast<TraitTextEdit *>(jovViewable::getViewableForId(viewId)))
            return edit->access();
        return ModelCommandViews::findTraitTextEdit(viewId);
    }
};

} // namespace

void registerControlViews()
{
    InterfaceLoader::registerView("ActionSlider", &makeSlider);
    InterfaceLoader::registerView("Slider", &makeSlider);
    InterfaceLoader::registerView("ActionChoiceButton", &makeTextChoice);
    InterfaceLoader::registerView("ChoiceButton", &makeTextChoice);
    InterfaceLoader::registerView("TextChoiceButton", &makeTextChoice);
    InterfaceLoader::registerView("ActionImageChoiceButton", &makeImageChoice);
    InterfaceLoader::registerView("ImageChoiceButton", &makeImageChoice);
    InterfaceLoader::registerView("ActionTextEdit", &makeTextEdit);
    InterfaceLoader::registerView("TextEdit", &makeTextEdit);
    // The cast makes the lambda return jovViewable *, as the named makers do, instead of the
    // derived pointer type that would be deduced.
    InterfaceLoader::registerView("ParameterTextEdit", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new ParameterTextEdit(loader.getParent(), loader.getDrawTool(), element));
    });
    // Gives null when the element's WidgetType is missing or unknown, unlike the makers above.
    InterfaceLoader::registerView("ZylWidget", [](InterfaceLoader &loader, jovXMLElement *element) {
        return jovWidget::createWidgetFromXML(loader.getParent(), loader.getDrawTool(), element);
    });
}

void installLabControls()
{
    registerControlViews();
    registerControlCommands();
    registerTabCommands();
    registerMessageCommands();
    registerViewCommands();
    registerLandscapeCommands();

    // Kept for the whole run; whatever was installed before answers the rest.
    static LabControlViews views;
    ModelCommandViews::install(&views);

    LabParts::add({laborder::Menus, "menus", true, {}, [](LabContext &lab) {
                       // The cast fails without an application object, and with one that is not a
                       // QApplication. The menus are then left alone and getMainFrame is not
                       // reached.
                       if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
                           return;
                       MainFrame *frame = MainFrame::getMainFrame();
                       // The old menus go first, so that the new ones are not added to them. The
                       // default menus are built when loadCustomMenus returns false.
                       frame->clearMenus();
                       if (!frame->loadCustomMenus(lab.roots))
                           frame->initDefaultMenus();
                   }});
}

} // namespace vornik
