#pragma once
// What every container of a lab's interface shares: it lays its children out
// in a box (left to right, right to left, top to bottom, bottom to top) or as
// a stack of pages, and it builds its children from its own description.
// Mixed into the lab's panels, buttons and the other container views.
//
// The panel knows the layout; building a child view from an element is the
// lab interface's business (its interface loader, far above this library),
// reached through the child builder installed at start-up. Without one no
// child is built.
//
// Description read from the panel's element:
//   Layout > ChildLayout     present: the children are arranged; absent: they
//                            keep their own rectangles
//   ChildLayout > Direction  first letter, any case: d top to bottom, l right
//                            to left, u bottom to top, s a stack of pages;
//                            anything else left to right
//   ChildLayout > Spacing    pixels between the children (0)
//   ChildLayout > Margin     pixels around the box on every side (0)
// Main thread only.

#include <functional>

namespace jovTools {
class jovViewable;
class jovXMLElement;
} // namespace jovTools

namespace vornik {

class AbstractInterfacePanel
{
public:
    // Builds a view for every child element of the element that describes
    // one, as a child of the parent; the number of views built.
    using ChildBuilder = std::function<int(jovTools::jovViewable *parent, jovTools::jovXMLElement *element)>;

    // Remembers the viewable it serves (not owned) and, with an element,
    // configures itself from it at once.
    AbstractInterfacePanel(jovTools::jovViewable *viewable, jovTools::jovXMLElement *element);
    ~AbstractInterfacePanel() = default;

    AbstractInterfacePanel(const AbstractInterfacePanel &) = delete;
    AbstractInterfacePanel &operator=(const AbstractInterfacePanel &) = delete;

    // The child layout, then every child element through the child builder.
    // Nothing for a null element or without a served viewable. Returns the
    // number of children built.
    int configureWithXML(jovTools::jovXMLElement *element);

    jovTools::jovViewable *getPanelViewable() const { return mPanelViewable; }

    // Installs the builder of child views; an empty one builds nothing.
    static void setChildBuilder(ChildBuilder builder);

private:
    // The box or the stack of the element's "Layout" > "ChildLayout".
    void applyChildLayout(jovTools::jovXMLElement *childLayout);

    jovTools::jovViewable *mPanelViewable;
};

} // namespace vornik
