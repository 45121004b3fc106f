#pragma once
// Test support for the model commands: a model of stand-in sites, species,
// traits and rules whose lists behave as the engine's do (insertion, moves
// that refuse equal or outside indices, removal by name or index), views that
// the tests script, an alert recorder and an event recorder; the fixture
// runs them inside the real application object.

#include "../appobject/AppTestSupport.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ActionPerformer.h"
#include "app/models/ModelCommandViews.h"
#include "app/models/ModelCommands.h"
#include "data/DataCommands.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/spatial/jovXMLSaver.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/ConstructableModel.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/organism/Trait.h"

#include <QThread>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace modelactiontest {

using jovTools::jovString;
using apptest::str;

// An ordered list of names with the engine's list rules.
struct NamedList
{
    // The position in this vector is the index that all the other methods speak of. Duplicates are
    // not refused here; lookups by name find the first.
    std::vector<jovString> names;

    // Returns -1 for an unknown name, which move() refuses and removeNamed() ignores.
    int indexOf(const jovString &name) const
    {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return int(i);
        }
        return -1;
    }
    // An index outside the list appends instead of failing: with two names, 0 puts the new one
    // first, while -1, 2 and 9 all put it last.
    void insert(const jovString &name, int index)
    {
        if (index < 0 || index >= int(names.size()))
            names.push_back(name);
        else
            names.insert(names.begin() + index, name);
    }
    // `to` is the position the name has afterwards, not a gap in the old list: in a,b,c a move
    // from 0 to 2 gives b,c,a and one from 2 to 0 gives c,a,b. A refused move changes nothing.
    bool move(int from, int to)
    {
        // The signed copy of the size keeps the comparisons with negative indices right; against
        // an unsigned size, -1 would count as huge.
        const int n = int(names.size());
        if (from == to || from < 0 || to < 0 || from >= n || to >= n)
            return false;
        // The name is copied first because erase destroys its slot. The list is then one shorter,
        // so the largest allowed `to`, n - 1, is its end, where insert may still write.
        const jovString name = names[size_t(from)];
        names.erase(names.begin() + from);
        names.insert(names.begin() + to, name);
        return true;
    }
    // An unknown name becomes index -1, so the move is refused with false.
    bool moveNamed(const jovString &name, int to) { return move(indexOf(name), to); }
    void removeNamed(const jovString &name)
    {
        const int i = indexOf(name);
        if (i >= 0)
            names.erase(names.begin() + i);
    }
    // Unlike insert(), an index outside the list does nothing here, so -1 does not mean the last
    // name.
    void removeAt(int index)
    {
        if (index >= 0 && index < int(names.size()))
            names.erase(names.begin() + index);
    }
    // Joins without spaces, as in "Light,Depth"; an empty list gives an empty string.
    std::string text() const
    {
        std::string joined;
        for (const jovString &name : names)
            joined += (joined.empty() ? "" : ",") + str(name);
        return joined;
    }
};

// Only name and type differ between these traits; the other answers are fixed, so a command that
// depends on gender, inheritance or loci sees the same values for each trait.
class StubTrait : public ZylModel::Trait
{
public:
    StubTrait(const jovString &name, int type) : mName(name), mType(type) {}
    jovString getName() override { return mName; }
    int getTraitType() override { return mType; }
    int getInitType() override { return 0; }
    ZylModel::GenderType getGenderExpression() override { return ZylModel::Female; }
    bool getCopyParentValue() override { return false; }
    std::vector<ZylModel::Locus *> getLoci() override { return {}; }

private:
    jovString mName;
    int mType;
};

// Trait list operations of a stand-in owner, over its member `traits`.
#define STUB_TRAIT_LIST                                                                                         \
    std::vector<std::unique_ptr<StubTrait>> traits;                                                             \
    void addTrait(const jovString &name, int type = ZylModel::QuantTraitType)                                  \
    {                                                                                                           \
        traits.emplace_back(new StubTrait(name, type));                                                         \
    }                                                                                                           \
    ZylModel::Trait *getTrait(const jovString &name) override                                                   \
    {                                                                                                           \
        for (auto &trait : traits)                                                                              \
            if (trait->getName() == name)                                                                       \
                return trait.get();                                                                             \
        return nullptr;                                                                                         \
    }                                                                                                           \
    std::vector<ZylModel::Trait *> getAllTraits() override                                                      \
    {                                                                                                           \
        std::vector<ZylModel::Trait *> all;                                                                     \
        for (auto &trait : traits)                                                                              \
            all.push_back(trait.get());                                                                         \
        return all;                                                                                             \
    }                                                                                                           \
    void removeTrait(const jovString &name) override                                                            \
    {                                                                                                           \
        for (size_t i = 0; i < traits.size(); ++i)                                                              \
            if (traits[i]->getName() == name) {                                                                 \
                traits.erase(traits.begin() + long(i));                                                         \
                return;                                                                                         \
            }                                                                                                   \
    }                                                                                                           \
    void removeTrait(int index) override                                                                        \
    {                                                                                                           \
        if (index >= 0 && index < int(traits.size()))                                                          \
            traits.erase(traits.begin() + index);                                                               \
    }                                                                                                           \
    bool changeTraitIndex(int from, int to) override                                                            \
    {                                                                                                           \
        const int n = int(traits.size());                                                                       \
        if (from == to || from < 0 || to < 0 || from >= n || to >= n)                                          \
            return false;                                                                                       \
        std::unique_ptr<StubTrait> moved = std::move(traits[size_t(from)]);                                     \
        traits.erase(traits.begin() + from);                                                                    \
        traits.insert(traits.begin() + to, std::move(moved));                                                   \
        return true;                                                                                            \
    }                                                                                                           \
    bool changeTraitIndex(const jovString &name, int to) override                                               \
    {                                                                                                           \
        for (size_t i = 0; i < traits.size(); ++i)                                                              \
            if (traits[i]->getName() == name)                                                                   \
                return changeTraitIndex(int(i), to);                                                            \
        return false;                                                                                           \
    }                                                                                                           \
    std::string traitNames()                                                                                    \
    {                                                                                                           \
        std::string joined;                                                                                     \
        for (auto &trait : traits)                                                                              \
            joined += (joined.empty() ? "" : ",") + str(trait->getName());                                      \
        return joined;                                                                                          \
    }

// A running site: records what is made, deleted and switched; holds site
// trait values with a quantitative range of 0 to 10 and the discrete states
// "wet" and "dry".
class StubRunningSite : public ZylModel::SimulationSite
{
public:
    // Holds what was asked for as plain values, since no real individual is created that a test
    // could look at.
    struct Made
    {
        ZylModel::Species *species;
        float x;
        float y;
        ZylModel::GenderType gender;
    };
    // One entry per call, even if nothing lay in the rectangle; a null species means that the call
    // was for all of them.
    struct Deleted
    {
        jovTools::jovRect rect;
        ZylModel::Species *species;
    };

    // Returns null even though the request is recorded, so tests must look in `made` and not at
    // the result. The last argument is ignored.
    ZylModel::Individual *createIndividual(ZylModel::Species *species, jovTools::jovPosition &position,
                                           ZylModel::GenderType gender, bool) override
    {
        made.push_back({species, position.x, position.y, gender});
        return nullptr;
    }
    void deleteIndividualsInRect(const jovTools::jovRect &rect, ZylModel::Species *species,
                                 ZylModel::VisibleModel *) override
    {
        // The call is noted before anything is removed, so a test can tell a deletion that hit
        // nothing from one that was never requested.
        deleted.push_back({jovTools::jovRect(rect), species});
        // remove_if only moves the kept entries forward and returns their new end; erase then cuts
        // off the rest.
        made.erase(std::remove_if(made.begin(), made.end(),
                                  [&](const Made &m) {
                                      // All four edges belong to the rectangle: with corners 0, 0
                                      // and 10, 10 an entry at 10, 10 goes and one at 10.5, 3
                                      // stays.
                                      return (!species || m.species == species) && m.x >= rect.minPoint.x
                                             && m.x <= rect.maxPoint.x && m.y >= rect.minPoint.y
                                             && m.y <= rect.maxPoint.y;
                                  }),
                   made.end());
    }
    // Keeps only the latest switch for a species; one that was never switched has no entry, which
    // is not the same as false.
    void enableImmigration(ZylModel::Species *species, bool enable) override { immigration[species] = enable; }
    // The count check matters: operator[] alone would add an entry for an unknown name, and
    // setQuantTraitValue() would accept that name from then on.
    float getQuantTraitValue(const jovString &name) override { return quant.count(name) ? quant[name] : 0.0f; }
    // A false result has two meanings. An unknown name stores nothing, while a value outside the
    // range is stored clamped: 12 becomes 10 and returns false, 7 stays 7 and returns true.
    bool setQuantTraitValue(const jovString &name, float value) override
    {
        if (!quant.count(name))
            return false;
        const float kept = std::min(10.0f, std::max(0.0f, value));
        quant[name] = kept;
        return kept == value;
    }
    // The test has to put the trait into `discrete` first. An unknown name or state is refused and
    // the old value stays.
    bool setDiscreteTraitValue(const jovString &name, const jovString &value) override
    {
        if (!discrete.count(name) || !(value == "wet" || value == "dry"))
            return false;
        discrete[name] = value;
        return true;
    }

    std::vector<Made> made;
    std::vector<Deleted> deleted;
    std::map<ZylModel::Species *, bool> immigration;
    // The keys are also the list of known traits, so a test declares a trait by giving it a first
    // value here.
    std::map<jovString, float> quant;
    std::map<jovString, jovString> discrete;
};

// Any non-null pointer stands for a rule the stand-ins made; nothing reads it.
template <class Rule>
Rule *madeRule()
{
    // Static, so the address stays valid for the whole run. It points to a single char, so the
    // result may be compared with null but never dereferenced or deleted.
    static char token;
    return reinterpret_cast<Rule *>(&token);
}

// Name, bounds and rules are public so that the model can rename a site and tests can read it
// without going through the interface. The running site is a member, so a pointer to it is good
// for as long as this site exists.
class StubSite : public ZylModel::ModelSite
{
public:
    StubSite(const jovString &name, const jovTools::jovRect &bounds) : name(name), bounds(bounds) {}

    jovString getName() override { return name; }
    ZylModel::SimulationSite *getSimulationSite() override { return &running; }
    jovTools::jovRect getLandscapeBounds() override { return bounds; }
    // "Rain" is the one rule name that exists here; any other returns null and leaves the list
    // alone, which gives tests the failure path.
    ZylModel::SiteRule *addSiteRule(const jovString &ruleName, ZylModel::VisibleModel *, int index,
                                    const jovString &) override
    {
        if (!(ruleName == "Rain"))
            return nullptr;
        rules.insert(ruleName, index);
        return madeRule<ZylModel::SiteRule>();
    }
    bool changeSiteRuleIndex(int from, int to) override { return rules.move(from, to); }
    void removeSiteRule(const jovString &ruleName) override { rules.removeNamed(ruleName); }
    void removeSiteRule(int index) override { rules.removeAt(index); }
    // Expands to a public `traits` list, the overrides that work on it and the helpers addTrait()
    // and traitNames(). The list owns its traits through unique_ptr, so a pointer from getTrait()
    // survives reordering but not removal.
    STUB_TRAIT_LIST

    jovString name;
    jovTools::jovRect bounds;
    StubRunningSite running;
    NamedList rules;
};

class StubSpecies : public ZylModel::Species
{
public:
    explicit StubSpecies(const jovString &name) : name(name) {}

    jovString getName() override { return name; }
    // Refuses any rule name but "Grow", and also the site that equals `failAt`. Because `failAt`
    // starts as null, a call with a null site is refused too.
    ZylModel::PopulationRule *addSimPopRule(const jovString &ruleName, ZylModel::VisibleModel *,
                                            ZylModel::ModelSite *site, int index, const jovString &) override
    {
        if (!(ruleName == "Grow") || failAt == site)
            return nullptr;
        // The first use of a site creates its empty list, so no site has to be registered
        // beforehand.
        popRules[site].insert(ruleName, index);
        return madeRule<ZylModel::PopulationRule>();
    }
    bool changeSimPopRuleIndex(ZylModel::ModelSite *site, int from, int to) override
    {
        return popRules[site].move(from, to);
    }
    void removeSimPopRule(ZylModel::ModelSite *site, const jovString &ruleName) override
    {
        popRules[site].removeNamed(ruleName);
    }
    void removeSimPopRule(ZylModel::ModelSite *site, int index) override { popRules[site].removeAt(index); }
    // Empties the names but keeps the entry for the site; the lists of other sites are not
    // touched.
    void removeAllSimPopRules(ZylModel::ModelSite *site) override { popRules[site].names.clear(); }
    // Single immigration rules are not modelled: a move reports success and the two removals do
    // nothing. Only clearing all of a site's rules leaves a trace, in `immRulesCleared`.
    bool changeSimImmRuleIndex(ZylModel::ModelSite *, int, int) override { return true; }
    void removeSimImmRule(ZylModel::ModelSite *, const jovString &) override {}
    void removeSimImmRule(ZylModel::ModelSite *, int) override {}
    void removeAllSimImmRules(ZylModel::ModelSite *site) override { immRulesCleared.push_back(site); }
    // Keeps the flag of each call in order, so the length is the number of calls.
    void removeBehaviorRule(bool deleteRule) override { behaviorRemovals.push_back(deleteRule); }
    STUB_TRAIT_LIST

    jovString name;
    // Keyed by the site's address and not its name, so renaming a site keeps its rules. The
    // addresses serve as keys only and are not followed.
    std::map<ZylModel::ModelSite *, NamedList> popRules;
    std::vector<ZylModel::ModelSite *> immRulesCleared;
    std::vector<bool> behaviorRemovals;
    // Set to a site to make addSimPopRule() fail there, for instance to check a command that has
    // already added the rule at an earlier site.
    ZylModel::ModelSite *failAt = nullptr;
};

// The time step is moved by the model's doStep() and setTimestep(), not by this class.
class StubRun : public ZylModel::VisibleSimulationData
{
public:
    int getGlobalTimestep() const override { return timestep; }
    // Writes no file. The path is recorded even when `canSave` is false, so a test can check both
    // the attempt and the reported failure.
    bool saveSimulationData(const jovString &path) override
    {
        savedTo.push_back(str(path));
        return canSave;
    }
    int timestep = 0;
    bool canSave = true;
    std::vector<std::string> savedTo;
};

// A model of stand-ins; every edit follows the engine's rules for its lists
// and names. Its step takes stepMillis on the worker.
class StubModel : public ZylModel::ConstructableModel, public jovTools::jovXMLSaver
{
public:
    // Names are copied as text, while the individual is kept as a bare pointer for comparison.
    struct EventCall
    {
        std::string event, site, species;
        ZylModel::Individual *individual;
        bool all;
    };

    // Tests start from sites "A,B", species "Duckweed,Snail" and environments "Light,Depth". The
    // selection has to be set by hand because addStubSite() does not touch it.
    StubModel()
    {
        addStubSite("A", jovTools::jovRect(0, 100, 0, 100));
        addStubSite("B", jovTools::jovRect(0, 50, 0, 50));
        selected = "A";
        addStubSpecies("Duckweed");
        addStubSpecies("Snail");
        environments.names = {"Light", "Depth"};
    }

    // Adds without the checks of addSite(): a duplicate name is accepted and the selection stays
    // as it is. An index outside the list appends, as in NamedList. The list owns the new site;
    // the returned pointer is for use only.
    StubSite *addStubSite(const jovString &name, const jovTools::jovRect &bounds, int index = -1)
    {
        auto *site = new StubSite(name, bounds);
        if (index < 0 || index >= int(sites.size()))
            sites.emplace_back(site);
        else
            sites.emplace(sites.begin() + index, site);
        return site;
    }
    // Follows the index rule of addStubSite() and checks no duplicates either; addSpecies() does
    // that before it calls this.
    StubSpecies *addStubSpecies(const jovString &name, int index = -1)
    {
        auto *one = new StubSpecies(name);
        if (index < 0 || index >= int(species.size()))
            species.emplace_back(one);
        else
            species.emplace(species.begin() + index, one);
        return one;
    }
    // The cast holds because `sites` contains nothing but StubSite objects. An unknown name gives
    // null.
    StubSite *site(const char *name) { return static_cast<StubSite *>(getModelSite(name)); }
    StubSpecies *kind(const char *name) { return static_cast<StubSpecies *>(getSpecies(name)); }
    std::string siteNames() const
    {
        std::string joined;
        for (auto &site : sites)
            joined += (joined.empty() ? "" : ",") + str(site->name);
        return joined;
    }
    std::string speciesNames() const
    {
        std::string joined;
        for (auto &one : species)
            joined += (joined.empty() ? "" : ",") + str(one->name);
        return joined;
    }

    // ---- the interface ----
    ZylModel::VisibleSimulationData *getVisibleSimulationData() override { return withRun ? &run : nullptr; }
    // Builds a new vector of plain pointers in list order. Reordering sites leaves these pointers
    // valid, because only the unique_ptrs move; removing a site ends the life of its pointer.
    std::vector<ZylModel::ModelSite *> getAllModelSites() override
    {
        std::vector<ZylModel::ModelSite *> all;
        for (auto &site : sites)
            all.push_back(site.get());
        return all;
    }
    ZylModel::ModelSite *getModelSite(const jovString &name) override
    {
        for (auto &site : sites)
            if (site->name == name)
                return site.get();
        return nullptr;
    }
    int getNumberOfModelSites() override { return int(sites.size()); }
    // The selection is kept as a name and looked up on each call, so an empty or outdated name
    // gives null.
    ZylModel::ModelSite *getSelectedModelSite() override { return getModelSite(selected); }
    ZylModel::Species *getSpecies(const jovString &name) override
    {
        for (auto &one : species)
            if (one->name == name)
                return one.get();
        return nullptr;
    }
    std::vector<ZylModel::Species *> getAllSpecies() override
    {
        std::vector<ZylModel::Species *> all;
        for (auto &one : species)
            all.push_back(one.get());
        return all;
    }
    // Uses find() so that asking for an unknown id adds no entry. The values are plain pointers,
    // so whoever puts them in must keep them alive.
    jovTools::jovValue *getValueForId(jovString id) override
    {
        auto it = values.find(id);
        return it == values.end() ? nullptr : it->second;
    }
    VisibleModel *doStep() override
    {
        // Holds up the calling thread before anything is counted, so a test can act while a step
        // is still running. With the default of 0 the step returns at once.
        if (stepMillis > 0)
            QThread::msleep(stepMillis);
        ++steps;
        ++run.timestep;
        return this;
    }
    void setTimestep(unsigned int timestep) override { run.timestep = int(timestep); }
    // Keeps only the latest mode and resets nothing; -1 in the field means that no call came.
    bool setResetMode(ZylModel::ResetMode mode) override
    {
        resetMode = int(mode);
        return true;
    }
    // An unknown name is refused and the old selection stays.
    bool setSelectedSite(const jovString &name) override
    {
        if (!getModelSite(name))
            return false;
        selected = name;
        return true;
    }
    // Accepts any event and only records it; names are not checked against the lists of the model.
    bool doEvent(const jovString &event, const jovString &site, const jovString &speciesName,
                 ZylModel::Individual *individual, bool all) override
    {
        events.push_back({str(event), str(site), str(speciesName), individual, all});
        return true;
    }
    // Copies the list, so the test can read it after the caller's vector is gone. A second call
    // replaces the first.
    bool setSuccessionProbabilityVector(ZylModel::Species *from, std::vector<ZylModel::SpeciesProb> &list) override
    {
        successionFrom = from;
        succession = list;
        return true;
    }
    bool setIndivQuantTraitValue(ZylModel::SimulationSite *, ZylModel::Individual *, const jovString &trait,
                                 float value) override
    {
        // std::to_string writes six decimals, so 2.5 is recorded as "2.500000" and tests must
        // expect that form. No range is applied and the site and individual are not recorded.
        quantTraitSet.push_back(str(trait) + "=" + std::to_string(value));
        return true;
    }
    bool setIndivDiscreteTraitValue(ZylModel::SimulationSite *, ZylModel::Individual *, const jovString &trait,
                                    const jovString &value) override
    {
        discreteTraitSet.push_back(str(trait) + "=" + str(value));
        return true;
    }

    // Two names are accepted, so a test can build a list whose order can change. Any other name
    // returns null and leaves the list alone.
    ZylModel::ModelRule *addModelRule(const jovString &ruleName, int index, const jovString &) override
    {
        if (!(ruleName == "Census" || ruleName == "Tally"))
            return nullptr;
        modelRules.insert(ruleName, index);
        return madeRule<ZylModel::ModelRule>();
    }
    bool changeModelRuleIndex(int from, int to) override { return modelRules.move(from, to); }
    void removeModelRule(const jovString &ruleName) override { modelRules.removeNamed(ruleName); }
    void removeModelRule(int index) override { modelRules.removeAt(index); }

    // Tries Site1, Site2 and so on and takes the first free one, so gaps are filled: with Site1
    // and Site3 present the result is Site2. The loop ends because the list is finite.
    jovString getUniqueSiteName() override
    {
        for (int i = 1;; ++i) {
            const jovString name = jovString("Site") + jovString::stringFromInt(i);
            if (!getModelSite(name))
                return name;
        }
    }
    ZylModel::ModelSite *addSite(const jovString &name, jovTools::jovRect &bounds, bool, int index) override
    {
        // An empty name asks for a generated one, which is unique by construction; only a name
        // given by the caller can meet the duplicate check below.
        const jovString siteName = name.IsEmpty() ? getUniqueSiteName() : name;
        if (getModelSite(siteName))
            return nullptr;
        StubSite *site = addStubSite(siteName, bounds, index);
        // Adding a site takes over the selection only when there is none, as after the last site
        // was removed.
        if (selected.IsEmpty())
            selected = siteName;
        return site;
    }
    // The cast to int matters as well as the lookup: it leads to the overload that takes two
    // indices, which makes the checks and does the move.
    bool changeSiteIndex(const jovString &name, int to) override
    {
        for (size_t i = 0; i < sites.size(); ++i)
            if (sites[i]->name == name)
                return changeSiteIndex(int(i), to);
        return false;
    }
    bool changeSiteIndex(int from, int to) override
    {
        const int n = int(sites.size());
        if (from == to || from < 0 || to < 0 || from >= n || to >= n)
            return false;
        // Taking the pointer out first leaves an empty slot for erase to drop; the site itself is
        // neither destroyed nor copied and keeps its address. With sites A,B a move from 0 to 1
        // gives B,A.
        std::unique_ptr<StubSite> moved = std::move(sites[size_t(from)]);
        sites.erase(sites.begin() + from);
        sites.insert(sites.begin() + to, std::move(moved));
        return true;
    }
    // Refuses an empty name, a taken one and an unknown site. Renaming a site to its present name
    // is refused as well, since that name is taken.
    bool changeSiteName(const jovString &oldName, const jovString &newName) override
    {
        if (newName.IsEmpty() || getModelSite(newName) || !getModelSite(oldName))
            return false;
        // The selection is a name, so it has to follow the rename; otherwise
        // getSelectedModelSite() would find nothing.
        if (selected == oldName)
            selected = newName;
        site(oldName.toCString())->name = newName;
        return true;
    }
    // Destroys the site, so pointers to it end here. An unknown name returns false and leaves
    // selection and reset flag alone.
    bool removeSite(const jovString &name, bool) override
    {
        for (size_t i = 0; i < sites.size(); ++i) {
            if (sites[i]->name == name) {
                sites.erase(sites.begin() + long(i));
                // Runs after the erase, so front() is the first site that remains: with A,B and A
                // selected, removing A selects B. Removing the last site leaves the selection
                // empty.
                if (selected == name)
                    selected = sites.empty() ? jovString() : sites.front()->name;
                needsReset = true;
                return true;
            }
        }
        return false;
    }
    // Refuses a taken name, but unlike addSite() it makes up no name when the given one is empty.
    ZylModel::Species *addSpecies(const jovString &name, int index) override
    {
        if (getSpecies(name))
            return nullptr;
        return addStubSpecies(name, index);
    }
    bool changeSpeciesIndex(const jovString &name, int to) override
    {
        for (size_t i = 0; i < species.size(); ++i)
            if (species[i]->name == name)
                return changeSpeciesIndex(int(i), to);
        return false;
    }
    bool changeSpeciesIndex(int from, int to) override
    {
        const int n = int(species.size());
        if (from == to || from < 0 || to < 0 || from >= n || to >= n)
            return false;
        // The species object keeps its address while the list is reordered, so pointers held by
        // commands or tests stay good.
        std::unique_ptr<StubSpecies> moved = std::move(species[size_t(from)]);
        species.erase(species.begin() + from);
        species.insert(species.begin() + to, std::move(moved));
        return true;
    }
    // Follows the same refusals as changeSiteName(), but no selection has to follow the new name.
    bool changeSpeciesName(const jovString &oldName, const jovString &newName) override
    {
        if (newName.IsEmpty() || getSpecies(newName) || !getSpecies(oldName))
            return false;
        kind(oldName.toCString())->name = newName;
        return true;
    }
    // Destroys the species and sets the reset flag; the flag stays as it was when the name is
    // unknown.
    bool removeSpecies(const jovString &name) override
    {
        for (size_t i = 0; i < species.size(); ++i) {
            if (species[i]->name == name) {
                species.erase(species.begin() + long(i));
                needsReset = true;
                return true;
            }
        }
        return false;
    }
    bool changeEnvironmentIndex(const jovString &name, int to) override { return environments.moveNamed(name, to); }
    bool changeEnvironmentIndex(int from, int to) override { return environments.move(from, to); }
    // Changes the name in place, so the environment keeps its position in the list. Its present
    // name counts as taken, as with sites.
    bool changeEnvironmentName(const jovString &oldName, const jovString &newName) override
    {
        const int i = environments.indexOf(oldName);
        if (newName.IsEmpty() || environments.indexOf(newName) >= 0 || i < 0)
            return false;
        environments.names[size_t(i)] = newName;
        return true;
    }
    // Always refuses and leaves the list alone, so a command that removes an environment meets the
    // failure path here.
    bool removeEnvironment(const jovString &) override { return false; }

    // Checks only that the file exists and remembers its path; the contents are not read and the
    // run is not changed. On failure a message goes into `errors`, which must not be null, and
    // `runFile` keeps its old value.
    bool loadSimulationData(const jovString &path, std::vector<jovString> *errors) override
    {
        if (QFileInfo::exists(path.toQString())) {
            runFile = path;
            return true;
        }
        errors->push_back(jovString("Could not open ") + path);
        return false;
    }
    // Remembers the name alone, not any data. Storing the same name twice fails with a message and
    // keeps the first.
    bool storeSimulationData(const jovString &name, std::vector<jovString> *errors) override
    {
        if (stored.count(name)) {
            errors->push_back(jovString("Error: Data name already exists for ") + name);
            return false;
        }
        stored.insert(name);
        return true;
    }
    // Succeeds for the names that storeSimulationData() accepted; the run itself stays as it is.
    bool loadStoredSimulationData(const jovString &name, std::vector<jovString> *errors) override
    {
        if (!stored.count(name)) {
            errors->push_back(jovString("Error: No simulation data object found found with name ") + name);
            return false;
        }
        return true;
    }
    // Builds a new tree on each call, a root with the model name as its one child, and keeps no
    // pointer to it.
    jovTools::jovXMLElement *makeXMLRepresentation() override
    {
        auto *root = new jovTools::jovXMLElement("ZylTumbalModel");
        root->addElement(new jovTools::jovXMLElement("ModelName", getModelName()));
        return root;
    }
    STUB_TRAIT_LIST

    std::vector<std::unique_ptr<StubSite>> sites;
    std::vector<std::unique_ptr<StubSpecies>> species;
    NamedList environments;
    NamedList modelRules;
    // A site name; empty means that nothing is selected. Code that renames or removes sites has to
    // keep it in step with `sites`.
    jovString selected;
    std::map<jovString, jovTools::jovValue *> values;
    StubRun run;
    // Set to false to play a model without a run: getVisibleSimulationData() then returns null,
    // although `run` still exists and goes on counting.
    bool withRun = true;
    int stepMillis = 0;
    // Atomic because a step may run on the worker while the test thread polls the count.
    std::atomic<int> steps{0};
    int resetMode = -1;
    // Set when a site or species is removed; nothing in this class clears it, so a test that looks
    // at a second removal has to do so itself.
    bool needsReset = false;
    std::vector<EventCall> events;
    ZylModel::Species *successionFrom = nullptr;
    std::vector<ZylModel::SpeciesProb> succession;
    std::vector<std::string> quantTraitSet;
    std::vector<std::string> discreteTraitSet;
    std::set<jovString> stored;
    // The last path that loadSimulationData() accepted; empty until then.
    jovString runFile;
};

// Answers from its fields alone. Model, individual and selected count are independent, so the test
// must fill in each one that its command reads; the fixture does not set `model`.
class StubLandscape : public vornik::LandscapeAccess
{
public:
    ZylModel::VisibleModel *getModel() override { return model; }
    jovString getModelId() override { return modelId; }
    ZylModel::Individual *getTopIndividualAtLastMouseDown() override { return top; }
    int countSelectedIndividuals() override { return selectedCount; }
    jovString getSiteName() override { return siteName; }

    ZylModel::VisibleModel *model = nullptr;
    jovString modelId;
    ZylModel::Individual *top = nullptr;
    int selectedCount = 0;
    jovString siteName;
};

// Plays the text field in which a trait value is edited. The test fills in text, trait,
// individual, model and site before the command runs; the pointers are null until then.
class StubTraitEdit : public vornik::TraitEditAccess
{
public:
    jovString getText() override { return text; }
    jovString getTraitName() override { return traitName; }
    ZylModel::Individual *getIndividual() override { return individual; }
    ZylModel::VisibleModel *getModel() override { return model; }
    ZylModel::SimulationSite *getSimulationSite() override { return site; }

    jovString text;
    jovString traitName;
    ZylModel::Individual *individual = nullptr;
    ZylModel::VisibleModel *model = nullptr;
    ZylModel::SimulationSite *site = nullptr;
};

class StubViews : public vornik::ModelCommandViews
{
public:
    // The landscape exists under the id "land" only; any other id gives null, which lets a test
    // try a missing view.
    vornik::LandscapeAccess *findLandscape(const jovString &id) override
    {
        return id == "land" ? &landscape : nullptr;
    }
    void deselectIndividualsInAllLandscapes() override { ++deselections; }
    vornik::TraitEditAccess *findTraitTextEdit(const jovString &id) override
    {
        return id == "edit" ? &edit : nullptr;
    }
    // The windows are just a number: a test sets it above 0 to have some open, and closing them
    // puts it back to 0.
    bool infoWindowsOpen() override { return infoWindows > 0; }
    void closeAllInfoWindows() override { infoWindows = 0; }
    // Records the question as "message|folder|filter|save" or "|open" and answers at once with
    // `chosenFile`. That is empty unless the test sets it, so by default no file is chosen.
    jovString askForFile(const jovString &message, const jovString &folder, const jovString &filter,
                         bool save) override
    {
        asked.push_back(str(message) + "|" + str(folder) + "|" + str(filter) + (save ? "|save" : "|open"));
        return chosenFile;
    }

    StubLandscape landscape;
    StubTraitEdit edit;
    int deselections = 0;
    int infoWindows = 0;
    jovString chosenFile;
    std::vector<std::string> asked;
};

class AlertLog : public jovTools::jovPromptSink
{
public:
    // Stores "title: message" and returns at once, so no test waits for a user.
    bool showAlert(const jovString &title, const jovString &message) override
    {
        alerts.push_back(str(title) + ": " + str(message));
        return true;
    }
    // Answers no to any question and records nothing, so a command that needs a yes does not get
    // it here.
    bool askYesNo(const jovString &, const jovString &, bool, bool *yes) override
    {
        *yes = false;
        return true;
    }
    std::vector<std::string> alerts;
};

// Records "event[key=value,...]" (keys and values as delivered, without the
// event's own id) for the names.
class EventRecorder : public jovTools::Listener
{
public:
    // Only the names given here are heard, so an event that a test forgets to list leaves no trace
    // in `entries`.
    explicit EventRecorder(const std::vector<std::string> &names) : jovTools::Listener(nullptr)
    {
        for (const std::string &name : names)
            registerAsListener(jovString(name.c_str()), "ALL_MODELS");
    }
    void listen(ListenerEvent event, void *) override
    {
        std::string entry = str(event.getEventId());
        std::string args;
        for (const auto &pair : event.getArgs()) {
            // The id is already the start of the entry, so repeating it as an argument is left
            // out.
            if (pair.first == "eventid")
                continue;
            args += (args.empty() ? "" : ",") + str(pair.first) + "=" + str(pair.second);
        }
        // The brackets appear only when an argument is left, so an event with none is recorded as
        // its bare name.
        if (!args.empty())
            entry += "[" + args + "]";
        entries.push_back(entry);
    }
    std::vector<std::string> entries;
};

// The application object with the stand-in model "pond" as its default model,
// the model commands registered, scripted views and recorded alerts.
class ModelActionFixture : public apptest::AppFixture
{
protected:
    // The commands are registered before start() and the model is added after it. The base class
    // has to go first, because the later steps use the application it provides.
    void SetUp() override
    {
        apptest::AppFixture::SetUp();
        vornik::registerDataCommands();
        vornik::registerModelCommands();
        start();
        model = new StubModel();
        (*app)->addModel("pond", model, true);
        vornik::ModelCommandViews::install(&views);
        jovTools::jovPrompt::setSink(&alertLog);
    }
    // Undoes the setup in reverse: sink and views point into this fixture, so they are taken out
    // before the application is torn down, and nothing can call them once the fixture is gone.
    void TearDown() override
    {
        jovTools::jovPrompt::setSink(nullptr);
        vornik::ModelCommandViews::install(nullptr);
        apptest::AppFixture::TearDown();
    }

    // Takes the full way through the action manager, including its queues, so the effect of a
    // command may depend on what is already waiting there.
    int perform(const std::string &text, vornik::ActionOrigin origin = vornik::ActionOrigin::Program)
    {
        return vornik::ActionManager::PerformAction(jovString(text.c_str()), nullptr, false, origin);
    }
    // The performer's own answer, without the action manager's queues.
    int performDirectly(const std::string &text)
    {
        std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text.c_str())));
        // The "action" argument in the text names the performer. Without a match the result is -1
        // and nothing is performed.
        vornik::ActionPerformer *performer =
            vornik::ActionManager::instance()->getPerformerForName(action->getArgumentValue("action", true));
        return performer ? performer->performAction(action.get()) : -1;
    }
    // Returns a reference, so a test can also clear the list between two commands.
    std::vector<std::string> &alerts() { return alertLog.alerts; }

    // Created in SetUp() and handed to the application; the fixture only looks at it and does not
    // delete it.
    StubModel *model = nullptr;
    StubViews views;
    AlertLog alertLog;
};

} // namespace modelactiontest
