// View renderers: ids and their registry, the enabled switch, type bits,
// groups drawing their members, and the installed factory.
#include "viewable_test_support.h"

#include "jovTools/ui/jovViewRenderer.h"

#include <gtest/gtest.h>

#include <memory>

using jovTools::jovGraphicsTool;
using jovTools::jovString;
using jovTools::jovViewRenderer;
using jovTools::jovViewRendererFactory;
using jovTools::jovViewRendererGroup;
using viewtest::xml;

namespace {

// Records its draws in a shared log and its destruction in a counter.
class LoggingRenderer : public jovViewRenderer
{
public:
    // The base gets a null view and reads its id and enabled switch from the element, if there is
    // one. The log and counter may be null, which turns that recording off; otherwise both must
    // outlive the renderer, since the destructor still writes to the counter.
    LoggingRenderer(const char *name, std::vector<std::string> *log, jovTools::jovXMLElement *element = nullptr,
                    int *destroyed = nullptr)
        : jovViewRenderer(nullptr, element), name(name), log(log), destroyed(destroyed)
    {
    }
    ~LoggingRenderer() override
    {
        if (destroyed)
            ++*destroyed;
    }
    void draw() override
    {
        if (log)
            log->push_back(name);
        // Runs after the name is logged, so whatever the callback draws or adds comes later in the
        // log.
        if (onDraw)
            onDraw();
    }

    std::string name;
    std::vector<std::string> *log;
    int *destroyed;
    std::function<void()> onDraw;
};

class Group : public jovViewRendererGroup
{
public:
    Group() : jovViewRendererGroup(nullptr, nullptr) {}
};

TEST(RendererTest, XmlGivesTheIdAndTheEnabledSwitch)
{
    struct Case
    {
        const char *children;
        const char *id; // the id filed, empty for none
        bool enabled;
    };
    // A RendererId element wins over Id even when it is empty: the second row files no id at all
    // rather than ren-c. For the switch, "false", "F" and even "fine" disable, while "no", "0" and
    // empty text leave the renderer enabled.
    const std::vector<Case> cases = {
        {"<RendererId>ren-a</RendererId><Id>ren-b</Id>", "ren-a", true},
        {"<RendererId></RendererId><Id>ren-c</Id>", "", true},
        {"<Id>ren-d</Id><Enabled>false</Enabled>", "ren-d", false},
        {"<Enabled>F</Enabled>", "", false},
        {"<Enabled>fine</Enabled>", "", false},
        {"<Enabled>true</Enabled>", "", true},
        {"<Enabled></Enabled>", "", true},
        {"<Enabled>no</Enabled>", "", true},
        {"<Enabled>0</Enabled>", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.children);
        auto element = xml(std::string("<R>") + c.children + "</R>");
        LoggingRenderer renderer("r", nullptr, element.get());
        EXPECT_EQ(renderer.getRendererId(), c.id);
        // Rows that expect no id have nothing to look up; in the others the registry must lead
        // back to this very renderer.
        if (*c.id) {
            EXPECT_EQ(jovViewRenderer::getRendererWithId(c.id), &renderer);
        }
        // These are the Id texts that lost to a RendererId, so they must not be filed in any row.
        EXPECT_EQ(jovViewRenderer::getRendererWithId("ren-b"), nullptr);
        EXPECT_EQ(jovViewRenderer::getRendererWithId("ren-c"), nullptr);
        EXPECT_EQ(renderer.isEnabled(), c.enabled);
    }

    // Configured again without the switch: enabled again.
    auto disabling = xml("<R><Enabled>false</Enabled></R>");
    auto plain = xml("<R><Other/></R>");
    LoggingRenderer renderer("r", nullptr, disabling.get());
    ASSERT_FALSE(renderer.isEnabled());
    renderer.configureWithXML(plain.get());
    EXPECT_TRUE(renderer.isEnabled());
    // A null element is accepted too and leaves the renderer enabled.
    renderer.configureWithXML(nullptr);
    EXPECT_TRUE(renderer.isEnabled());
}

TEST(RendererTest, TheRegistryFindsTheLatestHolderOfAnId)
{
    auto element = xml("<R><RendererId>shared</RendererId></R>");
    // Both are made with plain new so that the test picks the order of destruction. The second one
    // takes over the id on construction.
    auto *earlier = new LoggingRenderer("earlier", nullptr, element.get());
    auto *later = new LoggingRenderer("later", nullptr, element.get());
    EXPECT_EQ(jovViewRenderer::getRendererWithId("shared"), later);
    // The earlier renderer no longer holds the id, so its destructor must leave the entry of the
    // later one alone.
    delete earlier;
    EXPECT_EQ(jovViewRenderer::getRendererWithId("shared"), later);
    delete later;
    EXPECT_EQ(jovViewRenderer::getRendererWithId("shared"), nullptr);

    LoggingRenderer moved("moved", nullptr);
    moved.setRendererId("first-id");
    // A renderer is filed under one id at a time: taking the second must drop the first entry, or
    // the lookup would still find it there.
    moved.setRendererId("second-id");
    EXPECT_EQ(jovViewRenderer::getRendererWithId("first-id"), nullptr);
    EXPECT_EQ(jovViewRenderer::getRendererWithId("second-id"), &moved);
}

TEST(RendererTest, TypeBitsMatchAnyOfTheAskedBits)
{
    struct Case
    {
        int bits;
        int asked;
        bool matches;
    };
    using namespace jovTools;
    // One shared bit is enough for a match: 6 asks for two bits and the data set type supplies one
    // of them. A renderer with no bits matches nothing.
    const std::vector<Case> cases = {
        {RENDERER_DATA_SET, 6, true},
        {RENDERER_GRAPH + RENDERER_DATA_SET + RENDERER_SCATTER, RENDERER_SCATTER, true},
        {RENDERER_GRAPH + RENDERER_LINE, RENDERER_DATA_SET | RENDERER_SCATTER, false},
        {0, RENDERER_BACKGROUND, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        LoggingRenderer renderer("r", nullptr);
        // Adds the type one bit at a time, which also shows that added types accumulate. Bits
        // above RENDERER_BAR are not reached, so a row using a higher one needs a larger bound.
        for (int bit = 1; bit <= RENDERER_BAR; bit <<= 1) {
            if (c.bits & bit)
                renderer.addRendererType(bit);
        }
        EXPECT_EQ(renderer.isRendererType(c.asked), c.matches);
    }
    Group group;
    EXPECT_EQ(group.getRendererType(), int(RENDERER_GROUP));
}

TEST(RendererTest, GroupsDrawTheirEnabledMembersAndOwnThem)
{
    // The log and counter are declared outside the inner block because the members write to them
    // until the groups are destroyed at its end.
    std::vector<std::string> log;
    int destroyed = 0;
    int toolTag = 0;
    // Only an address to compare. It points to an int, so nothing may use it as a tool; it is set
    // after the last draw.
    auto *tool = reinterpret_cast<jovGraphicsTool *>(&toolTag);
    {
        Group group;
        auto *first = new LoggingRenderer("first", &log, nullptr, &destroyed);
        auto *second = new LoggingRenderer("second", &log, nullptr, &destroyed);
        auto *nested = new Group();
        auto *inner = new LoggingRenderer("inner", &log, nullptr, &destroyed);
        nested->addRenderer(inner);
        group.addRenderer(first);
        group.addRenderer(second);
        group.addRenderer(nested);
        // Adding a member twice or adding null changes nothing, so five calls leave three members.
        // A duplicate entry would also make an owning group delete the same renderer twice.
        group.addRenderer(first);
        group.addRenderer(nullptr);
        EXPECT_EQ(group.getRenderers().size(), 3u);

        second->setEnabled(false);
        // A member added while drawing is drawn in the same pass.
        auto *late = new LoggingRenderer("late", &log, nullptr, &destroyed);
        // The list grows while the group is walking it, so the walk must survive that and reach
        // the new end. Until this callback runs, no group owns the late renderer.
        first->onDraw = [&] {
            group.addRenderer(late);
            first->onDraw = nullptr;
        };
        group.draw();
        // first logs itself and appends late, second is disabled, nested draws inner, and the walk
        // then reaches late.
        EXPECT_EQ(log, (std::vector<std::string>{"first", "inner", "late"}));

        // A disabled inner group is skipped; its own draw ignores its switch.
        nested->setEnabled(false);
        // Switching a group passes down to its members, so inner is off as well.
        EXPECT_FALSE(inner->isEnabled());
        log.clear();
        group.draw();
        EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
        // Enabling the outer group reaches every depth and overrides the switch that was turned
        // off on second alone.
        group.setEnabled(true);
        EXPECT_TRUE(second->isEnabled() && nested->isEnabled() && inner->isEnabled());

        group.setRenderDrawTool(tool);
        EXPECT_EQ(inner->getRenderDrawTool(), tool);
        EXPECT_EQ(second->getRenderDrawTool(), tool);

        // Removal hands the renderer back without deleting it, so the test must delete it. A
        // second removal finds nothing and returns false.
        EXPECT_TRUE(group.removeRenderer(second));
        EXPECT_FALSE(group.removeRenderer(second));
        delete second;
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(destroyed, 4); // first, inner, late with their groups
}

// Constructing a factory installs it and gives up ownership: the next installation or
// deleteFactory deletes it. Instances must therefore come from new and must not be deleted by
// hand.
class ElementFactory : public jovViewRendererFactory
{
public:
    explicit ElementFactory(int *deleted = nullptr) : deleted(deleted) {}
    ~ElementFactory() override
    {
        if (deleted)
            ++*deleted;
    }
    jovViewRenderer *makeRenderer(jovTools::jovView *, jovTools::jovXMLElement *element) override
    {
        // Recorded before the name is judged, so refused elements show up in the list too.
        names.push_back(viewtest::str(element->getName()));
        if (element->getName() != "Graph")
            return nullptr;
        return new LoggingRenderer("graph", nullptr, element);
    }
    int *deleted;
    std::vector<std::string> names;
};

TEST(RendererTest, TheInstalledFactoryMakesRenderersFromRendererElements)
{
    // Four Renderer elements: a graph, a table the factory refuses, an empty one, and one holding
    // a comment followed by two graphs.
    auto description = xml("<View><Renderer><Graph><RendererId>g1</RendererId></Graph></Renderer>"
                           "<Renderer><Table/></Renderer><Renderer/>"
                           "<Renderer><!-- the second graph --><Graph><Id>g2</Id></Graph><Graph/></Renderer></View>");
    // Clears whatever factory is installed, so that the next checks run without one: nothing is
    // made and nothing fails.
    jovViewRendererFactory::deleteFactory();
    Group withoutFactory;
    withoutFactory.addRenderersFromXML(description.get());
    EXPECT_TRUE(withoutFactory.getRenderers().empty());
    EXPECT_EQ(jovViewRendererFactory::createViewRenderer(nullptr, description.get()), nullptr);

    int deleted = 0;
    // No pointer is kept, because the next line's installation deletes this factory.
    new ElementFactory(&deleted);
    auto *factory = new ElementFactory(&deleted);
    EXPECT_EQ(deleted, 1); // installing replaces the one before
    EXPECT_EQ(jovViewRendererFactory::installedFactory(), factory);

    Group group;
    group.addRenderersFromXML(description.get());
    // The factory is asked once for each Renderer, with its first child element. The empty
    // Renderer is passed over, the comment is skipped, and the last Graph is not asked for.
    EXPECT_EQ(factory->names, (std::vector<std::string>{"Graph", "Table", "Graph"}));
    // The null returned for Table is not added, leaving two members. The check must stop the test
    // on failure because the next lines index the list.
    ASSERT_EQ(group.getRenderers().size(), 2u);
    EXPECT_EQ(group.getRenderers()[0]->getRendererId(), "g1");
    EXPECT_EQ(group.getRenderers()[1]->getRendererId(), "g2");

    jovViewRendererFactory::deleteFactory();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(jovViewRendererFactory::installedFactory(), nullptr);
}

} // namespace
