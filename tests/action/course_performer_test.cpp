// The course performer's dispatch: the names it knows beyond the manager's
// table, names it does not know, and its choice of model.
#include "ActionTestSupport.h"
#include "action/Action.h"
#include "action/FolivantActionPerformer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

int performDirectly(vornik::FolivantActionPerformer &performer, const char *text)
{
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(text));
    return performer.performAction(action.get());
}

TEST(CoursePerformerDispatch, KnownUnknownAndUnroutedNames)
{
    vornik::FolivantActionPerformer performer;
    int handled = 0;
    performer.registerHandler("copyfile", [&](vornik::Action *) { return ++handled, 0; });
    performer.registerHandler("cancelrestcalls", [&](vornik::Action *) { return ++handled, 1; });
    performer.registerHandler("nosuchname", [&](vornik::Action *) { return ++handled, 1; });

    EXPECT_EQ(0, performDirectly(performer, "action=copyfile"));
    EXPECT_EQ(1, performDirectly(performer, "action=cancelrestcalls"));
    EXPECT_EQ(2, handled);
    EXPECT_EQ(0, performDirectly(performer, "action=downloadchapter"));
    EXPECT_EQ(0, performDirectly(performer, "action=nosuchname")) << "outside the dispatch: nothing, 0";
    EXPECT_EQ(0, performDirectly(performer, "action=CopyFile"));
    EXPECT_EQ(2, handled);
    EXPECT_EQ(12u, performer.getActionNames().size());

    // None of its actions needs a model: the caller's stays.
    actiontest::FakeModel model("pond");
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl("action=copyfile*model=other"));
    EXPECT_EQ(&model, performer.getModelForAction(action.get(), &model));
    EXPECT_EQ(nullptr, performer.getModelForAction(action.get(), nullptr));
}

} // namespace
