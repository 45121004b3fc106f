// "Move Colliding Object": animates the movable walls of the rule's object
// environment on a site. Every step each wall may be pushed toward the
// position that balances the individuals on its two sides (a membrane or a
// piston), then each moving wall travels one unit of time, stopping at
// individuals of the colliding species and exchanging momentum with them,
// unless their species passes the wall (a permeable wall, or a channel of the
// species' name in the channel environment). Channels attached to a wall move
// with it. A wall the user drags ("SpatialObjectMoved" with "Id", "X", "Y" and
// "Site") goes to its new place, pushing the individuals in its way ahead.
//
// Only horizontal and vertical walls move along their axis (y for a
// horizontal wall, x otherwise); shapes other than walls are left alone.
// Individuals are read through their species' "Radius", "Mass" (quantitative)
// and "Velocity" (position) traits, looked up once per species.

#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelException.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/Trait.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SpatialObject.h"

#include "jovTools/base/jovException.h"
#include "jovTools/events/Listener.h"
#include "jovTools/spatial/jovMovingLine.h"
#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <vector>

namespace ZylModel {

using jovTools::jovMovingLine;
using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Sentinel contact time meaning that nothing was met. It lies far beyond the span of 1.0 that
// doRule hands to moveObject, so it cannot be mistaken for a contact within a step.
const double kNoIndividualTime = 100000.0;

// A slanted wall is neither horizontal nor vertical, so code that must exclude slanted walls has
// to test both helpers; a false result here does not imply a vertical wall.
bool isHorizontalWall(jovMovingLine *line)
{
    return line->getLineOrientation() == jovTools::jovWall::HORIZONTAL;
}

bool isVerticalWall(jovMovingLine *line)
{
    return line->getLineOrientation() == jovTools::jovWall::VERTICAL;
}

// The coordinate a wall moves along: y for a horizontal wall, x otherwise.
float alongAxis(jovMovingLine *line, const jovPosition &p)
{
    return isHorizontalWall(line) ? p.y : p.x;
}

} // namespace

// Two paths move a wall, and they share the trait cache and the strip search. In a step, doRule
// sets accelerations through applyForces, then runs moveObject for each moving wall, which
// repeatedly asks findSoonestIndiv for the next contact and movesThroughBarrier whether that
// contact blocks. Between steps, listen passes a drag to repositionObject, which displaces
// individuals instead of colliding with them. Both end in updateForMovedWall, so attached channels
// stay on their wall. resolveTraits has to run before radiusOf or traitsOf is used, since both
// read only the cache it fills.
class MoveObjEnvRule : public EnvironmentRule, public jovTools::Listener
{
public:
    // The parameters are created here and held by raw pointer, so a parameter added here also
    // needs a field and a delete in the destructor.
    MoveObjEnvRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                   Environment *environment)
        : EnvironmentRule(ruleName, nickname, model, environment)
    {
        mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
        mColliding = addSpeciesVectorParameter("Colliding species");
        mRadiusBuffer = addFloatParameter("Radius buffer", true, 0.0f, 1e37f, 0.0f);
        mWidthBuffer = addFloatParameter("Wall width buffer", true, 0.0f, 1e37f, 0.0f);
        mPermeabilities = addSpeciesNumberMapParameter("Permeabilities", true, 0.0f, 1.0f, false, 0.0f);
        mChannelWidths = addSpeciesNumberMapParameter("Channel widths", true, 0.1f, 1e37f, false, 0.0f);
        mFindChannels = addBoolParameter("Find channels?", false);
        mChannelEnvironment = addEnvironmentParameter("Channel environment");
        mApplyForce = addBoolParameter("Apply force toward equilibrium?", false);
        mForceConstant = addFloatParameter("Equilibrium force constant", false, 0.0f, 0.0f, 0.0f);
        mTemperature = addSiteTraitParameter("Temperature factor site trait");
        // Without a model the rule registers under "ALL_MODELS", but listen then returns at once
        // because getModel() is null.
        registerAsListener("SpatialObjectMoved", model ? model->getModelName() : jovString("ALL_MODELS"));
    }
    ~MoveObjEnvRule() override
    {
        delete mTimestep;
        delete mColliding;
        delete mRadiusBuffer;
        delete mWidthBuffer;
        delete mPermeabilities;
        delete mChannelWidths;
        delete mFindChannels;
        delete mChannelEnvironment;
        delete mApplyForce;
        delete mForceConstant;
        delete mTemperature;
    }

    // Walls move at every step; "Timestep" plays no part.
    bool doRule(SimulationSite *site, unsigned int) override { return doRule(site); }

    // A site of another type, a rule without an environment or an environment without an object
    // layer on this site is not an error: the rule does nothing and still returns true.
    bool doRule(SimulationSite *site) override
    {
        auto *here = dynamic_cast<SimulationSiteImp *>(site);
        ObjectEnvLayer *layer = here && getEnvironment() ? here->getObjEnvLayer(getEnvironment()) : nullptr;
        if (!layer)
            return true;
        // This is a copy of the layer's list, so the loops below do not depend on the layer's own
        // container staying unchanged.
        const std::vector<SpatialObject *> objects = layer->getSpatialObjects();
        resolveTraits();
        // Forces come first for the whole set of walls, because findSoonestIndiv reads the
        // acceleration set here when it predicts contact times.
        applyForces(objects, here);
        for (SpatialObject *object : objects) {
            auto *line = dynamic_cast<jovMovingLine *>(object->getShape());
            if (!line || !line->getMoving())
                continue;
            // Starts at null for each wall, so an individual that stopped one wall can still be
            // hit by the next one.
            IndividualImp *lastHit = nullptr;
            if (moveObject(line, 1.0, 0, here, lastHit))
                updateForMovedWall(object, here);
            // Runs even when moveObject returned false. A wall at rest leaves moveObject before
            // any translation, so its velocity has to be brought up to date here for an
            // acceleration to set it going in a later step.
            line->updateVelocity(1.0f);
        }
        return true;
    }

    void listen(ListenerEvent event, void *) override
    {
        // A wall is never moved under a running step.
        if (!event.isEvent("spatialobjectmoved") || !getModel() || getModel()->isProcessingStep())
            return;
        if (!event.hasArgument("Id") || !event.hasArgument("X") || !event.hasArgument("Y") ||
            !event.hasArgument("Site"))
            return;
        // Both coordinates must parse and be finite. A NaN would make the comparisons in
        // repositionObject false and could end up as the wall's position.
        bool xOk = false;
        bool yOk = false;
        const double x = event.getArgumentValueForKey("X").ToDouble(&xOk);
        const double y = event.getArgumentValueForKey("Y").ToDouble(&yOk);
        if (!xOk || !yOk || !std::isfinite(x) || !std::isfinite(y))
            return;
        // A listener must not throw into the broadcaster that calls it.
        try {
            // The event names a model site, while the wall lives on the simulation site behind it.
            // If the site is unknown or has no simulation site, the drag is dropped silently.
            ModelSite *site = getModel()->getModelSite(event.getArgumentValueForKey("Site"));
            auto *running = site ? dynamic_cast<SimulationSiteImp *>(site->getSimulationSite()) : nullptr;
            if (running)
                repositionObject(event.getArgumentValueForKey("Id"), jovPosition(float(x), float(y)), running);
        } catch (const ZylModelException &) {
        } catch (const jovException &) {
        }
    }

    // Puts the wall with that id (or the wall carrying the channel of that
    // id) at the target across its axis, pushing the individuals in the way.
    void repositionObject(const jovString &id, const jovPosition &target, SimulationSiteImp *site)
    {
        ObjectEnvLayer *layer = site && getEnvironment() ? site->getObjEnvLayer(getEnvironment()) : nullptr;
        if (!layer)
            return;
        SpatialObject *object = layer->getSpatialObject(id);
        // The id may belong to a channel rather than a wall; dragging a channel then drags the
        // wall that carries it.
        if (!object)
            object = wallCarryingChannel(layer, id, site);
        auto *line = object ? dynamic_cast<jovMovingLine *>(object->getShape()) : nullptr;
        if (!line || !line->getMoving())
            return;
        // Only the coordinate across the wall is taken from the target; the other keeps its old
        // value, so a drag cannot slide a wall along its own length. Slanted walls are refused.
        const jovPosition location = line->getLocation();
        jovPosition moved;
        if (isHorizontalWall(line))
            moved = jovPosition(location.x, target.y);
        else if (isVerticalWall(line))
            moved = jovPosition(target.x, location.y);
        else
            return;
        const float gap = mWidthBuffer->getFloat();
        std::vector<Individual *> candidates;
        // The strip reaches `gap` past the target, because individuals closer than that to the
        // wall's new place must be pushed too.
        getPotentialColliders(line, moved, site, candidates, gap);
        resolveTraits();

        const float current = alongAxis(line, location);
        float wanted = alongAxis(line, moved);
        if (wanted == current)
            return;
        const bool up = wanted > current;
        float largest = 0.0f;
        std::vector<std::pair<IndividualImp *, float>> pushed;
        for (Individual *candidate : candidates) {
            auto *individual = dynamic_cast<IndividualImp *>(candidate);
            if (!individual)
                continue;
            const float r = radiusOf(individual);
            const float p = alongAxis(line, individual->getPosition());
            // Tests the individual's edge that faces the wall. Moving up with wanted 50 and gap 1,
            // an individual at 52 with radius 2 has its edge at 50, below 51, and is pushed; one
            // at 54 has its edge at 52 and stays.
            if (up ? wanted + gap > p - r : wanted - gap < p + r) {
                pushed.emplace_back(individual, r);
                largest = std::max(largest, r);
            }
        }
        // Room at the landscape's edge for the pushed individuals.
        const jovTools::jovRect bounds = site->getLandscapeBounds();
        const float lower = isHorizontalWall(line) ? bounds.minPoint.y : bounds.minPoint.x;
        const float upper = isHorizontalWall(line) ? bounds.maxPoint.y : bounds.maxPoint.x;
        // A pushed individual's far edge ends at wanted + 2 * radius + gap, so the largest radius
        // decides how near the landscape's edge the wall may come. With upper 100, largest 3 and
        // gap 1, need is 7 and a wanted 98 becomes 93; the individual is then centred at 97 and
        // reaches exactly 100.
        const float need = 2.0f * largest + gap;
        if (up && upper - wanted < need)
            wanted = upper - need;
        if (!up && wanted - lower < need)
            wanted = lower + need;
        // Uses the clamped `wanted`, so this has to follow the edge correction. Each individual
        // keeps its coordinate along the wall and is set down with its near edge `gap` away from
        // the wall.
        for (const auto &entry : pushed) {
            jovPosition p = entry.first->getPosition();
            const float across = up ? wanted + entry.second + gap : wanted - entry.second - gap;
            (isHorizontalWall(line) ? p.y : p.x) = across;
            // An individual whose new place is outside the grid, or whose move throws, stays where
            // it was; the others and the wall still move.
            if (site->grid().hasCell(p)) {
                try {
                    site->moveIndividual(entry.first, p);
                } catch (const ZylModelException &) {
                }
            }
        }
        (isHorizontalWall(line) ? moved.y : moved.x) = wanted;
        line->moveToPosition(moved);
        updateForMovedWall(object, site);
    }

private:
    // A null trait means that the species lacks it or has it with the wrong type. Without a radius
    // the individual counts as a point; without mass or velocity it stops the wall but no momentum
    // is exchanged.
    struct MotionTraits
    {
        Species *species;
        Trait *radius;
        Trait *mass;
        Trait *velocity;
    };

    // ---- forces ----

    void applyForces(const std::vector<SpatialObject *> &objects, SimulationSiteImp *site)
    {
        if (!mApplyForce->getBool())
            return;
        const std::vector<Species *> &colliding = mColliding->getSpeciesList();
        // A copy, so the channel mode below can overwrite entries without changing the user's
        // parameter.
        std::map<Species *, float> permeability = mPermeabilities->getMap();
        if (mFindChannels->getBool()) {
            // In channel mode the permeability numbers of the colliding species are replaced: 0
            // for a species without a channel, 1 as soon as one channel carries its name. If there
            // is no usable channel environment, they all stay at 0.
            for (Species *species : colliding)
                permeability[species] = 0.0f;
            if (Environment *environment = channelEnvironment()) {
                for (SpatialObject *object : site->getEnvSpatialObjects(environment)) {
                    auto *channel = dynamic_cast<DiscreteSpatialObject *>(object);
                    if (!channel)
                        continue;
                    for (auto &entry : permeability)
                        if (entry.first && entry.first->getName() == channel->getValue())
                            entry.second = 1.0f;
                }
            }
        }
        float k = mForceConstant->getFloat();
        ModelSite *traitSite = mTemperature->getSite();
        Trait *temperature = mTemperature->getTrait();
        // The temperature factor applies only if its trait is quantitative and chosen for this
        // very site; otherwise k stays the plain force constant.
        if (traitSite && temperature && traitSite == site->getModelSite() &&
            temperature->getTraitType() == QuantTraitType)
            k *= site->getQuantTraitValue(temperature);

        for (SpatialObject *object : objects) {
            auto *line = dynamic_cast<jovMovingLine *>(object->getShape());
            if (!line)
                continue;
            const bool vertical = isVerticalWall(line);
            const jovPosition location = line->getLocation();
            long left = 0;
            long right = 0;
            if (vertical) {
                for (Species *species : colliding) {
                    const auto it = permeability.find(species);
                    const float p = it == permeability.end() ? 0.0f : it->second;
                    // Only species that cannot pass the wall are counted, since those that can
                    // pass do not hold it in place. A species without an entry counts as unable to
                    // pass.
                    if (!(p < 1e-7f))
                        continue;
                    std::list<Individual *> *found = site->getIndividuals(species);
                    if (!found)
                        continue;
                    for (Individual *individual : *found) {
                        // An individual centred exactly on the wall's coordinate counts for
                        // neither side.
                        const float x = individual->getPosition().x;
                        if (x < location.x)
                            ++left;
                        else if (x > location.x)
                            ++right;
                    }
                }
            }
            const jovTools::jovRect range = line->getBoundRect();
            const float lo = vertical ? range.minPoint.x : range.minPoint.y;
            const float hi = vertical ? range.maxPoint.x : range.maxPoint.y;
            // Gives each side a share of the range equal to its share of the individuals. With a
            // range of 0 to 100, 30 on the left and 10 on the right, the target is 75, where both
            // sides hold 0.4 individuals per unit of length. With none counted the target is the
            // middle, which also avoids dividing by zero.
            const float target = left + right > 0 ? lo + (hi - lo) * float(left) / float(left + right)
                                                  : lo + (hi - lo) / 2.0f;
            float d = target - (vertical ? location.x : location.y);
            float force = 0.0f;
            if (d != 0.0f) {
                // The force grows as the wall nears its target, so the distance is held to at
                // least a tenth of the range, keeping its sign. With a range of 100 and k = 2, a
                // distance of 5 is treated as 10 and gives 0.2 instead of 0.4.
                const float least = 0.1f * (hi - lo);
                if (std::fabs(d) < least)
                    d = d < 0.0f ? -least : least;
                force = k / d;
            }
            const float mass = line->getMass();
            // A wall without mass takes no acceleration rather than an infinite one.
            const float a = mass > 0.0f && std::isfinite(force) ? force / mass : 0.0f;
            // Written even when the force is zero, so a wall that has reached its target does not
            // keep the acceleration of an earlier step.
            line->setAcceleration(vertical ? jovPosition(a, 0.0f) : jovPosition(0.0f, a));
        }
    }

    // ---- motion ----

    // Moves the wall through `span` in segments (at most 21), stopping at
    // individuals in the way; true when it moved at all.
    bool moveObject(jovMovingLine *line, double span, int depth, SimulationSiteImp *site, IndividualImp *&lastHit)
    {
        resolveTraits();
        bool moved = false;
        for (; depth <= 20 && span > 0.0001; ++depth) {
            const jovPosition v = line->getVelocity();
            if (std::fabs(v.x) < 1e-7f && std::fabs(v.y) < 1e-7f)
                return moved;
            double time = kNoIndividualTime;
            int type = 0;
            jovPosition contact;
            IndividualImp *individual = findSoonestIndiv(line, site, span, time, type, contact);
            double step = span;
            bool hit = false;
            if (individual) {
                if (movesThroughBarrier(line, individual, contact, site)) {
                    // Goes a little past the contact, so the individual's edge lies behind the
                    // wall and findSoonestIndiv, which wants a positive distance, does not return
                    // it again on the next pass.
                    step = std::max(0.0, time + 0.0001);
                } else {
                    // Meeting the last hit individual again would repeat the same collision
                    // without progress, and a negative time lies in the past; either way the wall
                    // is done for this step.
                    if (time < 0.0 || individual == lastHit)
                        return moved;
                    hit = true;
                    // Stops just short of the contact so that the edge stays ahead of the wall. A
                    // contact at 0.5 gives a step of 0.4999; one at 0.0001 or less is used as it
                    // is, since subtracting could make the step negative.
                    step = time > 0.0001 ? time - 0.0001 : time;
                }
            }
            line->translate(float(step));
            if (hit) {
                const MotionTraits *traits = traitsOf(individual->getSpecies());
                if (traits && traits->velocity && traits->mass) {
                    // Works on a local copy of the individual's velocity, which has to be written
                    // back to the trait after the collision or the individual's side of the
                    // exchange is lost.
                    jovPosition velocity = individual->getPositionTraitValue(traits->velocity);
                    line->collide(velocity, individual->getQuantTraitValue(traits->mass));
                    individual->setPositionTraitValue(traits->velocity, velocity);
                }
                lastHit = individual;
            }
            moved = true;
            span -= std::fabs(step);
        }
        return moved;
    }

    // The first individual of the colliding species the wall meets within
    // `span`, its contact time and point; null when none.
    IndividualImp *findSoonestIndiv(jovMovingLine *line, SimulationSiteImp *site, double span, double &time,
                                    int &type, jovPosition &contact)
    {
        time = kNoIndividualTime;
        const bool horizontal = isHorizontalWall(line);
        const jovPosition location = line->getLocation();
        const double c = horizontal ? location.y : location.x;
        const double v = horizontal ? line->getVelocity().y : line->getVelocity().x;
        const double a = horizontal ? line->getAcceleration().y : line->getAcceleration().x;
        const float n = float(c + v * span + 0.5 * a * span * span);
        jovPosition swept = location;
        (horizontal ? swept.y : swept.x) = n;
        // Must be emptied here, because getPotentialColliders leaves its output untouched when it
        // returns early, and stale individuals from the last search would be found again.
        mCandidates.clear();
        getPotentialColliders(line, swept, site, mCandidates, 0.0f);

        const bool down = double(n) <= c;
        IndividualImp *best = nullptr;
        double bestDistance = 1e37;
        double bestEdge = 0.0;
        for (Individual *candidate : mCandidates) {
            auto *individual = dynamic_cast<IndividualImp *>(candidate);
            if (!individual)
                continue;
            const double r = radiusOf(individual);
            const double p = alongAxis(line, individual->getPosition());
            double edge;
            double distance;
            if (down) {
                edge = p + r;
                // The strip may reach past the wall's end position by the radius buffer, so
                // individuals whose edge the wall does not get to are dropped here.
                if (!(double(n) <= edge))
                    continue;
                distance = c - edge;
            } else {
                edge = p - r;
                if (!(edge <= double(n)))
                    continue;
                distance = edge - c;
            }
            // A distance of zero or less means that the wall is already at or past that edge; such
            // individuals do not block it. For a wall at 10 moving up, one at 14 with radius 1 is
            // 3 away and one at 13 with radius 2 is 1 away, so the second wins although its edge
            // depends on its size.
            if (distance > 0.0 && distance < bestDistance) {
                bestDistance = distance;
                bestEdge = edge;
                best = individual;
            }
        }
        if (!best)
            return nullptr;
        const double s = down ? -bestDistance : bestDistance;
        double when;
        // With practically no acceleration the quadratic below would divide by nearly zero, so the
        // linear time is used. If the velocity is zero too, the result is not finite and is
        // rejected further down.
        if (std::fabs(a) < 1e-7) {
            when = s / v;
        } else {
            const double d = v * v + 2.0 * a * s;
            // Rounding may leave no real root: the individual is not in the way.
            if (d < 0.0)
                return nullptr;
            // Solves s = v * t + a * t * t / 2 for t. With v = 2, a = 1 and s = 6, root is 4 and
            // the times are 2 and -6; opposite signs select the larger, 2. With v = 4, a = -2 and
            // s = 3, they are 1 and 3, and the smaller is the first meeting.
            const double root = std::sqrt(d);
            const double first = (root - v) / a;
            const double second = (-v - root) / a;
            when = first * second < 0.0 ? std::max(first, second) : std::min(first, second);
        }
        if (!std::isfinite(when))
            return nullptr;
        const jovPosition p = best->getPosition();
        // Across the wall this is the individual's near edge, along the wall its own coordinate;
        // movesThroughChannel compares the latter with the channel's place.
        contact = horizontal ? jovPosition(p.x, float(bestEdge)) : jovPosition(float(bestEdge), p.y);
        time = when;
        type = 1;
        return best;
    }

    // The individuals of the colliding species in the strip the wall sweeps
    // on its way to `target`, reaching `extra` (and the radius buffer) beyond.
    void getPotentialColliders(jovMovingLine *line, const jovPosition &target, SimulationSiteImp *site,
                               std::vector<Individual *> &out, float extra)
    {
        const std::vector<Species *> &species = mColliding->getSpeciesList();
        if (species.empty())
            return;
        const float reach = mRadiusBuffer->getFloat() + extra;
        const bool horizontal = isHorizontalWall(line);
        const jovPosition location = line->getLocation();
        const float position = horizontal ? location.y : location.x;
        const float to = horizontal ? target.y : target.x;
        if (std::fabs(double(position) - double(to)) < 1e-7)
            return;
        // The extra reach is added only ahead of the wall. From 10 to 15 with reach 2 the strip is
        // 10 to 17; from 10 to 5 it is 3 to 10. An individual centred past the target can still
        // have its edge within the sweep, so the radius buffer should cover the largest radius.
        const float from = to <= position ? to - reach : position;
        const float until = to <= position ? position : to + reach;
        const float end1 = horizontal ? line->startPoint.x : line->startPoint.y;
        const float end2 = horizontal ? line->endPoint.x : line->endPoint.y;
        const float spanLow = std::min(end1, end2);
        const float spanHigh = std::max(end1, end2);
        // The rectangle takes the x range first and then the y range, hence the swapped pairs for
        // the two orientations.
        const jovTools::jovRect strip = horizontal ? jovTools::jovRect(spanLow, spanHigh, from, until)
                                                   : jovTools::jovRect(from, until, spanLow, spanHigh);
        if (!(strip.getArea() > 0.0f))
            return;
        out.clear();
        site->getIndividualsInRect(strip, out, species);
    }

    // The two modes exclude each other: with "Find channels?" on, the permeability numbers are not
    // consulted for passage, and with it off, channel objects are not.
    bool movesThroughBarrier(jovMovingLine *line, IndividualImp *individual, const jovPosition &contact,
                             SimulationSiteImp *site)
    {
        return mFindChannels->getBool() ? movesThroughChannel(line, individual, contact, site)
                                        : movesThroughPermeableBarrier(line, individual, contact);
    }

    bool movesThroughPermeableBarrier(jovMovingLine *line, IndividualImp *individual, const jovPosition &contact)
    {
        Species *species = individual->getSpecies();
        // A species without an entry has no openings.
        const float permeability = mPermeabilities->getNumber(species, 0.0f);
        if (std::fabs(permeability) < 1e-7f)
            return false;
        // A missing or zero width closes the wall for the species whatever its permeability is.
        const float width = mChannelWidths->getNumber(species, 0.0f);
        if (!(width > 0.0f))
            return false;
        return line->movesThroughPermeableLine(contact, permeability, width);
    }

    bool movesThroughChannel(jovMovingLine *line, IndividualImp *individual, const jovPosition &contact,
                             SimulationSiteImp *site)
    {
        Environment *environment = channelEnvironment();
        if (!environment)
            return false;
        const std::vector<SpatialObject *> channels = site->getEnvSpatialObjects(environment);
        Species *species = individual->getSpecies();
        // A null species gives width 0 and so returns below, before its name is read.
        const float width = species ? mChannelWidths->getNumber(species, 0.0f) : 0.0f;
        if (channels.empty() || !(width > 0.0f))
            return false;
        const bool vertical = isVerticalWall(line);
        if (!vertical && !isHorizontalWall(line))
            return false;
        const jovString name = species->getName();
        for (SpatialObject *object : channels) {
            auto *channel = dynamic_cast<DiscreteSpatialObject *>(object);
            if (!channel || !channel->getShape() || !(channel->getValue() == name))
                continue;
            const jovPosition at = channel->getShape()->getLocation();
            const float d = vertical ? std::fabs(at.y - contact.y) : std::fabs(at.x - contact.x);
            // The opening is centred on the channel and its rim is closed. With width 4 and a
            // channel at 10, a contact at 11.5 passes, while one at 12 is exactly half the width
            // away and is blocked.
            if (d < width / 2.0f)
                return true;
        }
        return false;
    }

    // The channels attached to the wall follow it across its axis. Entries
    // no layer of the site holds any more were deleted elsewhere and are
    // forgotten.
    void updateForMovedWall(SpatialObject *object, SimulationSiteImp *site)
    {
        auto *wall = dynamic_cast<DiscreteSpatialObject *>(object);
        auto *line = wall ? dynamic_cast<jovMovingLine *>(wall->getShape()) : nullptr;
        if (!line)
            return;
        const bool vertical = isVerticalWall(line);
        const bool horizontal = isHorizontalWall(line);
        std::list<DiscreteSpatialObject *> &attached = wall->relatedObjects();
        for (auto it = attached.begin(); it != attached.end();) {
            // This check has to come before the entry is dereferenced. erase returns the next
            // entry, which is why the iterator is advanced by hand at the end of the loop.
            if (!site->getObjEnvLayerHolding(*it)) {
                it = attached.erase(it);
                continue;
            }
            if (jovTools::jovProjectile *shape = (*it)->getShape()) {
                jovPosition at = shape->getLocation();
                if (vertical)
                    at.x = line->getLocation().x;
                else if (horizontal)
                    at.y = line->getLocation().y;
                shape->setLocation(at);
            }
            ++it;
        }
    }

    SpatialObject *wallCarryingChannel(ObjectEnvLayer *layer, const jovString &id, SimulationSiteImp *site)
    {
        for (SpatialObject *object : layer->getSpatialObjects()) {
            auto *wall = dynamic_cast<DiscreteSpatialObject *>(object);
            if (!wall)
                continue;
            // The layer check comes before getId() for the same reason: an attached entry may have
            // been deleted elsewhere. The first wall with a match wins.
            for (DiscreteSpatialObject *channel : wall->relatedObjects())
                if (site->getObjEnvLayerHolding(channel) && channel->getId() == id)
                    return wall;
        }
        return nullptr;
    }

    // Returns null unless the chosen environment is an object layer with discrete values, because
    // channels are matched by comparing their value with a species name. Callers treat null as
    // having no channels.
    Environment *channelEnvironment() const
    {
        Environment *environment = mChannelEnvironment->getEnvironment();
        if (!environment || environment->getLayerType() != ObjectLayer ||
            environment->getEnvVariableType() != DiscreteVariable)
            return nullptr;
        return environment;
    }

    // ---- traits ----

    // Looks up the traits of each colliding species, once per step.
    void resolveTraits()
    {
        mTraits.clear();
        for (Species *species : mColliding->getSpeciesList()) {
            if (!species || traitsOf(species))
                continue;
            MotionTraits traits{species, species->getTrait("Radius"), species->getTrait("Mass"),
                                species->getTrait("Velocity")};
            // Traits of the wrong type are dropped here, so later code can read a non-null trait
            // by its type without checking again.
            if (traits.radius && traits.radius->getTraitType() != QuantTraitType)
                traits.radius = nullptr;
            if (traits.mass && traits.mass->getTraitType() != QuantTraitType)
                traits.mass = nullptr;
            if (traits.velocity && traits.velocity->getTraitType() != PositionTraitType)
                traits.velocity = nullptr;
            mTraits.push_back(traits);
        }
    }
    const MotionTraits *traitsOf(Species *species) const
    {
        for (const MotionTraits &traits : mTraits)
            if (traits.species == species)
                return &traits;
        return nullptr;
    }
    // A species that is not in the cache, or has no usable radius, gives 0, so its individuals are
    // treated as points.
    float radiusOf(IndividualImp *individual) const
    {
        const MotionTraits *traits = traitsOf(individual->getSpecies());
        return traits && traits->radius ? individual->getQuantTraitValue(traits->radius) : 0.0f;
    }

private:
    IntParameter *mTimestep;
    SpeciesVectorParameter *mColliding;
    FloatParameter *mRadiusBuffer;
    FloatParameter *mWidthBuffer;
    SpeciesNumberMapParameter *mPermeabilities;
    SpeciesNumberMapParameter *mChannelWidths;
    BoolParameter *mFindChannels;
    EnvironmentParameter *mChannelEnvironment;
    BoolParameter *mApplyForce;
    FloatParameter *mForceConstant;
    SiteTraitParameter *mTemperature;

    // Holds one entry for each distinct colliding species, refilled by resolveTraits at the start
    // of a step, of each moveObject call and of a drag that gets as far as pushing.
    std::vector<MotionTraits> mTraits;
    // Scratch list for findSoonestIndiv, kept as a member so its storage is reused over the many
    // searches of a step; its content means nothing between calls.
    std::vector<Individual *> mCandidates;
};

// Makes the rule available by its kind name. The name is captured by value because the factory
// outlives this function's local, and it is passed on as the rule name of each rule created.
void registerMovingObjectEnvRule()
{
    const jovString kind("Move Colliding Object");
    EnvironmentRule::kinds().add(
        kind, [kind](const jovString &nickname, VisibleModel *model, Environment *environment) -> EnvironmentRule * {
            return new MoveObjEnvRule(kind, nickname, model, environment);
        });
}

} // namespace ZylModel
