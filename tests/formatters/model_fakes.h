/*
 * Answers the data sources' questions from plain members that a test sets directly, so no
 * simulation has to run. The model looks values up in a map and makes statistics on request, while
 * the data access recognises its site and species by the addresses of its own two private members.
 * What comes back as a raw pointer stays owned by the fake and lives no longer than it does.
 */
#pragma once
// A model with a run, values and statistics, and the sites and species the
// data sources read, for the data-source and table tests.
#include "data/ModelDataAccess.h"
#include "jovTools/stat/jovStat.h"
#include "jovTools/text/jovString.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"

#include <map>
#include <memory>
#include <vector>

namespace formatterstest {

using jovTools::jovString;

class FakeStat : public jovTools::jovStat
{
public:
    explicit FakeStat(const jovString &id) : mId(id) {}
    jovString getStatIDString() override { return mId; }
    jovString getReturnType() override { return "SRT_INT"; }
    jovString getData() override { return value; }
    void setData(jovString data) override { value = data; }
    // Public so that a test can change what the next getData returns, as the test of a replaced
    // model does when it turns 42 into 7 between two rows.
    jovString value = "42";

private:
    jovString mId;
};

class FakeRun : public ZylModel::VisibleSimulationData
{
public:
    int getGlobalTimestep() const override { return step; }
    // Nothing here advances the step; a test stores it before it updates the steppers.
    int step = 0;
};

// Statistics: "Count" is made cleanly, "Noisy" with a message, any other id
// not at all. The model keeps the statistics it made.
class FakeModel : public ZylModel::VisibleModel
{
public:
    // A null run differs from a run at timestep 0, which is what the model reports by default.
    ZylModel::VisibleSimulationData *getVisibleSimulationData() override { return hasRun ? &run : nullptr; }
    jovTools::jovValue *getValueForId(jovString id) override
    {
        // A lookup with find leaves the map alone, where the index operator would add an empty
        // entry for an unknown id.
        auto it = values.find(id);
        return it == values.end() ? nullptr : it->second.get();
    }
    jovTools::jovStat *loadStatistic(jovTools::jovXMLElement *element, std::vector<jovString> *messages) override
    {
        const jovString id = element->getChildValue("StatisticID");
        if (id != "Count" && id != "Noisy") {
            // Null comes with a message here, but "Noisy" below gives both a message and a
            // statistic, so a message alone is no sign of failure.
            messages->push_back("'" + id + "' is not a known statistic.");
            return nullptr;
        }
        if (id == "Noisy")
            messages->push_back("parameter missing");
        // A repeated id gets a new statistic; earlier pointers stay valid when the vector grows,
        // since it holds only owning pointers.
        stats.emplace_back(new FakeStat(id));
        return stats.back().get();
    }

    FakeRun run;
    bool hasRun = true;
    std::map<jovString, std::unique_ptr<jovTools::jovValue>> values;
    std::vector<std::unique_ptr<FakeStat>> stats;
};

// Sites and species are opaque handles to the data sources.
class FakeModelData : public vornik::ModelDataAccess
{
public:
    ZylModel::ModelSite *getModelSite(ZylModel::VisibleModel *, const jovString &name) override
    {
        // The address serves only as an identity and must not be read as a ModelSite.
        return name == "Meadow" ? reinterpret_cast<ZylModel::ModelSite *>(&mSite) : nullptr;
    }
    ZylModel::Species *getSpecies(ZylModel::VisibleModel *, const jovString &name) override
    {
        return name == "Rabbit" ? reinterpret_cast<ZylModel::Species *>(&mSpecies) : nullptr;
    }
    std::vector<jovString> individualTraitValues(ZylModel::ModelSite *site, ZylModel::Species *species,
                                                 const jovString &trait, int sigFigs) override
    {
        // Noted before the handles are checked, so a refused call shows up here too; -1 means that
        // no call has come yet.
        lastSigFigs = sigFigs;
        if (site != getModelSite(nullptr, "Meadow") || species != getSpecies(nullptr, "Rabbit"))
            return {};
        auto it = individualValues.find(trait);
        return it == individualValues.end() ? std::vector<jovString>() : it->second;
    }
    jovString siteTraitValue(ZylModel::ModelSite *site, const jovString &trait, int sigFigs) override
    {
        lastSigFigs = sigFigs;
        return site == getModelSite(nullptr, "Meadow") && trait == "Rain" ? jovString("12.5") : jovString();
    }

    std::map<jovString, std::vector<jovString>> individualValues;
    int lastSigFigs = -1;

private:
    char mSite = 0;
    char mSpecies = 0;
};

} // namespace formatterstest
