// Audible graphs: the registry across lab loads, the Audible menu's
// visibility and entries, the "Select Active Graph" list and the alerts of
// "Audio Enabled".
#include "AccessTestSupport.h"

#include "action/ActionManager.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/ui/jovMidiPlayer.h"
#include "ui/access/AudioGraph.h"
#include "ui/access/KeyboardAndSoundConnection.h"
#include "ui/access/NavigationMenuWindow.h"
#include "ui/shell/FloatingWindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace audiographtest {

using namespace accesstest;
using labwindowtest::screenRect;
using labwindowtest::xml;
using vornik::AudioGraph;
using vornik::NavigationMenu;
using vornik::NavigationMenuWindow;

namespace {

// Fixture that plays a lab load on a real main window. loadLab runs the installed lab parts around
// graphs built from XML text, and the views list records what was built so that the next load or
// TearDown can delete it. The members outlive TearDown, so the main frame and drawing tool still
// exist when the graphs go.
class AudioGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vornik::installKeyboardAndSound();
        // Set before a test loads a lab, because the load makes the Audible menu only while this
        // property is on.
        jovTools::jovProperty::setPropertyValue("audible.menu", "true");
    }
    void TearDown() override
    {
        for (QWidget *view : views)
            delete view;
        views.clear();
        vornik::uninstallKeyboardAndSound();
        jovTools::jovProperty::setPropertyValue("audible.menu", "false");
    }

    // The graph's renderers (its children elements) come after its place.
    AudioGraph *graph(const char *id, const std::string &renderers = std::string())
    {
        auto element = xml(std::string("<AudioGraph><ViewId>") + id + "</ViewId>" + screenRect(0, 0, 200, 100)
                           + renderers + "</AudioGraph>");
        // The cast relies on the loader building an AudioGraph for the AudioGraph tag.
        auto *made = static_cast<AudioGraph *>(
            vornik::InterfaceLoader(vornik::MainFrame::getMainFrame(), scope.tool()).loadViewable(element.get()));
        // From here the fixture deletes the graph. A test that deletes one itself must also take
        // it out of this list, or it would be deleted twice.
        views.push_back(made);
        return made;
    }

    // A lab load's registry part, the views, then the menu part.
    void loadLab(const std::vector<const char *> &ids)
    {
        // The last lab's graphs go before the registry part runs, so only the new ones are counted
        // and listed.
        for (QWidget *view : views)
            delete view;
        views.clear();
        vornik::LabContext lab;
        runPart("audio graphs", lab);
        for (const char *id : ids)
            graph(id);
        // Runs last because the menu's visibility and its selection entry depend on how many
        // graphs now exist.
        runPart("audible menu", lab);
    }

    // Runs the installed part of this name, clear before load, skipping a step the part leaves
    // empty. A name that matches no part does nothing, so a misspelt one shows up only through
    // later expectations.
    static void runPart(const char *name, vornik::LabContext &lab)
    {
        for (const vornik::LabPart &part : vornik::LabParts::list()) {
            if (part.name == name) {
                if (part.clear)
                    part.clear(lab);
                if (part.load)
                    part.load(lab);
            }
        }
    }

    // Declared first, so it is destroyed last: the alert log puts the previous prompt sink back
    // before the window is taken down.
    labwindowtest::LabWindowScope scope;
    labwindowtest::AlertLog alerts;
    std::vector<QWidget *> views;
};

std::vector<std::string> rowLabels(NavigationMenuWindow *window)
{
    std::vector<std::string> labels;
    for (const jovString &label : window->rowLabels())
        labels.push_back(str(label));
    return labels;
}

} // namespace

TEST_F(AudioGraphTest, TheMenuFollowsTheNumberOfAudibleGraphs)
{
    // The property alone makes no menu; it takes a lab load, even one without graphs, which leaves
    // the menu hidden.
    EXPECT_EQ(AudioGraph::audibleMenu(), nullptr);
    loadLab({});
    ASSERT_NE(AudioGraph::audibleMenu(), nullptr);
    EXPECT_TRUE(vornik::MainFrame::getMainFrame()->menuBar()->actions().contains(AudioGraph::audibleMenuAction()));
    EXPECT_FALSE(AudioGraph::audibleMenuAction()->isVisible());

    // Joining each label with its shortcut checks order, wording and keys in one comparison.
    std::vector<std::string> texts;
    for (QAction *entry : AudioGraph::audibleMenu()->actions())
        texts.push_back(entry->text().toStdString() + " " + entry->shortcut().toString().toStdString());
    EXPECT_EQ(texts, (Strings{"Audio Enabled Ctrl+1", "Play/Pause Ctrl+2", "Replay Ctrl+3", "Jump Back Ctrl+4",
                              "Jump Forward Ctrl+Shift+4", "Slower Ctrl+5", "Faster Ctrl+Shift+5",
                              "Select Active Graph Ctrl+6", "Konfigure Active Graph Ctrl+7", "Pop Active Graph Ctrl+8",
                              "Audible Graph Help Ctrl+9"}));
    EXPECT_TRUE(AudioGraph::menuEntry("Audio Enabled")->isCheckable());

    QMenu *menu = AudioGraph::audibleMenu();
    loadLab({"One"});
    EXPECT_EQ(AudioGraph::audibleMenu(), menu); // made once
    EXPECT_TRUE(AudioGraph::audibleMenuAction()->isVisible());
    // There is nothing to choose between with one graph; the entry is enabled from two on.
    EXPECT_FALSE(AudioGraph::selectActiveGraphAction()->isEnabled());
    loadLab({"One", "Two"});
    EXPECT_TRUE(AudioGraph::selectActiveGraphAction()->isEnabled());

    // A new lab's first graph is the selected one; a destroyed graph leaves.
    loadLab({"Three", "Four"});
    // Two and not four: the graphs of the load before were deleted and have left the registry.
    EXPECT_EQ(AudioGraph::audioGraphs().size(), 2u);
    EXPECT_EQ(AudioGraph::selectedAudioGraph()->getViewId(), "Three");
    EXPECT_TRUE(AudioGraph::selectedAudioGraph()->isViewableType("Graph"));
    delete views.front();
    views.erase(views.begin());
    // Deleting the selected graph leaves no selection; the remaining Four does not move up in its
    // place.
    EXPECT_EQ(AudioGraph::selectedAudioGraph(), nullptr);
    EXPECT_EQ(AudioGraph::audioGraphs().size(), 1u);

    // Without the property the menu never exists.
    AudioGraph::releaseAudibleMenu();
    // The menu outlives lab loads, so it has to be released before a load with the property off
    // can show that none is made.
    jovTools::jovProperty::setPropertyValue("audible.menu", "false");
    loadLab({"Five"});
    EXPECT_EQ(AudioGraph::audibleMenu(), nullptr);
}

TEST_F(AudioGraphTest, AudioEnabledAlertsItsState)
{
    loadLab({"One"});
    QAction *enabled = AudioGraph::menuEntry("Audio Enabled");
    // The alert comes with a change of state, so the entry must start unchecked for both calls to
    // count. The log joins title and message with a bar, and the empty title leaves the bar in
    // front.
    enabled->setChecked(true);
    enabled->setChecked(false);
    EXPECT_EQ(alerts.alerts, (Strings{"|Graph audio is on.", "|Graph audio is off."}));
}

TEST_F(AudioGraphTest, SelectActiveGraphListsTheGraphsInTheNavigationWindow)
{
    // Starts the action manager, which the chosen row needs to carry out its action. Only
    // setdataholdervalue is replaced by a recorder, so selectactiveaudiograph really runs.
    ActionScope actions;
    // Without the window the entry does nothing.
    loadLab({"G1", "G2", "G3"});
    AudioGraph::selectActiveGraphAction()->trigger();

    auto element = xml("<NavigationMenuWindow><ViewId>SelectActiveGraph</ViewId>" + screenRect(0, 0, 200, 90)
                       + "</NavigationMenuWindow>");
    auto *window = static_cast<NavigationMenuWindow *>(
        vornik::InterfaceLoader(vornik::MainFrame::getMainFrame(), scope.tool()).loadViewable(element.get()));
    ASSERT_NE(window, nullptr);
    AudioGraph::selectActiveGraphAction()->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(rowLabels(window), (Strings{"G1", "G2", "G3"}));
    NavigationMenu *list = window->getCurrentNavigationMenu();
    EXPECT_EQ(list->getLabel(), "Select Active Graph");
    // G1 is on because the first graph loaded is the selected one.
    EXPECT_TRUE(list->getSubmenu(0)->getToggleState());
    EXPECT_FALSE(list->getSubmenu(1)->getToggleState());

    // Choosing a row turns it on, the others off, and performs its action.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The keys go straight to the handler, so neither focus nor the event loop matters. Down moves
    // from row 0 to row 1, and Return chooses it.
    window->keyPressEvent(&down);
    window->keyPressEvent(&choose);
    EXPECT_TRUE(list->getSubmenu(1)->getToggleState());
    EXPECT_FALSE(list->getSubmenu(0)->getToggleState());
    // Its action selects that graph.
    ASSERT_EQ(list->getSubmenu(1)->toggleOnActions().size(), 1u);
    EXPECT_EQ(list->getSubmenu(1)->toggleOnActions()[0].text(), jovString("action=selectactiveaudiograph*graph=G2"));
    EXPECT_EQ(AudioGraph::selectedAudioGraph()->getViewId(), "G2");

    // Used again while open: the new list shows at once, the old is gone.
    loadLab({"H1", "H2"});
    AudioGraph::selectActiveGraphAction()->trigger();
    EXPECT_NE(window->getCurrentNavigationMenu(), nullptr);
    // The new list is the top one, not a submenu opened under the old list.
    EXPECT_EQ(window->getCurrentNavigationMenu(), window->getTopNavigationMenu());
    EXPECT_EQ(rowLabels(window), (Strings{"H1", "H2"}));
    EXPECT_TRUE(window->getCurrentNavigationMenu()->getSubmenu(0)->getToggleState());
    window->keyPressEvent(&down);
    // The new list starts at row 0 again, so one Down gives 1.
    EXPECT_EQ(window->getCurrentNavigationMenu()->getSelectedIndex(), 1);
    // The window is not in the views list, so the test deletes it while the main frame still
    // exists.
    delete window;
}

// Keeps the MIDI player's messages in a list that outlives the sink.
class ToneSink : public jovTools::jovMidiSink
{
public:
    // The list stays the caller's and must outlive the player that owns this sink.
    explicit ToneSink(std::vector<std::string> *sent) : mSent(sent) {}
    // "on 2" / "off 2": a note switched on or off on that channel.
    void send(int status, int, int) override
    {
        // The high four bits of a MIDI status byte give the message type, the low four the channel
        // counted from 0. Status 146 (0x92) splits into 144, note on, and 2, recorded as "on 3".
        // Other message types are dropped.
        const int type = status & 0xF0;
        if (type == 144 || type == 128)
            mSent->push_back((type == 144 ? "on " : "off ") + std::to_string((status & 0x0F) + 1));
    }

private:
    std::vector<std::string> *mSent;
};

TEST_F(AudioGraphTest, OnlyTheSelectedGraphIsHeard)
{
    ActionScope actions;
    Strings sent;
    // Dropping any player made earlier lets the next one be made with the recording sink.
    jovTools::jovMidiPlayer::releaseMidiPlayer();
    jovTools::jovMidiPlayer::setSinkMaker([&sent] { return std::make_unique<ToneSink>(&sent); });
    // Each graph sounds its tone on a channel of its own.
    auto toned = [this](const char *id, int channel) {
        return graph(id, "<ScatterGraphRenderer><MidiChannel>" + std::to_string(channel)
                             + "</MidiChannel><MidiInstrument>0</MidiInstrument></ScatterGraphRenderer>");
    };
    // loadLab builds graphs without renderers, so the registry part is run by hand and the toned
    // graphs are added after it.
    vornik::LabContext lab;
    runPart("audio graphs", lab);
    toned("G1", 1);
    toned("G2", 2);
    toned("G3", 3);
    jovTools::Broadcaster::Broadcast("StartMidi", "ALL_MODELS");
    // All three graphs get the broadcast, but only G1, selected as the first, sounds.
    EXPECT_EQ(sent, (Strings{"on 1"}));

    // While the tones run the chosen graph takes over at once; the row's
    // action is what a chosen row performs.
    sent.clear();
    EXPECT_EQ(vornik::ActionManager::PerformAction("action=selectactiveaudiograph*graph=G3", nullptr, false, vornik::ActionOrigin::Program),
              vornik::ActionManager::Performed);
    EXPECT_EQ(AudioGraph::selectedAudioGraph()->getViewId(), "G3");
    // The old tone ends before the new one begins, without another StartMidi.
    EXPECT_EQ(sent, (Strings{"off 1", "on 3"}));

    // Stopped, then started again: the selected graph alone.
    sent.clear();
    jovTools::Broadcaster::Broadcast("StopMidi", "ALL_MODELS");
    jovTools::Broadcaster::Broadcast("StartMidi", "ALL_MODELS");
    EXPECT_EQ(sent, (Strings{"off 3", "on 3"}));

    // Chosen while silent, a graph sounds at the next start; an unknown
    // graph changes nothing.
    sent.clear();
    jovTools::Broadcaster::Broadcast("StopMidi", "ALL_MODELS");
    vornik::ActionManager::PerformAction("action=selectactiveaudiograph*graph=G2", nullptr, false, vornik::ActionOrigin::Program);
    EXPECT_EQ(vornik::ActionManager::PerformAction("action=selectactiveaudiograph*graph=Nowhere", nullptr, false, vornik::ActionOrigin::Program),
              vornik::ActionManager::PerformerFailed);
    EXPECT_EQ(AudioGraph::selectedAudioGraph()->getViewId(), "G2");
    jovTools::Broadcaster::Broadcast("StartMidi", "ALL_MODELS");
    jovTools::Broadcaster::Broadcast("StopMidi", "ALL_MODELS");
    // "off 3" comes from the first stop. Choosing G2 while silent sends nothing, the unknown graph
    // leaves G2 selected, and the last start and stop give "on 2" and "off 2".
    EXPECT_EQ(sent, (Strings{"off 3", "on 2", "off 2"}));

    // The sink points at the local list and the maker captures it by reference, so both must go
    // before the test returns; the graphs themselves live on until TearDown.
    jovTools::jovMidiPlayer::releaseMidiPlayer();
    jovTools::jovMidiPlayer::setSinkMaker(nullptr);
}

TEST_F(AudioGraphTest, KonfigureActiveGraphShowsItsView)
{
    loadLab({"One"});
    AudioGraph::configureActiveGraphAction()->trigger(); // no view: nothing
    auto element = xml("<FloatingWindow><ViewId>ConfigureActiveGraph</ViewId>" + screenRect(0, 0, 100, 50)
                       + "</FloatingWindow>");
    auto *view = new vornik::FloatingWindow(vornik::MainFrame::getMainFrame(), scope.tool(), element.get());
    // Building the window does not show it, so the change below comes from the menu entry.
    EXPECT_FALSE(view->isViewableVisible());
    AudioGraph::configureActiveGraphAction()->trigger();
    EXPECT_TRUE(view->isViewableVisible());
    delete view;
}

} // namespace audiographtest
