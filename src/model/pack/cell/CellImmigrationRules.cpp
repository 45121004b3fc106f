/*
 * Puts groups of individuals on a site, one class per immigration rule. Each doImmRule runs its
 * work inside cellImmigrationGuarded and does nothing unless ImmigrantMaking::runningSite gives it
 * a site. Inputs come from parameters that the constructor adds and the destructor deletes, and
 * for two of the rules also from an info getter that setInfoGetter must have bound first.
 * Individuals are made with cell::createAt, whose null result is checked before the pointer is
 * used, and are then placed, turned and linked through the cell helpers. The registration at the
 * end makes each class constructible by name.
 */
#include "model/pack/cell/CellImmigrationRules.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/core/ModelSite.h"
#include "model/core/ZylModelException.h"
#include "model/immigration/ImmigrantMaking.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/pack/cell/CellSupport.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/rule/InfoGetter.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/text/jovNumerics.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Runs a rule's work and lets only one kind of standard exception out of it. A ZylModelException
// passes through with its own message, while another std::exception is replaced by a general one,
// so its original text is lost to the caller. Something thrown that is not a std::exception passes
// through untouched.
template <class Work>
void cellImmigrationGuarded(Work work)
{
    try {
        work();
    } catch (const ZylModelException &) {
        throw;
    } catch (const std::exception &) {
        throw ZylModelException("Simulation error");
    }
}

// The number of subunits a length gives, rounded with halves away from
// zero; no number (a zero or missing subunit length) counts as none, and the
// count is bounded.
long strandCount(double lengths)
{
    // Only NaN differs from itself, so this catches results such as 0/0 or the arcsine of a value
    // above 1.
    if (!(lengths == lengths))
        return 0;
    // The bound is applied before narrowing, so an infinite or huge quotient ends at 1000001. A
    // float holds whole numbers of that size exactly, so the conversion cannot move the count back
    // under the bound.
    const double bounded = std::max(-double(CreateLinkedStrandImmRule::MaxSubunits),
                                    std::min(double(CreateLinkedStrandImmRule::MaxSubunits), lengths));
    return jovRound(float(bounded));
}

// Words the error for a getter use name the rule does not know; shared by the setInfoGetter
// methods below.
jovString unknownCellGetterUse(const jovString &ruleName, const jovString &useName)
{
    return "There is no info getter used in the immigration rule " + ruleName + " with the tag " + useName;
}

} // namespace

// ---- Create Linked Strand ----

CreateLinkedStrandImmRule::CreateLinkedStrandImmRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mPlusTrait = addSpeciesTraitParameter("Plus neighbor trait");
    mMinusTrait = addSpeciesTraitParameter("Minus neighbor trait");
    mMinusX = addFloatParameter("Minus end X", false, 0.0f, 0.0f, 0.0f);
    mMinusY = addFloatParameter("Minus end Y", false, 0.0f, 0.0f, 0.0f);
    mPlusX = addFloatParameter("Plus end X", false, 0.0f, 0.0f, 0.0f);
    mPlusY = addFloatParameter("Plus end Y", false, 0.0f, 0.0f, 0.0f);
    mOrientationTrait = addSpeciesTraitParameter("Orientation trait");
    mFixEnds = addBoolParameter("Fix ends?", false);
    mMoveStateTrait = addSpeciesTraitParameter("Move state trait");
    mFixedState = addStringParameter("Fixed state", jovString());
    mCurve = addBoolParameter("Curve strand?", false);
    mArcRadius = addFloatParameter("Arc radius", false, 0.0f, 0.0f, -1.0f);
}

// The rule owns its parameters, so one added in the constructor needs its delete here as well.
CreateLinkedStrandImmRule::~CreateLinkedStrandImmRule()
{
    delete mPlusTrait;
    delete mMinusTrait;
    delete mMinusX;
    delete mMinusY;
    delete mPlusX;
    delete mPlusY;
    delete mOrientationTrait;
    delete mFixEnds;
    delete mMoveStateTrait;
    delete mFixedState;
    delete mCurve;
    delete mArcRadius;
}

void CreateLinkedStrandImmRule::doImmRule(ModelSite *site, unsigned int)
{
    cellImmigrationGuarded([&] {
        if (SimulationSiteImp *here = ImmigrantMaking::runningSite(site))
            createStrand(here);
    });
}

// Makes the first subunit at the minus end, measures it, and derives from its length how many more
// are needed. The rest are appended one by one towards the plus end, each linked to the one
// before. A null from createAt ends the strand early, and the subunits made so far stay linked.
void CreateLinkedStrandImmRule::createStrand(SimulationSiteImp *site)
{
    Species *species = getSpecies();
    // Both neighbour traits are required, since a strand without them could not be linked; this is
    // settled before anything is created.
    Trait *plus = cell::usableTrait(mPlusTrait, species, IndividualTraitType);
    Trait *minus = cell::usableTrait(mMinusTrait, species, IndividualTraitType);
    if (!plus || !minus)
        return;
    // Orientation is optional: a null here only skips the setting of angles further down.
    Trait *orientation = cell::usableTrait(mOrientationTrait, species, QuantTraitType);
    const jovPosition m(mMinusX->getFloat(), mMinusY->getFloat());
    const jovPosition p(mPlusX->getFloat(), mPlusY->getFloat());
    const float dx = p.x - m.x;
    const float dy = p.y - m.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    IndividualImp *first = cell::createAt(site, species, m);
    if (!first)
        return;
    // Stays null when the ends are not to be fixed or the trait is not usable, so the two later
    // checks need to test only this pointer.
    Trait *moveState =
        mFixEnds->getBool() ? cell::usableTrait(mMoveStateTrait, species, DiscreteTraitType) : nullptr;
    if (moveState)
        first->setDiscreteTraitValue(moveState, mFixedState->getString());
    // The length can be read only from an existing individual, which is why the first subunit is
    // made before the count is known. It then stands for the length of every subunit in the
    // strand.
    const float length = cell::lengthOf(first);
    IndividualImp *previous = first;

    // Makes one subunit and links it both ways with the current last one: its minus trait to
    // previous, and previous's plus trait to it. It does not advance previous; the loops do that
    // themselves once they have finished with the old value. On a null nothing has been linked.
    auto append = [&](const jovPosition &at) -> IndividualImp * {
        IndividualImp *made = cell::createAt(site, species, at);
        if (!made)
            return nullptr;
        cell::setLink(made, minus, previous);
        cell::setLink(previous, plus, made);
        return made;
    };

    if (!mCurve->getBool()) {
        // The angle runs from the minus end to the plus end; atan2 gives 0 when both ends
        // coincide.
        const float alpha = float(std::atan2(double(dy), double(dx)));
        if (orientation)
            first->setQuantTraitValue(orientation, alpha);
        const float sx = float(double(length) * std::cos(double(alpha)));
        const float sy = float(double(length) * std::sin(double(alpha)));
        // Shifts the first subunit by half its length, so that its edge and not its centre lies on
        // the minus end. With ends at (0,0) and (10,0) and a length of 2, the step is (2,0), the
        // first centre moves to (1,0) and n is 5. The others follow at x = 3, 5, 7 and 9, and the
        // last reaches the plus end at 10.
        cell::moveWithin(site, first, jovPosition(m.x + sx / 2.0f, m.y + sy / 2.0f));
        const long n = strandCount(double(d) / double(length));
        // The count goes through the shared check before the loop, so the loop does not begin on
        // an unchecked number.
        ImmigrantMaking::checkedCount(this, double(n));
        // Starts at 1 because the first subunit already exists; a count of 0 or 1 adds none.
        for (long j = 1; j < n; ++j) {
            // Each step starts from where the previous subunit now stands, not from a multiple of
            // the step counted from the minus end.
            const jovPosition &from = previous->position();
            IndividualImp *made = append(jovPosition(from.x + sx, from.y + sy));
            if (!made)
                break;
            if (orientation)
                made->setQuantTraitValue(orientation, alpha);
            previous = made;
        }
    } else {
        const double radius = mArcRadius->getFloat();
        // The angle at the circle's centre that spans a chord of length d. With a radius of 10 and
        // d = 10 it is 2 * asin(0.5), about 1.047, so the arc is about 10.47 long and subunits of
        // length 1 give n = 10. A chord longer than the diameter gives NaN, which strandCount
        // turns into 0.
        const double theta = 2.0 * std::asin(double(d) / (2.0 * std::fabs(radius)));
        const long n = strandCount(radius * theta / double(length));
        ImmigrantMaking::checkedCount(this, double(n));
        if (std::fabs(double(p.x) - double(m.x)) < 1e-7) {
            if (n <= 1) {
                if (orientation)
                    first->setQuantTraitValue(orientation, 0.0f);
            } else {
                // The centre lies to the left of the ends' common x, at a distance found by
                // Pythagoras from the radius and half the chord, and level with the chord's
                // middle. The root is reached only with n above 1, hence with a theta that is a
                // number.
                const double cx = double(m.x) - std::sqrt(radius * radius - double(d) * double(d) / 4.0);
                const double cy = (double(m.y) + double(p.y)) / 2.0;
                for (long j = 1; j < n; ++j) {
                    // Divides the arc into n equal angles, from -theta/2 upwards. For ends (0,0)
                    // and (0,10), radius 10 and n = 10, the centre is about (-8.66, 5); j = 1
                    // gives -24 degrees and a point near (0.47, 0.93). The angle for j = 0 is the
                    // minus end, where the first subunit already stands.
                    const double phi = double(j) * theta / double(n) - theta / 2.0;
                    const jovPosition at(float(cx + radius * std::cos(phi)), float(cy + radius * std::sin(phi)));
                    IndividualImp *before = previous;
                    IndividualImp *made = append(at);
                    if (!made)
                        break;
                    // A subunit is turned towards its successor, so its angle can be set only
                    // after that successor exists. Both positions are read back from the
                    // individuals.
                    const jovPosition &from = before->position();
                    const jovPosition &to = made->position();
                    if (orientation)
                        before->setQuantTraitValue(
                            orientation, float(std::atan2(double(to.y - from.y), double(to.x - from.x))));
                    previous = made;
                }
                // The last subunit has no successor to point at, so it takes the angle of its
                // minus neighbour. A strand that never grew past the first has no such neighbour
                // and is left out.
                if (orientation && previous != first) {
                    IndividualImp *before = cell::linked(previous, minus);
                    if (before)
                        previous->setQuantTraitValue(orientation, before->getQuantTraitValue(orientation));
                }
            }
        }
    }
    // Which subunit ends the strand is known only now, also after an early break. With a single
    // subunit this sets the same value on it a second time.
    if (moveState)
        previous->setDiscreteTraitValue(moveState, mFixedState->getString());
}

// ---- Create Motor Dimer ----

CreateMotorDimerImmRule::CreateMotorDimerImmRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mMotorATrait = addSpeciesTraitParameter("Motor A trait");
    mMotorBTrait = addSpeciesTraitParameter("Motor B trait");
    mHeadTrait = addSpeciesTraitParameter("Head trait");
    mNeckTrait = addSpeciesTraitParameter("Neck trait");
    mTailTrait = addSpeciesTraitParameter("Tail trait");
    mHeadMotorTrait = addSpeciesTraitParameter("Motor trait (head)");
    mNeckMotorTrait = addSpeciesTraitParameter("Motor trait (neck)");
    mTailMotorTrait = addSpeciesTraitParameter("Motor trait (tail)");
    mHeadAX = addFloatParameter("Head A x position", false, 0.0f, 0.0f, 0.0f);
    mHeadAY = addFloatParameter("Head A y position", false, 0.0f, 0.0f, 0.0f);
    mHeadBX = addFloatParameter("Head B x position", false, 0.0f, 0.0f, 0.0f);
    mHeadBY = addFloatParameter("Head B y position", false, 0.0f, 0.0f, 0.0f);
    mHeadOrientation = addFloatParameter("Head orientation", false, 0.0f, 0.0f, 0.0f);
}

CreateMotorDimerImmRule::~CreateMotorDimerImmRule()
{
    delete mMotorATrait;
    delete mMotorBTrait;
    delete mHeadTrait;
    delete mNeckTrait;
    delete mTailTrait;
    delete mHeadMotorTrait;
    delete mNeckMotorTrait;
    delete mTailMotorTrait;
    delete mHeadAX;
    delete mHeadAY;
    delete mHeadBX;
    delete mHeadBY;
    delete mHeadOrientation;
}

void CreateMotorDimerImmRule::doImmRule(ModelSite *site, unsigned int)
{
    cellImmigrationGuarded([&] {
        if (SimulationSiteImp *here = ImmigrantMaking::runningSite(site))
            createDimer(here);
    });
}

// Builds from the heads backwards: heads at the given points, then necks, then tails, each set
// against the part before it, then the two motors and finally the dimer. A part must exist before
// it can be measured or linked, which fixes this order. A null from createAt stops the build, and
// nothing here takes back the parts already made.
void CreateMotorDimerImmRule::createDimer(SimulationSiteImp *site)
{
    // The species are those the trait parameters belong to, not the rule's own: the head species
    // owns the trait that points to its motor, the motor species owns the trait that points to its
    // head, and the dimer species owns the motor A trait.
    Species *headSpecies = mHeadMotorTrait->getSpecies();
    Species *neckSpecies = mNeckMotorTrait->getSpecies();
    Species *tailSpecies = mTailMotorTrait->getSpecies();
    Species *motorSpecies = mHeadTrait->getSpecies();
    Species *dimerSpecies = mMotorATrait->getSpecies();
    // Without the species of every part there is no motor to build.
    if (!headSpecies || !neckSpecies || !tailSpecies || !motorSpecies || !dimerSpecies)
        return;
    const float theta = mHeadOrientation->getFloat();
    const double c = std::cos(double(theta));
    const double s = std::sin(double(theta));
    const jovPosition headA(mHeadAX->getFloat(), mHeadAY->getFloat());
    const jovPosition headB(mHeadBX->getFloat(), mHeadBY->getFloat());
    IndividualImp *heads[2] = {cell::createAt(site, headSpecies, headA), cell::createAt(site, headSpecies, headB)};
    if (!heads[0] || !heads[1])
        return;
    for (IndividualImp *head : heads)
        cell::setOrientation(head, theta);
    // The first of each pair is measured, and its length is used for both.
    const float lh = cell::lengthOf(heads[0]);

    // Made at the origin only so that its length can be read; the offset from the head depends on
    // it. The second neck can then be created directly in place.
    IndividualImp *necks[2] = {cell::createAt(site, neckSpecies, jovPosition(0.0f, 0.0f)), nullptr};
    if (!necks[0])
        return;
    const float ln = cell::lengthOf(necks[0]);
    // Centres of touching parts are half of both lengths apart, measured back along the
    // orientation. With theta 0, a head of length 4 at (20,0) and a neck of 6, the offset is (5,0)
    // and the neck sits at (15,0); a tail of 10 then lies 8 further back, at (7,0).
    const float e1x = float((double(lh) + double(ln)) / 2.0 * c);
    const float e1y = float((double(lh) + double(ln)) / 2.0 * s);
    cell::moveWithin(site, necks[0], jovPosition(headA.x - e1x, headA.y - e1y));
    necks[1] = cell::createAt(site, neckSpecies, jovPosition(headB.x - e1x, headB.y - e1y));
    if (!necks[1])
        return;
    for (IndividualImp *neck : necks)
        cell::setOrientation(neck, theta);

    // Same procedure as for the necks: create one, measure it, move it, then create the other in
    // place.
    IndividualImp *tails[2] = {cell::createAt(site, tailSpecies, jovPosition(0.0f, 0.0f)), nullptr};
    if (!tails[0])
        return;
    const float lt = cell::lengthOf(tails[0]);
    const float e2x = float((double(ln) + double(lt)) / 2.0 * c);
    const float e2y = float((double(ln) + double(lt)) / 2.0 * s);
    // Tails are offset from the positions the necks report after placing, not from the computed
    // ones.
    const jovPosition neckA = necks[0]->getPosition();
    const jovPosition neckB = necks[1]->getPosition();
    cell::moveWithin(site, tails[0], jovPosition(neckA.x - e2x, neckA.y - e2y));
    tails[1] = cell::createAt(site, tailSpecies, jovPosition(neckB.x - e2x, neckB.y - e2y));
    if (!tails[1])
        return;
    for (IndividualImp *tail : tails)
        cell::setOrientation(tail, theta);
    // Marks which motor a tail belongs to, using the same index order as the heads; a tail species
    // without an "Id" trait simply goes unmarked.
    if (Trait *id = tails[0]->getSpeciesImp()->getTrait("Id")) {
        tails[0]->setDiscreteTraitValue(id, jovString("A"));
        tails[1]->setDiscreteTraitValue(id, jovString("B"));
    }

    IndividualImp *motors[2] = {nullptr, nullptr};
    const jovPosition headAt[2] = {headA, headB};
    for (int i = 0; i < 2; ++i) {
        motors[i] = cell::createAt(site, motorSpecies, headAt[i]);
        if (!motors[i])
            return;
        // Index i joins parts of one motor only. The motor gets a link to each part and each part
        // a link back, so the motor can be reached from either side.
        cell::setLink(motors[i], mHeadTrait->getTrait(), heads[i]);
        cell::setLink(motors[i], mNeckTrait->getTrait(), necks[i]);
        cell::setLink(motors[i], mTailTrait->getTrait(), tails[i]);
        cell::setLink(heads[i], mHeadMotorTrait->getTrait(), motors[i]);
        cell::setLink(necks[i], mNeckMotorTrait->getTrait(), motors[i]);
        cell::setLink(tails[i], mTailMotorTrait->getTrait(), motors[i]);
    }
    // Made last because it refers to both finished motors; it is created at the origin, and its
    // links run from the dimer to the motors.
    IndividualImp *dimer = cell::createAt(site, dimerSpecies, jovPosition(0.0f, 0.0f));
    if (!dimer)
        return;
    cell::setLink(dimer, mMotorATrait->getTrait(), motors[0]);
    cell::setLink(dimer, mMotorBTrait->getTrait(), motors[1]);
}

// ---- Spawn Nearby ----

SpawnNearbyImmRule::SpawnNearbyImmRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mDistance = addFloatParameter("Distance offset", false, 0.0f, 0.0f, 0.0f);
    mAngle = addFloatParameter("Angle offset (from orientation)", false, 0.0f, 0.0f, 0.0f);
    mSetOrientation = addBoolParameter("Set orientation?", false);
}

// The location getter is not deleted, since this rule did not create it.
SpawnNearbyImmRule::~SpawnNearbyImmRule()
{
    delete mDistance;
    delete mAngle;
    delete mSetOrientation;
}

// Accepts a getter of whatever kind under the right name; the kind is tested at each run in
// doImmRule. The errors list may be null, in which case an unknown name is dropped silently.
void SpawnNearbyImmRule::setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors)
{
    if (useName == "Location getter")
        mLocationGetter = getter;
    else if (errors)
        errors->push_back(unknownCellGetterUse(getRuleName(), useName));
}

InfoGetterUseNameVecHolder *SpawnNearbyImmRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Location getter", mLocationGetter);
    return holder;
}

void SpawnNearbyImmRule::doImmRule(ModelSite *site, unsigned int)
{
    cellImmigrationGuarded([&] {
        SimulationSiteImp *here = ImmigrantMaking::runningSite(site);
        // A cast of a null getter is null too, so this one test covers both a missing and an
        // unsuitable getter, and getInfoType is called only on one that exists.
        auto *getter = dynamic_cast<IndividualGetter *>(mLocationGetter);
        if (!here || !getter || mLocationGetter->getInfoType() != IndividualInfo)
            return;
        const ReferencePositions nowhere;
        // The found list is copied: the new individuals may be what the
        // getter finds once it searches again.
        mAnchors = getter->foundIndividuals(here, nowhere, nullptr);
        const float distance = mDistance->getFloat();
        for (Individual *anchor : mAnchors) {
            IndividualImp *from = behaviorIndividual(anchor);
            if (!from)
                continue;
            // The offset is added to the anchor's orientation, and the new individual goes the
            // distance against that direction. With an orientation and offset of 0 and a distance
            // of 5, an anchor at (10,10) gives (5,10); a negative distance lands on the other
            // side.
            const float beta = cell::orientationOf(from) + mAngle->getFloat();
            const jovPosition &at = from->position();
            const jovPosition spot(float(at.x - distance * std::cos(double(beta))),
                                   float(at.y - distance * std::sin(double(beta))));
            IndividualImp *made = cell::createAt(here, getSpecies(), spot);
            if (made && mSetOrientation->getBool())
                cell::setOrientation(made, float(double(beta) - cell::HalfTurn));
        }
    });
}

// ---- Repeated Nucleation ----

RepeatedNucleationImmRule::RepeatedNucleationImmRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mXs = addDoubleVectorParameter("X positions", false, 0.0, 0.0, 1);
    mYs = addDoubleVectorParameter("Y positions", false, 0.0, 0.0, 1);
    mProbability = addFloatParameter("Nucleation probability", true, 0.0f, 1.0f, 0.0f);
}

RepeatedNucleationImmRule::~RepeatedNucleationImmRule()
{
    delete mXs;
    delete mYs;
    delete mProbability;
}

void RepeatedNucleationImmRule::setInfoGetter(const jovString &useName, InfoGetter *getter,
                                              std::vector<jovString> *errors)
{
    // A getter of the wrong kind is reported here and returns at once, so it is not also reported
    // as an unknown name.
    if (useName == "Neighbor getter") {
        if (!bindIndividualGetter(getter, mNeighborGetter) && errors)
            errors->push_back("Neighbor getter for Repeated Nucleation rule was not the right kind of info getter");
        return;
    }
    if (errors)
        errors->push_back(unknownCellGetterUse(getRuleName(), useName));
}

InfoGetterUseNameVecHolder *RepeatedNucleationImmRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Neighbor getter", mNeighborGetter);
    return holder;
}

void RepeatedNucleationImmRule::doImmRule(ModelSite *site, unsigned int)
{
    cellImmigrationGuarded([&] {
        SimulationSiteImp *here = ImmigrantMaking::runningSite(site);
        if (!here || !mNeighborGetter)
            return;
        const std::vector<double> &xs = mXs->getNumbers();
        const std::vector<double> &ys = mYs->getNumbers();
        // Points are pairs, so the shorter list decides: three x values and two y values give two
        // points.
        const size_t count = std::min(xs.size(), ys.size());
        jovPosition point;
        // The reference holds the address of point, so assigning to point in the loop moves the
        // search. For that reason point must outlive the loop and stay the same object.
        ReferencePositions reference(1, &point);
        for (size_t j = 0; j < count; ++j) {
            point = jovPosition(float(xs[j]), float(ys[j]));
            // The random number is drawn only when nobody was found, so swapping the two tests
            // would change the sequence of draws. The strict comparison keeps a probability of 0
            // from being met by a draw of 0.
            if (mNeighborGetter->foundIndividuals(here, reference, nullptr).empty() &&
                mProbability->getFloat() > Draws::random01())
                cell::createAt(here, getSpecies(), point);
            // Reset after each point, whether or not something was made, because the next search
            // uses a changed position and may have to see the individual just created.
            mNeighborGetter->resetGetter();
        }
    });
}

// ---- registration ----

namespace {

// Adds a maker for one rule class; Rule needs a constructor taking kind, nickname, model and
// species in that order. The name looked up arrives as kind and becomes the rule name.
template <class Rule>
void addCellImmigrationKind(const char *name)
{
    ImmigrationRule::kinds().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                          SpeciesImp *species) -> ImmigrationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

void registerCellImmigrationRules()
{
    addCellImmigrationKind<CreateLinkedStrandImmRule>("Create Linked Strand");
    addCellImmigrationKind<CreateMotorDimerImmRule>("Create Motor Dimer");
    addCellImmigrationKind<SpawnNearbyImmRule>("Spawn Nearby");
    addCellImmigrationKind<RepeatedNucleationImmRule>("Repeated Nucleation");
}

} // namespace ZylModel
