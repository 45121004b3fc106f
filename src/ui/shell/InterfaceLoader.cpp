#include "ui/shell/InterfaceLoader.h"

#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfacePanel.h"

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

// One line in development mode for an element whose kind of view is not built.
void noteUnbuiltView(const jovXMLElement *element)
{
    if (!jovTools::jovProperty::getPropertyValueAsBool("dev.mode"))
        return;
    jovString line = jovString("Interface: \"") + element->getName() + "\"";
    const jovString id = element->getChildValue("ViewId");
    if (!id.IsEmpty())
        line += jovString(" (ViewId \"") + id + "\")";
    line += " skipped, its view is not built yet\n";
    std::fputs(line.toCString(), stdout);
    std::fflush(stdout);
}

struct DescriptionFiles
{
    std::vector<jovXMLElement *> roots;
    std::vector<jovString> files;
};

DescriptionFiles &descriptionFiles()
{
    static DescriptionFiles description;
    return description;
}

// The file of the description root that holds the element; empty when none does.
jovString fileHolding(const jovXMLElement *element)
{
    const DescriptionFiles &description = descriptionFiles();
    for (size_t i = 0; i < description.roots.size() && i < description.files.size(); ++i) {
        std::vector<const jovXMLElement *> pending{description.roots[i]};
        while (!pending.empty()) {
            const jovXMLElement *current = pending.back();
            pending.pop_back();
            if (current == element)
                return description.files[i];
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
void noteUnknownElement(const jovXMLElement *element)
{
    if (!jovTools::jovProperty::getPropertyValueAsBool("dev.mode"))
        return;
    const jovString name = element->getName();
    if (name == "FlexLabel" || name == "Note" || name == "DefaultNote")
        return;
    if (!element->getFirstChild("ViewId") && !element->getFirstChild("ScreenRect"))
        return;
    jovString line = jovString("Interface: unknown element \"") + name + "\"";
    const jovString id = element->getChildValue("ViewId");
    if (!id.IsEmpty())
        line += jovString(" (ViewId \"") + id + "\")";
    const jovString file = fileHolding(element);
    if (!file.IsEmpty())
        line += jovString(" in ") + file;
    line += " skipped, no view has this name\n";
    std::fputs(line.toCString(), stderr);
    std::fflush(stderr);
}

// Views nested in views are made by nested calls of loadViewable (a panel
// loads its children while it is made). A file cannot nest its elements
// deeper than the reader allows; a view kept at its aspect adds one level.
constexpr int kDeepestView = 2 * jovTools::jovXMLDocument::kMaxElementDepth;
int sViewDepth = 0;

// One line on standard error for an element past the deepest level.
void noteTooDeepView(const jovXMLElement *element)
{
    jovString line = jovString("Interface: \"") + element->getName() + "\"";
    const jovString id = element->getChildValue("ViewId");
    if (!id.IsEmpty())
        line += jovString(" (ViewId \"") + id + "\")";
    line += " and what it holds are not shown: views are nested more than " +
            jovString::stringFromInt(kDeepestView) + " levels deep\n";
    std::fputs(line.toCString(), stderr);
    std::fflush(stderr);
}

} // namespace

void InterfaceLoader::setDescriptionFiles(const std::vector<jovXMLElement *> &roots, const std::vector<jovString> &files)
{
    descriptionFiles().roots = roots;
    descriptionFiles().files = files;
}

InterfaceLoader::InterfaceLoader(jovViewable *parent, DrawTool *tool) : mParent(parent), mDrawTool(tool) {}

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
            noteUnknownElement(element);
        return nullptr;
    }
    if (sViewDepth >= kDeepestView) {
        noteTooDeepView(element);
        return nullptr;
    }
    struct Level
    {
        Level() { ++sViewDepth; }
        ~Level() { --sViewDepth; }
    } level;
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
