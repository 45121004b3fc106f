// The lab's tab view saving its panel pages, with the student's labels and
// notes, to an archive that another installation reads back through its own
// interface builder; what is read back is marked as coming from outside.
#include "LabWindowTestSupport.h"

#include "app/runtime/ViewToolkitConnection.h"
#include "jovTools/ui/jovLabel.h"
#include "jovTools/ui/jovNoteView.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/ui/jovWidgetToolkit.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/TabView.h"

#include <QTemporaryDir>

using namespace labwindowtest;

namespace {

std::string labTabs(const char *id)
{
    return "<InterfacePanel>" + screenRect(0, 0, 400, 300) + "<TabView><ViewId>" + id + "</ViewId>"
           + screenRect(0, 0, 400, 300)
           + "<TabHeight>20</TabHeight><ShowAddButton>false</ShowAddButton>"
             "<ViewTemplate id=\"page\"><InterfacePanel>"
           + screenRect(0, 0, 400, 280) + "</InterfacePanel>"
           + "</ViewTemplate></TabView></InterfacePanel>";
}

std::unique_ptr<vornik::InterfacePanel> buildLab(const char *id)
{
    auto element = xml(labTabs(id));
    return std::make_unique<vornik::InterfacePanel>(nullptr, vornik::DrawTool::getDrawTool(), element.get());
}

vornik::TabView *labTabView(const char *id)
{
    return dynamic_cast<vornik::TabView *>(jovViewable::getViewableForId(id));
}

// The view toolkit's makers for the life of the scope.
class ToolkitMakers
{
public:
    ToolkitMakers() { jovTools::jovWidgetToolkit::install(); }
    ~ToolkitMakers() { jovTools::jovView::extensions() = jovTools::jovViewExtensions(); }
    ToolkitMakers(const ToolkitMakers &) = delete;
    ToolkitMakers &operator=(const ToolkitMakers &) = delete;
};

TEST(LabTabArchiveTest, PanelPagesWithLabelsAndNotesLoadInAnotherInstallation)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/pages.tabs";
    {
        LabWindowScope window;
        ToolkitMakers makers;
        AlertLog alerts;
        auto lab = buildLab("tabs");
        vornik::TabView *tabs = labTabView("tabs");
        ASSERT_NE(tabs, nullptr);
        ASSERT_NE(tabs->addTabFromTemplate("page", "Pond & <shore>", "pond"), nullptr);
        jovViewable *second = tabs->addTabFromTemplate("page", "Meadow", "meadow");
        ASSERT_NE(second, nullptr);
        auto *host = second->getHostView();
        ASSERT_NE(host, nullptr);
        jovViewable *label = host->createTextLabel("three frogs", jovTools::jovPosition(100, 60), "", true, false);
        ASSERT_NE(label, nullptr);
        jovTools::jovDataHolder::setDataHolderValue("MouseX", "200");
        jovTools::jovDataHolder::setDataHolderValue("MouseY", "150");
        host->onContextMenu("Create Note", host);
        std::vector<jovViewable *> notes = host->getViewableChildren("NoteType");
        ASSERT_FALSE(notes.empty());
        dynamic_cast<jovTools::jovNoteView *>(notes.back())->setPlainText("count again tomorrow");
        ASSERT_TRUE(tabs->activateTab(0));
        ASSERT_TRUE(tabs->saveTabs(jovString(path)));
    }

    // Another installation: a fresh window, drawing tool and registry.
    LabWindowScope window;
    ToolkitMakers makers;
    AlertLog alerts;
    vornik::installViewToolkit();
    EXPECT_TRUE(bool(jovViewable::services().performOutsideAction));
    auto lab = buildLab("loaded");
    vornik::TabView *tabs = labTabView("loaded");
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->loadTabs(jovString(path)));
    ASSERT_EQ(tabs->getTabCount(), 2);
    EXPECT_EQ(str(tabs->getTabButtons()[0]->getLabel()), "Pond & <shore>");
    EXPECT_EQ(str(tabs->getTabButtons()[1]->getLabel()), "Meadow");
    EXPECT_EQ(tabs->getActiveIndex(), 0);
    EXPECT_FALSE(tabs->getPages()[0]->getWidget()->isHidden());
    EXPECT_TRUE(tabs->getPages()[1]->getWidget()->isHidden());

    jovViewable *meadow = tabs->getPages()[1];
    EXPECT_TRUE(meadow->isViewableType("InterfacePanel"));
    const std::vector<jovViewable *> labels = meadow->getViewableChildren("jovLabel");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(str(dynamic_cast<jovTools::jovLabel *>(labels[0])->getText()), "three frogs");
    const std::vector<jovViewable *> notes = meadow->getViewableChildren("NoteType");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(dynamic_cast<jovTools::jovNoteView *>(notes[0])->toPlainText().toStdString(), "count again tomorrow");

    // What came from the archive acts as a page would.
    EXPECT_TRUE(meadow->isFromOutside());
    EXPECT_TRUE(labels[0]->isFromOutside());
    EXPECT_TRUE(notes[0]->isFromOutside());
    EXPECT_TRUE(alerts.alerts.empty());
}

} // namespace
