// Colours: the text form, the element form and both written forms.
#include "geometry_test_support.h"

#include "jovTools/spatial/jovColor.h"

#include <memory>

using jovTools::jovColor;
using jovTools::jovString;
using jovTools::jovXMLElement;
using geometrytest::element;

namespace {

// The checks are EXPECT, not ASSERT, so one call reports each channel that differs. Failures point
// at the lines in here, so callers that loop add a trace to tell the cases apart.
void expectColor(const jovColor &c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.red, r);
    EXPECT_FLOAT_EQ(c.green, g);
    EXPECT_FLOAT_EQ(c.blue, b);
    EXPECT_FLOAT_EQ(c.alpha, a);
}

TEST(ColorTest, ReadsTheTextForm)
{
    struct Case
    {
        const char *text;
        float r, g, b, a;
    };
    // Three parts are enough and leave alpha at 1, while fewer than three give 0 for all four
    // values, alpha included. Blanks around a part are skipped, a fifth part is ignored, and a
    // part that is no number reads as 0 without spoiling its neighbours.
    const Case cases[] = {
        {"1,0,0", 1, 0, 0, 1},
        {"0.5,0.5", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"0, 0.5 ,1 ,0.25", 0, 0.5f, 1, 0.25f},
        {"0.1,0.2,0.3,0.4,0.9", 0.1f, 0.2f, 0.3f, 0.4f},
        {"x,1,y", 0, 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        expectColor(jovColor(jovString(c.text)), c.r, c.g, c.b, c.a);
    }
}

TEST(ColorTest, ReadsTheElementFormAndSkipsOneWithoutItsComponents)
{
    const auto full = element("Color", {{"R", "0.25"}, {"G", "0.5"}, {"B", "0.75"}, {"A", "0.1"}});
    expectColor(jovColor(full.get()), 0.25f, 0.5f, 0.75f, 0.1f);
    const auto noAlpha = element("Color", {{"R", "1"}, {"G", "0"}, {"B", "1"}});
    expectColor(jovColor(noAlpha.get()), 1, 0, 1, 1);

    for (const char *missing : {"R", "G", "B"}) {
        SCOPED_TRACE(missing);
        geometrytest::ChildList children;
        for (const char *name : {"R", "G", "B"}) {
            // Going through std::string compares the text; two const char pointers would be
            // compared by address.
            if (std::string(name) != missing)
                children.emplace_back(name, "0.5");
        }
        const auto partial = element("Color", children);
        // Four different non-zero values make even a partial write by a failed read visible.
        jovColor kept(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_FALSE(jovColor::read(partial.get(), &kept));
        expectColor(kept, 0.1f, 0.2f, 0.3f, 0.4f);
        // The constructor falls back to opaque black here, unlike the text form, whose fallback
        // has alpha 0.
        expectColor(jovColor(partial.get()), 0, 0, 0, 1);
    }
    jovColor kept(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(jovColor::read(nullptr, &kept));
    expectColor(kept, 0.1f, 0.2f, 0.3f, 0.4f);
}

TEST(ColorTest, WrittenFormsReadBack)
{
    // These values are exact in binary and short in decimal, so the string can be matched
    // literally and the colour read back compares equal without a tolerance.
    const jovColor colour(0.25f, 1.0f, 0.0f, 0.125f);
    EXPECT_EQ(colour.toRgbaString(), jovString("0.25,1,0,0.125"));
    expectColor(jovColor(colour.toRgbaString()), 0.25f, 1, 0, 0.125f);

    std::unique_ptr<jovXMLElement> written(colour.toXmlElement("BarColor"));
    EXPECT_EQ(written->getName(), jovString("BarColor"));
    EXPECT_EQ(written->getChildValue("R"), jovString("0.25"));
    EXPECT_EQ(written->getChildValue("A"), jovString("0.125"));
    EXPECT_EQ(jovColor(written.get()), colour);
}

} // namespace
