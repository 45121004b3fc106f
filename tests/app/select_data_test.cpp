// Chart data owners found by id, and "selectdata" choosing their data sets.
#include "action/ActionManager.h"
#include "data/ChartDataOwner.h"
#include "data/DataCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using jovTools::jovString;
using vornik::ActionManager;
using vornik::ChartDataOwner;

namespace {

// Copies the selections into plain strings in their order, so that one comparison covers the whole
// list; an empty selection stays in it as an empty word.
std::vector<std::string> selectionsOf(const ChartDataOwner &owner)
{
    std::vector<std::string> words;
    for (const jovString &word : owner.getDataSelections())
        words.emplace_back(word.toCString());
    return words;
}

TEST(SelectData, SetsTheSelectionsOfTheOwnerFiledUnderTheId)
{
    vornik::registerDataCommands();
    ActionManager::Init();
    {
        ChartDataOwner owner("SdTable");
        // The list is split at its commas and the empty piece between two of them is kept, so
        // three entries come out.
        EXPECT_EQ(ActionManager::PerformAction("action=selectdata*source=SdTable*selections=INDEX:2,,Adults", nullptr, false, vornik::ActionOrigin::Program),
                  0);
        EXPECT_EQ(selectionsOf(owner), (std::vector<std::string>{"INDEX:2", "", "Adults"}));
        // Leaving the argument out succeeds too, and clears the three selections set above.
        EXPECT_EQ(ActionManager::PerformAction("action=selectdata*source=SdTable", nullptr, false, vornik::ActionOrigin::Program), 0);
        EXPECT_TRUE(owner.getDataSelections().empty());
        EXPECT_EQ(ActionManager::PerformAction("action=selectdata*source=SdNothing*selections=a", nullptr, false, vornik::ActionOrigin::Program), 1);

        // A second owner under the id hides the first; it stays filed when the first goes.
        auto *first = new ChartDataOwner("SdShared");
        ChartDataOwner second("SdShared");
        EXPECT_EQ(ChartDataOwner::getChartDataOwner("SdShared"), &second);
        // It lives on the heap so that it can go while the second is still filed; its destructor
        // must not take the other's entry along.
        delete first;
        EXPECT_EQ(ChartDataOwner::getChartDataOwner("SdShared"), &second);
    }
    // Both owners have left their scope, so no id may still lead to a destroyed object.
    EXPECT_EQ(ChartDataOwner::getChartDataOwner("SdTable"), nullptr);
    EXPECT_EQ(ChartDataOwner::getChartDataOwner("SdShared"), nullptr);
    ActionManager::Release();
}

} // namespace
