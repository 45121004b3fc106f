#pragma once
// An immigration rule brings new individuals of one species onto a site. The
// base holds the species, "Immigrants have age zero?" and "Placement
// attempts", an optional timer and trait filters gating the rule by site
// traits; doRule asks the timer, then the filters, then the kind's doImmRule.
//
// An "ImmigrationRule" element (a true "MixMatch" child selects the
// mix-and-match rule, MixMatchImmigrationRule, instead of a named kind):
//   "RuleName", "Nickname"  the kind (exact name) and the display name
//   "Function"*, "InfoGetter"*, "Parameter"*, "UseInfoGetter"*, "UseFunction"*
//   "PlacementAttempts"     older form of "Placement attempts" (value and default)
//   "TraitFilter"*          ("TraitFilterType", "Parameter"*)
//   "Timer"                 ("TimerName", "Nickname", "Parameter"*)
// The writer gives back all of these.

#include "model/core/Factory.h"
#include "model/rule/RuleBase.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class IndividualImp;
class IntParameter;
class ModelSite;
class ModelTimer;
class SpeciesImp;
class TraitFilter;
class VisibleModel;

class ImmigrationRule : public RuleBaseOld
{
public:
    // Kinds by rule name: (rule name, nickname, model, species) -> new rule.
    using KindTable = Factory<ImmigrationRule, const jovTools::jovString &, const jovTools::jovString &,
                              VisibleModel *, SpeciesImp *>;

    ImmigrationRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                    SpeciesImp *species = nullptr);
    ~ImmigrationRule() override;

    SpeciesImp *getSpecies() const { return mSpecies; }
    ModelTimer *getTimer() const { return mTimer; }
    const std::vector<TraitFilter *> &getTraitFilters() const { return mFilters; }
    IntParameter *getPlacementAttemptsParameter() const { return mAttempts; }

    // The timer (a false answer ends it before the filters are asked), the
    // filters, then doImmRule. Nothing for a rule without a species.
    virtual void doRule(ModelSite *site, unsigned int timestep);
    bool checkFilters();
    // The kind's work; throws "Illegal call of base class method" here.
    virtual void doImmRule(ModelSite *site, unsigned int timestep);
    // Age 0 for a new immigrant when "Immigrants have age zero?" is set and
    // its species (the rule's, or a species made alongside) has an age trait.
    void setImmigrantAge(IndividualImp *individual);
    // Forgets when the timer last fired.
    void resetRule() override;

    // Reads the element's "Timer"; false without one or when it failed
    // (a line in errors says why, except for a missing "Timer").
    bool loadTimer(jovTools::jovXMLElement *element, VisibleModel *model,
                   std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors);
    // The element's "TraitFilter" children; a filter whose settings fail to
    // load is dropped.
    void loadTraitFilters(jovTools::jovXMLElement *element, VisibleModel *model,
                          std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors);
    // "PlacementAttempts", when present, as value and default of the attempts.
    void loadOlderAttempts(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors);

    // "ImmigrationRule": "MixMatch" false, the common parts, filters, timer.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    static KindTable &kinds();
    // A new rule of the kind named, or null after the alert "Immigration
    // Rule '<name>' for species '<species>' is not a known rule."
    static ImmigrationRule *makeImmigrationRule(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                                VisibleModel *model, SpeciesImp *species);
    // The rule a named-kind element describes, or null with "Immigration rule
    // name not recognized: <name>" in errors.
    static ImmigrationRule *makeImmigrationRule(jovTools::jovXMLElement *element, SpeciesImp *species,
                                                VisibleModel *model, std::vector<TempLinkedParamValue> &pendingLinks,
                                                std::vector<jovTools::jovString> *errors);
    // Either kind of rule: the mix-and-match rule when "MixMatch" reads true,
    // else a named kind. What the species' and the model's loaders call.
    static ImmigrationRule *loadImmigrationRule(jovTools::jovXMLElement *element, SpeciesImp *species,
                                                VisibleModel *model, std::vector<TempLinkedParamValue> &pendingLinks,
                                                std::vector<jovTools::jovString> *errors);

protected:
    // The common parts, filters and timer after "MixMatch".
    void addImmigrationXMLElements(jovTools::jovXMLElement *element);

private:
    SpeciesImp *mSpecies;
    BoolParameter *mAgeZero;
    IntParameter *mAttempts;
    ModelTimer *mTimer = nullptr;
    std::vector<TraitFilter *> mFilters;
};

} // namespace ZylModel
