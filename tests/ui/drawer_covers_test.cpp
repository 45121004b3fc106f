// The covers installed for drawers: an open drawer that closes on an outside
// click lays a cover over the main panel; a press on the cover closes it.
#include "LabWindowTestSupport.h"

#include "jovTools/ui/jovViewCover.h"
#include "ui/shell/Drawer.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/LabWindowsConnection.h"

#include <QApplication>
#include <QMouseEvent>

namespace drawercoverstest {

using namespace labwindowtest;

TEST(DrawerCovers, APressOutsideTheOpenDrawerClosesIt)
{
    LabWindowScope window;
    vornik::installLabWindows();
    auto element = xml("<InterfacePanel><ViewId>MainPanel</ViewId>" + screenRect(0, 0, 600, 400)
                       + "<Drawer><ViewId>Tray</ViewId>" + screenRect(0, 0, 300, 100)
                       + "<Height>100</Height><Duration>1</Duration>"
                         "<CloseOnOutsideClick>true</CloseOnOutsideClick></Drawer></InterfacePanel>");
    auto panel = std::make_unique<vornik::InterfacePanel>(nullptr, window.tool(), element.get());
    panel->show();
    auto *drawer = dynamic_cast<vornik::Drawer *>(jovViewable::getViewableForId("Tray"));
    ASSERT_NE(drawer, nullptr);

    drawer->openDrawer(true);
    ASSERT_TRUE(drawer->isOpen());
    jovTools::jovViewCover *cover = panel->findChild<jovTools::jovViewCover *>();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 600, 400));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(500, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cover, &press);
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_FALSE(cover->isVisible());

    // Closed another way, the cover goes down too.
    drawer->openDrawer(true);
    EXPECT_TRUE(cover->isVisible());
    drawer->closeDrawer();
    EXPECT_FALSE(cover->isVisible());

    // A drawer that goes away takes its cover's responder with it.
    drawer->openDrawer(true);
    delete drawer;
    EXPECT_FALSE(cover->isVisible());
    vornik::Drawer::coverHooks() = vornik::DrawerCoverHooks();
}

} // namespace drawercoverstest
