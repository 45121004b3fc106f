#include "ui/shell/InterfaceLoader.h"

#include "jovTools/base/jovContentProblem.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/breeding/RuzoZUrizu.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/MainFrame.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QFile>
#include <QXmlStreamReader>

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

// The main window that is building the views from its description files;
// null when the views are not being built so.
const MainFrame *buildingFrame(const jovViewable *parent)
{
    return dynamic_cast<const MainFrame *>(topOf(parent));
}

// Every element of the description the main window builds, with the index
// of its file (MainFrame::buildingFiles).
std::map<const jovXMLElement *, size_t> elementsOfDescription(const MainFrame &frame)
{
    const std::vector<jovXMLElement *> &roots = frame.buildingRoots();
    const std::vector<jovString> &files = frame.buildingFiles();
    std::map<const jovXMLElement *, size_t> rootOf;
    for (size_t i = 0; i < roots.size() && i < files.size(); ++i) {
        std::vector<const jovXMLElement *> pending{roots[i]};
        while (!pending.empty()) {
            const jovXMLElement *current = pending.back();
            pending.pop_back();
            if (!current)
                continue;
            rootOf.emplace(current, i);
            for (const jovXMLElement *child : current->getAllChildren())
                pending.push_back(child);
        }
    }
    return rootOf;
}

// A view being made on this thread: the element it is made from, whether it
// is wrapped to keep its aspect (the wrapper is made from a copy, whose last
// child, a copy of the element, becomes the view inside it), and its level.
struct Making
{
    const jovXMLElement *element;
    bool wrapped;
    int level;
};
thread_local std::vector<Making> tMaking;

struct MakingScope
{
    MakingScope(const jovXMLElement *element, bool wrapped, int level) { tMaking.push_back({element, wrapped, level}); }
    ~MakingScope() { tMaking.pop_back(); }
    MakingScope(const MakingScope &) = delete;
    MakingScope &operator=(const MakingScope &) = delete;
};

// The file of the description that holds the element, when the main window
// is building its views from that description; empty otherwise.
jovString fileHolding(const jovViewable *parent, const jovXMLElement *element)
{
    const MainFrame *frame = buildingFrame(parent);
    if (!frame)
        return jovString();
    const std::map<const jovXMLElement *, size_t> rootOf = elementsOfDescription(*frame);
    const auto found = rootOf.find(element);
    if (found != rootOf.end())
        return frame->buildingFiles()[found->second];
    // A copy made for a view kept at its aspect, or an element below one:
    // the views being made lead from the description to it.
    for (size_t i = tMaking.size(); i > 0; --i) {
        const auto original = rootOf.find(tMaking[i - 1].element);
        if (original == rootOf.end())
            continue;
        const bool copied = std::any_of(tMaking.begin() + std::ptrdiff_t(i - 1), tMaking.end(),
                                        [](const Making &making) { return making.wrapped; });
        return copied ? frame->buildingFiles()[original->second] : jovString();
    }
    return jovString();
}

// Whether the view the element stands in reads the element itself: labels
// and notes are made by the view they stand in, a landscape keeps the info
// view templates it holds, and a breeding tool makes its mate views; the
// loader never makes them.
bool readByItsView(const jovViewable *parent, const jovString &name)
{
    if (name == "FlexLabel" || name == "Note" || name == "DefaultNote")
        return true;
    if (name == "InfoViewTemplate")
        return parent && parent->isViewableType("Landscape");
    if (name == "MateView" || name == "MateOffspringView")
        return dynamic_cast<const RuzoZUrizu *>(parent) != nullptr;
    return false;
}

// One line in development mode for an element that looks like a view (it has
// a ViewId or a ScreenRect) but whose name no maker knows, unless the view it
// stands in reads it itself.
void noteUnknownElement(const jovViewable *parent, const jovXMLElement *element)
{
    if (!jovTools::programkeys::flag("dev.mode"))
        return;
    const jovString name = element->getName();
    if (readByItsView(parent, name))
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
// loads its children while it is made), so their nesting is bounded: no view
// is made deeper than InterfaceLoader::kDeepestView. Every view made inside
// the making of another counts one level more than that one, also where the
// tree of views starts anew (a floating window belongs to the main window
// wherever its element stands), and a view kept at its aspect counts two,
// its wrapper and itself: no file the reader accepts nests the calls deeper
// than the bound.
constexpr int kDeepestView = InterfaceLoader::kDeepestView;

// One step down an element tree: the child's name and which of its
// parent's children of that name it is (from 1). Steps so written hold for
// a copy of the tree and for the file it was read from, whatever children
// the program appended or took out of the way.
struct Step
{
    jovString name;
    int occurrence;
};

// The steps from an element down to one of its descendants; false when the
// other is not below it (nor the element itself).
bool stepsDown(const jovXMLElement *from, const jovXMLElement *to, std::vector<Step> &steps)
{
    steps.clear();
    struct Node
    {
        const jovXMLElement *element;
        size_t parent;
        Step step;
    };
    std::vector<Node> nodes{{from, 0, {jovString(), 0}}};
    std::vector<size_t> pending{0};
    while (!pending.empty()) {
        const size_t at = pending.back();
        pending.pop_back();
        if (nodes[at].element == to) {
            for (size_t i = at; i != 0; i = nodes[i].parent)
                steps.push_back(nodes[i].step);
            std::reverse(steps.begin(), steps.end());
            return true;
        }
        std::map<jovString, int> seen;
        for (const jovXMLElement *child : nodes[at].element->getAllChildren()) {
            const jovString name = child->getName();
            nodes.push_back({child, at, {name, ++seen[name]}});
            pending.push_back(nodes.size() - 1);
        }
    }
    return false;
}

// The element the steps lead to from an element; null when there is none.
const jovXMLElement *follow(const jovXMLElement *from, const std::vector<Step> &steps)
{
    for (const Step &step : steps) {
        const jovXMLElement *next = nullptr;
        int seen = 0;
        for (const jovXMLElement *child : from->getAllChildren()) {
            if (child->getName() == step.name && ++seen == step.occurrence) {
                next = child;
                break;
            }
        }
        if (!next)
            return nullptr;
        from = next;
    }
    return from;
}

// The line of the file on which the element the steps lead to from the
// file's first element starts; 0 when the file does not read so far.
qint64 lineInFile(const jovString &file, const std::vector<Step> &steps)
{
    QFile in(file.toQString());
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    QXmlStreamReader reader(&in);
    reader.setNamespaceProcessing(false);
    size_t matched = 0; // steps taken; the element reached stands at depth matched + 1
    int depth = 0;
    std::map<QString, int> seen; // the children of the element reached, by name
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && steps.empty())
                return reader.lineNumber();
            if (depth != int(matched) + 2)
                continue;
            const QString name = reader.qualifiedName().toString();
            const Step &step = steps[matched];
            if (++seen[name] == step.occurrence && name == step.name.toQString()) {
                seen.clear();
                if (++matched == steps.size())
                    return reader.lineNumber();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The element reached ends without the next step: not there.
            if (depth == int(matched) + 1)
                return 0;
            --depth;
        }
    }
    return 0;
}

// Where an element past the deepest level stands in the description the
// main window builds: ", in <file>, line <n>" (without the line when the
// file does not read again), or empty when the main window is not building
// from files or the element is not of its description. The element may be
// a copy made for a view kept at its aspect, or stand below one: the views
// being made lead from the description to it.
jovString placeInDescription(const jovViewable *parent, const jovXMLElement *element)
{
    const MainFrame *frame = buildingFrame(parent);
    if (!frame)
        return jovString();
    const std::vector<jovXMLElement *> &roots = frame->buildingRoots();
    const std::vector<jovString> &files = frame->buildingFiles();
    std::map<const jovXMLElement *, size_t> rootOf = elementsOfDescription(*frame);

    std::vector<Making> chain = tMaking;
    chain.push_back({element, false, 0});
    size_t from = chain.size();
    while (from > 0 && !rootOf.count(chain[from - 1].element))
        --from;
    if (from == 0)
        return jovString();
    const jovXMLElement *original = chain[from - 1].element;
    std::vector<Step> steps;
    for (size_t i = from - 1; original && i + 1 < chain.size(); ++i) {
        // The copy inside a wrapper stands where the wrapped element does.
        if (chain[i].wrapped)
            continue;
        original = stepsDown(chain[i].element, chain[i + 1].element, steps) ? follow(original, steps) : nullptr;
    }
    const size_t root = rootOf[chain[from - 1].element];
    jovString place = jovString(", in ") + files[root];
    if (original && stepsDown(roots[root], original, steps)) {
        if (const qint64 line = lineInFile(files[root], steps))
            place += jovString(", line ") + jovString::stringFromInt(int(line));
    }
    return place + ",";
}

// Said for an element past the deepest level.
void noteTooDeepView(const jovViewable *parent, const jovXMLElement *element)
{
    jovTools::reportContentProblem("Interface: " + elementLabel(element) + placeInDescription(parent, element)
                                   + " and what it holds are not shown: views are nested more than "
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

jovString InterfaceLoader::descriptionFileOf(const jovViewable *view, const jovXMLElement *element)
{
    return element ? fileHolding(view, element) : jovString();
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
    // One level below its parent, and below the view whose making makes it.
    const int level = std::max(mParentLevel, tMaking.empty() ? 0 : tMaking.back().level) + 1;
    if (level + (keepAspect ? 1 : 0) > kDeepestView) {
        noteTooDeepView(mParent, element);
        return nullptr;
    }
    const MakingScope making(element, keepAspect, level);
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
