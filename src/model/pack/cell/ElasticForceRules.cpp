/*
 * Applies one step of elasticity to a chain of membrane segments joined by plus and minus links.
 * The walk looks at the connection from a segment to its plus neighbour and either inserts a
 * segment into a wide gap, removes the segment when its two neighbours are close, or pulls the
 * facing ends together with a spring. Only in the last case can the push out of the circle follow.
 * Forces are added to the individuals' traits here, while positions are only read.
 */
#include "model/pack/cell/ElasticForceRules.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/Trait.h"
#include "model/pack/cell/CellSupport.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

// ---- Calculate Elastic Forces ----

CalculateElasticForcesPopRule::CalculateElasticForcesPopRule(const jovString &ruleName, const jovString &nickname,
                                                             VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTranslational = addFloatParameter("Translational constant", false, 0.0f, 0.0f, 0.0f);
    mTorsional = addFloatParameter("Torsional constant", false, 0.0f, 0.0f, 0.0f);
    mOrientationTrait = addSpeciesTraitParameter("Orientation trait");
}

CalculateElasticForcesPopRule::~CalculateElasticForcesPopRule()
{
    // The rule owns the parameters it created. The derived destructor deletes its own and this one
    // then runs for these three, so a derived class must not delete them again.
    delete mTranslational;
    delete mTorsional;
    delete mOrientationTrait;
}

void CalculateElasticForcesPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *) {}

Trait *CalculateElasticForcesPopRule::checkTraits() const
{
    return cell::usableTrait(mOrientationTrait, getSpecies(), QuantTraitType);
}

// ---- Calculate Membrane Elastic Forces ----

CalculateMembraneElasticForcesPopRule::CalculateMembraneElasticForcesPopRule(const jovString &ruleName,
                                                                             const jovString &nickname,
                                                                             VisibleModel *model, SpeciesImp *species)
    : CalculateElasticForcesPopRule(ruleName, nickname, model, species)
{
    mPlusTrait = addSpeciesTraitParameter("Plus neighbor trait");
    mMinusTrait = addSpeciesTraitParameter("Minus neighbor trait");
    mTrackTraits = addSpeciesTraitVectorParameter("Track traits");
    mForceCurve = addBoolParameter("Force curve?", false);
    mCurveX = addFloatParameter("Curve center x", false, 0.0f, 0.0f, 0.0f);
    mCurveY = addFloatParameter("Curve center y", false, 0.0f, 0.0f, 0.0f);
    mRadius = addFloatParameter("Radius", false, 0.0f, 0.0f, 0.0f);
    mCurveForce = addFloatParameter("Constant curve force", true, 0.0f, 1e37f, 0.0f);
    mAddThreshold = addFloatParameter("Add segment threshold", true, 0.0f, 1e37f, 1.05f);
    mSubtractThreshold = addFloatParameter("Subtract segment threshold", true, 0.0f, 1e37f, 2.1f);
}

CalculateMembraneElasticForcesPopRule::~CalculateMembraneElasticForcesPopRule()
{
    delete mPlusTrait;
    delete mMinusTrait;
    delete mTrackTraits;
    delete mForceCurve;
    delete mCurveX;
    delete mCurveY;
    delete mRadius;
    delete mCurveForce;
    delete mAddThreshold;
    delete mSubtractThreshold;
}

void CalculateMembraneElasticForcesPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    guardPopRule([&] {
        Trait *orientation = checkTraits();
        Trait *plus = cell::usableTrait(mPlusTrait, getSpecies(), IndividualTraitType);
        Trait *minus = cell::usableTrait(mMinusTrait, getSpecies(), IndividualTraitType);
        if (!site || !orientation || !plus || !minus)
            return;
        const float kt = mTranslational->getFloat();
        for (Individual *one : individuals) {
            IndividualImp *s = behaviorIndividual(one);
            // A segment removed earlier in this walk is passed over.
            if (!s || !s->isAlive())
                continue;
            // Handling the plus side alone gives one spring per connection: in a chain A, B, C, A
            // handles A-B and B handles B-C. A segment without a plus neighbour is skipped
            // entirely, the circle push included.
            IndividualImp *p = cell::linked(s, plus);
            if (!p)
                continue;
            IndividualImp *m = cell::linked(s, minus);
            const float length = cell::lengthOf(s);
            const jovPosition cs = s->getPosition();
            const jovPosition cp = p->getPosition();
            // The facing ends are the plus end of s and the minus end of p, so (dx, dy) points
            // from s across the gap to p.
            const jovPosition a = cell::plusEnd(cs, length, s->getQuantTraitValue(orientation));
            const jovPosition b = cell::minusEnd(cp, cell::lengthOf(p), p->getQuantTraitValue(orientation));
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            const float gap = std::sqrt(dx * dx + dy * dy);

            // The limit scales with the segment's own length: at length 10 and a threshold of
            // 1.05, a gap above 10.5 gets a new segment at its midpoint.
            if (gap > mAddThreshold->getFloat() * length) {
                IndividualImp *n = cell::createAt(site, getSpecies(), jovPosition(a.x + dx / 2.0f, a.y + dy / 2.0f));
                // Links are changed only after the segment exists, so a refused creation leaves
                // the chain connected as it was.
                if (!n)
                    continue;
                // Points the new segment along the gap, its plus end towards p. The two-argument
                // arctangent also copes with a vertical gap, where dx is 0.
                n->setQuantTraitValue(orientation, float(std::atan2(double(dy), double(dx))));
                // All four directions have to be written, because setLink changes one side only.
                // Leaving one out would let s and p still point at each other past n.
                cell::setLink(s, plus, n);
                cell::setLink(n, minus, s);
                cell::setLink(n, plus, p);
                cell::setLink(p, minus, n);
                if (mTrackTraits->getSpecies() == getSpecies()) {
                    for (Trait *tracked : mTrackTraits->getTraits()) {
                        if (!tracked || tracked->getTraitType() != DiscreteTraitType)
                            continue;
                        // The new segment takes a tracked state only where both neighbours agree.
                        // At a boundary between two states it keeps the one it was created with.
                        const jovString state = p->getDiscreteTraitValue(tracked);
                        if (state == s->getDiscreteTraitValue(tracked))
                            n->setDiscreteTraitValue(tracked, state);
                    }
                }
                continue;
            }

            // Removal needs a neighbour on both sides to join up, so the end segments of an open
            // chain are not removed here.
            if (m) {
                const jovPosition cm = m->getPosition();
                const float ex = cp.x - cm.x;
                const float ey = cp.y - cm.y;
                const float dist = std::sqrt(ex * ex + ey * ey);
                const float u = Draws::random01();
                // The draw stretches the threshold by a factor of 1 + u / 2, so segments do not
                // all go at one sharp distance. With a threshold of 2.1 and u = 0.5, t is 2.625,
                // and a segment of length 10 goes when its neighbours' centres are less than 26.25
                // apart.
                const float t = float(double(mSubtractThreshold->getFloat()) * (double(u) * 0.5 + 1.0));
                if (length * t > dist) {
                    // The neighbours are joined to each other before s is deleted, which closes
                    // the chain and leaves neither of them linked to s. Nothing may use s
                    // afterwards, hence the continue.
                    cell::setLink(p, minus, m);
                    cell::setLink(m, plus, p);
                    site->deleteIndividual(s);
                    continue;
                }
            }

            cell::linkSpring(s, p, cs, cp, a, b, kt);

            if (mForceCurve->getBool()) {
                const float rx = cs.x - mCurveX->getFloat();
                const float ry = cs.y - mCurveY->getFloat();
                const float dist = std::sqrt(rx * rx + ry * ry);
                // A segment on the centre itself has no direction to be
                // pushed in and gets nothing.
                if (mRadius->getFloat() > dist && dist > 0.0f) {
                    // The push has the same size at any depth inside the circle. With the centre
                    // at (0, 0), a segment at (3, 4) and a force of 2, the distance is 5 and the
                    // push is (1.2, 1.6).
                    const float f = mCurveForce->getFloat();
                    cell::addForce(s, rx * f / dist, ry * f / dist);
                }
            }
        }
    });
}

} // namespace ZylModel
