#pragma once
// A population rule acts once per step on the individuals of one species at
// one site, as a group (culling, cloning, mating, moving, re-counting). The
// base holds the species, an optional timer and trait filters, gates the rule
// and hands the kind's doPopRule its own filtered copy of the species' list.
//
// A "PopulationRule" element:
//   "RuleName"     the kind (exact name, from factory())
//   "Nickname"     the display name; the rule name when absent
//   "Function"*, "InfoGetter"*, "Parameter"*, "UseInfoGetter"*, "UseFunction"*
//                  the common rule parts
//   "TraitFilter"* ("TraitFilterType", "Parameter"*) one filter each
//   "Timer"        ("TimerName", "Nickname", "Parameter"*) the first counts
// The writer gives back all of these.

#include "model/core/Factory.h"
#include "model/core/ZylModelException.h"
#include "model/rule/RuleBase.h"

#include <vector>

namespace ZylModel {

class Individual;
class ModelSite;
class ModelTimer;
class SimulationSiteImp;
class SpeciesImp;
class TraitFilter;
class VisibleModel;

class PopulationRule : public RuleBaseOld
{
public:
    // Makers get the kind's name, the rule's nickname, the model and the species.
    using Maker = Factory<PopulationRule, const jovTools::jovString &, const jovTools::jovString &, VisibleModel *,
                          SpeciesImp *>;

    PopulationRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                   SpeciesImp *species = nullptr);
    ~PopulationRule() override;

    // Null once the species left the model.
    SpeciesImp *getSpecies() const { return mSpecies; }
    ModelTimer *getTimer() const { return mTimer; }
    // The filters taking part in filtering, in order.
    const std::vector<TraitFilter *> &getTraitFilters() const { return mFilters; }

    // Once at the site: the filters' site checks, then the timer, then
    // doPopRule on the filtered copy of the species' individuals there
    // (also when that copy is empty). Nothing without a species or a running
    // site.
    virtual void doRule(ModelSite *site);
    // True when every filter's site check is (the first false ends the test).
    bool checkFilters();
    // out receives in narrowed by each filter in turn (a copy without filters).
    void filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out);
    // The kind's work; the list is the rule's own and may be shortened.
    // Throws "Illegal call of base class method" here.
    virtual void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site);

    void removeSpecies(Species *species) override;
    // Nothing here; kinds with state of their own put it back.
    void resetRule() override {}

    // Takes the timer (owned, filed as a sub-owner); replaces any earlier one.
    void setTimer(ModelTimer *timer);
    // Takes the filter (owned, filed as a sub-owner); active: it takes part
    // in filtering.
    void addTraitFilter(TraitFilter *filter, bool active = true);

    // "PopulationRule": the common parts under "RuleName", the filters, the timer.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // The table population-rule kinds register into at start-up.
    static Maker &factory();
    // A new rule of the kind named (exact name), or null after the alert
    // "Population Rule '<name>' for species '<species>' is not a known rule."
    // A kind that fails while it is made gives null without an alert.
    static PopulationRule *makePopulationRule(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                              VisibleModel *model, SpeciesImp *species);
    // The rule a "PopulationRule" element describes, or null (with the
    // problem in errors). A rule with errors in its parts is still returned.
    static PopulationRule *makePopulationRule(jovTools::jovXMLElement *element, SpeciesImp *species,
                                              VisibleModel *model, std::vector<TempLinkedParamValue> &pendingLinks,
                                              std::vector<jovTools::jovString> *errors);

protected:
    // Runs a kind's body so that only the engine's exception leaves it: the
    // engine's exception passes with its message, anything else becomes
    // "Simulation error".
    template <class Body>
    static void guardPopRule(Body &&body)
    {
        try {
            body();
        } catch (const ZylModelException &failure) {
            throw ZylModelException(failure.message);
        } catch (...) {
            throw ZylModelException("Simulation error");
        }
    }

private:
    SpeciesImp *mSpecies;
    ModelTimer *mTimer = nullptr;
    std::vector<TraitFilter *> mFilters;
    // Every filter made for the rule, also those whose settings failed to load.
    std::vector<TraitFilter *> mOwnedFilters;
    // Reused each step, so a step allocates nothing once they have grown.
    std::vector<Individual *> mInput;
    std::vector<Individual *> mFiltered;
    std::vector<Individual *> mChainA;
    std::vector<Individual *> mChainB;
};

// Lets the model file reach the family (the whole "PopulationRule" element,
// and the event around a rule); called once from registerEngine().
void registerPopulationRules();

} // namespace ZylModel
