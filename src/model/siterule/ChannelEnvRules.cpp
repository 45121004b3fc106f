// Channels in walls: points along a horizontal or vertical wall of the rule's
// environment at which individuals of a species may pass. A channel is a
// point object of a second discrete object environment (the "Channel
// environment") carrying the species' name, attached to the wall it lies in.
//
// "Calculate Channel Positions" spaces each species' channels evenly along
// every wall, their number following from the species' permeability and
// channel width; "Specify Channel Positions" lays one species' channels at
// given offsets from each wall's lower or left end. Both rebuild at every
// step (unless "Listener only?" is set) and whenever the parameters that
// shape the channels change; a rebuild first removes the channels it lays
// again (announcing each deletion), so channels never pile up.
//
// Ids are the species name and a number counted across all walls of the
// site (Na0, Na1, ... on the first wall, going on along the next), so each
// channel has its own id in the channel layer; a number some other object
// already holds is skipped. Slanted walls get no channels and keep theirs.

#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/Environment.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelException.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SpatialObject.h"

#include "jovTools/base/jovException.h"
#include "jovTools/events/Listener.h"
#include "jovTools/spatial/jovMovingLine.h"

#include <algorithm>
#include <list>
#include <map>
#include <vector>

namespace ZylModel {

using jovTools::jovMovingLine;
using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// At most this many channels of one species on one wall.
const int kMaxChannelsPerWall = 32767;

} // namespace

// What both channel rules share: the layers, removing and laying channels,
// and acting at every step.
class ChannelEnvRuleBase : public EnvironmentRule, public jovTools::Listener
{
public:
    ChannelEnvRuleBase(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                       Environment *environment)
        : EnvironmentRule(ruleName, nickname, model, environment)
    {
        mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
        mChannelEnvironment = addEnvironmentParameter("Channel environment");
    }
    ~ChannelEnvRuleBase() override
    {
        delete mTimestep;
        delete mChannelEnvironment;
    }

    // Every step rebuilds; the timestep plays no part.
    bool doRule(SimulationSite *site, unsigned int) override { return doRule(site); }
    using EnvironmentRule::doRule;

    void listen(ListenerEvent event, void *) override
    {
        // Never while the model steps on its worker: a change made meanwhile
        // (by another model, say) must not rebuild the walls of a running step.
        if (!event.isEvent("paramvaluechanged") || !getModel() || getModel()->isProcessingStep())
            return;
        // A listener must not throw into the broadcaster that calls it.
        try {
            for (ModelSite *site : getModel()->getAllModelSites())
                if (auto *running = site ? dynamic_cast<SimulationSiteImp *>(site->getSimulationSite()) : nullptr)
                    rebuild(running);
        } catch (const ZylModelException &) {
        } catch (const jovException &) {
        }
    }

protected:
    virtual void rebuild(SimulationSiteImp *site) = 0;

    // The walls of the rule's environment on the site that can take channels,
    // in id order.
    std::vector<DiscreteSpatialObject *> channelWalls(SimulationSiteImp *site) const
    {
        std::vector<DiscreteSpatialObject *> walls;
        ObjectEnvLayer *layer = getEnvironment() ? site->getObjEnvLayer(getEnvironment()) : nullptr;
        if (!layer)
            return walls;
        for (SpatialObject *object : layer->getSpatialObjects()) {
            auto *wall = dynamic_cast<DiscreteSpatialObject *>(object);
            auto *line = wall ? dynamic_cast<jovMovingLine *>(wall->getShape()) : nullptr;
            if (!line)
                continue;
            const int orientation = line->getLineOrientation();
            if (orientation == jovTools::jovWall::HORIZONTAL || orientation == jovTools::jovWall::VERTICAL)
                walls.push_back(wall);
        }
        return walls;
    }
    bool hasWallLayer(SimulationSiteImp *site) const
    {
        return getEnvironment() && site->getObjEnvLayer(getEnvironment());
    }

    // The object layer of the channel environment on the site, when that is
    // a discrete object environment.
    ObjectEnvLayer *channelLayer(SimulationSiteImp *site) const
    {
        Environment *environment = mChannelEnvironment->getEnvironment();
        if (!environment || environment->getLayerType() != ObjectLayer ||
            environment->getEnvVariableType() != DiscreteVariable)
            return nullptr;
        return site->getObjEnvLayer(environment);
    }

    // Takes the wall's channels that match off the wall and out of the layer
    // holding them (announcing the deletion). Entries no layer of the site
    // holds any more were deleted elsewhere: they are only forgotten.
    template <class Match>
    void removeChannels(SimulationSiteImp *site, DiscreteSpatialObject *wall, Match matches)
    {
        std::list<DiscreteSpatialObject *> &attached = wall->relatedObjects();
        for (auto it = attached.begin(); it != attached.end();) {
            ObjectEnvLayer *holder = site->getObjEnvLayerHolding(*it);
            if (!holder) {
                it = attached.erase(it);
                continue;
            }
            if (!matches(*it)) {
                ++it;
                continue;
            }
            DiscreteSpatialObject *channel = *it;
            it = attached.erase(it);
            holder->removeSpatialObject(channel, true, getModel());
        }
    }

    // A channel of the species at the position, under the first free id
    // from "<species><next>" on, added to the layer and attached to the wall.
    // `held` is the number of objects the layer held before the rebuild
    // laid any: no more ids than that can be taken by others.
    void layChannel(ObjectEnvLayer *layer, DiscreteSpatialObject *wall, const jovString &species, int &next,
                    const jovPosition &position, size_t held)
    {
        const size_t tries = held + 1;
        for (size_t attempt = 0; attempt < tries; ++attempt) {
            const jovString id = species + jovString::stringFromInt(next++);
            if (layer->getSpatialObject(id))
                continue;
            auto *channel = new DiscreteSpatialObject(species, new jovTools::jovProjectile(position, 0.0f, false), id);
            if (layer->addSpatialObject(channel)) {
                wall->relatedObjects().push_back(channel);
                return;
            }
            delete channel;
            return;
        }
    }

    static bool isVertical(jovMovingLine *line) { return line->getLineOrientation() == jovTools::jovWall::VERTICAL; }
    // The lower end along the wall: y of a vertical wall, x of a horizontal one.
    static float wallStart(jovMovingLine *line)
    {
        return isVertical(line) ? std::min(line->startPoint.y, line->endPoint.y)
                                : std::min(line->startPoint.x, line->endPoint.x);
    }

    IntParameter *mTimestep;
    EnvironmentParameter *mChannelEnvironment;
};

class CalcChannelsObjEnvRule : public ChannelEnvRuleBase
{
public:
    CalcChannelsObjEnvRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                           Environment *environment)
        : ChannelEnvRuleBase(ruleName, nickname, model, environment)
    {
        mPermeabilities = addSpeciesNumberMapParameter("Permeabilities", true, 0.0f, 1.0f, false, 0.0f);
        mWidths = addSpeciesNumberMapParameter("Channel widths", true, 0.1f, 1e37f, false, 0.0f);
        mListenerOnly = addBoolParameter("Listener only?", false);
        mPermeabilities->subscribeListener(this);
        mWidths->subscribeListener(this);
    }
    ~CalcChannelsObjEnvRule() override
    {
        delete mPermeabilities;
        delete mWidths;
        delete mListenerOnly;
    }

    bool doRule(SimulationSite *site) override
    {
        if (!mListenerOnly->getBool())
            if (auto *running = dynamic_cast<SimulationSiteImp *>(site))
                recalculateChannelPositions(running);
        return true;
    }
    using ChannelEnvRuleBase::doRule;

    void recalculateChannelPositions(SimulationSiteImp *site)
    {
        if (!site || !hasWallLayer(site))
            return;
        ObjectEnvLayer *layer = channelLayer(site);
        if (!layer)
            return;
        // The species in a fixed order (by name), with their openings.
        struct Opening
        {
            jovString name;
            float permeability;
            float width;
        };
        std::vector<Opening> openings;
        for (const auto &entry : mPermeabilities->getMap()) {
            if (!entry.first)
                continue;
            const float width = mWidths->getNumber(entry.first, -1.0f);
            openings.push_back(Opening{entry.first->getName(), entry.second, width});
        }
        std::stable_sort(openings.begin(), openings.end(),
                         [](const Opening &a, const Opening &b) { return a.name < b.name; });

        const std::vector<DiscreteSpatialObject *> walls = channelWalls(site);
        for (DiscreteSpatialObject *wall : walls)
            removeChannels(site, wall, [](DiscreteSpatialObject *) { return true; });
        std::map<jovString, int> next;
        const size_t held = layer->getSpatialObjects().size();
        for (DiscreteSpatialObject *wall : walls) {
            auto *line = static_cast<jovMovingLine *>(wall->getShape());
            const float length = line->getLength();
            const float start = wallStart(line);
            for (const Opening &opening : openings) {
                if (!(opening.permeability > 0.0f) || !(opening.width > 0.0f))
                    continue;
                const float share = opening.permeability * length / opening.width;
                const int n = share >= float(kMaxChannelsPerWall) ? kMaxChannelsPerWall : int(share);
                if (n <= 0)
                    continue;
                const float spacing = (length - opening.width * float(n)) / float(n) + opening.width;
                int &counter = next[opening.name];
                for (int k = 0; k < n; ++k) {
                    const float along = start + spacing / 2.0f + float(k) * spacing;
                    const jovPosition at = isVertical(line) ? jovPosition(line->startPoint.x, along)
                                                            : jovPosition(along, line->startPoint.y);
                    layChannel(layer, wall, opening.name, counter, at, held);
                }
            }
        }
    }

protected:
    void rebuild(SimulationSiteImp *site) override { recalculateChannelPositions(site); }

private:
    SpeciesNumberMapParameter *mPermeabilities;
    SpeciesNumberMapParameter *mWidths;
    BoolParameter *mListenerOnly;
};

class SpecifyChannelsObjEnvRule : public ChannelEnvRuleBase
{
public:
    SpecifyChannelsObjEnvRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                              Environment *environment)
        : ChannelEnvRuleBase(ruleName, nickname, model, environment)
    {
        mListenerOnly = addBoolParameter("Listener only?", false);
        mSpecies = addSpeciesParameter("Species");
        mPositions = addDoubleVectorParameter("Channel positions", false, 0.0, 0.0, 0);
        mPositions->subscribeListener(this);
        // Any parameter change that reaches the model lays the channels again.
        registerAsListener("paramValueChanged", model ? model->getModelName() : jovString("ALL_MODELS"));
    }
    ~SpecifyChannelsObjEnvRule() override
    {
        delete mListenerOnly;
        delete mSpecies;
        delete mPositions;
    }

    bool doRule(SimulationSite *site) override
    {
        if (!mListenerOnly->getBool())
            if (auto *running = dynamic_cast<SimulationSiteImp *>(site))
                assignChannelPositions(running);
        return true;
    }
    using ChannelEnvRuleBase::doRule;

    void assignChannelPositions(SimulationSiteImp *site)
    {
        if (!site || !hasWallLayer(site))
            return;
        ObjectEnvLayer *layer = channelLayer(site);
        Species *species = mSpecies->getSpecies();
        if (!layer || !species || site->getObjEnvLayer(getEnvironment())->getSpatialObjects().empty())
            return;
        const jovString name = species->getName();
        const std::vector<DiscreteSpatialObject *> walls = channelWalls(site);
        for (DiscreteSpatialObject *wall : walls)
            removeChannels(site, wall, [&name](DiscreteSpatialObject *channel) { return channel->getValue() == name; });
        int next = 0;
        const size_t held = layer->getSpatialObjects().size();
        for (DiscreteSpatialObject *wall : walls) {
            auto *line = static_cast<jovMovingLine *>(wall->getShape());
            const float start = wallStart(line);
            const jovPosition location = line->getLocation();
            for (double offset : mPositions->getNumbers()) {
                const float along = float(double(start) + offset);
                const jovPosition at = isVertical(line) ? jovPosition(location.x, along) : jovPosition(along, location.y);
                layChannel(layer, wall, name, next, at, held);
            }
        }
    }

protected:
    void rebuild(SimulationSiteImp *site) override { assignChannelPositions(site); }

private:
    BoolParameter *mListenerOnly;
    SpeciesParameter *mSpecies;
    DoubleVectorParameter *mPositions;
};

namespace {

template <class Rule>
void addChannelKind(const char *name)
{
    const jovString kind(name);
    EnvironmentRule::kinds().add(
        kind, [kind](const jovString &nickname, VisibleModel *model, Environment *environment) -> EnvironmentRule * {
            return new Rule(kind, nickname, model, environment);
        });
}

} // namespace

void registerChannelEnvRules()
{
    addChannelKind<CalcChannelsObjEnvRule>("Calculate Channel Positions");
    addChannelKind<SpecifyChannelsObjEnvRule>("Specify Channel Positions");
}

} // namespace ZylModel
