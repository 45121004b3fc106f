// Factory tables: rows added by explicit registration, looked up by name; the
// engine's start-up entry point fills the tables of the families built so far.
#include "model/core/EngineRegistration.h"
#include "model/core/Factory.h"
#include "model/param/ParameterKinds.h"

#include "jovTools/values/jovValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace factory_test {

using namespace ZylModel;
using jovTools::jovString;

namespace {

// Tests a table that maps names to creating functions, first with a small local type and then with
// the engine's own table of parameter kinds. The first test builds its tables on the stack and
// shares nothing. The second works on tables reached through free functions, so registration has
// to come before any lookup. What a table makes comes back as a raw pointer, which the tests take
// into a unique_ptr.
struct Shape
{
    explicit Shape(int sides) : sides(sides) {}
    int sides;
};

TEST(Factory, RowsAreAddedOnceAndFoundByName)
{
    Factory<Shape, int> exact(true);
    // The factor tells the rows apart and the argument shows it was passed on: "Square" with 2
    // must give 4 * 2 = 8 sides.
    EXPECT_TRUE(exact.add("Square", [](int scale) { return new Shape(4 * scale); }));
    // The first row keeps the name; had this one replaced it, the lookup below would find 0 sides.
    EXPECT_FALSE(exact.add("Square", [](int) { return new Shape(0); }));
    EXPECT_FALSE(exact.add("Empty", nullptr));
    EXPECT_TRUE(exact.add("Triangle", [](int scale) { return new Shape(3 * scale); }));
    std::unique_ptr<Shape> square(exact.make("Square", 2));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->sides, 8);
    EXPECT_EQ(exact.make("square", 1), nullptr);
    EXPECT_EQ(exact.names(), (std::vector<jovString>{"Square", "Triangle"}));

    Factory<Shape, int> caseless(false);
    caseless.add("Square", [](int) { return new Shape(4); });
    std::unique_ptr<Shape> found(caseless.make("SQUARE", 1));
    EXPECT_TRUE(found);
    // Without case, "square" is the same name as "Square", so it counts as a duplicate.
    EXPECT_FALSE(caseless.add("square", [](int) { return new Shape(4); }));
}

TEST(Factory, RegisteringTheEngineFillsTheParameterKinds)
{
    registerEngine();
    registerEngine(); // a second call adds nothing
    EXPECT_TRUE(engineRegistered());
    const char *const words[] = {"int",
                                 "float",
                                 "bool",
                                 "compare type",
                                 "string",
                                 "string vector",
                                 "environment",
                                 "site",
                                 "species",
                                 "species vector",
                                 "individual",
                                 "individual vector",
                                 "species number map",
                                 "site number map",
                                 "site trait",
                                 "species trait",
                                 "species trait vector",
                                 "species sequence",
                                 "double vector"};
    // With equal counts and each distinct word found below, the table holds these kinds and no
    // others.
    EXPECT_EQ(parameterKinds().size(), int(sizeof(words) / sizeof(words[0])));
    for (const char *word : words) {
        std::unique_ptr<jovTools::jovValue> made(parameterKinds().make(word, "P", nullptr));
        ASSERT_TRUE(made) << word;
        EXPECT_EQ(made->getNativeType(), word);
        EXPECT_EQ(made->getName(), "P");
    }
    EXPECT_EQ(parameterKinds().make("no such kind", "P", nullptr), nullptr);
}

} // namespace

} // namespace factory_test
