#pragma once
// The mix-and-match immigration rule and its two interchangeable parts: a
// number part (how many arrive at this run) and a placer part (a candidate
// position and whether it is acceptable). Parts are made by exact name from
// the tables ImmRuleNumber::kinds() and ImmRulePlacer::kinds(), filled by
// registerImmigrationRules().
//
// Beyond the common immigration rule children, the element holds
//   "Number" ("NumberName", "Nickname", "Parameter"*, "UseInfoGetter"*, "UseFunction"*)
//   "Placer" ("PlacerName", "Nickname", "Parameter"*, "UseInfoGetter"*, "UseFunction"*)
// Getters and functions a part uses are declared on the rule element and
// bound into the part by id.

#include "model/immigration/ImmigrationRule.h"

#include "jovTools/spatial/jovPosition.h"

namespace ZylModel {

class Individual;
class SimulationSiteImp;
class Species;

class ImmRuleNumber : public RuleBaseOld
{
public:
    // Kinds by name: (name, nickname, model) -> new part.
    using KindTable =
        Factory<ImmRuleNumber, const jovTools::jovString &, const jovTools::jovString &, VisibleModel *>;

    ImmRuleNumber(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~ImmRuleNumber() override;

    // How many arrive; 0 or less means nobody. Throws on the base.
    virtual int getNumImmigrants(unsigned int timestep, SimulationSiteImp *site, Species *species);
    // "Number" with "NumberName", "Nickname" and the parameters.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    static KindTable &kinds();
    // Null after the alert "Immigration Number Rule '<name>' is not a known rule."
    static ImmRuleNumber *createNumber(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                       VisibleModel *model);
};

class ImmRulePlacer : public RuleBaseOld
{
public:
    using KindTable =
        Factory<ImmRulePlacer, const jovTools::jovString &, const jovTools::jovString &, VisibleModel *>;

    ImmRulePlacer(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~ImmRulePlacer() override;

    // Writes a candidate into position and answers whether it is acceptable.
    // Throws on the base.
    virtual bool getValidPosition(jovTools::jovPosition &position, SimulationSiteImp *site);
    // Up to tries (at least 1) tries of getValidPosition, ending at the first
    // acceptable position: accepted tells whether the last try found one
    // (then in position); answers the count of tries made. The base makes
    // one. Between beginTries and endTries a placer may make several when
    // the tries before the last change nothing that the rule's resets after
    // every try would undo (see beginTries).
    virtual int tryPositions(jovTools::jovPosition &position, SimulationSiteImp *site, int tries, bool &accepted);
    // Bracket the tries of one run of a rule on the site (nothing on the
    // base): in between, the placer may keep what cannot change during the
    // run. resetEachTry lists the getters the rule resets after every try;
    // onlyImmigrantsFiled tells that nothing but the immigrants placed at
    // the positions accepted is filed, moved or removed on the site
    // meanwhile.
    virtual void beginTries(SimulationSiteImp *site, const std::vector<InfoGetter *> &resetEachTry,
                            bool onlyImmigrantsFiled);
    virtual void endTries();
    // Between them: an immigrant of the species was filed in the grid cell
    // (row, column) at a position accepted (nothing on the base).
    virtual void immigrantFiled(int row, int column, Species *species);
    // "Placer" with "PlacerName", "Nickname", the parameters and the bindings.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    static KindTable &kinds();
    // Null after the alert "Immigration Placer Rule '<name>' is not a known rule."
    static ImmRulePlacer *createPlacer(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                       VisibleModel *model);

protected:
    // The individuals the getter finds with the candidate as the only
    // reference position and nobody excluded (see GetterQueries); found is
    // cleared first.
    static void findNeighbors(InfoGetter *getter, const jovTools::jovPosition &position, SimulationSiteImp *site,
                              std::vector<Individual *> &found);
};

class MixMatchImmigrationRule : public ImmigrationRule
{
public:
    // The whole rule from its element; problems go to errors and the rule
    // keeps what loaded (a missing or unknown part makes it do nothing).
    MixMatchImmigrationRule(jovTools::jovXMLElement *element, SpeciesImp *species, VisibleModel *model,
                            std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors);
    ~MixMatchImmigrationRule() override;

    ImmRuleNumber *getNumber() const { return mNumber; }
    ImmRulePlacer *getPlacer() const { return mPlacer; }

    // Up to "Placement attempts" passes; each gives every immigrant still
    // unplaced one try, the rule's getters reset after every try.
    void doImmRule(ModelSite *site, unsigned int timestep) override;
    // "ImmigrationRule": "MixMatch" true, the common parts, filters, timer,
    // "Number" and "Placer".
    jovTools::jovXMLElement *makeXMLRepresentation() override;

private:
    ImmRuleNumber *mNumber = nullptr;
    ImmRulePlacer *mPlacer = nullptr;
};

// Fills the number and placer tables; called once from registerEngine().
void registerImmigrationRules();
// The trait-setting immigration rule kinds.
void registerTraitSettingImmRules();
// The two placers inside environment objects (part of the above).
void registerObjectPlacers(ImmRulePlacer::KindTable &placers);

} // namespace ZylModel
