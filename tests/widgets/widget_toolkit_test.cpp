// What the widget toolkit installs for viewables: images of the drawing tool
// for image cursors, the global tool's named fonts and colours for
// configuration strings.
#include "view_host_test_support.h"

#include "jovTools/ui/jovWidgetToolkit.h"

#include <QCursor>
#include <QPalette>
#include <QWidget>

namespace {

TEST(WidgetToolkitTest, ViewablesFindImagesFontsAndColoursThroughTheTools)
{
    viewhosttest::ActionLog log; // puts the services back afterwards
    viewhosttest::PictureLab lab;
    lab.add("pointer.png", 12, 12, Qt::red);
    jovTools::jovWidgetToolkit::install();
    QWidget widget;
    viewtest::TestViewable viewable(nullptr, &widget);

    // Without a global tool nothing is found.
    EXPECT_FALSE(viewable.addImageCursor("pencil", "pointer.png", 1, 2, nullptr));
    QFont font;
    EXPECT_FALSE(jovViewable::services().findFont("normal", &font));

    jovTools::jovGraphicsTool tool(true);
    EXPECT_TRUE(viewable.addImageCursor("pencil", "pointer.png", 1, 2, nullptr));
    ASSERT_NE(viewable.getCursorForMode("pencil"), nullptr);
    EXPECT_EQ(viewable.getCursorForMode("pencil")->hotSpot(), QPoint(1, 2));
    EXPECT_FALSE(viewable.addImageCursor("trash", "missing.png", 0, 0, nullptr));
    jovTools::jovGraphicsTool own;
    EXPECT_TRUE(viewable.addImageCursor("tree", "pointer.png", 0, 0, &own));

    auto fonts = viewtest::xml("<I><Font><Name>heading</Name><Family>Helvetica</Family><Point>21</Point>"
                               "<Bold>true</Bold></Font></I>");
    tool.loadFontsFromXML(fonts.get());
    jovViewable::configureWidget(&widget, "{font:heading}{backgroundColor:2, 0.5, 0, 0.5}");
    EXPECT_EQ(widget.font().pointSize(), 21);
    EXPECT_TRUE(widget.font().bold());
    EXPECT_EQ(widget.palette().color(QPalette::Window), QColor(255, 127, 0, 127));
    jovViewable::configureWidget(&widget, "{font:none}{backgroundColor:1,1}");
    EXPECT_EQ(widget.font().pointSize(), 21);
    EXPECT_EQ(widget.palette().color(QPalette::Window), QColor(0, 0, 0, 0));
}

} // namespace
