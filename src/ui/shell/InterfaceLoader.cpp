#include "ui/shell/InterfaceLoader.h"

#include "jovTools/base/jovContentProblem.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/MainFrame.h"
#include "jovTools/values/jovProgramKeys.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace vornik {

using jovTools::jovString;
using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace {

std::map<jovString, InterfaceLoader::ViewMaker> &viewMakers()
{
    static std::map<jovString, InterfaceLoader::ViewMaker> makers;
    return makers;
}

// How the loader's messages name an element: "Name", followed by
// (ViewId "id") when it has one.
jovString elementLabel(const jovXMLElement *element)
{
    jovString label = jovString("\"") + element->getName() + "\"";
    const jovString id = element->getChildValue("ViewId");
    if (!id.IsEmpty())
        label += jovString(" (ViewId \"") + id + "\")";
    return label;
}

// One line in development mode for an element whose kind of view is not built.
void noteUnbuiltView(const jovXMLElement *element)
{
    if (!jovTools::programkeys::flag("dev.mode"))
        return;
    const jovString line = "Interface: " + elementLabel(element) + " skipped, its view is not built yet\n";
    std::fputs(line.toCString(), stdout);
    std::fflush(stdout);
}

// The viewable at the top of the view's tree.
const jovViewable *topOf(const jovViewable *view)
{
    while (view && view->getViewableParent())
        view = view->getViewableParent();
    return view;
}

// The file of the description that holds the element, when the main window
// is building its views from that description; empty otherwise.
jovString fileHolding(const jovViewable *parent, const jovXMLElement *element)
{
    const auto *frame = dynamic_cast<const MainFrame *>(topOf(parent));
    if (!frame)
        return jovString();
    const std::vector<jovXMLElement *> &roots = frame->buildingRoots();
    const std::vector<jovString> &files = frame->buildingFiles();
    for (size_t i = 0; i < roots.size() && i < files.size(); ++i) {
        std::vector<const jovXMLElement *> pending{roots[i]};
        while (!pending.empty()) {
            const jovXMLElement *current = pending.back();
            pending.pop_back();
            if (current == element)
                return files[i];
            if (!current)
                continue;
            for (const jovXMLElement *child : current->getAllChildren())
                pending.push_back(child);
        }
    }
    return jovString();
}

// One line in development mode for an element that looks like a view (it has
// a ViewId or a ScreenRect) but whose name no maker knows. Labels and notes
// are made by the view they stand in, never by the loader.
void noteUnknownElement(const jovViewable *parent, const jovXMLElement *element)
{
    if (!jovTools::programkeys::flag("dev.mode"))
        return;
    const jovString name = element->getName();
    if (name == "FlexLabel" || name == "Note" || name == "DefaultNote")
        return;
    if (!element->getFirstChild("ViewId") && !element->getFirstChild("ScreenRect"))
        return;
    jovString line = "Interface: unknown element " + elementLabel(element);
    const jovString file = fileHolding(parent, element);
    if (!file.IsEmpty())
        line += jovString(" in ") + file;
    jovTools::reportContentProblem(line + " skipped, no view has this name");
}

// Views nested in views are made by nested calls of loadViewable (a panel
// loads its children while it is made), so their nesting is bounded: no file
// nests its elements deeper than the reader allows, and no view is made
// deeper than that either (a view kept at its aspect adds a level of its own).
constexpr int kDeepestView = jovTools::jovXMLDocument::kMaxElementDepth;

// Said for an element past the deepest level.
void noteTooDeepView(const jovXMLElement *element)
{
    jovTools::reportContentProblem("Interface: " + elementLabel(element) + " and what it holds are not shown: views are nested more than "
                                   + jovString::stringFromInt(kDeepestView) + " levels deep");
}

// How many viewables stand from this one up to the top of its tree, itself included.
int levelOf(const jovViewable *view)
{
    int level = 0;
    for (; view; view = view->getViewableParent())
        ++level;
    return level;
}

} // namespace

InterfaceLoader::InterfaceLoader(jovViewable *parent, DrawTool *tool)
    : mParent(parent), mDrawTool(tool), mParentLevel(levelOf(parent))
{
}

const std::vector<jovString> &InterfaceLoader::knownElementNames()
{
    static const std::vector<jovString> names = {
        "InterfacePanel",  "Shelf",           "ScrollableShelf",     "ActionButton",
        "Button",          "ActionChoiceButton", "ChoiceButton",     "TextChoiceButton",
        "ActionImageChoiceButton", "ImageChoiceButton", "ActionSlider", "Slider",
        "ActionTextEdit",  "TextEdit",        "ParameterTextEdit",   "ZylWidget",
        "Graph",           "AudioGraph",      "InteractiveGraph",    "TreeView",
        "NotebookView",    "Notebook",        "SequenceComparator",  "ImageView",
        "BoxArrowDiagram", "Landscape",       "Drawer",              "RuzoZUrizu",
        "RuzoZUrizuCombo", "FixedAspectView", "Chart",               "Table",
        "Map",             "StatTable",       "TabView",             "HtmlView",
        "InstructionView", "InstructionsView", "FossilRecordView",   "FloatingWindow",
        "NavigationMenuWindow",
    };
    return names;
}

void InterfaceLoader::registerView(const jovString &elementName, ViewMaker maker)
{
    if (maker)
        viewMakers()[elementName] = std::move(maker);
    else
        viewMakers().erase(elementName);
}

void InterfaceLoader::unregisterView(const jovString &elementName)
{
    viewMakers().erase(elementName);
}

bool InterfaceLoader::isRegistered(const jovString &elementName)
{
    return viewMakers().count(elementName) > 0;
}

void InterfaceLoader::clearRegistrations()
{
    viewMakers().clear();
}

jovXMLElement *InterfaceLoader::makeAspectWrapper(const jovXMLElement *element)
{
    auto *wrapper = new jovXMLElement(jovString("FixedAspectView"));
    jovXMLElement *inner = jovXMLElement::clone(element);
    if (jovXMLElement *screenRect = inner->getFirstChildFromPath("ScreenRect")) {
        inner->removeElement(screenRect);
        wrapper->addElement(screenRect);
    }
    if (jovXMLElement *layout = inner->getFirstChild("Layout")) {
        inner->removeElement(layout);
        delete layout;
    }
    auto *layout = new jovXMLElement(jovString("Layout"));
    layout->addElement(new jovXMLElement(jovString("SizePolicy"), jovString("Expand")));
    wrapper->addElement(layout);
    wrapper->addElement(inner);
    return wrapper;
}

jovViewable *InterfaceLoader::wrapKeepingAspect(jovXMLElement *element)
{
    std::unique_ptr<jovXMLElement> wrapper(makeAspectWrapper(element));
    auto *view = new FixedAspectView(mParent, mDrawTool, wrapper.get());
    // Views may keep pointers into their description: it lives with the view.
    view->adoptElement(std::move(wrapper));
    return view;
}

jovViewable *InterfaceLoader::loadViewable(jovXMLElement *element)
{
    if (!element || !mParent || !mDrawTool)
        return nullptr;
    const bool keepAspect =
        jovXMLElement::getFirstChildValueFromPath(element, "Layout:SizePolicy").ToLower() == "expandaspect";
    const jovString name = element->getName();
    auto it = viewMakers().find(name);
    if (!keepAspect && it == viewMakers().end()) {
        const std::vector<jovString> &known = knownElementNames();
        if (std::find(known.begin(), known.end(), name) != known.end())
            noteUnbuiltView(element);
        else
            noteUnknownElement(mParent, element);
        return nullptr;
    }
    if (mParentLevel >= kDeepestView) {
        noteTooDeepView(element);
        return nullptr;
    }
    if (keepAspect)
        return wrapKeepingAspect(element);
    return it->second(*this, element);
}

int InterfaceLoader::loadViewables(jovXMLElement *element, const std::vector<jovString> &names)
{
    if (!element)
        return 0;
    int count = 0;
    // A copy: a view may change its own description while it is made.
    const std::vector<jovXMLElement *> children =
        names.empty() ? element->getAllChildren() : element->getChildren(names);
    for (jovXMLElement *child : children) {
        if (loadViewable(child))
            ++count;
    }
    return count;
}

} // namespace vornik
