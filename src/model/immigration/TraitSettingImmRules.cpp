// Immigration rules that place a batch of new individuals at random positions
// at one timestep and give them prescribed trait values: fixed values of one
// quantitative and one discrete trait, or values of one quantitative trait
// shared over the batch in given proportions.

#include "model/immigration/ImmigrationRule.h"
#include "model/immigration/ImmRuleParts.h"

#include "model/core/ModelSite.h"
#include "model/core/ZylModelException.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovPosition.h"

#include <exception>
#include <vector>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Runs the body of a rule and lets only the model's own exceptions out as they are. Another
// standard exception, such as a failed allocation while the positions grow, becomes a
// ZylModelException with one general text. The first handler must stay ahead of the second, or a
// ZylModelException that is also a standard exception would lose its own message.
template <class Work>
void traitSettingGuarded(Work work)
{
    try {
        work();
    } catch (const ZylModelException &) {
        throw;
    } catch (const std::exception &) {
        throw ZylModelException("Simulation error");
    }
}

// Gives null for a null site and for a simulation site of another class. Both rules take null as
// nothing to do, not as an error.
SimulationSiteImp *traitSettingSite(ModelSite *site)
{
    return site ? dynamic_cast<SimulationSiteImp *>(site->getSimulationSite()) : nullptr;
}

} // namespace

// Places immigrants at one timestep and gives them the same two trait values. The quantitative and
// the discrete trait are handled apart, so one can be set while the other is left alone.
class SetTraitImmRule : public ImmigrationRule
{
public:
    SetTraitImmRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : ImmigrationRule(ruleName, nickname, model, species)
    {
        mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
        mNumber = addFloatParameter("Number of immigrants", true, 0.0f, 1e37f, 0.0f);
        mTrait = addSpeciesTraitParameter("Trait to set");
        mDiscrete = addSpeciesTraitParameter("Discrete trait to set");
        mValue = addFloatParameter("Trait value", false, 0.0f, 0.0f, 0.0f);
        mIgnore = addBoolParameter("Ignore trait", true);
        mDiscreteValue = addStringParameter("Discrete trait value", jovString());
    }
    // The parameter objects made in the constructor are held as raw pointers and released here, so
    // a parameter added to the class needs its own delete.
    ~SetTraitImmRule() override
    {
        delete mTimestep;
        delete mNumber;
        delete mTrait;
        delete mDiscrete;
        delete mValue;
        delete mIgnore;
        delete mDiscreteValue;
    }
    void doImmRule(ModelSite *site, unsigned int timestep) override
    {
        traitSettingGuarded([&] {
            SimulationSiteImp *here = traitSettingSite(site);
            // The sign is tested before the cast because a negative number turned unsigned becomes
            // very large: with 32-bit integers -1 would match timestep 4294967295.
            if (!here || mTimestep->getInt() < 0 || timestep != unsigned(mTimestep->getInt()))
                return;
            // A count past the bound every rule shares is refused before any
            // draw or place is made.
            const float number = mNumber->getFloat();
            RuleSupport::checkNewIndividuals(*this, double(number));
            const int n = RuleSupport::probabilisticInt(number);
            if (n <= 0)
                return;
            // The vector is a member and keeps its contents between runs. Without the clear,
            // positions from an earlier run could be filled a second time.
            mPositions.clear();
            here->getRandomPositions(mPositions, n);
            const bool ignore = mIgnore->getBool();
            for (jovPosition &position : mPositions) {
                auto *made = static_cast<IndividualImp *>(here->createIndividual(getSpecies(), position, EitherGender, false));
                if (!made)
                    continue;
                // The age is set before the ignore test, so immigrants get one even when their
                // traits are left alone.
                setImmigrantAge(made);
                if (ignore)
                    continue;
                // A trait is set only if its parameter names the new individual's own species and
                // a trait is chosen. Otherwise the individual stays in place without that value.
                if (mTrait->getSpecies() == made->getSpecies() && mTrait->getTrait())
                    made->setQuantTraitValue(mTrait->getTrait(), mValue->getFloat());
                if (mDiscrete->getSpecies() == made->getSpecies() && mDiscrete->getTrait())
                    made->setDiscreteTraitValue(mDiscrete->getTrait(), mDiscreteValue->getString());
            }
        });
    }

private:
    IntParameter *mTimestep;
    FloatParameter *mNumber;
    SpeciesTraitParameter *mTrait;
    SpeciesTraitParameter *mDiscrete;
    FloatParameter *mValue;
    BoolParameter *mIgnore;
    StringParameter *mDiscreteValue;
    std::vector<jovPosition> mPositions;
};

// Places immigrants at one timestep and hands out a list of values for one quantitative trait in
// runs: the first value until its share is used up, then the next. Positions are random, so the
// runs follow the order of creation.
class SetDistributedQuantitativeTraitImmRule : public ImmigrationRule
{
public:
    SetDistributedQuantitativeTraitImmRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species)
        : ImmigrationRule(ruleName, nickname, model, species)
    {
        mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
        mNumber = addIntParameter("Number of immigrants", true, 0, 32767, 0);
        mTrait = addSpeciesTraitParameter("Trait to set");
        mValues = addDoubleVectorParameter("Trait values", false, 0.0, 0.0, 1);
        mIgnore = addBoolParameter("Ignore trait", true);
        mProportions = addDoubleVectorParameter("Trait value proportions", false, 0.0, 0.0, 1);
    }
    ~SetDistributedQuantitativeTraitImmRule() override
    {
        delete mTimestep;
        delete mNumber;
        delete mTrait;
        delete mValues;
        delete mIgnore;
        delete mProportions;
    }
    void doImmRule(ModelSite *site, unsigned int timestep) override
    {
        traitSettingGuarded([&] {
            SimulationSiteImp *here = traitSettingSite(site);
            if (!here || mTimestep->getInt() < 0 || timestep != unsigned(mTimestep->getInt()))
                return;
            const int n = mNumber->getInt();
            if (n <= 0)
                return;
            mPositions.clear();
            here->getRandomPositions(mPositions, n);
            bool ignore = mIgnore->getBool();
            Trait *trait = mTrait->getTrait();
            // A trait of another species, no trait or a trait that is not quantitative ends the
            // rule before any individual is made, even when the trait is to be ignored.
            if (mTrait->getSpecies() != getSpecies() || !trait || trait->getTraitType() != QuantTraitType)
                return;
            const std::vector<double> &values = mValues->getNumbers();
            // A copy, since the shares are rescaled below and the parameter must keep the numbers
            // that were entered.
            std::vector<double> shares = mProportions->getNumbers();
            // Mismatched lists, or no values at all: the batch is made without traits.
            if (values.size() != shares.size() || values.empty())
                ignore = true;
            float sum = 0.0f;
            for (double share : shares)
                sum += float(share);
            // Turns proportions into head counts, so they need not add up to 1. Proportions 1, 1,
            // 2 with n = 8 have the sum 4 and become 2, 2, 4.
            for (double &share : shares)
                share = share / double(sum) * double(n);
            // c is the index of the value being handed out and k the number of individuals that
            // have received it so far.
            size_t c = 0;
            // Guards the read of the first value. With an empty list ignore is already true, so
            // the 0 is never assigned.
            float current = values.empty() ? 0.0f : float(values[0]);
            int k = 0;
            for (jovPosition &position : mPositions) {
                auto *made = static_cast<IndividualImp *>(here->createIndividual(getSpecies(), position, EitherGender, false));
                // An individual that could not be made does not count towards a share, so the next
                // one made takes its turn.
                if (!made)
                    continue;
                setImmigrantAge(made);
                if (ignore)
                    continue;
                made->setQuantTraitValue(trait, current);
                // With shares 2, 2, 4 and eight individuals, k reaches 3 before each change, so
                // the values go to 3, 3 and 2 of them. The test on c keeps the last value in use
                // for the rest of the batch.
                ++k;
                // Strictly greater: a whole share s goes to s + 1 individuals.
                if (double(k) > shares[c] && c + 1 < values.size()) {
                    ++c;
                    current = float(values[c]);
                    k = 0;
                }
            }
        });
    }

private:
    IntParameter *mTimestep;
    IntParameter *mNumber;
    SpeciesTraitParameter *mTrait;
    DoubleVectorParameter *mValues;
    BoolParameter *mIgnore;
    DoubleVectorParameter *mProportions;
    std::vector<jovPosition> mPositions;
};

// Adds both rules to the table of immigration kinds. The key a rule is added under names it there,
// so a changed text no longer matches a stored kind. The creator returns a new object that its
// caller has to take over.
void registerTraitSettingImmRules()
{
    ImmigrationRule::kinds().add("Fixed at Timestep and Set Trait",
                                 [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                    SpeciesImp *species) -> ImmigrationRule * {
                                     return new SetTraitImmRule(kind, nickname, model, species);
                                 });
    ImmigrationRule::kinds().add("Set Distributed Quantitative Trait",
                                 [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                    SpeciesImp *species) -> ImmigrationRule * {
                                     return new SetDistributedQuantitativeTraitImmRule(kind, nickname, model, species);
                                 });
}

} // namespace ZylModel
