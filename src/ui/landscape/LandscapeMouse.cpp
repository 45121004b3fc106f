// The landscape's mouse tools: what a press, a drag and a release do in each
// mouse mode, the rubber band and the selection it makes, spawning in a
// rectangle, measuring, deleting, the drag rectangle and the ruler, and the
// pointer published in model units.
#include "ui/landscape/Landscape.h"

#include "app/models/ModelCommandViews.h"
#include "app/models/SimulationInfo.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/values/jovDataHolder.h"
#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/LandscapeSiteConfig.h"
#include "ui/landscape/UIIndividual.h"

#include <algorithm>
#include <cmath>

namespace vornik {

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;

namespace {

// Marks "no drag in progress". Start and position both get it, so they compare equal and
// drawDragRect paints nothing; populateSelectionRect recognises it by a start.x above 9999.
const jovPosition kNoDrag(10000.0f, 10000.0f);

// Without an application, a model or its simulation info the answer is no.
bool simulationRuns(ZylModel::VisibleModel *model)
{
    if (!VornikApp::app || !model)
        return false;
    SimulationInfo *info = VornikApp::app->getSimulationInfo(model);
    return info && info->running == 1;
}

// Left squared to save the root, so limits it is compared with are squares too: 9 stands for 3
// pixels.
float squaredDistance(const jovPosition &a, const jovPosition &b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Puts the corners in order, so a drag up or to the left gives the same rectangle as one down or
// to the right. The arguments run minimum x, maximum x, minimum y, maximum y.
jovRect spanned(const jovPosition &a, const jovPosition &b)
{
    return jovRect(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
}

} // namespace

jovString Landscape::getMouseMode() const
{
    // A landscape forced to select ignores the mode that jovMouse holds for the whole program.
    return mForcedSelectMode ? jovString("select") : jovTools::jovMouse::getMode();
}

// Ends a press. With mPressed false, further drags and a release return at once, and the pending
// flag lets the next press start a drag and drop. The ruler's points are left alone, so a measured
// line stays until the next press.
void Landscape::resetDrag()
{
    mDragStart = kNoDrag;
    mDragPosition = kNoDrag;
    mPressed = false;
    mDragAndDropStartPending = true;
}

// ---------------------------------------------------------------------------
// press, drag, release

void Landscape::onMouseDown(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    clearEdgePoints();
    mPressed = true;
    mMouseDownPosition = p;
    mSpawnCount = 1;
    // Selections are kept in one landscape at a time: pressing here clears those of the landscape
    // pressed before. This happens in each mouse mode.
    if (sSelectedLandscape && sSelectedLandscape != this)
        sSelectedLandscape->clearSelections();
    sSelectedLandscape = this;
    mDragStart = p;
    mDragPosition = p;
    // Start and end coincide at first, and drawRuler skips a line shorter than one pixel, so the
    // old measurement disappears with the press.
    mRulerStart = p;
    mRulerEnd = p;
    // Looked up in each mode, not just for selecting, because the info, trash and custom tools
    // read it on release. Null when the press hit nobody.
    mClickedIndividual = getTopIndividualAtPoint(p);

    if (getMouseMode() == "select") {
        // A press forgets an earlier pick, as it sets the clicked individual anew.
        mClickedObject = UISpatialObject();
        // Given a point and a place for the result, this call serves as the hit test: it fills
        // mClickedObject if an environment object lies under the pointer.
        drawObjectEnvironments(&p, &mClickedObject);
        if (mClickedObject.object) {
            // The starting positions are kept for the whole drag, since onMouseDrag works out each
            // new place from the press and not from the previous step.
            mPressedObjectViewPosition = mClickedObject.viewPosition;
            mPressedObjectModelPosition = mClickedObject.modelPosition;
            mPressedObjectSite = mClickedObject.site;
        }
        // A press with control opens the individual for editing. Clearing mPressed makes the drag
        // and the release that follow do nothing.
        if (mClickedIndividual && control) {
            editIndividual(mClickedIndividual);
            mPressed = false;
        } else if (mClickedIndividual) {
            // Pressing an individual that is already selected keeps the whole selection, so the
            // group can be dragged together. An unselected one replaces the selection unless shift
            // is held. Without multiple selection the old one goes in either case.
            if (!mMultipleSelection || (!mClickedIndividual->mSelected && !shift))
                DeselectIndividualsInAllLandscapes();
            mClickedIndividual->mSelected = true;
            mDragAndDropStartPending = true;
        } else if (!mClickedObject.object && !shift) {
            // A press on empty ground drops the selection; with shift held it stays, so that a
            // rubber band can add to it.
            clearSelections();
        }
    }
    jovView::onMouseDown(p, shift, control, view);
    updateViewableNow();
}

void Landscape::onMouseDrag(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    if (!mPressed)
        return;
    const jovString mode = getMouseMode();
    ZylModel::VisibleModel *model = getModel();
    if (mode == "select") {
        // The first movement after pressing an individual starts the drag and drop instead of a
        // rubber band. The flag is cleared so that this happens once per press, and the early
        // return skips the candidate search.
        if (mDragAndDropStartPending && mClickedIndividual) {
            mDragStart = mDragPosition;
            mDragAndDropStartPending = false;
            startSelectionDrag();
            return;
        }
        if (mClickedObject.object && mCurrentConfig) {
            const float scale = mCurrentConfig->currentDrawScale;
            // Pixels moved since the press times units per pixel. With an object at model x 10,
            // pressed at 100 and dragged to 120 at scale 0.5, x becomes 10 + 20 * 0.5 = 20. For y
            // the difference is reversed because view y grows downwards. Measuring from the press
            // keeps rounding errors from adding up.
            const float x = mPressedObjectModelPosition.x + (p.x - mPressedObjectViewPosition.x) * scale;
            const float y = mPressedObjectModelPosition.y + (mPressedObjectViewPosition.y - p.y) * scale;
            const jovString siteName = mPressedObjectSite ? mPressedObjectSite->getName() : jovString();
            performAction(ActionText("movespatialobject")
                              .arg("id", mClickedObject.id)
                              .arg("x", jovString::stringFromFloat(x))
                              .arg("y", jovString::stringFromFloat(y))
                              .arg("site", siteName)
                              .arg("model", getModelId()));
            performAction("action=updatedosteppers");
        } else if (mMultipleSelection) {
            mDragPosition = p;
        }
    } else if (mode == "census") {
        if (mMultipleSelection)
            mDragPosition = p;
    } else if (mode == "trash" && mCanDeleteIndividuals) {
        if (mMultipleSelection)
            mDragPosition = p;
        // While the simulation runs the rectangle is kept at zero size, so calculateSelCandidates
        // takes the individual under the pointer: the tool works like an eraser. When it stands
        // still, a rectangle is drawn out.
        if (simulationRuns(model))
            mDragStart = mDragPosition;
    } else if (mode == "spawn") {
        if (mMultipleSelection)
            mDragPosition = p;
        // Counts without placing, so that the label beside the rectangle can show how many
        // individuals a release would create; populateSelectionRect leaves the number in
        // mSpawnCount.
        performAction(ActionText("populateselectionrect")
                          .arg("landscape", getViewId())
                          .words("*countonly=true")
                          .arg("startpt", mDragStart.toString(false))
                          .arg("endpt", mDragPosition.toString(false)));
    } else if (mode == "ruler") {
        mRulerEnd = p;
        // Shift holds the line to the axis with the larger movement: 30 across and 12 down gives a
        // level line, with the end's y set to the start's. Equal distances give an upright one.
        if (shift) {
            const int dx = int(std::fabs(mRulerStart.x - mRulerEnd.x));
            const int dy = int(std::fabs(mRulerStart.y - mRulerEnd.y));
            if (dx <= dy)
                mRulerEnd.x = mRulerStart.x;
            else
                mRulerEnd.y = mRulerStart.y;
        }
    } else if (mode == "custom") {
        if (mMultipleSelection)
            mDragPosition = p;
        // Unless the start is to be kept, it follows the pointer, so the custom tool acts on a
        // point and not on a rectangle.
        if (!mCustomEventsKeepDragStart)
            mDragStart = mDragPosition;
    } else if (mSelectionRectMode) {
        // Any other mode only stretches a rectangle if the landscape has selection rectangles
        // turned on.
        mDragPosition = p;
    }
    // Moving an environment object must not select the individuals it passes over.
    if (!mClickedObject.object)
        calculateSelCandidates();
    jovView::onMouseDrag(p, shift, control, view);
    updateViewableNow();
}

void Landscape::onMouseUp(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    // A press may already have been ended by a control press or by press and hold; its release
    // then has no effect.
    if (!mCurrentConfig || !mPressed)
        return;
    const jovString mode = getMouseMode();
    ZylModel::VisibleModel *model = getModel();
    // Must come before the branches, because deletion works on the selected individuals and the
    // candidates have to be among them by then. It is skipped when an individual was pressed in
    // select mode, as the press has already settled that selection.
    if (!(mode == "select" && mClickedIndividual))
        mergeSelCandidatesIntoSelIndivs();

    if (mode == "zoomin" || mode == "zoomout") {
        const char current = mCurrentConfig->currentScaleIndex;
        // A lower index is the closer view, so zooming in goes from index 2 to 1 and zooming out
        // from 2 to 3.
        const char wanted = char(mode == "zoomin" ? current - 1 : current + 1);
        // Converted before the scale changes, as the conversion uses the present view rectangle.
        // The clicked place then becomes the centre, as far as the focus bounds allow.
        const jovPosition modelPoint = convertToModel(p);
        setDrawScale(wanted, &modelPoint, Qt::AnchorHorizontalCenter, Qt::AnchorVerticalCenter);
    } else if (mode == "census") {
        ZylModel::Species *species = nullptr;
        const int count = performCensus(p, species);
        if (count > 0) {
            // The simulation is stopped so that the population does not change while its count is
            // being looked at.
            if (VornikApp::app && model)
                VornikApp::app->stopSimulation(model);
            // The alert is only a fallback: it needs control held, a species, and no information
            // view to show. A census of 0 does nothing at all.
            if (!createInfoView(mMouseDownPosition, "Census") && control && species)
                jovTools::jovPrompt::alert(jovString("Population of ") + species->getName() + ": "
                                               + jovString::stringFromInt(count),
                                           jovString("Census"));
        }
    } else if (mode == "info") {
        const jovString name = mClickedIndividual ? mClickedIndividual->mSpeciesName : jovString();
        // Without an information view the editor opens instead; if no individual was pressed,
        // editIndividual returns without doing anything.
        if (!createInfoView(p, name))
            editIndividual(mClickedIndividual);
    } else if (mode == "trash") {
        if (mCanDeleteIndividuals) {
            // A release less than one pixel from the press is a plain click and marks the pressed
            // individual for deletion. After a longer drag only the selection made by dragging
            // counts.
            if (mClickedIndividual && squaredDistance(p, mMouseDownPosition) < 1.0f)
                mClickedIndividual->mSelected = true;
            // Forgotten before the deletion runs, because the pointer would otherwise outlive the
            // individual it names.
            mClickedIndividual = nullptr;
            performAction(ActionText("deleteselectedindividuals").arg("landscape", getViewId()));
        }
    } else if (mode == "spawn") {
        // The same action as during the drag but without the count only word, so this time
        // individuals are created. Both points have to be read before resetDrag replaces them.
        performAction(ActionText("populateselectionrect")
                          .arg("landscape", getViewId())
                          .arg("startpt", mDragStart.toString(false))
                          .arg("endpt", mDragPosition.toString(false)));
        performAction(ActionText("broadcastmessage").words("*eventid=PopulationEvent").arg("model", getModelId()));
    } else if (mode == "sitetraitsampler") {
        const jovPosition modelPoint = convertToModel(p);
        performAction(ActionText("samplesitetrait")
                          .arg("site", getCurSiteName())
                          .arg("x", jovString::stringFromFloat(modelPoint.x))
                          .arg("y", jovString::stringFromFloat(modelPoint.y)));
    } else if (mode == "area") {
        // Sends whole view pixels, unlike the trait sampler above, which sends model units;
        // measureEnvironment does its own conversion to model units.
        performAction(ActionText("measurelandscapearea")
                          .arg("x", jovString::stringFromInt(int(p.x)))
                          .arg("y", jovString::stringFromInt(int(p.y)))
                          .arg("landscape", getViewId()));
    } else if (mode == "edge") {
        performAction(ActionText("measurelandscapeedge")
                          .arg("landscape", getViewId())
                          .arg("x", jovString::stringFromInt(int(p.x)))
                          .arg("y", jovString::stringFromInt(int(p.y))));
    } else if (mode == "copyprint") {
        if (control)
            printViewable();
        else
            copyView();
    } else if (mode == "custom") {
        // Needs a pressed individual, and a running simulation too unless the landscape waives
        // that. The selection is cleared afterwards whether or not the events ran.
        if (mClickedIndividual && (simulationRuns(model) || !mCustomEventsNeedRunningModel))
            performAction(ActionText("landscapecustomevents").arg("landscape", getViewId()));
        DeselectIndividualsInAllLandscapes();
    }
    // Kept after all the branches, which still read the drag's start and position.
    resetDrag();
    jovView::onMouseUp(p, shift, control, view);
    updateViewable();
}

void Landscape::onDoubleClick(jovPosition, bool, bool, jovTools::jovView *)
{
    if (getMouseMode() == "select")
        editIndividual(mClickedIndividual);
}

void Landscape::onPressAndHold(jovPosition p, jovTools::jovView *view)
{
    // Holding an individual shows its information and ends the press, so letting go afterwards
    // does not also run the current tool.
    if (mClickedIndividual) {
        mPressed = false;
        createInfoView(p, mClickedIndividual->mSpeciesName);
    }
    jovView::onPressAndHold(p, view);
}

void Landscape::setMouseDataHolders(jovPosition p, int kind, bool shift, bool control)
{
    jovView::setMouseDataHolders(p, kind, shift, control);
    const jovRect rect = getRect();
    // During a drag the pointer can leave the widget. It is fitted to a rectangle starting at 0,
    // because p is relative to the view while getRect may have an offset.
    jovPosition inside = p;
    inside.fitWithinRect(jovRect(0.0f, rect.width(), 0.0f, rect.height()));
    const jovPosition modelPoint = convertToModel(inside);
    const jovString x = jovString::stringFromFloat(modelPoint.x);
    const jovString y = jovString::stringFromFloat(modelPoint.y);
    jovTools::jovDataHolder::setDataHolderValue("MouseModelX", x);
    jovTools::jovDataHolder::setDataHolderValue("MouseModelY", y);
    // The press and release holders change only on their own event, so a page can compare where a
    // drag began and ended while MouseModelX and MouseModelY follow each call.
    if (kind == MouseRelease) {
        jovTools::jovDataHolder::setDataHolderValue("MouseUpModelX", x);
        jovTools::jovDataHolder::setDataHolderValue("MouseUpModelY", y);
    } else if (kind == MousePress) {
        jovTools::jovDataHolder::setDataHolderValue("MouseDownModelX", x);
        jovTools::jovDataHolder::setDataHolderValue("MouseDownModelY", y);
        // A page may have named the site (changesitename, a model file it
        // wrote): its name is held as a page's text.
        if (mCurrentConfig)
            jovTools::jovDataHolder::setPageTextValue("MouseDownSite", getCurSiteName());
    }
}

// ---------------------------------------------------------------------------
// the rubber band

void Landscape::calculateSelCandidates()
{
    // Only these modes turn a rectangle into a selection; in the others the candidate flags are
    // left as they are.
    const jovString mode = getMouseMode();
    if (!(mode == "select" || (mode == "trash" && mCanDeleteIndividuals) || mode == "custom"))
        return;
    if (!mCurrentConfig || !mCurrentConfig->modelSite)
        return;
    // A drag under 3 pixels is treated as a click: (2, 2) gives 8 and picks the top individual,
    // (3, 0) gives 9 and counts as a rectangle. All flags are cleared first, so at most that one
    // individual is a candidate.
    if (squaredDistance(mDragStart, mDragPosition) < 9.0f) {
        for (UIIndividual *individual : mIndividuals)
            individual->mSelectionCandidate = false;
        if (UIIndividual *top = getTopIndividualAtPoint(mDragStart))
            top->mSelectionCandidate = true;
        return;
    }
    // individualInSelRect for each, with what is the same for all taken once.
    const char scale = mCurrentConfig->currentScaleIndex;
    const unsigned long generation = DrawTool::getDrawTool()->getStoreGeneration();
    const float halfW = std::fabs(mDragPosition.x - mDragStart.x) / 2.0f;
    const float halfH = std::fabs(mDragPosition.y - mDragStart.y) / 2.0f;
    const float cx = (mDragPosition.x + mDragStart.x) / 2.0f;
    const float cy = (mDragPosition.y + mDragStart.y) / 2.0f;
    jovPosition size;
    for (UIIndividual *individual : mIndividuals) {
        // Picture and rectangle overlap when their centres are closer on both axes than half their
        // sizes together. With a rectangle from x 100 to 140 and a picture 10 wide, the limit is
        // 25: a centre at 144 is taken, one at 145 is not. An individual without a picture size is
        // never a candidate.
        individual->mSelectionCandidate = individual->getPictureSize(scale, generation, &size)
                                          && std::fabs(individual->mViewPosition.x - cx) < halfW + size.x / 2.0f
                                          && std::fabs(individual->mViewPosition.y - cy) < halfH + size.y / 2.0f;
    }
}

// The same overlap test as in calculateSelCandidates for a single individual. A change to one has
// to be made in the other, or the two will disagree at the edges.
bool Landscape::individualInSelRect(UIIndividual *individual)
{
    if (!individual || !mCurrentConfig)
        return false;
    jovPosition size;
    if (!individual->getPictureSize(mCurrentConfig->currentScaleIndex, &size))
        return false;
    const float rw = std::fabs(mDragPosition.x - mDragStart.x);
    const float rh = std::fabs(mDragPosition.y - mDragStart.y);
    const float cx = (mDragPosition.x + mDragStart.x) / 2.0f;
    const float cy = (mDragPosition.y + mDragStart.y) / 2.0f;
    return std::fabs(individual->mViewPosition.x - cx) < rw / 2.0f + size.x / 2.0f
           && std::fabs(individual->mViewPosition.y - cy) < rh / 2.0f + size.y / 2.0f;
}

// Candidates are added to the selection, nobody is taken out of it. The flags are cleared so that
// a later release cannot select the same individuals again.
void Landscape::mergeSelCandidatesIntoSelIndivs()
{
    for (UIIndividual *individual : mIndividuals) {
        if (individual->mSelectionCandidate)
            individual->mSelected = true;
        individual->mSelectionCandidate = false;
    }
}

// ---------------------------------------------------------------------------
// the operations the tools' actions come back to

int Landscape::populateSelectionRect(const jovPosition &start, const jovPosition &end, bool countOnly)
{
    ZylModel::VisibleModel *model = getModel();
    if (!model)
        return 0;
    // Individuals must not be added in the middle of a model step, so this returns before anything
    // has been changed.
    if (model->isProcessingStep())
        return 2;
    ZylModel::Species *species = model->getSpecies(sSpawnSpecies);
    ZylModel::SimulationSite *site = shownSimulationSite();
    // A start beyond 9999 is the mark left by resetDrag, meaning that no drag took place.
    if (!species || start.x > 9999.0f || !site || !mCurrentConfig)
        return 0;
    clearSelections();
    const jovRect rect = spanned(start, end);
    if (sSpawnExterminateFirst && mCanDeleteIndividuals)
        site->deleteIndividualsInRect(convertToModel(rect), nullptr, model);

    float cellW = 0.0f;
    float cellH = 0.0f;
    const auto spacing = mSpawnSpacing.find(species);
    if (spacing != mSpawnSpacing.end()) {
        const jovRect modelRect = convertToModel(rect);
        // Spacing is given in model units and turned into pixels. If 200 pixels cover 50 units, a
        // spacing of 5 becomes 5 * 200 / 50 = 20 pixels, which makes 10 columns. An empty
        // rectangle gives 0 instead of a division by zero.
        cellW = modelRect.width() > 0.0f ? spacing->second * rect.width() / modelRect.width() : 0.0f;
        cellH = modelRect.height() > 0.0f ? spacing->second * rect.height() / modelRect.height() : 0.0f;
    } else {
        // Without a set spacing the cells take the size of the species' picture at the current
        // scale, so neighbours stand side by side.
        DrawTool *tool = DrawTool::getDrawTool();
        const jovPosition size =
            tool->getImageSize(tool->getSpeciesImageName(species, false, mCurrentConfig->currentScaleIndex));
        cellW = size.x;
        cellH = size.y;
    }
    // Only whole cells count: 50 pixels with cells of 20 make 2 columns and leave 10 pixels
    // unused. A cell without size gives none, which leads to the single placement below.
    const int columns = cellW > 0.0f ? int(rect.width() / cellW) : 0;
    const int rows = cellH > 0.0f ? int(rect.height() / cellH) : 0;
    const jovRect bounds = site->getLandscapeBounds();
    const auto inBounds = [&bounds](const jovPosition &point) {
        return point.x >= bounds.minPoint.x && point.x <= bounds.maxPoint.x && point.y >= bounds.minPoint.y
               && point.y <= bounds.maxPoint.y;
    };
    // Returns 1 for a place that was filled, or in counting mode could be tried, and 0 outside the
    // site or when no individual was created. The sum is therefore the number really placed.
    const auto place = [&](jovPosition point) {
        if (!inBounds(point))
            return 0;
        if (countOnly)
            return 1;
        return site->createIndividual(species, point, false) ? 1 : 0;
    };
    int count = 0;
    // A rectangle too small for one cell, such as a plain click, still places one individual, at
    // the point where the drag ended.
    if (columns * rows < 1) {
        count = place(convertToModel(end));
    } else {
        for (int i = 0; i < columns; ++i) {
            // Adding a half puts each individual in the middle of its cell: with cells of 20
            // pixels the first stands 10 in from the edge, the second 30.
            for (int j = 0; j < rows; ++j)
                count += place(convertToModel(jovPosition(rect.minPoint.x + cellW * (float(i) + 0.5f),
                                                          rect.minPoint.y + cellH * (float(j) + 0.5f))));
        }
    }
    // drawDragRect prints this number in the label beside the rectangle.
    mSpawnCount = count;
    jovTools::Broadcaster::Broadcast("IndividualListChanged", getModelId());
    return count;
}

// Appends one entry per discrete environment to each list, so the three stay in step by index.
// Without a model or a shown site they are left as they came. Widths and heights lose their
// fractions.
void Landscape::measureEnvironment(const jovPosition &point, std::vector<int> &widths, std::vector<int> &heights,
                                   std::vector<jovString> &states)
{
    ZylModel::VisibleModel *model = getModel();
    ZylModel::SimulationSite *site = shownSimulationSite();
    if (!model || !site)
        return;
    const jovPosition modelPoint = convertToModel(point);
    // The site names no state where it has no grid: the name read last stays.
    jovString state;
    for (ZylModel::Environment *environment : model->getAllEnvironments()) {
        auto *discrete = dynamic_cast<ZylModel::DiscreteEnvironment *>(environment);
        if (!discrete)
            continue; // only discrete environments have contiguous areas
        float width = 0.0f;
        float height = 0.0f;
        site->getExtentOfContiguousArea(discrete, modelPoint.x, modelPoint.y, width, height, state);
        widths.push_back(int(width));
        heights.push_back(int(height));
        states.push_back(state);
    }
}

// Returns 0 when the window was shown, 1 when there is no individual, neither given nor clicked,
// and 2 while a model step is being processed. With 2 the selection has already changed, although
// no window opens.
int Landscape::editIndividual(UIIndividual *individual)
{
    if (!individual)
        individual = mClickedIndividual;
    if (!individual)
        return 1;
    DeselectIndividualsInAllLandscapes();
    // The individual is marked as selected only if its picture has a width, judged by the scale at
    // which it was last drawn.
    if (const UIIndividual::ImageNames *names = individual->getImageNames(individual->mLastDrawnScale, true)) {
        if (!names->empty() && DrawTool::getDrawTool()->getImageSize(names->front()).x > 0.0f)
            individual->mSelected = true;
    }
    ZylModel::VisibleModel *model = getModel();
    if (model && model->isProcessingStep())
        return 2;
    // Model position to view to screen, so the window is given the place of the individual.
    const jovPosition screen = clientToScreen(convertToClient(individual->mModelPosition));
    ModelCommandViews::instance()->showIndividualInfoWindow(individual->mIndividual, model, shownSimulationSite(),
                                                            screen);
    updateViewable();
    return 0;
}

// ---------------------------------------------------------------------------
// the drag rectangle and the ruler

void Landscape::drawDragRect()
{
    // Covers both a press that has not moved and the state after resetDrag, where both points hold
    // the same mark.
    if (mDragStart == mDragPosition)
        return;
    const jovString mode = getMouseMode();
    // Spawning draws its rectangle in any case, and selecting does so when multiple selection is
    // on. Trash also needs permission to delete for that. Failing these, mSelectionRectMode allows
    // the rectangle in any mode.
    const bool draws = (mode == "select" && mMultipleSelection) || mode == "spawn"
                       || (mode == "trash" && ((mCanDeleteIndividuals && mMultipleSelection) || mSelectionRectMode))
                       || (mode != "spawn" && mode != "trash" && !(mode == "select" && mMultipleSelection)
                           && mSelectionRectMode);
    jovTools::jovGraphicsTool *tool = DrawTool::getDrawTool();
    if (!draws || !tool)
        return;
    const jovRect rect = spanned(mDragStart, mDragPosition);
    const jovColor previous = tool->setForeground(mSpawn.outlineColor);
    tool->setThickness(float(mSpawn.outlineThickness));
    tool->drawRect(rect, 0.0f);
    // Less than one pixel of movement draws no count, so a click does not flash a label.
    if (mode == "spawn" && squaredDistance(mDragStart, mDragPosition) >= 1.0f) {
        const jovString text = jovString::stringFromInt(mSpawnCount);
        const jovPosition size = tool->getTextSize(text, mSpawn.labelFont);
        const float t = float(mSpawn.labelOutlineThickness);
        // The label sits on the upper left corner of the rectangle, with 10 pixels of room and the
        // outline on both sides added to the text. Text of 20 by 12 with an outline of 1 gives 32
        // by 24. Near the view's border the next call brings it back inside.
        jovRect label(rect.minPoint.x, rect.minPoint.x + size.x + 2.0f * t + 10.0f,
                      rect.minPoint.y - size.y - 2.0f * t - 10.0f, rect.minPoint.y);
        fitRectWithinView(&label);
        tool->setForeground(mSpawn.labelBackgroundColor);
        tool->fillRect(label, 0.0f);
        tool->setForeground(mSpawn.labelOutlineColor);
        tool->setThickness(t);
        tool->drawRect(label, 0.0f);
        const jovRect inner(label.minPoint.x + t, label.maxPoint.x - t, label.minPoint.y + t, label.maxPoint.y - t);
        tool->drawText(text, jovPosition((inner.minPoint.x + inner.maxPoint.x) / 2.0f,
                                         (inner.minPoint.y + inner.maxPoint.y) / 2.0f),
                       mSpawn.labelFont);
    }
    // Put back once for the whole method, since outline, label and border each set a colour of
    // their own.
    tool->setForeground(previous);
}

// Centred on the line's end and placed beyond it, so that it does not cover the line. Text of 40
// by 14 gives 58 by 24; with the end at (100, 80) the left is 71 and the top is 85 for a line
// drawn downwards, or 80 - 24 - 5 = 51 for one drawn upwards.
jovRect Landscape::rulerLabelRect(const jovPosition &textSize) const
{
    const int width = int(textSize.x + 18.0f);
    const int height = int(textSize.y + 10.0f);
    const float left = mRulerEnd.x - float(width / 2);
    const float top = mRulerEnd.y > mRulerStart.y ? mRulerEnd.y + 5.0f : mRulerEnd.y - float(height) - 5.0f;
    return jovRect(left, left + float(width), top, top + float(height));
}

void Landscape::drawRuler()
{
    if (getMouseMode() != "ruler" || squaredDistance(mRulerStart, mRulerEnd) < 1.0f)
        return;
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool)
        return;
    const jovColor previous = tool->setForeground(mRuler.lineColor);
    tool->setThickness(float(mRuler.lineThickness));
    tool->drawLine(mRulerStart, mRulerEnd);
    // The line is drawn in pixels but measured between the converted points, so the length is in
    // model units and does not depend on the zoom.
    const jovPosition a = convertToModel(mRulerStart);
    const jovPosition b = convertToModel(mRulerEnd);
    const float length = std::sqrt(squaredDistance(a, b));
    // Rounded to the set number of significant figures; a unit is added only if one is configured,
    // so no stray space is left behind.
    jovString text = jovSigFig(length, mRuler.sigFigs);
    if (!mRuler.units.IsEmpty())
        text += jovString(" ") + mRuler.units;
    jovRect label = rulerLabelRect(tool->getTextSize(text, mRuler.labelFont));
    // Close to the border the label may be moved over the line, which is why it is filled and
    // drawn after it.
    fitRectWithinView(&label);
    tool->setForeground(mRuler.labelFillColor);
    tool->fillRect(label, 0.0f);
    tool->setForeground(mRuler.labelBorderColor);
    tool->setThickness(float(mRuler.labelBorderThickness));
    tool->drawRect(label, 0.0f);
    const jovColor red(1.0f, 0.0f, 0.0f, 1.0f);
    // The text colour is passed with the call, so it does not depend on the foreground set for the
    // border.
    tool->drawText(text,
                   jovPosition((label.minPoint.x + label.maxPoint.x) / 2.0f, (label.minPoint.y + label.maxPoint.y) / 2.0f),
                   mRuler.labelFont, jovTools::jovAlignCenter, jovTools::jovAlignCenter, false, &red);
    tool->setForeground(previous);
}

} // namespace vornik
