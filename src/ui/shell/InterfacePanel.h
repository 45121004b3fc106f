#pragma once
// The containers of a lab's interface description:
//  - InterfacePanel ("InterfacePanel"): a drawn view that lays its children
//    out in a box or as a stack of pages and builds them through the
//    interface loader; with a ViewId it keeps a "RadioPanelGroup" name;
//  - MainInterfacePanel: the main window's central panel, the screen's size
//    when the property "fullscreen" is set;
//  - FixedAspectView ("FixedAspectView", and the wrapper of any element whose
//    size policy is "ExpandAspect"): keeps its one child centred at the
//    width-to-height ratio of its own configured rectangle, and expands in
//    its parent's layout.
// Main thread only.

#include "jovTools/text/jovString.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/jovView.h"
#include "ui/shell/InfoViewParent.h"

#include <memory>

namespace vornik {

class InterfacePanel : public jovTools::jovView, public AbstractInterfacePanel, public InfoViewParent
{
public:
    // A visible panel under the parent, configured from the element (its
    // children built) at once.
    InterfacePanel(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~InterfacePanel() override;

    // The view's settings, the child layout and children; the panel never
    // shrinks below the size it was given; "RadioPanelGroup" with a ViewId.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    // "RadioPanelGroup" when the panel has a group.
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;
    jovTools::jovString getViewableSaveType() override;
    // A stack gives every child the whole client rectangle.
    void onResize() override;

    const jovTools::jovString &getRadioPanelGroup() const { return mRadioPanelGroup; }

private:
    jovTools::jovString mRadioPanelGroup;
};

class MainInterfacePanel : public InterfacePanel
{
public:
    MainInterfacePanel(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                       jovTools::jovXMLElement *element);

    // The panel's configuration; with "fullscreen" exactly the primary
    // screen's size at the origin.
    void configureWithXML(jovTools::jovXMLElement *element) override;

protected:
    // Only the drawn view's own resize handling.
    void resizeEvent(QResizeEvent *event) override;
};

class FixedAspectView : public InterfacePanel
{
public:
    // The panel built from the element (its child made); transparent; the
    // ratio of its rectangle is kept from now on.
    FixedAspectView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~FixedAspectView() override;

    // The child centred at the ratio, then the panel's resize handling.
    void onResize() override;

    jovTools::jovViewable *getChild() const { return mChild; }
    // The description the view was made from, when the view owns it (the
    // loader's aspect wrapper).
    void adoptElement(std::unique_ptr<jovTools::jovXMLElement> element);

private:
    // Centred at the ratio in the client rectangle (all of it without a ratio).
    void placeChild();

    jovTools::jovViewable *mChild = nullptr;
    std::unique_ptr<jovTools::jovXMLElement> mOwnedElement;
};

} // namespace vornik
