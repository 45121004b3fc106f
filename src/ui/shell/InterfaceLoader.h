#pragma once
// The one factory of a lab window's views: it turns an element of the lab's
// interface description into a view, chosen by the element's name (exact,
// case-sensitive), under the loader's parent viewable and drawn with the
// lab's drawing tool. The main window hands it the description's top-level
// elements, every panel its own children, the lab's tab view its page
// templates. The view made attaches itself to its parent and configures
// itself from the element; the loader keeps no reference to it.
//
// Which class an element name makes is a table filled at start-up by
// explicit registration: each subsystem that builds a kind of view registers
// its element names (registerView) when it is installed. The names of every
// kind of view the interface description knows are listed in
// knownElementNames(); until a kind's class is registered, its elements yield
// no view and development mode prints one line naming each. Any other name
// ("ViewId", "ScreenRect", "Layout", ...) yields nothing; in development mode
// such an element that has a "ViewId" or "ScreenRect" of its own, and so was
// meant as a view (a misspelt "Buton"), is named as a problem of the lab's
// content (jovContentProblem.h), with the description file it stands in when
// the main window is building its views from the description.
//
// One rewrite comes before the table: an element whose "Layout" >
// "SizePolicy" is "ExpandAspect" (any case), whatever its name, is wrapped in
// a fixed-aspect view that keeps it centred at the ratio of its rectangle.
// The wrapper works on a copy, so the description stays as it was.
//
// Rows with special needs keep them in their makers: "FloatingWindow" and
// "NavigationMenuWindow" take the main window as parent wherever they stand;
// "ScrollableShelf" makes a scroll area (its ViewId followed by
// "-scrollparent") holding a shelf under the element's own ViewId.
// Main thread only.

#include "jovTools/text/jovString.h"

#include <functional>
#include <vector>

namespace jovTools {
class jovViewable;
class jovXMLElement;
} // namespace jovTools

namespace vornik {

class DrawTool;
class InterfaceLoader;

class InterfaceLoader
{
public:
    // Makes the view of one element with the loader's parent and drawing
    // tool; null when it makes none. The element stays the description's.
    using ViewMaker = std::function<jovTools::jovViewable *(InterfaceLoader &loader, jovTools::jovXMLElement *element)>;

    // For one batch of elements: every view made gets this parent and tool
    // (neither owned).
    InterfaceLoader(jovTools::jovViewable *parent, DrawTool *tool);
    virtual ~InterfaceLoader() = default;

    InterfaceLoader(const InterfaceLoader &) = delete;
    InterfaceLoader &operator=(const InterfaceLoader &) = delete;

    // The deepest level a view is made at. Each level of views made inside
    // others is a few calls on the stack, about a kilobyte together (more
    // for some kinds of view): the bound keeps the deepest nesting well
    // inside a stack of 1 MB, which the reader's own bound on the nesting
    // of elements would not.
    static constexpr int kDeepestView = 500;

    // The view made for the element; null for a null element, a loader
    // without parent or tool, or a name the table does not hold. Each view
    // above the parent, and the parent, count one level, and so does each
    // view whose making makes this one (a floating window counts below the
    // view it stands in); a view kept at its aspect takes two, its wrapper's
    // and its own. A view past kDeepestView is not made, which is said as a
    // problem of the lab's content, with the file and line of its element
    // when the main window builds from files.
    jovTools::jovViewable *loadViewable(jovTools::jovXMLElement *element);
    // loadViewable for each child of the element whose name is in the list
    // (every child for an empty list), in document order; how many made a view.
    int loadViewables(jovTools::jovXMLElement *element, const std::vector<jovTools::jovString> &names);

    jovTools::jovViewable *getParent() const { return mParent; }
    DrawTool *getDrawTool() const { return mDrawTool; }

    // ---- the table ----

    // Registers (or replaces) the maker of an element name.
    static void registerView(const jovTools::jovString &elementName, ViewMaker maker);
    static void unregisterView(const jovTools::jovString &elementName);
    static bool isRegistered(const jovTools::jovString &elementName);
    // Forgets every registration.
    static void clearRegistrations();
    // The element names of the interface description's kinds of view, in the
    // order they are documented: a name here without a registered maker is a
    // view whose class is not built (yet).
    static const std::vector<jovTools::jovString> &knownElementNames();

    // The aspect-keeping rewrite on its own: a new "FixedAspectView" element
    // (the caller owns it) holding the element's "ScreenRect", a "Layout"
    // whose "SizePolicy" is "Expand" and, last, a copy of the element without
    // its "ScreenRect" and its first "Layout". The element is not changed.
    static jovTools::jovXMLElement *makeAspectWrapper(const jovTools::jovXMLElement *element);

    // The file of the interface description that holds the element, while
    // the main window above the view builds its views from the description
    // files; empty otherwise. For the messages a view gives on its element.
    static jovTools::jovString descriptionFileOf(const jovTools::jovViewable *view,
                                                 const jovTools::jovXMLElement *element);

private:
    jovTools::jovViewable *wrapKeepingAspect(jovTools::jovXMLElement *element);

    jovTools::jovViewable *mParent;
    DrawTool *mDrawTool;
    int mParentLevel; // the parent's level: itself and the viewables above it
};

} // namespace vornik
