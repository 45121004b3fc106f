// Dragging the landscape's selection: the drag picture, accepting and taking
// drops, and transplanting individuals to another site of the model.
#include "ui/landscape/Landscape.h"

#include "data/DoStepper.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "model/core/Individual.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/LandscapeSiteConfig.h"
#include "ui/landscape/UIIndividual.h"

#include <QImage>
#include <QPixmap>

namespace vornik {

using jovTools::jovPosition;
using jovTools::jovString;

// Hands over the model's individuals rather than their drawn proxies, as untyped pointers; the
// type word "individual" is what tells a drop target how to read them.
void Landscape::startSelectionDrag()
{
    std::vector<void *> individuals;
    for (UIIndividual *individual : getSelectedIndividuals())
        individuals.push_back(individual->mIndividual);
    initDrag(this, "individual", individuals);
}

// Paints the selected individuals on a transparent picture as large as the view. The result is an
// empty pixmap unless individuals are being dragged, a site is shown and the drag began on an
// individual.
QPixmap *Landscape::createDragPixmap()
{
    if (getDragDataType() != "individual" || !mCurrentConfig || !getTopIndividualAtPoint(mDragStart))
        return new QPixmap();
    // At least one pixel each way, since a QImage with a zero side is null and can't be painted
    // on.
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    DrawTool *tool = DrawTool::getDrawTool();
    if (tool->startDrawingToImage(&image)) {
        for (UIIndividual *individual : mIndividuals) {
            if (individual->mSelected)
                tool->drawIndividual(individual, mCurrentConfig->currentScaleIndex);
        }
        // Painting has to end before the image is converted. If it could not start, the picture
        // stays fully transparent.
        tool->endDrawingToImage(&image);
    }
    return new QPixmap(QPixmap::fromImage(image));
}

ZylModel::VisibleModel *Landscape::getDragModel()
{
    return getModel();
}

// Allocates new copies on each call and keeps no pointer to them, so deleting them falls to the
// caller.
std::vector<UIIndividual *> Landscape::getDragIndividuals()
{
    std::vector<UIIndividual *> copies;
    for (UIIndividual *individual : getSelectedIndividuals())
        copies.push_back(new UIIndividual(*individual));
    return copies;
}

// Accepts a drag of its own whatever its type, but one from another source only if it carries
// individuals.
bool Landscape::onDragEnter()
{
    if (!sDragSource)
        return false;
    return sDragSource == this || sDragSource->getDragDataType() == "individual";
}

// The position plays no part: the whole view takes the drop or none of it does.
bool Landscape::onDragMove(jovPosition &)
{
    return onDragEnter();
}

bool Landscape::onDrop(jovPosition &p)
{
    DragSource *source = sDragSource;
    // Cleared before the checks, so a refused drop ends the drag as well; the rest works from the
    // local copy.
    sDragSource = nullptr;
    if (!source)
        return false;
    if (source != this && source->getDragDataType() != "individual")
        return false;
    // Has to precede the move action, which names only a landscape and a distance, not the
    // individuals to move.
    mergeSelCandidatesIntoSelIndivs();
    const jovPosition point = convertToModel(p);
    if (source == this) {
        // Both ends are converted to model coordinates before subtracting, so the distance is in
        // model units: a drag from (40, 10) to (55, 4) sends deltax 15 and deltay -6.
        const jovPosition start = convertToModel(mDragStart);
        performAction(ActionText("moveselectedindividuals")
                          .arg("landscape", getViewId())
                          .arg("deltax", jovString::stringFromFloat(point.x - start.x))
                          .arg("deltay", jovString::stringFromFloat(point.y - start.y)));
        performAction("action=updatedosteppers");
    } else {
        // The action names the source landscape, whose selection is to move, and this view's site
        // as the target. A source that is no landscape gives an empty id.
        auto *from = dynamic_cast<Landscape *>(source);
        const jovString fromId = from ? from->getViewId() : jovString();
        performAction(ActionText("transplanttosite")
                          .arg("landscape", fromId)
                          .arg("tosite", getCurSiteName())
                          .arg("dropx", jovString::stringFromFloat(point.x))
                          .arg("dropy", jovString::stringFromFloat(point.y)));
    }
    onMouseUp(mDragPosition, false, false, this);
    updateViewable();
    return true;
}

// Moves the selection from the current site to the destination and, given a drop point, sets it
// down there in the same formation. The early checks return false with nothing moved; a minimum of
// 0 or less turns the count check off.
bool Landscape::transplantToSite(const jovString &destination, const jovPosition *drop, int minimum)
{
    ZylModel::VisibleModel *model = getModel();
    // Refused during a step, so that no individual changes site while the model is processing.
    if (!model || model->isProcessingStep())
        return false;
    ZylModel::TweakableSimulationData *data = model->getTweakableSimulationData();
    if (!data)
        return false;
    // Offsets are taken from the clicked individual. With it at (100, 50), a neighbour at (110,
    // 45) gets the offset (10, -5).
    const jovPosition anchor = mClickedIndividual ? mClickedIndividual->mModelPosition : jovPosition(0.0f, 0.0f);
    std::vector<ZylModel::Individual *> individuals;
    std::vector<jovPosition> offsets;
    for (UIIndividual *individual : getSelectedIndividuals()) {
        individuals.push_back(individual->mIndividual);
        offsets.push_back(jovPosition(individual->mModelPosition.x - anchor.x,
                                      individual->mModelPosition.y - anchor.y));
    }
    const jovString fromName = getCurSiteName();
    ZylModel::SimulationSite *from = data->getSimulationSite(fromName);
    ZylModel::SimulationSite *to = data->getSimulationSite(destination);
    if (minimum > 0 && int(individuals.size()) < minimum) {
        jovTools::Broadcaster::Broadcast("TransplantFailed", model->getModelName(),
                                         {{"FromSite", fromName}, {"ToSite", destination},
                                          {"Error:", "Not enough individuals"}});
        return false;
    }
    if (!from)
        return false;
    // Counts the individuals of every species on the source site; a species without a list there
    // adds nothing.
    size_t total = 0;
    for (ZylModel::Species *species : model->getAllSpecies()) {
        if (std::list<ZylModel::Individual *> *list = from->getIndividuals(species))
            total += list->size();
    }
    // Keeps the source site from being emptied unless that is allowed: with 5 individuals there, 4
    // may go but 5 may not. An empty selection on an empty site is refused too, as 0 >= 0.
    if (individuals.size() >= total && !mAllowTransplantLastIndiv)
        return false;

    // A destination that is no running site of the model refuses the move.
    const bool moved = to && data->transplantIndividuals(model, from, to, individuals);
    // The action service is optional, so it is tested before the outcome is reported through it.
    if (jovTools::jovViewable::services().performAction)
        jovTools::jovViewable::services().performAction(
            jovString("action=statusmessage*message=") + (moved ? "Transplant successful" : "Transplant failed"),
            nullptr);
    // The lists gathered above still hold the individuals and offsets, so the placement below
    // doesn't need the selection.
    clearSelections();
    if (drop && moved && mClickedIndividual) {
        for (size_t i = 0; i < individuals.size(); ++i) {
            // Dropped at (300, 200), the neighbour with offset (10, -5) lands at (310, 195).
            jovPosition placed(drop->x + offsets[i].x, drop->y + offsets[i].y);
            to->relocateIndividual(individuals[i], placed);
        }
    }
    jovTools::Broadcaster::Broadcast("Transplantation", getModelId(), {{"FromSite", fromName}, {"ToSite", destination}});
    DoStepper::UpdateDoSteppers(model, nullptr);
    return moved;
}

} // namespace vornik
