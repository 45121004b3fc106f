// Environment rules that write states into the grid layer of a discrete
// environment on one site: points and patches from an XML file, a rectangle,
// a square of a given area, evenly spaced full-height stripes, and a reset of
// the whole grid to the default state; and rules that load walls into an
// object layer from a file or clear the layer. Each acts in the step whose timestep
// equals its "Timestep" (or at once as an initialisation rule).
//
// The grid file (in the experiment folder, else the lab folder):
//   root with "Point"* ("X", "Y", "Value") and "Patch"* ("MinX", "MaxX",
//   "MinY", "MaxY", "Value"); all points are written before any patch.
// An element lacking a child, or naming no state of the environment, is
// skipped. A quantitative environment is left alone.

#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/LabFiles.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/ModelSite.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SpatialObject.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ZylModel {

using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Builds a rectangle from two x values and two y values given in either order, so callers need not
// sort their input. For example, x 8 and 2 with y 1 and 5 give x 2 to 8 and y 1 to 5.
jovRect gridPatchRect(float x1, float x2, float y1, float y2)
{
    return jovRect(std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2));
}

} // namespace

// The discrete environment and running site both rules of this file need.
class GridPatchEnvRuleBase : public TimestepEnvironmentRule
{
public:
    using TimestepEnvironmentRule::TimestepEnvironmentRule;
    using TimestepEnvironmentRule::doRule;
    // Frees the parameters handed to own(). Derived classes therefore keep plain pointers and must
    // not delete them. "Timestep" is not in this list; the TimestepEnvironmentRule destructor
    // deletes it.
    ~GridPatchEnvRuleBase() override
    {
        for (jovTools::jovValue *parameter : mOwned)
            delete parameter;
    }

protected:
    // Records the parameter for deletion and returns it with its concrete type, so a constructor
    // can create, register and store it in one expression. Pass each parameter once only, because
    // a second entry would be deleted twice.
    template <class P>
    P *own(P *parameter)
    {
        mOwned.push_back(parameter);
        return parameter;
    }
    // Null when the rule has no environment or has one of another type. Rules that write states
    // test this result first, which is how they leave a quantitative environment untouched.
    DiscreteEnvironmentImp *discrete() const { return dynamic_cast<DiscreteEnvironmentImp *>(getEnvironment()); }
    // Null for a null site as well as for a site that is not a SimulationSiteImp, so one test in
    // the caller covers both.
    static SimulationSiteImp *running(SimulationSite *site) { return dynamic_cast<SimulationSiteImp *>(site); }

private:
    std::vector<jovTools::jovValue *> mOwned;
};

class LoadDiscreteGridXMLFileEnvRule : public GridPatchEnvRuleBase
{
public:
    LoadDiscreteGridXMLFileEnvRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                   Environment *environment)
        : GridPatchEnvRuleBase(ruleName, nickname, model, environment)
    {
        mFile = own(addStringParameter("File name", jovString()));
        mInitial = own(addBoolParameter("Set values in initial grid?", false));
    }
    // Reads the file afresh on each run and keeps nothing between runs. A wrong environment type,
    // an unsuitable site or a file that cannot be loaded ends the run with true and no change to
    // the grid.
    bool doRule(SimulationSite *site) override
    {
        DiscreteEnvironmentImp *environment = discrete();
        SimulationSiteImp *here = running(site);
        if (!environment || !here)
            return true;
        std::unique_ptr<jovXMLElement> root;
        // Candidates are tried in the order given and the first one that loads wins; later ones
        // are not opened. The unique_ptr frees the tree on every way out of the method.
        for (const jovString &path : labFileCandidates(getModel(), mFile->getString())) {
            root.reset(jovXMLElement::createFromFile(path));
            if (root)
                break;
        }
        if (!root)
            return true;
        const bool initial = mInitial->getBool();
        // Reads a numeric child into out. When the child is missing it returns false and leaves
        // out alone, which lets the callers chain several reads with || and skip the element at
        // the first gap.
        auto number = [](jovXMLElement *parent, const char *name, float &out) {
            jovXMLElement *child = parent->getFirstChild(jovString(name));
            if (!child)
                return false;
            out = float(child->getFloatValue());
            return true;
        };
        for (jovXMLElement *point : root->getChildren(jovString("Point"))) {
            float x = 0.0f;
            float y = 0.0f;
            jovXMLElement *value = point->getFirstChild(jovString("Value"));
            if (!number(point, "X", x) || !number(point, "Y", y) || !value)
                continue;
            // getReverseState turns the state's name into its index. Zero is a valid index and a
            // negative result means the name is unknown, hence the >= 0 test.
            const short state = environment->getReverseState(value->getValue(false));
            if (state >= 0)
                here->setEnvValueAtPoint(environment, x, y, state, initial);
        }
        // Patches get their own pass after the points, so the order of the two kinds within the
        // file does not matter. Where a patch covers a point, the patch is written last.
        for (jovXMLElement *patch : root->getChildren(jovString("Patch"))) {
            float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
            jovXMLElement *value = patch->getFirstChild(jovString("Value"));
            if (!number(patch, "MinX", x1) || !number(patch, "MaxX", x2) || !number(patch, "MinY", y1) ||
                !number(patch, "MaxY", y2) || !value)
                continue;
            const short state = environment->getReverseState(value->getValue(false));
            if (state >= 0)
                here->setEnvValueForRect(environment, gridPatchRect(x1, x2, y1, y2), state, initial);
        }
        return true;
    }

private:
    StringParameter *mFile;
    BoolParameter *mInitial;
};

// Returns the whole grid layer to the environment's default state. It has no parameters beyond the
// inherited "Timestep".
class ResetToDiscreteDefaultEnvRule : public GridPatchEnvRuleBase
{
public:
    using GridPatchEnvRuleBase::GridPatchEnvRuleBase;
    bool doRule(SimulationSite *site) override
    {
        DiscreteEnvironmentImp *environment = discrete();
        SimulationSiteImp *here = running(site);
        // The default state is held as a name, while the grid is filled by index, so it goes
        // through getReverseState first.
        if (environment && here)
            here->populateEnvGrid(environment, environment->getReverseState(environment->getDefaultState()), false);
        return true;
    }
};

// Fills one rectangle, whose corners and state come from the rule's parameters, with a single
// state.
class PlaceRectangleDiscreteGridPatchEnvRule : public GridPatchEnvRuleBase
{
public:
    PlaceRectangleDiscreteGridPatchEnvRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                           Environment *environment)
        : GridPatchEnvRuleBase(ruleName, nickname, model, environment)
    {
        mValue = own(addStringParameter("Patch value", jovString()));
        mMinX = own(addFloatParameter("Min X", false, 0.0f, 0.0f, 0.0f));
        mMaxX = own(addFloatParameter("Max X", false, 0.0f, 0.0f, 0.0f));
        mMinY = own(addFloatParameter("Min Y", false, 0.0f, 0.0f, 0.0f));
        mMaxY = own(addFloatParameter("Max Y", false, 0.0f, 0.0f, 0.0f));
        mInitial = own(addBoolParameter("Set values in initial grid?", false));
    }
    bool doRule(SimulationSite *site) override
    {
        DiscreteEnvironmentImp *environment = discrete();
        SimulationSiteImp *here = running(site);
        if (!environment || !here)
            return true;
        // The name is looked up at run time, so a changed parameter takes effect on the next run.
        // An unknown name ends the run before anything is written.
        const short state = environment->getReverseState(mValue->getString());
        if (state < 0)
            return true;
        // The corners are sorted on the way in: "Min X" 30 with "Max X" 10 fills x from 10 to 30.
        here->setEnvValueForRect(environment,
                                 gridPatchRect(mMinX->getFloat(), mMaxX->getFloat(), mMinY->getFloat(), mMaxY->getFloat()),
                                 state, mInitial->getBool());
        return true;
    }

private:
    StringParameter *mValue;
    FloatParameter *mMinX, *mMaxX, *mMinY, *mMaxY;
    BoolParameter *mInitial;
};

// Fills a square given by its area instead of its corners, then stores the square's perimeter and
// perimeter-to-area ratio in two optional site traits.
class CreateSquareDiscreteGridPatchEnvRule : public GridPatchEnvRuleBase
{
public:
    CreateSquareDiscreteGridPatchEnvRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         Environment *environment)
        : GridPatchEnvRuleBase(ruleName, nickname, model, environment)
    {
        mValue = own(addStringParameter("Patch value", jovString()));
        // The lower limit of 0 keeps the square root below real, and the upper limit of 1e37
        // leaves room within float range for the later arithmetic.
        mArea = own(addFloatParameter("Patch area", true, 0.0f, 1e37f, 1.0f));
        mCenterX = own(addBoolParameter("Center horizontally", true));
        mCenterY = own(addBoolParameter("Center vertically", true));
        mMinX = own(addFloatParameter("Minimum patch x", false, 0.0f, 0.0f, 0.0f));
        mMinY = own(addFloatParameter("Minimum patch y", false, 0.0f, 0.0f, 0.0f));
        mPerimeter = own(addSiteTraitParameter("Patch perimeter site trait"));
        mRatio = own(addSiteTraitParameter("Patch perimeter-to-area ratio site trait"));
        mInitial = own(addBoolParameter("Set values in initial grid?", false));
    }
    bool doRule(SimulationSite *site) override
    {
        DiscreteEnvironmentImp *environment = discrete();
        SimulationSiteImp *here = running(site);
        if (!environment || !here)
            return true;
        const short state = environment->getReverseState(mValue->getString());
        if (state < 0)
            return true;
        const float area = mArea->getFloat();
        const float side = std::sqrt(area);
        const jovRect bounds = here->getLandscapeBounds();
        // Works out the patch's range along one axis. With a landscape from 0 to 100, a centred
        // side of 20 gives 40 to 60, and a centred side of 150 is cut to 0 to 100. Without
        // centring, a start of 10 gives 10 to 30, and the landscape limits are not applied here.
        auto extent = [side](bool centred, float lo, float hi, float start, float &from, float &to) {
            if (!centred) {
                from = start;
                to = start + side;
            } else if (side >= hi - lo) {
                from = lo;
                to = hi;
            } else {
                const float centre = (lo + hi) * 0.5f;
                from = centre - side / 2.0f;
                to = centre + side / 2.0f;
            }
        };
        float x1, x2, y1, y2;
        // The axes are handled separately, so a patch can be centred across and still start at a
        // fixed y. The minimum parameters matter only for an axis that is not centred.
        extent(mCenterX->getBool(), bounds.minPoint.x, bounds.maxPoint.x, mMinX->getFloat(), x1, x2);
        extent(mCenterY->getBool(), bounds.minPoint.y, bounds.maxPoint.y, mMinY->getFloat(), y1, y2);
        here->setEnvValueForRect(environment, gridPatchRect(x1, x2, y1, y2), state, mInitial->getBool());
        // Both traits describe the square as requested, using the side taken from the area. An
        // area of 25 gives side 5, perimeter 20 and ratio 0.8.
        writeTrait(mPerimeter, 4.0f * side);
        // An area of 0 is allowed by the parameter, so the ratio is set to 0 there instead of
        // dividing by zero.
        writeTrait(mRatio, area > 0.0f ? 4.0f * side / area : 0.0f);
        return true;
    }

private:
    // Stores a value in the trait chosen by the parameter. The target is the site named by that
    // parameter, which need not be the site the rule is running on.
    static void writeTrait(SiteTraitParameter *parameter, float value)
    {
        ModelSite *site = parameter->getSite();
        Trait *trait = parameter->getTrait();
        // A parameter with no site or trait chosen is skipped quietly, which makes both outputs
        // optional. Only quantitative traits can take the float value.
        if (!site || !trait || trait->getTraitType() != QuantTraitType)
            return;
        // The value goes to the running counterpart of the model site; if there is none of the
        // expected type, nothing is stored.
        if (auto *target = dynamic_cast<SimulationSiteImp *>(site->getSimulationSite()))
            target->setQuantTraitValue(trait, value);
    }

    StringParameter *mValue;
    FloatParameter *mArea;
    BoolParameter *mCenterX, *mCenterY;
    FloatParameter *mMinX, *mMinY;
    SiteTraitParameter *mPerimeter, *mRatio;
    BoolParameter *mInitial;
};

// Draws a number of equally wide vertical stripes, spaced evenly and running the full height of
// the landscape.
class CreateVerticalDiscretePatchesEnvRule : public GridPatchEnvRuleBase
{
public:
    CreateVerticalDiscretePatchesEnvRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         Environment *environment)
        : GridPatchEnvRuleBase(ruleName, nickname, model, environment)
    {
        mValue = own(addStringParameter("Patch value", jovString()));
        mWidth = own(addFloatParameter("Patch width", true, 0.0f, 1e37f, 1.0f));
        mNumber = own(addIntParameter("Patch number", true, 0, 32767, 2));
        mInitial = own(addBoolParameter("Set values in initial grid?", false));
    }
    bool doRule(SimulationSite *site) override
    {
        DiscreteEnvironmentImp *environment = discrete();
        SimulationSiteImp *here = running(site);
        if (!environment || !here)
            return true;
        const short state = environment->getReverseState(mValue->getString());
        const int n = mNumber->getInt();
        const float w = mWidth->getFloat();
        // A count of 0 is a permitted parameter value and has to stop here, before the division by
        // n below. A width under 1e-7 counts as no stripe at all.
        if (state < 0 || n <= 0 || w < 1e-7f)
            return true;
        const jovRect bounds = here->getLandscapeBounds();
        // Each stripe is centred in its own equal share of the width. For a landscape from x 0 to
        // 100 with two stripes of width 10, the spacing is 50, the centres are 25 and 75, and the
        // stripes cover 20 to 30 and 70 to 80.
        const float spacing = (bounds.maxPoint.x - bounds.minPoint.x) / float(n);
        for (int i = 0; i < n; ++i) {
            // Centres are measured from x = 0, not from the landscape's edge.
            const float centre = spacing * (float(i) + 0.5f);
            // Stripes wider than the spacing overlap, which does no harm because they all carry
            // the same state.
            here->setEnvValueForRect(environment,
                                     gridPatchRect(centre - w / 2.0f, centre + w / 2.0f, bounds.minPoint.y,
                                                   bounds.maxPoint.y),
                                     state, mInitial->getBool());
        }
        return true;
    }

private:
    StringParameter *mValue;
    FloatParameter *mWidth;
    IntParameter *mNumber;
    BoolParameter *mInitial;
};

// Walls (line segments carrying a state) from an object file:
//   root with "Line"* ("Id", "End1" ("X", "Y"), "End2" ("X", "Y"), "Value",
//   "Mass", "Rotates", "Translates", optional "BoundRect" ("MinX", "MaxX",
//   "MinY", "MaxY")); a line lacking a child is skipped.
class LoadDiscreteObjectXMLFileEnvRule : public GridPatchEnvRuleBase
{
public:
    LoadDiscreteObjectXMLFileEnvRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     Environment *environment)
        : GridPatchEnvRuleBase(ruleName, nickname, model, environment)
    {
        mFile = own(addStringParameter("File name", jovString()));
    }
    // Adds walls to those already on the site; it does not clear the layer first. Setup failures
    // end the run with true, as in the grid loader.
    bool doRule(SimulationSite *site) override
    {
        DiscreteEnvironmentImp *environment = discrete();
        SimulationSiteImp *here = running(site);
        if (!environment || !here)
            return true;
        std::unique_ptr<jovXMLElement> root;
        for (const jovString &path : labFileCandidates(getModel(), mFile->getString())) {
            root.reset(jovXMLElement::createFromFile(path));
            if (root)
                break;
        }
        if (!root)
            return true;
        // Unlike the grid loader's helper, this one accepts a null parent. A line without "End1"
        // or "End2" therefore fails the same test as one without a coordinate.
        auto number = [](jovXMLElement *parent, const char *name, float &out) {
            jovXMLElement *child = parent ? parent->getFirstChild(jovString(name)) : nullptr;
            if (!child)
                return false;
            out = float(child->getFloatValue());
            return true;
        };
        for (jovXMLElement *line : root->getChildren(jovString("Line"))) {
            jovXMLElement *id = line->getFirstChild(jovString("Id"));
            jovXMLElement *end1 = line->getFirstChild(jovString("End1"));
            jovXMLElement *end2 = line->getFirstChild(jovString("End2"));
            jovXMLElement *value = line->getFirstChild(jovString("Value"));
            jovXMLElement *rotates = line->getFirstChild(jovString("Rotates"));
            jovXMLElement *translates = line->getFirstChild(jovString("Translates"));
            // Left unset on purpose: the chained test below leaves the loop body unless every read
            // has succeeded, so none of these is used before it has a value. A new field needs to
            // join that chain.
            float x1, y1, x2, y2, mass;
            if (!id || !value || !rotates || !translates || !number(end1, "X", x1) || !number(end1, "Y", y1) ||
                !number(end2, "X", x2) || !number(end2, "Y", y2) || !number(line, "Mass", mass))
                continue;
            // The whole landscape is the default bound for a wall, and a complete "BoundRect"
            // replaces it. An incomplete "BoundRect" does not fall back to the landscape; the
            // entire line is skipped.
            jovRect bounds = here->getLandscapeBounds();
            if (jovXMLElement *box = line->getFirstChild(jovString("BoundRect"))) {
                float a, b, c, d;
                if (!number(box, "MinX", a) || !number(box, "MaxX", b) || !number(box, "MinY", c) ||
                    !number(box, "MaxY", d))
                    continue;
                bounds = gridPatchRect(a, b, c, d);
            }
            // The state is passed on as text, without the index lookup the grid rules make. The
            // two flags go in as translates, then rotates, the opposite of the order in which they
            // are read above.
            here->addEnvWall(environment, id->getValue(false), value->getValue(false), jovTools::jovPosition(x1, y1),
                             jovTools::jovPosition(x2, y2), mass, translates->getBoolValue(), rotates->getBoolValue(),
                             bounds);
        }
        return true;
    }

private:
    StringParameter *mFile;
};

// Removes every object of the environment's object layer on the site,
// announcing each deletion to the model.
class ClearObjectsEnvRule : public GridPatchEnvRuleBase
{
public:
    using GridPatchEnvRuleBase::GridPatchEnvRuleBase;
    // Uses getEnvironment() directly instead of discrete(), so the rule is not limited to discrete
    // environments. It does nothing if the site is unsuitable, no environment is set or the site
    // has no object layer for it.
    bool doRule(SimulationSite *site) override
    {
        SimulationSiteImp *here = running(site);
        ObjectEnvLayer *layer = here && getEnvironment() ? here->getObjEnvLayer(getEnvironment()) : nullptr;
        if (!layer)
            return true;
        for (SpatialObject *object : layer->getSpatialObjects())
            layer->removeSpatialObject(object, true, getModel());
        return true;
    }
};

namespace {

// Adds one rule class to the shared table under the given name. Rule must have the four-argument
// constructor, either declared or inherited, because the stored function calls it.
template <class Rule>
void addGridPatchKind(const char *name)
{
    const jovString kind(name);
    // The name is captured by value, since the stored function is called long after this one has
    // returned. It also becomes the new rule's own rule name.
    EnvironmentRule::kinds().add(
        kind, [kind](const jovString &nickname, VisibleModel *model, Environment *environment) -> EnvironmentRule * {
            return new Rule(kind, nickname, model, environment);
        });
}

} // namespace

// Has to run before makeEnvironmentRule is asked for any of these kinds. The strings are exact
// lookup keys: if one is changed, a request by the former name raises the unknown-rule alert and
// returns null. A new rule class in this family needs a line here to be creatable by name.
void registerGridPatchEnvRules()
{
    addGridPatchKind<LoadDiscreteGridXMLFileEnvRule>("Discrete Grid Environment Load XML File");
    addGridPatchKind<ResetToDiscreteDefaultEnvRule>("Reset to Discrete Default Value");
    addGridPatchKind<PlaceRectangleDiscreteGridPatchEnvRule>("Place Rectangle Discrete Patch");
    addGridPatchKind<CreateSquareDiscreteGridPatchEnvRule>("Create Square Discrete Patch");
    addGridPatchKind<CreateVerticalDiscretePatchesEnvRule>("Create Vertical Discrete Patches");
    addGridPatchKind<LoadDiscreteObjectXMLFileEnvRule>("Discrete Object Environment Load XML File");
    addGridPatchKind<ClearObjectsEnvRule>("Clear Objects");
}

} // namespace ZylModel
