#pragma once
// Audible graphs and the "Audible" menu. An audible graph ("AudioGraph" in
// the interface description) is a lab graph that is also entered in a
// registry of the current lab's audible graphs, in creation order; the
// first one created since the registry was last emptied is the selected
// one. The lab loader empties the registry before it builds a lab's views
// and updates the menu afterwards.
//
// With the property "audible.menu" true the main window gets, once per run,
// the menu "Audible" with keyboard commands for listening to graphs: "Audio
// Enabled" (checkable, Ctrl+1: alerts "Graph audio is on." or "... off."),
// "Play/Pause", "Replay", "Jump Back", "Jump Forward", "Slower", "Faster"
// (no effect of their own), "Select Active Graph" (Ctrl+6: fills the
// navigation menu window "SelectActiveGraph" with one radio row per audible
// graph, named by its ViewId, and shows it), "Konfigure Active Graph"
// (Ctrl+7: shows the view "ConfigureActiveGraph"), "Pop Active Graph" and
// "Audible Graph Help" (no effect). The menu is shown while the lab has an
// audible graph; "Select Active Graph" is enabled when it has two or more.
// Only the selected graph is heard: the tones of the others are muted. A row
// of the "Select Active Graph" list performs "selectactiveaudiograph" with
// "graph" = the graph's ViewId, which selects that graph.
// Main thread only.

#include "ui/graph/Graph.h"

#include <QObject>

#include <vector>

class QAction;
class QMenu;

namespace vornik {

class MainFrame;

class AudioGraph : public Graph
{
public:
    // The lab graph, configured from the element, then registered.
    AudioGraph(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    // Leaves the registry (and the selection).
    ~AudioGraph() override;

    void configureWithXML(jovTools::jovXMLElement *element) override;

    // Empties the registry and the selection.
    static void clearAudioGraphs();
    // Makes the menu when needed (with "audible.menu" true) and updates it.
    static void configureAudibleMenu(MainFrame *frame = nullptr);
    // Forgets (and deletes) the menu; the next configureAudibleMenu may make
    // a new one.
    static void releaseAudibleMenu();

    static const std::vector<AudioGraph *> &audioGraphs() { return sAudioGraphs; }
    static AudioGraph *selectedAudioGraph() { return sSelectedAudioGraph; }
    // Makes the registered graph with that ViewId the selected one, the only
    // audible graph whose tones sound; false, changing nothing, when no
    // registered graph has that ViewId.
    static bool selectAudioGraph(const jovTools::jovString &viewId);
    static QMenu *audibleMenu();
    static QAction *audibleMenuAction() { return sAudibleMenuAction; }
    static QAction *selectActiveGraphAction() { return sSelectActiveGraphAction; }
    static QAction *configureActiveGraphAction() { return sConfigureActiveGraphAction; }
    // The entry of the menu with that text; null when none.
    static QAction *menuEntry(const char *text);

private:
    static std::vector<AudioGraph *> sAudioGraphs;
    static AudioGraph *sSelectedAudioGraph;
    static QAction *sAudibleMenuAction;
    static QAction *sSelectActiveGraphAction;
    static QAction *sConfigureActiveGraphAction;
};

class AudibleMenuHandler : public QObject
{
    Q_OBJECT

public:
    static AudibleMenuHandler *instance();

public Q_SLOTS:
    void onAudibleToggled(bool checked);
    void onPlayPause(bool);
    void onReplay(bool);
    void onJumpBack(bool);
    void onJumpForward(bool);
    void onSlower(bool);
    void onFaster(bool);
    void onSelectActiveGraph(bool);
    void onConfigureActiveGraph(bool);
    void onPopActiveGraph(bool);
    void onAudibleHelp(bool);
};

} // namespace vornik
