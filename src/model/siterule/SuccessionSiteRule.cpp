// "Succession": on its own site, settles new individuals on free ground (with
// several tries per settler and a minimum distance to the settlement species)
// and lets individuals of the transition species change into another species.
//
// Each transition species has its own "Species transition probabilities"
// element in the rule's XML, identified by its "ParameterID"; the i-th
// transition species uses the i-th such element. The maps are written back
// under that same name with their ids, so a saved rule reloads.

#include "model/siterule/SiteRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/ZylModelException.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <list>
#include <memory>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Loading and saving must agree on this text: loadParameters picks out the transition maps by it,
// and makeXMLRepresentation puts it back in place of the id that each map is registered under.
const char *const kTransitionMapName = "Species transition probabilities";

// The first species of the map whose running sum of probabilities passes one
// uniform draw; null when none does.
Species *successionRuleRoulette(const SpeciesNumberMapParameter::ObjectMap &map)
{
    // One draw serves the whole walk, so each entry's chance is its own width in the running sum.
    // With A at 0.2 and B at 0.3, a draw of 0.1 gives A, 0.4 gives B and 0.7 gives null.
    const float r = RuleSupport::random01();
    float sum = 0.0f;
    for (const auto &entry : map) {
        sum += entry.second;
        // The strict comparison keeps an entry of probability 0 from being chosen. Sums are not
        // normalised, so entries that come after the sum has reached 1 get no share.
        if (sum > r)
            return entry.first;
    }
    // Callers give null a meaning: a settler does not appear, and an individual in transition is
    // removed without a successor.
    return nullptr;
}

} // namespace

// Each run lists the individuals present, settles newcomers, then passes the listed individuals
// through their species' transition map. Species and maps are paired by index, so mTransitions
// must keep the order of the transition species.
class SuccessionSiteRule : public SiteRule
{
public:
    // The fixed parameters are created here. The transition maps are not, because their number and
    // ids are known only when loadParameters reads them.
    SuccessionSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mMaxDensity = addIntParameter("Maximum grid square density", true, 0, 32767, 1);
        mMaxSettlers = addIntParameter("Maximum number of new immigrants", true, 0, 32767, 0);
        mMinDistance = addFloatParameter("Minimum distance between individuals", true, 0.0f, 1e37f, 0.0f);
        mAttempts = addIntParameter("Attempts per settler", true, 0, 32767, 1);
        mSettlement = addSpeciesNumberMapParameter("Species settlement probabilities", false, 0.0f, 0.0f, true, 1.0f);
        mTransitionSpecies = addSpeciesVectorParameter("Transition species");
    }
    // The rule owns its parameters, including the maps that loadParameters added later.
    ~SuccessionSiteRule() override
    {
        delete mMaxDensity;
        delete mMaxSettlers;
        delete mMinDistance;
        delete mAttempts;
        delete mSettlement;
        delete mTransitionSpecies;
        for (SpeciesNumberMapParameter *map : mTransitions)
            delete map;
    }

    bool doSiteRule(unsigned int) override
    {
        SimulationSiteImp *site = getSite() ? dynamic_cast<SimulationSiteImp *>(getSite()->getSimulationSite()) : nullptr;
        if (!site)
            return true;
        // Taken before settling: this run's settlers keep their species.
        mOrder.clear();
        site->getAllIndividualsRandomOrder(mOrder);
        // Settling comes before the transitions, so the density and distance checks see the
        // population as it was before this run changed any species.
        doSettlement(site);
        for (Individual *individual : mOrder)
            doSuccessionForIndividual(individual, site);
        return true;
    }

    // Each settler tries up to mAttempts random positions and is used up by the first one that
    // passes both checks. A settler whose tries all fail is dropped, not carried over to the next
    // run.
    void doSettlement(SimulationSiteImp *site)
    {
        const int settlers = mMaxSettlers->getInt();
        const SpeciesNumberMapParameter::ObjectMap &map = mSettlement->getMap();
        if (settlers <= 0 || map.empty())
            return;
        const int attempts = mAttempts->getInt();
        const int maxDensity = mMaxDensity->getInt();
        const float distance = mMinDistance->getFloat();
        // Squared once here so that the neighbour test needs no square root.
        const float distanceSquared = distance * distance;
        // Both ground checks count only species listed in the settlement map; other species
        // neither fill a square nor keep settlers away.
        mCounted.clear();
        for (const auto &entry : map)
            mCounted.push_back(entry.first);
        for (int i = 0; i < settlers; ++i) {
            for (int attempt = 0; attempt < attempts; ++attempt) {
                jovPosition position;
                site->getRandomPosition(position);
                mFound.clear();
                site->getIndividualsOnGridSquare(position, mFound, mCounted);
                // The newcomer is not in the count: a maximum of 0 asks for a square free of the
                // counted species, while 1 accepts a square that already holds one.
                if (int(mFound.size()) > maxDensity)
                    continue;
                if (distance > 0.0f && hasNeighbourWithin(site, position, distanceSquared))
                    continue;
                // The species is drawn only once the ground is accepted. If the map holds a single
                // entry of 0.3, about 3 of 10 settlers appear even on free ground.
                if (Species *species = successionRuleRoulette(map))
                    site->createIndividual(species, position, EitherGender, false);
                // Reached also when the draw gave no species, so an unlucky draw is not repeated
                // at another position.
                break;
            }
        }
    }

    // The result has three meanings: the same species for no change, another species for a
    // replacement, and null for removal. If a species is listed twice, only its first position
    // counts.
    Species *getSuccessionSpecies(Species *species)
    {
        const std::vector<Species *> &listed = mTransitionSpecies->getSpeciesList();
        for (size_t i = 0; i < listed.size(); ++i) {
            if (listed[i] != species)
                continue;
            if (i >= mTransitions.size())
                return species;
            // A species stays only if its own map names it. With itself at 0.7 and another at 0.2,
            // the remaining 0.1 is its chance of being removed.
            return successionRuleRoulette(mTransitions[i]->getMap());
        }
        return species;
    }

    // Returns true if the individual was kept and false if it was replaced or removed; doSiteRule
    // does not use the answer.
    bool doSuccessionForIndividual(Individual *individual, SimulationSiteImp *site)
    {
        Species *own = individual->getSpecies();
        Species *next = getSuccessionSpecies(own);
        if (next == own)
            return true;
        // Copied out before the deletion, since the individual must not be touched afterwards and
        // the successor takes the same place.
        jovPosition position = individual->getPosition();
        site->deleteIndividual(individual);
        if (next) {
            Individual *made = site->createIndividual(next, position, EitherGender, false);
            // Creation can yield nothing or an individual that is not alive; the latter is taken
            // off the site at once.
            if (made && !made->isAlive())
                site->deleteIndividual(made);
        }
        return false;
    }

    // The transition maps are read here; every other element goes to the
    // common loader, whose messages and result are kept.
    bool loadParameters(const std::vector<jovXMLElement *> &elements, std::vector<TempLinkedParamValue> &pendingLinks,
                        std::vector<jovString> *errors) override
    {
        std::vector<jovXMLElement *> common;
        std::vector<jovXMLElement *> maps;
        for (jovXMLElement *element : elements) {
            if (!element)
                continue;
            if (RuleSupport::childValue(element, "ParameterName") == kTransitionMapName)
                maps.push_back(element);
            else
                common.push_back(element);
        }
        // Runs before the maps are read, because the count check below needs the transition
        // species to be loaded.
        bool result = SiteRule::loadParameters(common, pendingLinks, errors);
        for (jovXMLElement *element : maps) {
            bool hasId = false;
            const jovString id = RuleSupport::childValue(element, "ParameterID", &hasId);
            // The id becomes the parameter's name, so it must not be taken by a fixed parameter or
            // an earlier map.
            if (!hasId || id.IsEmpty() || getParameter(id)) {
                if (errors)
                    errors->push_back("Error in Succession rule: each " + jovString(kTransitionMapName) +
                                      " needs its own ParameterID" +
                                      (id.IsEmpty() ? jovString() : ": " + RuleSupport::literal(id)));
                result = false;
                continue;
            }
            SpeciesNumberMapParameter *map = addSpeciesNumberMapParameter(id, false, 0.0f, 0.0f, true, 1.0f);
            map->setId(id);
            // A map that fails to load is still appended below, so later maps keep their index and
            // the count check stays meaningful.
            if (!loadParamValueXML(element, map, getModel(), pendingLinks, errors))
                result = false;
            mTransitions.push_back(map);
        }
        // Species may be held as text or as resolved objects at this point, so the longer list
        // gives the number named.
        const size_t named = std::max(mTransitionSpecies->getTempValueStrings().size(),
                                      mTransitionSpecies->getSpeciesList().size());
        // Refused elements were not appended, so three species with two accepted maps fail here as
        // well.
        if (named != mTransitions.size()) {
            if (errors)
                errors->push_back("Error in Succession rule: Number of transition species must match instances of "
                                  "transition probabilities.");
            return false;
        }
        return result;
    }

    // The base class writes each map under its registered name, which is its id. That name is
    // replaced by the shared one so that loadParameters recognises the element.
    jovXMLElement *makeXMLRepresentation() override
    {
        jovXMLElement *element = SiteRule::makeXMLRepresentation();
        for (jovXMLElement *child : element->getChildren(jovString("Parameter"))) {
            jovXMLElement *name = child->getFirstChild(jovString("ParameterName"));
            if (!name)
                continue;
            for (SpeciesNumberMapParameter *map : mTransitions)
                if (name->getValue(false) == map->getName())
                    name->setValue(kTransitionMapName);
        }
        return element;
    }

private:
    // True if a counted individual is strictly nearer than the distance. With a distance of 5, an
    // offset of 3 and 4 gives 25 against 25 and is allowed. Differences are plain, so distances do
    // not wrap round the site's edges.
    bool hasNeighbourWithin(SimulationSiteImp *site, const jovPosition &position, float distanceSquared)
    {
        for (Species *species : mCounted) {
            std::list<Individual *> *individuals = site->getIndividuals(species);
            if (!individuals)
                continue;
            for (Individual *other : *individuals) {
                const jovPosition p = other->getPosition();
                const float dx = p.x - position.x;
                const float dy = p.y - position.y;
                if (dx * dx + dy * dy < distanceSquared)
                    return true;
            }
        }
        return false;
    }

    IntParameter *mMaxDensity;
    IntParameter *mMaxSettlers;
    FloatParameter *mMinDistance;
    IntParameter *mAttempts;
    SpeciesNumberMapParameter *mSettlement;
    SpeciesVectorParameter *mTransitionSpecies;
    // Entry i belongs to transition species i; filled by loadParameters and owned by the rule.
    std::vector<SpeciesNumberMapParameter *> mTransitions;
    // Filled anew by each run. The pointers may be used only within that run, as transitions
    // delete individuals.
    std::list<Individual *> mOrder;
    // The species of the settlement map, set by doSettlement and read by hasNeighbourWithin.
    std::vector<Species *> mCounted;
    std::vector<Individual *> mFound;
};

void registerSuccessionSiteRule()
{
    SiteRule::kinds().add("Succession", [](const jovString &nickname, VisibleModel *model, ModelSite *site) -> SiteRule * {
        return new SuccessionSiteRule("Succession", nickname, model, site);
    });
}

} // namespace ZylModel
