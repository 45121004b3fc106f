/*
 * Builds a tab view from its description: pages are added first and the active tab is chosen
 * afterwards, since an index, label or page id can only be resolved once the tabs exist. Pages
 * described in XML are handed to the interface loader, and saving writes the active index in a
 * form that configuring reads back.
 */
#include "ui/shell/TabView.h"

#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

TabView::TabView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovXMLElement *element)
    : jovTabView(parent, tool, nullptr)
{
    // The base was given no element, so configuring happens here, where virtual calls already
    // reach this class's overrides.
    TabView::configureWithXML(element);
}

void TabView::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovTabView::configureWithXML(element);
    for (jovXMLElement *tab : element->getChildren(jovString("Tab"))) {
        const jovString templateId = tab->getChildValue("TemplateId");
        const jovString label = tab->getChildValue("Label");
        const jovString viewId = tab->getChildValue("ViewId");
        if (jovTools::jovViewable *existing = getViewableForId(viewId))
            addTab(existing, label);
        else
            addTabFromTemplate(templateId, label, viewId);
    }
    if (jovXMLElement *active = element->getFirstChild("ActiveTab")) {
        const jovString value = active->getValue(false);
        bool isNumber = false;
        const double index = value.ToDouble(&isNumber);
        // A number takes precedence over a label: "2" picks index 2 even if another tab is
        // labelled "2". Fractions are cut, so "1.7" picks 1.
        if (isNumber) {
            activateTab(int(index));
        } else {
            // The tab whose label or page names it.
            for (int i = 0; i < getTabCount(); ++i) {
                if (getTabButtons()[size_t(i)]->getLabel() == value || getPages()[size_t(i)]->getViewId() == value) {
                    activateTab(i);
                    // The first match wins; without one the active tab stays as it was.
                    break;
                }
            }
        }
    }
}

void TabView::saveViewableSubclassData(jovXMLElement *element, jovTools::jovSavedImages *)
{
    if (element)
        element->addElement(new jovXMLElement(jovString("ActiveTab"), jovString::stringFromInt(getActiveIndex())));
}

jovString TabView::getViewableSaveType()
{
    return "TabView";
}

jovTools::jovViewable *TabView::createViewFromXml(jovXMLElement *element)
{
    InterfaceLoader loader(this, dynamic_cast<DrawTool *>(getDrawTool()));
    return loader.loadViewable(element);
}

} // namespace vornik
