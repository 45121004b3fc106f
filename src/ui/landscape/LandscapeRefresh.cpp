// How the landscape follows its model: its events, the rebuilding of the
// drawn individuals and environment objects, the image of the grid
// environments, the drawing and hit testing of object environments, and the
// custom model events of the clicked individual.
#include "ui/landscape/Landscape.h"
#include "ui/shell/InfoView.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/spatial/jovCircle.h"
#include "jovTools/spatial/jovProjectile.h"
#include "jovTools/spatial/jovWall.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "model/core/ConstructableModel.h"
#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/VisibleModel.h"
#include "model/site/SpatialObject.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/LandscapeSiteConfig.h"
#include "ui/landscape/UIIndividual.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_set>

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;

namespace vornik {

namespace {

// The largest side of the grid image, in pixels. A site shown at a deep zoom
// would want an image of its whole extent at view resolution; a larger one
// is kept at this size and stretched when drawn.
constexpr int kMaxEnvImageSide = 4096;

// The point is projected onto the line through a and b, and the projection is clamped to the
// segment. With a (0,0), b (10,0) and p (13,4), t comes out as 1.3 and is clamped to 1, so the
// nearest point is b and the result is 3*3 + 4*4 = 25. The result stays squared, so a caller
// compares it with a squared reach and needs no root.
float squaredDistanceToSegment(const jovPosition &p, const jovPosition &a, const jovPosition &b)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double length2 = dx * dx + dy * dy;
    // A segment whose ends coincide has no direction to project on. t then stays 0 and the result
    // is the squared distance to a, without a division by zero.
    double t = 0.0;
    if (length2 > 0.0)
        t = std::min(1.0, std::max(0.0, ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length2));
    const double ex = double(p.x) - (a.x + t * dx);
    const double ey = double(p.y) - (a.y + t * dy);
    return float(ex * ex + ey * ey);
}

float distance(const jovPosition &a, const jovPosition &b)
{
    return float(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

} // namespace

// ---------------------------------------------------------------------------
// events

void Landscape::listen(ListenerEvent event, void *source)
{
    // The base view handles the event first. After that at most one branch below runs.
    jovView::listen(event, source);

    // The guards in this chain drop an event that arrives while the model is stepping; it is not
    // queued here.
    if (event.isEvent("ConfigureNucleotideDrawing")) {
        if (modelIsIdle())
            onConfigureNucleotideDrawing(event);
    } else if (event.isEvent("IndividualListChanged")) {
        if (modelIsIdle())
            updateDoStepper();
    } else if (event.isEvent("SiteSelected")) {
        // The ruler was laid over the site shown so far, so it is cleared before another site
        // takes its place.
        resetRuler();
        setSite(event.getArgumentValueForKey("Site"));
    } else if (event.isEvent("SiteNameChanged")) {
        if (modelIsIdle()) {
            const jovString oldName = event.getArgumentValueForKey("OldSite");
            const jovString newName = event.getArgumentValueForKey("NewSite");
            if (oldName != newName)
                changeSiteName(oldName, newName);
        }
    } else if (event.isEvent("SiteRemoved")) {
        onSiteRemoved(event.getArgumentValueForKey("Site"));
    } else if (event.isEvent("SpeciesRemoved")) {
        clearSelections();
    } else if (event.isEvent("DeselectUIIndividuals")) {
        // A landscape that sent this event itself keeps its own selection; only the others clear
        // theirs.
        if (source != static_cast<void *>(this))
            clearSelections();
    } else if (event.isEvent("SimulationReset")) {
        // The pointer is dropped before the drawn proxies are deleted, so nothing called after
        // this line can reach a dead proxy through it.
        mClickedIndividual = nullptr;
        deleteDrawnIndividuals(false);
        clearSelections();
        resetRuler();
        updateViewable();
    } else if (event.isEvent("ModelEvent") || event.isEvent("IndividualEvent")) {
        // No idle check is needed here, because updateDoStepper returns at once while the model is
        // stepping.
        updateDoStepper();
    } else if (event.isEvent("Transplantation")) {
        resetRuler();
        // Only a landscape showing the destination site has something new to draw. The ruler is
        // reset whatever the destination is.
        if (mCurrentConfig && event.getArgumentValueForKey("ToSite") == getCurSiteName())
            updateViewable();
    } else if (event.isEvent("CustomActionConfiguration")) {
        // The arguments are one comma-separated string. "grow%divide,true,false" gives the event
        // list "grow%divide", then true for needing a running model and false for keeping the drag
        // start. The list itself is split at '%' later, in doCustomModelEvents.
        jovTools::jovStringParser words(event.getArgumentValueForKey("args"), ',');
        mCustomModelEvents = words.getWord(0);
        mCustomEventsNeedRunningModel = words.getWord(1).ToBool();
        mCustomEventsKeepDragStart = words.getWord(2).ToBool();
    } else if (event.isEvent("MouseModeChanged")) {
        mSelectionRectMode = jovTools::jovMouse::getModeArgs().ToLower().Contains("selectionrect");
        clearSelections();
        resetRuler();
        updateViewable();
    } else if (event.isEvent("SpatialObjectDeleted")) {
        // The clicked object is a copy that holds a pointer into the model. It is matched by id,
        // and only that pointer is cleared; the copied geometry stays.
        if (mClickedObject.object && event.getArgumentValueForKey("ObjectId") == mClickedObject.id)
            mClickedObject.object = nullptr;
    }
}

// Each setting changes only when its argument is present and not empty, so an event can alter the
// index, say, and leave the species, sequence and display switch as they were.
void Landscape::onConfigureNucleotideDrawing(const ListenerEvent &event)
{
    // With its own arguments the event names the landscape it is for.
    if (event.getArgs().size() >= 5) {
        // An event with fewer than five arguments skips this test and applies to every landscape
        // that receives it.
        const jovString target = event.getArgumentValueForKey("Landscape");
        if (target != "ALL" && target != getViewId())
            return;
    }
    const jovString species = event.getArgumentValueForKey("Species");
    if (!species.IsEmpty()) {
        // The words "null" and "none", in any case, switch the species off. Without a model there
        // is nothing to look a name up in, so the species is cleared then too.
        const jovString lower = species.ToLower();
        ZylModel::VisibleModel *model = getModel();
        mNucleotideSpecies = (lower == "null" || lower == "none" || !model) ? nullptr : model->getSpecies(species);
    }
    const jovString index = event.getArgumentValueForKey("Index");
    if (!index.IsEmpty())
        mNucleotideIndex = int(index.ToLong());
    const jovString sequence = event.getArgumentValueForKey("SequenceName");
    if (!sequence.IsEmpty())
        mSequenceName = sequence;
    const jovString on = event.getArgumentValueForKey("NucleotidesOn");
    if (!on.IsEmpty())
        mNucleotideDisplay = on.ToBool();
    // The action goes out after the fields are set, so whatever it triggers already sees the new
    // settings.
    performAction(ActionText("updatedosteppers").arg("stepper", getViewId()));
    updateViewable();
}

void Landscape::onSiteRemoved(const jovString &site)
{
    // The name is read before the loop because the loop may let go of the current configuration,
    // from which the shown site is known.
    const jovString shown = getCurSiteName();
    for (auto it = mSiteConfigs.begin(); it != mSiteConfigs.end(); ++it) {
        // A key is compared by the part before its last '-', so the key "north-east-2" belongs to
        // the site "north-east" even though the name has a hyphen of its own.
        if (it->first.BeforeLast('-', true) != site)
            continue;
        // The shown configuration is let go before it is deleted.
        if (it->second.get() == mCurrentConfig)
            setSiteConfig(nullptr);
        // The map owns the configuration, so erasing the entry destroys it and invalidates the
        // iterator. The loop must therefore end here.
        mSiteConfigs.erase(it);
        break;
    }
    // When some other site was removed, its configuration is gone but the view stays where it is.
    if (shown.IsEmpty() || shown != site)
        return;
    if (mSiteConfigs.empty()) {
        mCurrentConfig = nullptr;
        setSite(jovString());
        return;
    }
    // The view moves to the site the model has selected. If the model is missing or has no
    // selection, no new site is set here.
    ZylModel::VisibleModel *model = getModel();
    if (ZylModel::ModelSite *selected = model ? model->getSelectedModelSite() : nullptr)
        setSite(selected->getName());
}

void Landscape::changeSiteName(const jovString &oldName, const jovString &newName)
{
    if (mCurrentConfig && getCurSiteName() == oldName)
        return;
    const auto it = mSiteConfigs.find(oldName);
    if (it == mSiteConfigs.end())
        return;
    // Ownership is moved out before the erase, which would otherwise destroy the configuration.
    // The object keeps its address under the new key, so plain pointers to it stay valid.
    std::unique_ptr<LandscapeSiteConfig> config = std::move(it->second);
    mSiteConfigs.erase(it);
    config->siteName = newName;
    // A configuration already stored under the new name is destroyed by this assignment.
    mSiteConfigs[newName] = std::move(config);
}

// Both ends at the same point give a ruler of zero length.
void Landscape::resetRuler()
{
    mRulerStart = jovPosition(0.0f, 0.0f);
    mRulerEnd = jovPosition(0.0f, 0.0f);
}

// ---------------------------------------------------------------------------
// refreshing from the model

void Landscape::refreshFromModel()
{
    // Deletions that had to wait are carried out before the proxies are rebuilt. The rebuild reads
    // a list fetched after them, and it may make over the very proxies whose flags are read here.
    ZylModel::SimulationSite *site = shownSimulationSite();
    if (site && modelIsIdle()) {
        // A deletion that waited for the step completes only for an individual
        // the site still holds: one that died in the step may be gone.
        bool waiting = false;
        for (UIIndividual *individual : mIndividuals)
            waiting = waiting || (!individual->mAlive && individual->mDeleted);
        // The full list of individuals is fetched and hashed only when some deletion is waiting,
        // which spares an ordinary refresh the cost.
        if (waiting) {
            std::list<ZylModel::Individual *> current;
            site->getAllIndividualsRandomOrder(current);
            // The set is searched by address alone, so the pointer in a proxy is never followed
            // before it is known to belong to an individual the site still holds.
            const std::unordered_set<ZylModel::Individual *> living(current.begin(), current.end());
            for (UIIndividual *individual : mIndividuals) {
                if (individual->mAlive || !individual->mDeleted)
                    continue;
                // The flag is cleared whether or not the individual is found, so a request is
                // passed on at most once.
                individual->mDeleted = false;
                if (living.count(individual->mIndividual))
                    site->deleteIndividual(individual->mIndividual);
            }
        }
    }
    refreshIndividuals();
    refreshEnvironmentSpatialObjects();
    updateViewable();
}

// Brings the proxies into line with the individuals of the shown site. While the model steps, only
// their view positions are worked out again, from the model positions stored at the last full
// refresh. When it is idle, the whole list is rebuilt from the living individuals.
void Landscape::refreshIndividuals()
{
    if (!mCurrentConfig || !mCurrentConfig->modelSite)
        return;
    ZylModel::SimulationSite *site = shownSimulationSite();
    if (!site)
        return;
    if (!modelIsIdle()) {
        // The step owns the individuals now: the proxies only follow the view.
        for (UIIndividual *individual : mIndividuals)
            individual->mViewPosition = convertToClient(individual->mModelPosition);
        return;
    }

    UIIndividual *clicked = mClickedIndividual;
    bool clickedReused = false;
    // The proxies of the last refresh are made over for this one rather than
    // deleted and made again; those left over are deleted at the end.
    std::vector<UIIndividual *> spare;
    spare.swap(mIndividuals);
    // The clicked proxy is kept out of the spares so that it cannot be made over for a different
    // individual while mClickedIndividual still points to it.
    spare.erase(std::remove(spare.begin(), spare.end(), clicked), spare.end());
    // The index is made again from the drawn individuals when it is next asked.
    mIndividualIndex.clear();
    // The index and the groups hold plain pointers to proxies that are about to be reused or
    // deleted, so they are emptied before any of that happens.
    mIndividualIndexStale = true;
    for (std::vector<UIIndividual *> &group : mIndividualsByGroup)
        group.clear();

    std::list<ZylModel::Individual *> individuals;
    site->getAllIndividualsRandomOrder(individuals);
    const char scale = mCurrentConfig->currentScaleIndex;
    mIndividuals.reserve(individuals.size());
    for (ZylModel::Individual *individual : individuals) {
        // Dead individuals get no proxy. If the clicked one has died, it is therefore not matched
        // below and its proxy is deleted at the end.
        if (!individual || !individual->isAlive())
            continue;
        UIIndividual *proxy;
        // The clicked proxy is matched by the address of its individual and kept without a reset,
        // so mClickedIndividual stays valid across refreshes. Only its selected flag is cleared.
        if (clicked && clicked->mIndividual == individual) {
            proxy = clicked;
            proxy->mSelected = false;
            clickedReused = true;
        } else if (!spare.empty()) {
            proxy = spare.back();
            spare.pop_back();
            proxy->reset(individual, this);
        } else {
            proxy = new UIIndividual(individual, this);
        }
        proxy->cacheImageNamesForIndex(scale);
        mIndividuals.push_back(proxy);
        proxy->mModelPosition = individual->getPosition();
        proxy->mViewPosition = convertToClient(proxy->mModelPosition);
        const int group = getDrawGroup(proxy->mSpecies);
        // A proxy with a negative group number stays in mIndividuals but joins no group.
        if (group >= 0) {
            // Groups are made on demand: the first proxy of group 3 grows a list of one group to
            // four, leaving groups 1 and 2 empty until something joins them.
            if (mIndividualsByGroup.size() <= size_t(group))
                mIndividualsByGroup.resize(size_t(group) + 1);
            mIndividualsByGroup[size_t(group)].push_back(proxy);
        }
    }
    // With 100 spare proxies and 80 individuals to fill, 20 are left and deleted here. With the
    // numbers the other way round, 20 new ones were made above and nothing is left.
    for (UIIndividual *left : spare)
        delete left;
    // Groups exist up to the last one that holds a proxy.
    while (!mIndividualsByGroup.empty() && mIndividualsByGroup.back().empty())
        mIndividualsByGroup.pop_back();
    // Only after the whole list has been walked is it certain that the clicked individual is gone.
    // The proxy is in neither mIndividuals nor the spares by now, so it is deleted here and the
    // pointer cleared.
    if (clicked && !clickedReused) {
        delete clicked;
        mClickedIndividual = nullptr;
    }
}

// Works in the same two modes as refreshIndividuals. During a step the stored model geometry is
// only converted to the view again; when idle, the drawable objects are rebuilt from the model's
// shapes.
void Landscape::refreshEnvironmentSpatialObjects()
{
    if (!mCurrentConfig || !mCurrentConfig->modelSite)
        return;
    ZylModel::SimulationSite *site = shownSimulationSite();
    if (!site)
        return;
    if (!modelIsIdle()) {
        // While the model steps the objects keep their places; only the view moved.
        for (UIEnvironment &environment : mCurrentConfig->objectEnvironments) {
            for (UISpatialObject &object : environment.objects) {
                object.viewPosition = convertToClient(object.modelPosition);
                object.wallStart = convertToClient(object.modelWallStart);
                object.wallEnd = convertToClient(object.modelWallEnd);
                object.rect = convertToClient(object.modelRect);
                object.circleCentre = convertToClient(object.modelCircleCentre);
                // The radius is a length, not a position, so it is scaled by pixels per model
                // unit. A view without width gives radius 0 instead of a division by zero.
                const float span = mViewRect.width();
                object.circleRadius = span > 0.0f ? object.modelCircleRadius * float(width()) / span : 0.0f;
            }
        }
        return;
    }

    // Everything that pointed into the old lists is invalid from here on. Hit testing hands out
    // copies of the objects for this reason.
    mCurrentConfig->objectEnvironments.clear();
    const float span = mViewRect.width();
    // A widget 800 pixels wide showing 200 model units gives 4 pixels per unit, so a circle of
    // radius 5 is drawn with radius 20.
    const float pixelsPerUnit = span > 0.0f ? float(width()) / span : 0.0f;
    for (ZylModel::Environment *environment : mDescribedEnvironments) {
        // Grid layers are painted into the environment image instead, by redrawEnvLayerImage.
        if (environment->getLayerType() != ZylModel::ObjectLayer)
            continue;
        UIEnvironment shown;
        shown.environment = environment;
        shown.variableType = int(environment->getEnvVariableType());
        shown.name = environment->getName();
        // The lookup adds an empty set of states for an environment that has none yet, so the
        // reference is valid in either case.
        std::map<jovString, EnvironmentDescription> &states = mEnvironmentDescriptions[shown.name];
        // An environment that is not discrete is still added to the list, but with no objects.
        if (shown.variableType == ZylModel::DiscreteVariable) {
            for (ZylModel::SpatialObject *modelObject : site->getEnvSpatialObjects(environment)) {
                jovTools::jovProjectile *shape = modelObject ? modelObject->getShape() : nullptr;
                if (!shape)
                    continue;
                UISpatialObject object;
                object.object = modelObject;
                object.site = site;
                object.id = modelObject->getId();
                object.modelPosition = shape->getLocation();
                object.viewPosition = convertToClient(object.modelPosition);
                object.rotation = shape->getRotation();
                object.description = getEnvironmentDescription(shown.variableType, states, modelObject);
                object.shapeKind = shape->getObjectType();
                if (object.shapeKind == UISpatialObject::Rectangle) {
                    // The reported kind selects the branch and the cast confirms the actual type.
                    // If the two disagree, the object is still added, with the geometry of that
                    // kind left at its defaults.
                    if (auto *rect = dynamic_cast<jovRect *>(shape)) {
                        object.modelRect = jovRect(rect->minPoint, rect->maxPoint, true);
                        object.rect = convertToClient(object.modelRect);
                    }
                } else if (object.shapeKind == UISpatialObject::Circle) {
                    if (auto *circle = dynamic_cast<jovTools::jovCircle *>(shape)) {
                        object.modelCircleCentre = circle->center;
                        object.modelCircleRadius = circle->radius;
                        object.circleCentre = convertToClient(circle->center);
                        object.circleRadius = circle->radius * pixelsPerUnit;
                    }
                } else if (object.shapeKind == UISpatialObject::WallSegment) {
                    if (auto *wall = dynamic_cast<jovTools::jovWall *>(shape)) {
                        object.modelWallStart = wall->startPoint;
                        object.modelWallEnd = wall->endPoint;
                        object.wallStart = convertToClient(wall->startPoint);
                        object.wallEnd = convertToClient(wall->endPoint);
                    }
                }
                shown.objects.push_back(object);
            }
        }
        mCurrentConfig->objectEnvironments.push_back(std::move(shown));
    }
}

// The full update after a step or a model change: proxies and objects first, then the grid image
// if some environment changed, and last the info views. It does nothing while the model is
// stepping.
void Landscape::updateDoStepper()
{
    if (!modelIsIdle())
        return;
    refreshFromModel();
    clearEdgePoints();
    if (mCurrentConfig) {
        ZylModel::SimulationSite *site = shownSimulationSite();
        ZylModel::VisibleModel *model = getModel();
        if (site && model) {
            for (ZylModel::Environment *environment : model->getAllEnvironments()) {
                // One changed environment is enough, since redrawing the image paints all the grid
                // environments again. The search stops there.
                if (site->environmentHasChangedSinceLastStep(environment)) {
                    redrawEnvLayerImage();
                    mEnvImageTimestep = getModelTimestep();
                    break;
                }
            }
        }
    }
    InfoView::clearInfoViews(this);
}

void Landscape::redrawDoStepper()
{
    updateViewable();
}

// ---------------------------------------------------------------------------
// the grid environments

bool Landscape::createEnvLayerImage()
{
    // Returns true only when mEnvImage exists in the size the current scale asks for. The pixels
    // of a reused image are left as they were, so the caller has to clear them.
    if (mEnvironmentDescriptions.empty() || !mCurrentConfig)
        return false;
    const jovRect bounds = getSiteBounds();
    const float s = mCurrentConfig->currentDrawScale;
    if (s <= 0.0f)
        return false;
    // The draw scale is model units per pixel: a site 1000 units wide at scale 0.5 wants 2000
    // pixels.
    const double wantedW = std::floor(double(bounds.width()) / s);
    const double wantedH = std::floor(double(bounds.height()) / s);
    // Written as a negated test so that a NaN size is refused as well. The old image is dropped,
    // so drawGridEnvironments has nothing outdated to show.
    if (!(wantedW >= 1.0 && wantedH >= 1.0)) {
        mEnvImage.reset();
        mEnvImageWidth = mEnvImageHeight = 0;
        return false;
    }
    // One factor serves both sides and keeps their proportions. A wanted size of 8192 by 4096
    // gives a factor of 0.5 and an image of 4096 by 2048.
    const double shrink = std::min(1.0, double(kMaxEnvImageSide) / std::max(wantedW, wantedH));
    const int imageW = std::max(1, int(wantedW * shrink));
    const int imageH = std::max(1, int(wantedH * shrink));
    // The wanted size is kept apart from the image's own, and drawGridEnvironments compares the
    // two to see whether it must stretch. It is capped because converting a double beyond the
    // range of int is undefined.
    mEnvImageWidth = int(std::min(wantedW, double(INT32_MAX)));
    mEnvImageHeight = int(std::min(wantedH, double(INT32_MAX)));
    if (mEnvImage && mEnvImage->width() == imageW && mEnvImage->height() == imageH)
        return true;
    mEnvImage.reset(jovTools::jovGraphicsTool::createNewImage(imageW, imageH, true));
    // An image that could not be allocated is turned into an empty pointer, so later code needs to
    // test only the pointer.
    if (mEnvImage && mEnvImage->isNull())
        mEnvImage.reset();
    return mEnvImage != nullptr;
}

// Paints each cell by the description of its state, as a tiled image if the description names one
// and as a filled rectangle otherwise. Cells scale with the image, so the grid fills it whatever
// its resolution.
void Landscape::drawDiscreteGrid(jovTools::jovGraphicsTool *tool, QImage *image, int rows, int columns,
                                 const std::function<jovString(int row, int column)> &stateAt,
                                 const std::map<jovString, EnvironmentDescription> &states)
{
    if (!tool || !image || rows <= 0 || columns <= 0)
        return;
    const float imageW = float(image->width());
    const float imageH = float(image->height());
    const float bottom = float(int(imageH));
    const float cellW = imageW / float(columns);
    const float cellH = imageH / float(rows);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const auto found = states.find(stateAt(r, c));
            // A state without a description leaves its cell as it was, which after the fill in
            // redrawEnvLayerImage means transparent.
            if (found == states.end())
                continue;
            const EnvironmentDescription &description = found->second;
            const float left = float(c) * cellW;
            // Cell sizes are often fractional. Nearly a pixel is added at the right and lower
            // edges so that rounding leaves no gaps between neighbours.
            const float right = float(c + 1) * cellW + 0.999f;
            // Row 0 lies at the bottom while image coordinates run downwards, so rows are counted
            // up from the lower edge. In an image 100 high with 4 rows, row 0 starts at 75 and row
            // 3 at 0.
            const float top = bottom - float(r + 1) * cellH;
            const float lower = bottom - float(r) * cellH + 0.999f;
            if (!description.imageName.IsEmpty()) {
                const jovPosition size = tool->getImageSize(description.imageName);
                // The tile size is the step of the loops below, and a step of zero would never
                // reach the end of the cell.
                if (size.x < 1.0f || size.y < 1.0f)
                    continue;
                for (float x = left; x < right; x += size.x) {
                    for (float y = top; y < lower; y += size.y)
                        tool->drawImage(jovPosition(x, y), description.imageName, nullptr, false, 0.0f);
                }
            } else {
                tool->setForeground(description.color);
                tool->fillRect(jovRect(left, right, top, lower), 0.0f);
            }
        }
    }
}

void Landscape::redrawEnvLayerImage()
{
    if (!createEnvLayerImage())
        return;
    jovTools::jovGraphicsTool *tool = getDrawTool();
    ZylModel::SimulationSite *site = shownSimulationSite();
    ZylModel::VisibleModel *model = getModel();
    // The image may be reused from the last drawing, so its old cells are wiped before anything is
    // painted.
    mEnvImage->fill(Qt::transparent);
    if (!tool || !site || !model || !modelIsIdle())
        return;
    if (!tool->startDrawingToImage(mEnvImage.get()))
        return;
    // The environments share one image, so a later one in the model's order paints over an earlier
    // one where both have described states.
    for (ZylModel::Environment *environment : model->getAllEnvironments()) {
        if (environment->getLayerType() != ZylModel::GridLayer
            || environment->getEnvVariableType() != ZylModel::DiscreteVariable)
            continue;
        // Unlike the lookup in refreshEnvironmentSpatialObjects, this one adds no entry; an
        // environment without descriptions is passed over.
        const auto described = mEnvironmentDescriptions.find(environment->getName());
        auto *discrete = dynamic_cast<ZylModel::DiscreteEnvironment *>(environment);
        if (described == mEnvironmentDescriptions.end() || !discrete)
            continue;
        const ZylModel::GridSpatialInfo grid = site->getEnvironmentGridSpatialInfo(environment);
        const jovColor saved = tool->setForeground(jovColor(0.0f, 0.0f, 0.0f, 1.0f));
        drawDiscreteGrid(
            tool, mEnvImage.get(), grid.rows, grid.columns,
            [site, discrete](int row, int column) {
                return site->getDiscreteEnvironmentValueAtRowCol(discrete, row, column);
            },
            described->second);
        // Filling cells changes the foreground colour, so the saved one is put back before the
        // next environment.
        tool->setForeground(saved);
    }
    // Closes the startDrawingToImage above. A return added between the two would leave the tool
    // drawing into the image.
    tool->endDrawingToImage(mEnvImage.get());
}

jovRect Landscape::envImageViewRect() const
{
    return convertToClient(getSiteBounds());
}

void Landscape::drawGridEnvironments()
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!mEnvImage || !mCurrentConfig || !tool)
        return;
    const jovRect bounds = getSiteBounds();
    // Equal sizes mean the image was made at full view resolution and can be drawn pixel for pixel
    // around the site's centre. Otherwise it was limited in size and is stretched over the site's
    // rectangle in the view.
    if (mEnvImage->width() == mEnvImageWidth && mEnvImage->height() == mEnvImageHeight)
        tool->drawImage(convertToClient(bounds.centerF()), mEnvImage.get(), jovString(), true, 0.0f);
    else
        tool->drawImageInRect(mEnvImage.get(), envImageViewRect());
}

// ---------------------------------------------------------------------------
// the object environments

void Landscape::drawObjectEnvironments(const jovPosition *point, UISpatialObject *hit)
{
    // One walk serves two purposes. Without a point the objects are drawn; with a point nothing is
    // drawn and each is tested against it instead. A new shape needs both halves, or it will be
    // visible but impossible to pick.
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!mCurrentConfig || !tool)
        return;
    UISpatialObject local;
    UISpatialObject *target = hit ? hit : &local;
    for (UIEnvironment &environment : mCurrentConfig->objectEnvironments) {
        for (UISpatialObject &object : environment.objects) {
            const EnvironmentDescription *description = object.description;
            // An object without a description is neither drawn nor hit.
            if (!description)
                continue;
            if (!point) {
                tool->setForeground(description->color);
                tool->setThickness(float(description->thickness));
            }
            bool isHit = false;
            // An image takes precedence over the shape, both for drawing and for hit testing.
            if (!description->imageName.IsEmpty()) {
                if (point)
                    isHit = tool->hitTest(*point, description->imageName, object.viewPosition);
                else
                    tool->drawImage(object.viewPosition, description->imageName, this, true, object.rotation);
            } else {
                switch (object.shapeKind) {
                // The test covers the whole rectangle, so one drawn only as an outline is also hit
                // in its interior.
                case UISpatialObject::Rectangle:
                    if (point)
                        isHit = object.rect.contains(*point);
                    else if (description->fill)
                        tool->fillRect(object.rect, 0.0f);
                    else
                        tool->drawRect(object.rect, 0.0f);
                    break;
                case UISpatialObject::WallSegment: {
                    // The thickness reaches to either side of the wall's centre line. With
                    // thickness 3, a point 2 pixels away is a hit (4 <= 9) and one 4 pixels away
                    // is not (16 > 9).
                    const float reach = float(description->thickness);
                    if (point)
                        isHit = squaredDistanceToSegment(*point, object.wallStart, object.wallEnd) <= reach * reach;
                    else
                        tool->drawLine(object.wallStart, object.wallEnd);
                    break;
                }
                case UISpatialObject::Circle:
                    if (point)
                        isHit = distance(*point, object.viewPosition) <= object.circleRadius;
                    else if (description->fill)
                        tool->fillCircle(object.circleCentre, int(object.circleRadius));
                    else
                        tool->drawCircle(object.circleCentre, int(object.circleRadius));
                    break;
                case UISpatialObject::PlainObject:
                    // A point object: a ring as wide as the description is thick.
                    if (point)
                        isHit = distance(*point, object.viewPosition) <= float(description->thickness);
                    else
                        tool->drawCircle(object.viewPosition, description->thickness);
                    break;
                default:
                    break;
                }
            }
            // The walk goes on after a hit, so where objects overlap the last one wins, which is
            // also the one drawn on top. When nothing is hit, the caller's object is left
            // unchanged.
            if (isHit)
                *target = object;
            mPressedObjectViewPosition = object.viewPosition;
            mPressedObjectModelPosition = object.modelPosition;
            mPressedObjectSite = object.site;
        }
    }
    if (!point)
        tool->setOpacity(1.0f);
}

// ---------------------------------------------------------------------------
// custom model events

int Landscape::doCustomModelEvents()
{
    // Returns 2 when the model is in the middle of a step and the events were not run. It returns
    // 0 in all other cases, including those where there was nothing to do.
    ZylModel::VisibleModel *model = getModel();
    if (model && model->isProcessingStep())
        return 2;
    // The events are the clicked individual's: without one nothing happens.
    if (!model || !mClickedIndividual)
        return 0;
    const jovString siteName =
        mCurrentConfig && mCurrentConfig->modelSite ? mCurrentConfig->modelSite->getName() : jovString();
    // Only a ConstructableModel can run the events, but the broadcasts below go out for any model.
    if (auto *constructable = dynamic_cast<ZylModel::ConstructableModel *>(model)) {
        // The events run in the order written: "grow%divide" calls doEvent for "grow" and then for
        // "divide", both on the clicked individual.
        jovTools::jovStringParser events(mCustomModelEvents, '%');
        for (int i = 0; i < events.getWordCount(); ++i)
            constructable->doEvent(events.getWord(i), siteName, jovString(), mClickedIndividual->mIndividual, false);
    }
    // A landscape that receives these broadcasts refreshes itself and may delete the proxy of a
    // clicked individual that died in the events. mClickedIndividual must not be assumed to be
    // still set after this point.
    jovTools::Broadcaster::Broadcast("ModelEvent", getModelId());
    jovTools::Broadcaster::Broadcast("IndividualListChanged", getModelId());
    return 0;
}

} // namespace vornik
