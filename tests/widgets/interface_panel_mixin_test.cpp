// The panel part of containers: the child layout it reads from its
// description (box direction by the first letter, stacks, spacing, margin)
// and the children it has built through the installed builder.
#include "view_host_test_support.h"

#include "jovTools/ui/AbstractInterfacePanel.h"

#include <QBoxLayout>

using viewhosttest::jovGraphicsTool;
using viewhosttest::jovView;
using viewhosttest::jovViewable;
using vornik::AbstractInterfacePanel;

namespace {

// Installs a builder that records what it is handed, for the life of the object.
class BuilderScope
{
public:
    // The builder is set for the class, not for one panel, and the lambda holds this object's
    // address. So the object must not be copied and has to be alive while panels are made.
    BuilderScope()
    {
        AbstractInterfacePanel::setChildBuilder([this](jovViewable *parent, jovTools::jovXMLElement *element) {
            parents.push_back(parent);
            names.push_back(viewtest::str(element->getName()));
            // The number of child elements stands in for the number of children built; the panel
            // passes it on as the result of configureWithXML.
            return int(element->getAllChildren().size());
        });
    }
    ~BuilderScope() { AbstractInterfacePanel::setChildBuilder({}); }
    BuilderScope(const BuilderScope &) = delete;
    BuilderScope &operator=(const BuilderScope &) = delete;

    std::vector<jovViewable *> parents;
    std::vector<std::string> names;
};

// An unknown or empty direction ends as left to right. "Stack" gives no box layout at all, so its
// box value in the table is not compared.
TEST(InterfacePanelMixinTest, DirectionsByTheirFirstLetterInAnyCase)
{
    struct Case
    {
        const char *direction;
        bool stacked;
        QBoxLayout::Direction box;
    };
    const Case cases[] = {
        {"Down", false, QBoxLayout::TopToBottom},   {"d", false, QBoxLayout::TopToBottom},
        {"LEFT", false, QBoxLayout::RightToLeft},   {"up", false, QBoxLayout::BottomToTop},
        {"Stack", true, QBoxLayout::LeftToRight},   {"right", false, QBoxLayout::LeftToRight},
        {"", false, QBoxLayout::LeftToRight},       {"across", false, QBoxLayout::LeftToRight},
    };
    BuilderScope builder;
    jovGraphicsTool tool;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.direction);
        jovView view(nullptr, &tool, true);
        auto element = viewtest::xml(std::string("<Panel><Layout><ChildLayout><Direction>") + c.direction
                                     + "</Direction><Spacing>4</Spacing><Margin>3</Margin></ChildLayout></Layout>"
                                       "<Button/><Button/></Panel>");
        // A panel made with an element configures its view in the constructor, so no further call
        // is needed before the checks.
        AbstractInterfacePanel panel(&view, element.get());
        EXPECT_EQ(view.isStacked(), c.stacked);
        auto *box = qobject_cast<QBoxLayout *>(view.layout());
        if (c.stacked) {
            EXPECT_EQ(box, nullptr) << "a stack has no box";
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->direction(), c.box);
        EXPECT_EQ(box->spacing(), 4);
        EXPECT_EQ(box->contentsMargins(), QMargins(3, 3, 3, 3));
    }
    // Every panel handed its whole element to the builder, as the parent.
    EXPECT_EQ(builder.names.size(), sizeof(cases) / sizeof(cases[0]));
}

TEST(InterfacePanelMixinTest, WithoutAChildLayoutChildrenAreStillBuiltAndKeepTheirPlaces)
{
    BuilderScope builder;
    jovGraphicsTool tool;
    jovView view(nullptr, &tool, true);
    auto element = viewtest::xml("<Panel><Layout><SizePolicy>Expand</SizePolicy></Layout><Button/></Panel>");
    AbstractInterfacePanel panel(&view, nullptr);
    EXPECT_TRUE(builder.names.empty()) << "nothing without an element";
    // Two, because the builder counts Layout as well as Button: the whole element is handed over,
    // not just the widgets.
    EXPECT_EQ(panel.configureWithXML(element.get()), 2);
    EXPECT_EQ(view.layout(), nullptr);
    EXPECT_FALSE(view.isStacked());
    // One entry: the constructor with a null element did not reach the builder.
    EXPECT_EQ(builder.parents, std::vector<jovViewable *>{&view});

    AbstractInterfacePanel::setChildBuilder({});
    EXPECT_EQ(panel.configureWithXML(element.get()), 0) << "no builder, no children";
    AbstractInterfacePanel nowhere(nullptr, element.get());
    // With neither a view nor a builder the answer is 0 as well.
    EXPECT_EQ(nowhere.configureWithXML(element.get()), 0);
}

} // namespace
