// Model rules that move individuals between running sites: the moves queued
// by behaviour rules during the step, and transplants of a number of one
// species' individuals from one site to another (or to a random empty one).
// Neither keeps run state.

#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/ZylModelGlobals.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/site/SimulationData.h"
#include "model/core/SimulationSite.h"

#include "model/population/RuleSupport.h"

#include <list>
#include <vector>

namespace ZylModel {

using jovTools::jovString;

// "Move Individuals Between Sites": carries out the step's queued moves in
// queue order, dropping refused ones, then empties the queue.
class MoveIndivsBetweenSitesModelRule : public ModelRule
{
public:
    MoveIndivsBetweenSitesModelRule(const jovString &nickname, VisibleModel *model)
        : ModelRule("Move Individuals Between Sites", nickname, model)
    {
    }
    void doModelRule(SimulationData *data) override
    {
        if (!data)
            return;
        const std::vector<MoveIndivData *> moves = data->getMovingIndividuals();
        if (moves.empty())
            return;
        std::vector<Individual *> one(1);
        for (MoveIndivData *move : moves) {
            if (!move || !move->individual || !move->from || !move->to)
                continue;
            one[0] = move->individual;
            data->transplantIndividuals(getModel(), move->from, move->to, one);
        }
        data->clearMovingIndividuals();
    }
    bool saveRuleData(jovTools::jovStreamable *) override { return true; }
    bool loadRuleData(jovTools::jovStreamable *) override { return true; }
};

// "Transplant": moves "Number of individuals" (rounded by chance) of a
// species from "From site" to "To site", or to a randomly chosen site without
// any individual.
class TransplantModelRule : public ModelRule
{
public:
    TransplantModelRule(const jovString &nickname, VisibleModel *model) : ModelRule("Transplant", nickname, model)
    {
        mFrom = addSiteParameter("From site");
        mTo = addSiteParameter("To site");
        mSpecies = addSpeciesParameter("Species");
        mNumber = addFloatParameter("Number of individuals", true, 0.0f, 1e37f, 0.0f);
        mToEmpty = addBoolParameter("To any empty site?", false);
    }
    ~TransplantModelRule() override
    {
        delete mFrom;
        delete mTo;
        delete mSpecies;
        delete mNumber;
        delete mToEmpty;
    }
    void doModelRule(SimulationData *data) override
    {
        ModelSite *fromSite = mFrom->getSite();
        ModelSite *toSite = mTo->getSite();
        Species *species = mSpecies->getSpecies();
        const bool toEmpty = mToEmpty->getBool();
        if (!data || !species || !fromSite || (!toSite && !toEmpty))
            return;
        SimulationSite *source = fromSite->getSimulationSite();
        if (!source)
            return;
        SimulationSite *destination = nullptr;
        if (toEmpty) {
            std::vector<SimulationSite *> empty;
            for (SimulationSite *site : data->getAllSimulationSites())
                if (site && site->isEmpty())
                    empty.push_back(site);
            if (empty.empty())
                return;
            destination = empty[RuleSupport::randomInt(unsigned(empty.size()))];
        } else {
            destination = toSite->getSimulationSite();
        }
        if (!destination)
            return;
        const int n = ZylModelGlobals::getProbabilisticIntFromFloat(mNumber->getFloat());
        std::vector<Individual *> selection;
        std::list<Individual *> *found = source->getIndividuals(species);
        if (found) {
            std::vector<Individual *> all(found->begin(), found->end());
            if (n < int(all.size())) {
                std::vector<char> taken(all.size(), 0);
                while (int(selection.size()) < n) {
                    const unsigned index = RuleSupport::randomInt(unsigned(all.size()));
                    if (taken[index])
                        continue;
                    taken[index] = 1;
                    selection.push_back(all[index]);
                }
            } else {
                selection = all;
            }
        }
        data->transplantIndividuals(getModel(), source, destination, selection);
    }
    bool saveRuleData(jovTools::jovStreamable *) override { return true; }
    bool loadRuleData(jovTools::jovStreamable *) override { return true; }

private:
    SiteParameter *mFrom = nullptr;
    SiteParameter *mTo = nullptr;
    SpeciesParameter *mSpecies = nullptr;
    FloatParameter *mNumber = nullptr;
    BoolParameter *mToEmpty = nullptr;
};

void registerTransferModelRules()
{
    ModelRule::KindTable &kinds = ModelRule::kinds();
    kinds.add("Move Individuals Between Sites", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
        return new MoveIndivsBetweenSitesModelRule(nickname, model);
    });
    kinds.add("Transplant", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
        return new TransplantModelRule(nickname, model);
    });
}

} // namespace ZylModel
