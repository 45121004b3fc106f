// Clickable regions read from XML.
#include "geometry_test_support.h"

#include "jovTools/spatial/jovCircularRegion.h"
#include "jovTools/spatial/jovRectangularRegion.h"
#include "jovTools/spatial/jovRegion.h"

using jovTools::jovCircularRegion;
using jovTools::jovPosition;
using jovTools::jovRectangularRegion;
using jovTools::jovRegion;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Parses one region for a test and hands ownership to the caller. The callers check the pointer
// before using it, so malformed test text shows up as a failed assertion.
std::unique_ptr<jovXMLElement> parseRegion(const char *text)
{
    return std::unique_ptr<jovXMLElement>(jovXMLElement::createFromString(jovString(text), false, false));
}

TEST(RegionTest, FactoryChoosesTheShape)
{
    struct Case
    {
        const char *label;
        const char *xml;
        const char *kind; // "rect", "circle" or nullptr
    };
    // The row with both shapes puts Circle first, so the choice follows a fixed precedence and not
    // document order. In the circle row, Radius stands beside Circle, not inside it.
    const std::vector<Case> cases = {
        {"rectangle", "<Region><Rect><MinX>0</MinX><MaxX>10</MaxX></Rect></Region>", "rect"},
        {"circle", "<Region><Circle><Center><X>1</X><Y>1</Y></Center></Circle><Radius>2</Radius></Region>", "circle"},
        {"both: the rectangle wins", "<Region><Circle/><Rect/></Region>", "rect"},
        {"neither", "<Region><Action>a</Action></Region>", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto xml = parseRegion(c.xml);
        ASSERT_TRUE(xml);
        std::unique_ptr<jovRegion> region(jovRegion::createRegionFromXML(xml.get()));
        // The null kind has to be handled before the next branch, because building a std::string
        // from a null pointer is undefined.
        if (!c.kind) {
            EXPECT_EQ(region, nullptr);
        } else if (std::string(c.kind) == "rect") {
            EXPECT_NE(dynamic_cast<jovRectangularRegion *>(region.get()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<jovCircularRegion *>(region.get()), nullptr);
        }
    }
    EXPECT_EQ(jovRegion::createRegionFromXML(nullptr), nullptr);
}

TEST(RegionTest, ActionsAreFiledByModifier)
{
    // The adjacent literals join into one string. The two Action elements are kept apart by other
    // elements, and Actions checks that the whole name is compared, not its beginning.
    auto xml = parseRegion("<Region>"
                     "<Rect><MinX>0</MinX><MaxX>1</MaxX><MinY>0</MinY><MaxY>1</MaxY></Rect>"
                     "<Action>first</Action>"
                     "<ShiftKeyAction>shifted</ShiftKeyAction>"
                     "<ControlKeyAction>controlled</ControlKeyAction>"
                     "<Action>second</Action>"
                     "<Actions>not an action</Actions>"
                     "</Region>");
    ASSERT_TRUE(xml);
    std::unique_ptr<jovRegion> region(jovRegion::createRegionFromXML(xml.get()));
    ASSERT_TRUE(region);
    // Actions under one name keep their document order, even with other elements between them.
    EXPECT_EQ(region->getActions(jovTools::REGION_CLICK_ACTION), (std::vector<jovString>{"first", "second"}));
    EXPECT_EQ(region->getActions(jovTools::REGION_SHIFT_CLICK_ACTION), std::vector<jovString>{"shifted"});
    EXPECT_EQ(region->getActions(jovTools::REGION_CONTROL_CLICK_ACTION), std::vector<jovString>{"controlled"});

    region->addAction("extra shift", jovTools::REGION_SHIFT_CLICK_ACTION);
    region->addAction("extra control", jovTools::REGION_CONTROL_CLICK_ACTION);
    // A value outside the named action types falls back to the plain click list, which is why that
    // list ends with three entries: first, second and odd.
    region->addAction("odd", static_cast<jovTools::RegionActionType>(7));
    EXPECT_EQ(region->shiftClickActions.back(), jovString("extra shift"));
    EXPECT_EQ(region->controlClickActions.back(), jovString("extra control"));
    EXPECT_EQ(region->clickActions.back(), jovString("odd"));
    EXPECT_EQ(region->clickActions.size(), 3u);
    EXPECT_EQ(region->shiftClickActions.size(), 2u);
    EXPECT_EQ(region->controlClickActions.size(), 2u);
}

TEST(RegionTest, RectangularRegion)
{
    // The width gives 10 + 5 = 15. The y bounds come reversed and are ordered, so the region asks
    // for ordering itself; without it (10, 0) and (15, 20) would not be inside.
    auto xml = parseRegion("<Region><Rect><MinX>10</MinX><Width>5</Width><MinY>20</MinY><MaxY>0</MaxY></Rect></Region>");
    ASSERT_TRUE(xml);
    jovRectangularRegion region(xml.get());
    geometrytest::expectRect(region.rect, 10, 15, 0, 20); // ordered
    EXPECT_TRUE(region.containsPoint(jovPosition(15, 20)));
    EXPECT_TRUE(region.containsPoint(jovPosition(10, 0)));
    EXPECT_FALSE(region.containsPoint(jovPosition(15.5f, 10)));
    EXPECT_FLOAT_EQ(region.getArea(), 100.0f);

    auto noRect = parseRegion("<Region><Action>a</Action></Region>");
    // Without a Rect element the rectangle stays all zero, yet the actions are still read, so a
    // missing shape must not end the construction early.
    jovRectangularRegion empty(noRect.get());
    geometrytest::expectRect(empty.rect, 0, 0, 0, 0);
    EXPECT_EQ(empty.clickActions.size(), 1u);
}

TEST(RegionTest, CircularRegion)
{
    auto xml = parseRegion("<Region><Circle><Center><X>0</X><Y>0</Y></Center></Circle><Radius>10</Radius></Region>");
    ASSERT_TRUE(xml);
    jovCircularRegion region(xml.get());
    // 36 + 64 = 100 equals the squared radius, so the edge counts as inside; with y = 8.1 the sum
    // is 101.61.
    EXPECT_TRUE(region.containsPoint(jovPosition(6, 8))); // on the edge
    EXPECT_FALSE(region.containsPoint(jovPosition(6, 8.1f)));
    // This is an exact comparison, so a shortened value of pi in the area would fail it.
    EXPECT_EQ(region.getArea(), 314.15927f);

    struct Case
    {
        const char *label;
        const char *xml;
        jovPosition center;
        float radius;
    };
    // The centre is taken when both X and Y are present. With X alone it stays (-1, -1), whereas a
    // position built from the same element would be (4, -1). The radius is looked up beside the
    // Circle element and is 0 when not found there, but it is read even without a Circle.
    const std::vector<Case> cases = {
        {"radius inside the circle element is not read",
         "<Region><Circle><Center><X>1</X><Y>2</Y></Center><Radius>5</Radius></Circle></Region>", {1, 2}, 0},
        {"no centre", "<Region><Circle/><Radius>3</Radius></Region>", {-1, -1}, 3},
        {"centre without Y", "<Region><Circle><Center><X>4</X></Center></Circle></Region>", {-1, -1}, 0},
        {"no circle", "<Region><Radius>2.5</Radius></Region>", {-1, -1}, 2.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto element = parseRegion(c.xml);
        ASSERT_TRUE(element);
        jovCircularRegion r(element.get());
        EXPECT_EQ(r.center, c.center);
        EXPECT_FLOAT_EQ(r.radius, c.radius);
    }
    // A null element gives the same defaults as an empty region: centre (-1, -1), radius 0 and no
    // actions.
    jovCircularRegion fromNull(nullptr);
    EXPECT_EQ(fromNull.center, jovPosition(-1, -1));
    EXPECT_EQ(fromNull.radius, 0.0f);
    EXPECT_TRUE(fromNull.clickActions.empty());
}

} // namespace
