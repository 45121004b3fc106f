/*
 * Writes circular and rectangular patches into the environment a rule points at. The four doRule
 * methods share one path: openTarget fills a Target, the roles are read, the shape is worked out
 * in landscape coordinates, and the environment's layer type decides how it is stored. Grids go
 * through the site's setEnvValueFor calls, object layers through addObject with a newly allocated
 * shape. Only a failed openTarget makes a rule answer false; an empty list of centres, a count of
 * zero or a grid that is not discrete still answers true with nothing laid.
 */
#include "model/function/PatchRulesMF.h"

#include "model/core/Environment.h"
#include "model/function/FunctionSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <cmath>
#include <utility>
#include <vector>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

const double kPi = 3.1415926538;

// Inverts area = pi * r * r, so an area of 314.16 gives a radius of about 10. Zero gives a radius
// of zero, and a negative area would give NaN, so callers must pass zero or more.
float radiusOfArea(float area)
{
    return float(std::sqrt(double(area) / kPi));
}

// The centres listed in the file, in document order; none when it is missing.
std::vector<jovPosition> readPatchCentres(VisibleModel *model, const jovString &name)
{
    std::vector<jovPosition> centres;
    // A path that is not found, a document that does not load and one without a root element all
    // end in the same empty list, so the caller lays nothing and does not fail.
    const jovString path = functionsupport::findModelFile(model, name);
    if (path.IsEmpty())
        return centres;
    jovTools::jovXMLDocument document;
    if (!document.loadDocument(path, false, jovString()))
        return centres;
    jovTools::jovXMLElement *root = document.getFirstNonCommentElement();
    if (!root)
        return centres;
    // The coordinates are copied out as floats, so the list stays usable after the document is
    // destroyed on return. With centres (10, 20), one holding only X, and (30, 5), two positions
    // come back.
    for (jovTools::jovXMLElement *centre : root->getChildren(jovString("PatchCenter"), false, false)) {
        jovTools::jovXMLElement *x = centre->getFirstChild("X");
        jovTools::jovXMLElement *y = centre->getFirstChild("Y");
        // Both coordinates are needed; a centre without one is passed over.
        if (x && y)
            centres.emplace_back(float(x->getFloatValue(false)), float(y->getFloatValue(false)));
    }
    return centres;
}

float middle(float low, float high)
{
    return (low + high) / 2.0f;
}

} // namespace

// ---- one round patch ----

CreateRoundPatchEnvRuleMF::CreateRoundPatchEnvRuleMF(VisibleModel *model)
    : EnvironmentRuleMF("Create Round Patch", model)
{
    defineStringRole("discrete patch value", mDiscreteValue, false, false, nullptr, jovString());
    defineFloatRole("quantitative patch value", mQuantValue, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("patch area", mArea, false, true, 0.0f, 1e37f, 0.0f);
    defineFloatRole("patch x", mX, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("patch y", mY, false, false, 0.0f, 0.0f, 0.0f);
    defineBoolRole("center horizontally", mCenterX, false, false);
    defineBoolRole("center vertically", mCenterY, false, false);
    defineBoolRole("Set values in initial grid?", mInitial, false, false);
}

bool CreateRoundPatchEnvRuleMF::doRule()
{
    Target target;
    if (!openTarget(mDiscreteValue, target))
        return false;
    const float value = readFloat(mQuantValue);
    const float area = readFloat(mArea);
    const bool centreX = readBool(mCenterX);
    const bool centreY = readBool(mCenterY);
    const jovTools::jovRect bounds = target.site->getLandscapeBounds();
    // Each axis is settled on its own: with a landscape x range of 0 to 200 and only the
    // horizontal flag set, the centre gets x = 100 while y still comes from its role.
    const float x = centreX ? middle(bounds.minPoint.x, bounds.maxPoint.x) : readFloat(mX);
    const float y = centreY ? middle(bounds.minPoint.y, bounds.maxPoint.y) : readFloat(mY);
    const float radius = radiusOfArea(area);
    const EnvironmentLayerType layer = target.environment->getLayerType();
    if (layer == GridLayer) {
        const bool initial = readBool(mInitial);
        // The discrete flag is what justifies the static_cast to DiscreteEnvironment; any other
        // grid is left unchanged.
        if (target.discrete)
            target.site->setEnvValueForCircle(static_cast<DiscreteEnvironment *>(target.environment),
                                              jovPosition(x, y), radius, target.state, initial);
    } else if (layer == ObjectLayer) {
        // Nothing here keeps or deletes the new circle, so addObject has to take it over.
        addObject(target, new jovTools::jovMovingCircle(jovPosition(x, y), radius, 1.0f, false, bounds), value);
    }
    return true;
}

// ---- round patches at listed centres ----

CreateMultipleRoundPatchesEnvRuleMF::CreateMultipleRoundPatchesEnvRuleMF(VisibleModel *model)
    : EnvironmentRuleMF("Create Multiple Round Patches", model)
{
    defineStringRole("discrete patch value", mDiscreteValue, false, false, nullptr, jovString());
    defineFloatRole("quantitative patch value", mQuantValue, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("patch area", mArea, false, true, 0.0f, 1e37f, 0.0f);
    defineStringRole("file name for patch positions", mFileName, false, false, nullptr, jovString());
    defineBoolRole("Set values in initial grid?", mInitial, false, false);
}

bool CreateMultipleRoundPatchesEnvRuleMF::doRule()
{
    Target target;
    if (!openTarget(mDiscreteValue, target))
        return false;
    // The number, the area and hence the radius are settled once before the loop, so all listed
    // patches share one size and value and only the centre changes.
    const float value = readFloat(mQuantValue);
    const float area = readFloat(mArea);
    const std::vector<jovPosition> centres = readPatchCentres(getModel(), readString(mFileName));
    const float radius = radiusOfArea(area);
    const jovTools::jovRect bounds = target.site->getLandscapeBounds();
    const EnvironmentLayerType layer = target.environment->getLayerType();
    for (const jovPosition &centre : centres) {
        if (layer == ObjectLayer) {
            addObject(target, new jovTools::jovMovingCircle(centre, radius, 1.0f, false, bounds), value);
        } else if (layer == GridLayer) {
            const bool initial = readBool(mInitial);
            if (target.discrete)
                target.site->setEnvValueForCircle(static_cast<DiscreteEnvironment *>(target.environment), centre,
                                                  radius, target.state, initial);
        }
    }
    return true;
}

// ---- a ring of round patches ----

CreateRingOfRoundPatchesEnvRuleMF::CreateRingOfRoundPatchesEnvRuleMF(VisibleModel *model)
    : EnvironmentRuleMF("Create Ring of Round Patches", model)
{
    defineStringRole("discrete patch value", mDiscreteValue, false, false, nullptr, jovString());
    defineFloatRole("quantitative patch value", mQuantValue, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("patch area", mArea, false, true, 0.0f, 1e37f, 0.0f);
    defineIntRole("number of patches", mCount, false, true, 0, 32767, 0);
    defineBoolRole("center horizontally", mCenterX, false, false);
    defineBoolRole("center vertically", mCenterY, false, false);
    defineFloatRole("ring x", mRingX, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("ring y", mRingY, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("ring radius", mRingRadius, false, false, 0.0f, 0.0f, 0.0f);
    defineBoolRole("Set values in initial grid?", mInitial, false, false);
}

bool CreateRingOfRoundPatchesEnvRuleMF::doRule()
{
    Target target;
    if (!openTarget(mDiscreteValue, target))
        return false;
    const float value = readFloat(mQuantValue);
    const float area = readFloat(mArea);
    const float ringRadius = readFloat(mRingRadius);
    const int count = readInt(mCount);
    const bool centreX = readBool(mCenterX);
    const bool centreY = readBool(mCenterY);
    const jovTools::jovRect bounds = target.site->getLandscapeBounds();
    const float cx = centreX ? middle(bounds.minPoint.x, bounds.maxPoint.x) : readFloat(mRingX);
    const float cy = centreY ? middle(bounds.minPoint.y, bounds.maxPoint.y) : readFloat(mRingY);
    // This must stay ahead of the division below, where a count of zero would make the step
    // infinite. An empty ring counts as success.
    if (count <= 0)
        return true;
    const float radius = radiusOfArea(area);
    // The full turn is split evenly, so 4 patches lie about 1.5708 radians apart. The last one
    // ends a step short of the first, so no place on the ring is used twice.
    const float step = float(6.2831853076 / double(count));
    float angle = 0.0f;
    const EnvironmentLayerType layer = target.environment->getLayerType();
    // Neighbouring patches are not checked for overlap. In a ring of 4 with ring radius 20,
    // adjacent centres are about 28.3 apart, so patches with a radius above about 14.1 overlap.
    for (int i = 0; i < count; ++i) {
        // The first centre lies at angle 0, on the side of larger x. A ring centre of (50, 50),
        // ring radius 20 and 4 patches give (70, 50), (50, 70), (30, 50) and (50, 30), up to float
        // rounding.
        const jovPosition centre(float(double(cx) + std::cos(double(angle)) * double(ringRadius)),
                                 float(double(cy) + std::sin(double(angle)) * double(ringRadius)));
        if (layer == GridLayer) {
            const bool initial = readBool(mInitial);
            if (target.discrete)
                target.site->setEnvValueForCircle(static_cast<DiscreteEnvironment *>(target.environment), centre,
                                                  radius, target.state, initial);
        } else if (layer == ObjectLayer) {
            addObject(target, new jovTools::jovMovingCircle(centre, radius, 1.0f, false, bounds), value);
        }
        angle += step;
    }
    return true;
}

// ---- one rectangle ----

CreateRectanglePatchEnvRuleMF::CreateRectanglePatchEnvRuleMF(VisibleModel *model)
    : EnvironmentRuleMF("Create Rectangle Patch", model)
{
    defineStringRole("discrete patch value", mDiscreteValue, false, false, nullptr, jovString());
    defineFloatRole("quantitative patch value", mQuantValue, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("min x", mMinX, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("min y", mMinY, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("max x", mMaxX, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("max y", mMaxY, false, false, 0.0f, 0.0f, 0.0f);
    defineBoolRole("Set values in initial grid?", mInitial, false, false);
}

bool CreateRectanglePatchEnvRuleMF::doRule()
{
    Target target;
    if (!openTarget(mDiscreteValue, target))
        return false;
    const float value = readFloat(mQuantValue);
    float minX = readFloat(mMinX);
    float maxX = readFloat(mMaxX);
    float minY = readFloat(mMinY);
    float maxY = readFloat(mMaxY);
    // The limits may be given in either order: min x 80 and max x 20 become 20 to 80. Without the
    // swaps the rectangle would reach the site or the layer with its minimum above its maximum.
    if (minX > maxX)
        std::swap(minX, maxX);
    if (minY > maxY)
        std::swap(minY, maxY);
    // The constructor takes both x values first and then both y values, not two corner points;
    // jovMovingRect below uses the same order.
    const jovTools::jovRect rect(minX, maxX, minY, maxY);
    const EnvironmentLayerType layer = target.environment->getLayerType();
    if (layer == GridLayer) {
        const bool initial = readBool(mInitial);
        if (target.discrete)
            target.site->setEnvValueForRect(static_cast<DiscreteEnvironment *>(target.environment), rect,
                                            target.state, initial);
    } else if (layer == ObjectLayer) {
        addObject(target,
                  new jovTools::jovMovingRect(minX, maxX, minY, maxY, 1.0f, false, target.site->getLandscapeBounds()),
                  value);
    }
    return true;
}

} // namespace ZylModel
