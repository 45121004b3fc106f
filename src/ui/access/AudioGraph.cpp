/*
 * Keeps a registry of the lab graphs that can be heard, lets the selected one sound while the
 * others are muted, and builds the "Audible" menu that works on them. Constructing a graph enters
 * it in the static list and destroying it takes it out; the list holds plain pointers and owns
 * nothing. The menu is made by the first configureAudibleMenu call that finds the property set,
 * and later calls bring its visibility and enabled state up to date with the list. A choice made
 * in the menu's graph list comes back as an action that ends in selectAudioGraph.
 */
#include "ui/access/AudioGraph.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/access/NavigationMenuWindow.h"
#include "ui/shell/MainFrame.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>

using jovTools::jovString;
using jovTools::jovViewable;

namespace vornik {

std::vector<AudioGraph *> AudioGraph::sAudioGraphs;
AudioGraph *AudioGraph::sSelectedAudioGraph = nullptr;
QAction *AudioGraph::sAudibleMenuAction = nullptr;
QAction *AudioGraph::sSelectActiveGraphAction = nullptr;
QAction *AudioGraph::sConfigureActiveGraphAction = nullptr;

namespace {

// A QPointer turns null by itself if the menu is deleted elsewhere, so configureAudibleMenu never
// works on a dead menu and can make a new one.
QPointer<QMenu> &menuHolder()
{
    static QPointer<QMenu> menu;
    return menu;
}

} // namespace

// The base class gets a null element; the real one is applied in the body, before the graph is
// entered in the list. A graph that finds no selection becomes the selected one. With A, B and C
// created in turn after clearAudioGraphs, A is selected and left unmuted, while B and C start
// muted.
AudioGraph::AudioGraph(jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element)
    : Graph(parent, tool, nullptr)
{
    addViewableType("AudioGraph");
    configureWithXML(element);
    sAudioGraphs.push_back(this);
    if (!sSelectedAudioGraph)
        sSelectedAudioGraph = this;
    setToneMuted(sSelectedAudioGraph != this);
}

// A graph that outlives clearAudioGraphs is no longer in the list, and the erase then removes
// nothing. Deleting the selected graph picks no successor: the selection stays null until
// selectAudioGraph succeeds or another graph is constructed.
AudioGraph::~AudioGraph()
{
    sAudioGraphs.erase(std::remove(sAudioGraphs.begin(), sAudioGraphs.end(), this), sAudioGraphs.end());
    if (sSelectedAudioGraph == this)
        sSelectedAudioGraph = nullptr;
}

void AudioGraph::configureWithXML(jovTools::jovXMLElement *element)
{
    Graph::configureWithXML(element);
}

bool AudioGraph::selectAudioGraph(const jovString &viewId)
{
    // If two graphs share a ViewId, the one created first is chosen, since the list is in creation
    // order.
    const auto chosen = std::find_if(sAudioGraphs.begin(), sAudioGraphs.end(),
                                     [&viewId](AudioGraph *graph) { return graph->getViewId() == viewId; });
    if (chosen == sAudioGraphs.end())
        return false;
    sSelectedAudioGraph = *chosen;
    // The others fall silent before the chosen one sounds: graphs may share
    // a channel and a note.
    for (AudioGraph *graph : sAudioGraphs) {
        if (graph != sSelectedAudioGraph)
            graph->setToneMuted(true);
    }
    sSelectedAudioGraph->setToneMuted(false);
    return true;
}

// The graphs themselves are neither deleted nor muted here. With the selection null, the next
// graph constructed becomes the selected one.
void AudioGraph::clearAudioGraphs()
{
    sAudioGraphs.clear();
    sSelectedAudioGraph = nullptr;
}

QMenu *AudioGraph::audibleMenu()
{
    return menuHolder().data();
}

QAction *AudioGraph::menuEntry(const char *text)
{
    QMenu *menu = audibleMenu();
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QLatin1String(text))
            return action;
    }
    return nullptr;
}

void AudioGraph::configureAudibleMenu(MainFrame *frame)
{
    QPointer<QMenu> &menu = menuHolder();
    // An existing menu is kept without asking the property again, so turning the property off
    // later does not take the menu away.
    if (!menu && jovTools::programkeys::flag("audible.menu")) {
        if (!frame)
            frame = MainFrame::getMainFrame();
        // The menu has no parent and QMenuBar::addMenu does not take ownership, so
        // releaseAudibleMenu has to delete it.
        menu = new QMenu(QStringLiteral("Audible"));
        sAudibleMenuAction = frame->menuBar()->addMenu(menu);
        AudibleMenuHandler *handler = AudibleMenuHandler::instance();
        struct Entry
        {
            const char *text;
            const char *shortcut;
            void (AudibleMenuHandler::*slot)(bool);
        };
        const Entry entries[] = {
            {"Audio Enabled", "Ctrl+1", &AudibleMenuHandler::onAudibleToggled},
            {"Play/Pause", "Ctrl+2", &AudibleMenuHandler::onPlayPause},
            {"Replay", "Ctrl+3", &AudibleMenuHandler::onReplay},
            {"Jump Back", "Ctrl+4", &AudibleMenuHandler::onJumpBack},
            {"Jump Forward", "Ctrl+Shift+4", &AudibleMenuHandler::onJumpForward},
            {"Slower", "Ctrl+5", &AudibleMenuHandler::onSlower},
            {"Faster", "Ctrl+Shift+5", &AudibleMenuHandler::onFaster},
            {"Select Active Graph", "Ctrl+6", &AudibleMenuHandler::onSelectActiveGraph},
            {"Konfigure Active Graph", "Ctrl+7", &AudibleMenuHandler::onConfigureActiveGraph},
            {"Pop Active Graph", "Ctrl+8", &AudibleMenuHandler::onPopActiveGraph},
            {"Audible Graph Help", "Ctrl+9", &AudibleMenuHandler::onAudibleHelp},
        };
        for (const Entry &entry : entries) {
            QAction *action = menu->addAction(QString::fromUtf8(entry.text));
            action->setShortcut(QKeySequence::fromString(QString::fromUtf8(entry.shortcut), QKeySequence::NativeText));
            // toggled carries the new check state, which onAudibleToggled announces; the other
            // entries are plain commands and use triggered.
            if (entry.slot == &AudibleMenuHandler::onAudibleToggled) {
                action->setCheckable(true);
                QObject::connect(action, &QAction::toggled, handler, entry.slot);
            } else {
                QObject::connect(action, &QAction::triggered, handler, entry.slot);
            }
        }
        sSelectActiveGraphAction = menuEntry("Select Active Graph");
        sConfigureActiveGraphAction = menuEntry("Konfigure Active Graph");
        sSelectActiveGraphAction->setEnabled(false);
    }
    if (!menu)
        return;
    // The action pointers were set when the menu was made, so the return above also keeps them
    // from being used while they are null.
    sAudibleMenuAction->setVisible(!sAudioGraphs.empty());
    sSelectActiveGraphAction->setEnabled(sAudioGraphs.size() >= 2);
}

// Deleting the menu destroys its actions too. The three pointers are cleared with it, or the
// static accessors would hand out dangling ones.
void AudioGraph::releaseAudibleMenu()
{
    QPointer<QMenu> &menu = menuHolder();
    delete menu.data();
    menu = nullptr;
    sAudibleMenuAction = nullptr;
    sSelectActiveGraphAction = nullptr;
    sConfigureActiveGraphAction = nullptr;
}

// ---------------------------------------------------------------------------
// the menu's slots

AudibleMenuHandler *AudibleMenuHandler::instance()
{
    static AudibleMenuHandler handler;
    return &handler;
}

void AudibleMenuHandler::onAudibleToggled(bool checked)
{
    jovTools::jovPrompt::alert(jovString("Graph audio is ") + (checked ? "on." : "off."), jovString());
}

void AudibleMenuHandler::onPlayPause(bool) {}
void AudibleMenuHandler::onReplay(bool) {}
void AudibleMenuHandler::onJumpBack(bool) {}
void AudibleMenuHandler::onJumpForward(bool) {}
void AudibleMenuHandler::onSlower(bool) {}
void AudibleMenuHandler::onFaster(bool) {}
void AudibleMenuHandler::onPopActiveGraph(bool) {}
void AudibleMenuHandler::onAudibleHelp(bool) {}

// The rows are built anew from the registry at each call, so they show the current graphs, with
// the radio mark on the selected one. If the view "SelectActiveGraph" is missing or of another
// type, the cast gives null and nothing happens.
void AudibleMenuHandler::onSelectActiveGraph(bool)
{
    auto *window = dynamic_cast<NavigationMenuWindow *>(jovViewable::getViewableForId("SelectActiveGraph"));
    if (!window)
        return;
    auto top = std::make_unique<NavigationMenu>(nullptr, nullptr, ActionOrigin::Program);
    top->setLabel("Select Active Graph");
    for (AudioGraph *graph : AudioGraph::audioGraphs()) {
        auto row = std::make_unique<NavigationMenu>(top.get(), nullptr, ActionOrigin::Program);
        row->setLabel(graph->getViewId());
        row->setType(NavigationMenu::RadioType);
        row->setToggleState(graph == AudioGraph::selectedAudioGraph());
        // The id is the graph's: a graph from outside selects itself as the page's.
        row->toggleOnActions().emplace_back(ActionText("selectactiveaudiograph").arg("graph", graph->getViewId()),
                                            graph->isFromOutside() ? ActionOrigin::Page : ActionOrigin::Program);
        top->addSubmenu(std::move(row));
    }
    // The plain pointer is taken before the move: afterwards top is null, while
    // selectNavigationMenu still needs the node.
    NavigationMenu *node = top.get();
    window->setTopNavigationMenu(std::move(top));
    if (window->isViewableVisible())
        window->selectNavigationMenu(node); // already open: shows the new list at once
    else
        window->showViewable(true);
}

void AudibleMenuHandler::onConfigureActiveGraph(bool)
{
    if (jovViewable *view = jovViewable::getViewableForId("ConfigureActiveGraph"))
        view->showViewable(true);
}

} // namespace vornik
