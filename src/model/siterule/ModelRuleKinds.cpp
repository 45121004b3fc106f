// Model rules that move individuals between running sites: the moves queued
// by behaviour rules during the step, and transplants of a number of one
// species' individuals from one site to another (or to a random empty one).
// Neither keeps run state.

#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/ZylModelException.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/IndividualImp.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/core/VisibleModel.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationData.h"
#include "model/core/SimulationSite.h"
#include "model/site/SimulationSiteImp.h"

#include "model/population/RuleSupport.h"

#include "jovTools/calc/jovFunction.h"

#include <exception>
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
    // Makes one transplant call per queued move, since each move has its own source and
    // destination.
    void doModelRule(SimulationData *data) override
    {
        if (!data)
            return;
        // A local copy of the queue's pointers, so the loop doesn't depend on the queue staying
        // unchanged while individuals are moved.
        const std::vector<MoveIndivData *> moves = data->getMovingIndividuals();
        if (moves.empty())
            return;
        std::vector<Individual *> one(1);
        for (MoveIndivData *move : moves) {
            // An incomplete entry is passed over without stopping the moves behind it; it leaves
            // the queue with the rest.
            if (!move || !move->individual || !move->from || !move->to)
                continue;
            one[0] = move->individual;
            data->transplantIndividuals(getModel(), move->from, move->to, one);
        }
        // Without this the same moves would be carried out again at the next step.
        data->clearMovingIndividuals();
    }
    // Writes nothing, and loadRuleData reads nothing. The two must stay in step: rule records
    // follow each other without a separator, so a byte written here and not read back would shift
    // the data of the next rule.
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
    // Settles source and destination first, then draws the individuals, and hands them over in a
    // single transplant call. An unset "To site" is accepted only when any empty site will do, and
    // in that mode a set one is ignored.
    void doModelRule(SimulationData *data) override
    {
        ModelSite *fromSite = mFrom->getSite();
        ModelSite *toSite = mTo->getSite();
        Species *species = mSpecies->getSpecies();
        const bool toEmpty = mToEmpty->getBool();
        if (!data || !species || !fromSite || (!toSite && !toEmpty))
            return;
        // A model site may have no running site; then there is nothing to take from.
        SimulationSite *source = fromSite->getSimulationSite();
        if (!source)
            return;
        SimulationSite *destination = nullptr;
        if (toEmpty) {
            std::vector<SimulationSite *> empty;
            // A site counts as empty only without individuals of any species. A source that holds
            // some of the chosen species is therefore not a candidate for its own transplant.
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
        // A fraction is settled by chance on each run of the rule: 2.3 gives 2 or 3.
        const int n = ZylModelGlobals::getProbabilisticIntFromFloat(mNumber->getFloat());
        std::vector<Individual *> selection;
        std::list<Individual *> *found = source->getIndividuals(species);
        if (found) {
            // Copies the list's pointers into a vector, because the draws below need access by
            // index.
            std::vector<Individual *> all(found->begin(), found->end());
            if (n < int(all.size())) {
                std::vector<char> taken(all.size(), 0);
                // Draws indices until n different individuals are chosen, rejecting those already
                // taken. With 5 individuals and n = 2, draws of 3, 3 and 1 select numbers 3 and 1.
                // The loop ends because n is smaller than the number available, so an untaken
                // index always remains.
                while (int(selection.size()) < n) {
                    const unsigned index = RuleSupport::randomInt(unsigned(all.size()));
                    if (taken[index])
                        continue;
                    taken[index] = 1;
                    selection.push_back(all[index]);
                }
            } else {
                // When n reaches or exceeds the number present, all of them move and no random
                // number is drawn.
                selection = all;
            }
        }
        // Also called with an empty selection, when n is 0 or the source has none of the species.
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

namespace {
// The running site of a site-trait parameter's model site, or null.
SimulationSiteImp *combineRunningSite(SiteTraitParameter *parameter)
{
    ModelSite *site = parameter->getSite();
    return site ? dynamic_cast<SimulationSiteImp *>(site->getSimulationSite()) : nullptr;
}
} // namespace

// "Settle Random Site": at "Timestep", settles "Number of immigrants" new
// individuals of "Species" at random positions of one randomly chosen site.
class SettleRandomSiteModelRule : public ModelRule
{
public:
    SettleRandomSiteModelRule(const jovString &nickname, VisibleModel *model)
        : ModelRule("Settle Random Site", nickname, model)
    {
        mSpecies = addSpeciesParameter("Species");
        mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
        mNumber = addIntParameter("Number of immigrants", true, 0, 32767, 0);
    }
    ~SettleRandomSiteModelRule() override
    {
        delete mSpecies;
        delete mTimestep;
        delete mNumber;
    }
    // Acts only at the one timestep set. The site is drawn after the number and species have been
    // checked, so a rule with nothing to settle uses no random number.
    void doModelRule(SimulationData *data) override
    {
        if (!data || data->getGlobalTimestep() != mTimestep->getInt())
            return;
        const std::vector<SimulationSite *> sites = data->getAllSimulationSites();
        if (sites.empty())
            return;
        const int n = mNumber->getInt();
        Species *species = mSpecies->getSpecies();
        if (n <= 0 || !species)
            return;
        // All sites can be drawn, occupied ones included. If the one drawn can't take immigrants
        // through SimulationSiteImp, nobody is settled; there is no second draw.
        auto *site = dynamic_cast<SimulationSiteImp *>(sites[RuleSupport::randomInt(unsigned(sites.size()))]);
        if (!site)
            return;
        std::vector<jovTools::jovPosition> positions;
        site->getRandomPositions(positions, n);
        // Creates one individual per position returned, so the number settled follows the size of
        // positions and not n directly.
        for (jovTools::jovPosition &position : positions)
            site->createIndividual(species, position, EitherGender, false);
    }
    bool saveRuleData(jovTools::jovStreamable *) override { return true; }
    bool loadRuleData(jovTools::jovStreamable *) override { return true; }

private:
    SpeciesParameter *mSpecies = nullptr;
    IntParameter *mTimestep = nullptr;
    IntParameter *mNumber = nullptr;
};

// "Combine Site Trait Values": "Sum trait" = "Combine trait 1" + "Combine
// trait 2"; an unset addend counts as 0, an unset sum writes nothing.
class CombineTraitValueModelRule : public ModelRule
{
public:
    CombineTraitValueModelRule(const jovString &nickname, VisibleModel *model)
        : ModelRule("Combine Site Trait Values", nickname, model)
    {
        mFirst = addSiteTraitParameter("Combine trait 1");
        mSecond = addSiteTraitParameter("Combine trait 2");
        mSum = addSiteTraitParameter("Sum trait");
    }
    ~CombineTraitValueModelRule() override
    {
        delete mFirst;
        delete mSecond;
        delete mSum;
    }
    // Adds up both values before writing, so the sum trait may itself be an addend and contributes
    // its old value. If it holds 5 and the other addend 2, it becomes 7.
    void doModelRule(SimulationData *) override
    {
        try {
            SimulationSiteImp *sumSite = combineRunningSite(mSum);
            Trait *sumTrait = mSum->getTrait();
            if (!sumSite || !sumTrait)
                return;
            float sum = 0.0f;
            // An addend without a running site or trait is left out, so 1.5 and an unset trait
            // give 1.5, and two unset ones write 0.
            for (SiteTraitParameter *addend : {mFirst, mSecond}) {
                SimulationSiteImp *site = combineRunningSite(addend);
                if (site && addend->getTrait())
                    sum += site->getQuantTraitValue(addend->getTrait());
            }
            sumSite->setQuantTraitValue(sumTrait, sum);
        } catch (const ZylModelException &) {
            // Keeps the original message of a model exception; the next handler replaces any other
            // standard exception with a general one.
            throw;
        } catch (const std::exception &) {
            throw ZylModelException("Simulation error");
        }
    }
    bool saveRuleData(jovTools::jovStreamable *) override { return true; }
    bool loadRuleData(jovTools::jovStreamable *) override { return true; }

private:
    SiteTraitParameter *mFirst = nullptr;
    SiteTraitParameter *mSecond = nullptr;
    SiteTraitParameter *mSum = nullptr;
};

// "Set Float Parameter With Function": evaluates the function bound as
// "Function" at x = the global timestep and writes the result into the int or
// float model value with "Parameter id" (an int takes it truncated).
class SetFloatParameterWithFunctionModelRule : public ModelRule
{
public:
    SetFloatParameterWithFunctionModelRule(const jovString &nickname, VisibleModel *model)
        : ModelRule("Set Float Parameter With Function", nickname, model)
    {
        mParameterId = addStringParameter("Parameter id", jovString());
    }
    ~SetFloatParameterWithFunctionModelRule() override { delete mParameterId; }
    // Stores the function without taking ownership, as the destructor deletes only mParameterId,
    // so the function must outlive its use here. Other use names are ignored, and a later
    // "Function" replaces the earlier one.
    void setFunction(const jovString &useName, jovTools::jovFunction *function,
                     std::vector<jovString> *) override
    {
        if (useName == "Function")
            mFunction = function;
    }
    // Does nothing without a bound function, a model or a function value in the role "x".
    void doModelRule(SimulationData *data) override
    {
        if (!data || !mFunction || !getModel())
            return;
        jovTools::jovValue *x = mFunction->getRoleValue("x");
        if (!x)
            return;
        float timestep = float(data->getGlobalTimestep());
        // x must be set before currentFloat is called, or the result would belong to the value x
        // held before.
        x->setValue(&timestep, "float");
        float result = mFunction->currentFloat();
        jovTools::jovValue *target = getModel()->getValueForId(mParameterId->getString());
        if (!target)
            return;
        // The value is written in its own native type. The int cast cuts towards zero, so 2.9
        // becomes 2 and -2.9 becomes -2; a target of any other type stays unchanged.
        const jovString type = target->getNativeType();
        if (type == "int") {
            int truncated = int(result);
            target->setValue(&truncated, "int");
        } else if (type == "float") {
            target->setValue(&result, "float");
        }
    }
    bool saveRuleData(jovTools::jovStreamable *) override { return true; }
    bool loadRuleData(jovTools::jovStreamable *) override { return true; }

private:
    StringParameter *mParameterId = nullptr;
    // Null until setFunction binds one; not owned.
    jovTools::jovFunction *mFunction = nullptr;
};

// Each name added must match the "RuleName" in the model's XML exactly, so changing one makes
// existing models fail to find the rule.
void registerTransferModelRules()
{
    ModelRule::KindTable &kinds = ModelRule::kinds();
    kinds.add("Settle Random Site", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
        return new SettleRandomSiteModelRule(nickname, model);
    });
    kinds.add("Combine Site Trait Values", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
        return new CombineTraitValueModelRule(nickname, model);
    });
    kinds.add("Set Float Parameter With Function", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
        return new SetFloatParameterWithFunctionModelRule(nickname, model);
    });
    kinds.add("Move Individuals Between Sites", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
        return new MoveIndivsBetweenSitesModelRule(nickname, model);
    });
    kinds.add("Transplant", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
        return new TransplantModelRule(nickname, model);
    });
}

} // namespace ZylModel
