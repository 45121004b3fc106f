#pragma once
// The lab's tab view ("TabView" in the interface description): the toolkit's
// tab view whose pages are made by the interface loader, so any element the
// description knows can describe a page. Its description adds, after the
// toolkit's settings:
//   Tab        (repeatable) "TemplateId", "Label", "ViewId": a page; the view
//              with that ViewId when one exists, else one made from the template
//   ActiveTab  the tab shown first: a number is an index (from 0), any other
//              text a tab label or page id
// Saved as "TabView" with "ActiveTab" holding the active index.
// Main thread only.

#include "jovTools/ui/jovTabView.h"

namespace vornik {

class TabView : public jovTools::jovTabView
{
public:
    TabView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);

    void configureWithXML(jovTools::jovXMLElement *element) override;
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;
    jovTools::jovString getViewableSaveType() override;
    // The page the interface loader builds under this tab view; null when it
    // builds none.
    jovTools::jovViewable *createViewFromXml(jovTools::jovXMLElement *element) override;
};

} // namespace vornik
