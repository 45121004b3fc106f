// Audible graphs: the registry across lab loads, the Audible menu's
// visibility and entries, the "Select Active Graph" list and the alerts of
// "Audio Enabled".
#include "AccessTestSupport.h"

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

class AudioGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vornik::installKeyboardAndSound();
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

    AudioGraph *graph(const char *id)
    {
        auto element = xml(std::string("<AudioGraph><ViewId>") + id + "</ViewId>" + screenRect(0, 0, 200, 100)
                           + "</AudioGraph>");
        auto *made = static_cast<AudioGraph *>(
            vornik::InterfaceLoader(vornik::MainFrame::getMainFrame(), scope.tool()).loadViewable(element.get()));
        views.push_back(made);
        return made;
    }

    // A lab load's registry part, the views, then the menu part.
    void loadLab(const std::vector<const char *> &ids)
    {
        for (QWidget *view : views)
            delete view;
        views.clear();
        vornik::LabContext lab;
        runPart("audio graphs", lab);
        for (const char *id : ids)
            graph(id);
        runPart("audible menu", lab);
    }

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
    EXPECT_EQ(AudioGraph::audibleMenu(), nullptr);
    loadLab({});
    ASSERT_NE(AudioGraph::audibleMenu(), nullptr);
    EXPECT_TRUE(vornik::MainFrame::getMainFrame()->menuBar()->actions().contains(AudioGraph::audibleMenuAction()));
    EXPECT_FALSE(AudioGraph::audibleMenuAction()->isVisible());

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
    EXPECT_FALSE(AudioGraph::selectActiveGraphAction()->isEnabled());
    loadLab({"One", "Two"});
    EXPECT_TRUE(AudioGraph::selectActiveGraphAction()->isEnabled());

    // A new lab's first graph is the selected one; a destroyed graph leaves.
    loadLab({"Three", "Four"});
    EXPECT_EQ(AudioGraph::audioGraphs().size(), 2u);
    EXPECT_EQ(AudioGraph::selectedAudioGraph()->getViewId(), "Three");
    EXPECT_TRUE(AudioGraph::selectedAudioGraph()->isViewableType("Graph"));
    delete views.front();
    views.erase(views.begin());
    EXPECT_EQ(AudioGraph::selectedAudioGraph(), nullptr);
    EXPECT_EQ(AudioGraph::audioGraphs().size(), 1u);

    // Without the property the menu never exists.
    AudioGraph::releaseAudibleMenu();
    jovTools::jovProperty::setPropertyValue("audible.menu", "false");
    loadLab({"Five"});
    EXPECT_EQ(AudioGraph::audibleMenu(), nullptr);
}

TEST_F(AudioGraphTest, AudioEnabledAlertsItsState)
{
    loadLab({"One"});
    QAction *enabled = AudioGraph::menuEntry("Audio Enabled");
    enabled->setChecked(true);
    enabled->setChecked(false);
    EXPECT_EQ(alerts.alerts, (Strings{"|Graph audio is on.", "|Graph audio is off."}));
}

TEST_F(AudioGraphTest, SelectActiveGraphListsTheGraphsInTheNavigationWindow)
{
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
    EXPECT_TRUE(list->getSubmenu(0)->getToggleState());
    EXPECT_FALSE(list->getSubmenu(1)->getToggleState());

    // Choosing a row turns it on, the others off, and performs its action.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    window->keyPressEvent(&down);
    window->keyPressEvent(&choose);
    EXPECT_TRUE(list->getSubmenu(1)->getToggleState());
    EXPECT_FALSE(list->getSubmenu(0)->getToggleState());
    // Its action names no performer: the selection itself stays.
    EXPECT_EQ(list->getSubmenu(1)->toggleOnActions(),
              (std::vector<jovString>{"action=selectactiveaudiograph*graph=G2"}));
    EXPECT_EQ(AudioGraph::selectedAudioGraph()->getViewId(), "G1");

    // Used again while open: the new list shows at once, the old is gone.
    loadLab({"H1", "H2"});
    AudioGraph::selectActiveGraphAction()->trigger();
    EXPECT_NE(window->getCurrentNavigationMenu(), nullptr);
    EXPECT_EQ(window->getCurrentNavigationMenu(), window->getTopNavigationMenu());
    EXPECT_EQ(rowLabels(window), (Strings{"H1", "H2"}));
    EXPECT_TRUE(window->getCurrentNavigationMenu()->getSubmenu(0)->getToggleState());
    window->keyPressEvent(&down);
    EXPECT_EQ(window->getCurrentNavigationMenu()->getSelectedIndex(), 1);
    delete window;
}

TEST_F(AudioGraphTest, KonfigureActiveGraphShowsItsView)
{
    loadLab({"One"});
    AudioGraph::configureActiveGraphAction()->trigger(); // no view: nothing
    auto element = xml("<FloatingWindow><ViewId>ConfigureActiveGraph</ViewId>" + screenRect(0, 0, 100, 50)
                       + "</FloatingWindow>");
    auto *view = new vornik::FloatingWindow(vornik::MainFrame::getMainFrame(), scope.tool(), element.get());
    EXPECT_FALSE(view->isViewableVisible());
    AudioGraph::configureActiveGraphAction()->trigger();
    EXPECT_TRUE(view->isViewableVisible());
    delete view;
}

} // namespace audiographtest
