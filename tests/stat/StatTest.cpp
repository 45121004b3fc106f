// The statistic base: a data holder outside the registry that every concrete
// statistic must identify.

#include "jovTools/stat/StatTypeException.h"
#include "jovTools/stat/jovStat.h"

#include <gtest/gtest.h>

using jovTools::jovDataHolder;
using jovTools::jovStat;
using jovTools::jovString;
using jovTools::StatTypeException;

namespace {

// A statistic that forgot to identify itself.
class AnonymousStat : public jovStat
{
public:
    jovString getReturnType() override { return "SRT_INT"; }
    jovString getData() override { return "7"; }
    void setData(jovString) override {}
};

class CountStat : public AnonymousStat
{
public:
    jovString getStatIDString() override { return "Count"; }
};

TEST(Stat, IsAnUnregisteredDataHolder)
{
    CountStat stat;
    EXPECT_TRUE(stat.isDataHolder());
    EXPECT_FALSE(stat.isOwned());
    EXPECT_EQ(jovString(), stat.getDataHolderId());
    EXPECT_EQ(jovString(), stat.getDataHolderGroup());
    EXPECT_EQ(nullptr, jovDataHolder::getDataHolder("", "", false));
    EXPECT_EQ(jovString("Count"), stat.getStatIDString());
    EXPECT_EQ(jovString("SRT_INT"), stat.getReturnType());
}

TEST(Stat, TheBaseRefusesToIdentifyAStatistic)
{
    AnonymousStat stat;
    try {
        stat.getStatIDString();
        FAIL() << "no exception";
    } catch (const StatTypeException &e) {
        EXPECT_EQ(jovString("ERROR: illegal use of stat base class"), e.message);
    }
    // Released through the base.
    jovStat *owned = new CountStat();
    delete owned;
}

} // namespace
