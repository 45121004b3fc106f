/*
 * Keeps a board of pasted pictures and lets the user join them into trees. A drop passes from
 * onDragEnter() and onDragMove() to onDrop(), which builds a picture, wraps it in a smart image
 * and adds a node for it. In tree mode the mouse handlers share mFirstSkin, mSecondSkin and
 * mBranchEnd: press picks the first picture, drag looks for a second, release creates the
 * junction, and draw() previews the branch meanwhile. Outside tree mode the mouse events go
 * straight to the base view. A reset clears the two skin pointers before it deletes the nodes.
 */
#include "ui/timeviews/Notebook.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/values/jovNode.h"
#include "model/core/Individual.h"
#include "model/core/Species.h"
#include "ui/landscape/DragSource.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/UIIndividual.h"

#include <QImage>

#include <memory>

namespace vornik {

using jovTools::jovNode;
using jovTools::jovNodeSkin;
using jovTools::jovPosition;
using jovTools::jovSmartImage;
using jovTools::jovString;
using jovTools::jovXMLElement;

Notebook::Notebook(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovXMLElement *element)
    : jovNodeView(parent, tool, nullptr), ModelUser(nullptr), AbstractInterfacePanel(this, nullptr)
{
    addViewableType("Notebook");
    addViewableType("InfoViewParent");
    branchDrop = 15;
    // The base constructors got a null element, so all configuration happens in this one call. It
    // comes before the listeners because the reset listener is registered under getModelId().
    Notebook::configureWithXML(element);
    Listener::registerListener("SimulationReset", this, getModelId());
    Listener::registerListener("MouseDownOnLabel", this, "ALL_MODELS");
    for (const char *option : {"Paste", "Create Note", "Create Text Label"})
        addContextMenuOption(option, nullptr);
}

Notebook::~Notebook()
{
    deleteNodes();
}

void Notebook::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovNodeView::configureWithXML(element);
    ModelUser::configureWithXML(element);
    AbstractInterfacePanel::configureWithXML(element);
}

jovString Notebook::getViewableSaveType()
{
    return "Notebook";
}

void Notebook::listen(ListenerEvent event, void *source)
{
    jovNodeView::listen(event, source);
    if (event.isEvent("simulationreset")) {
        // A reset can arrive in the middle of a branch drag. With both pointers cleared before the
        // nodes go, draw() and onMouseUp() have no stale skin to follow.
        mFirstSkin = mSecondSkin = nullptr;
        deleteNodes();
        clearLines();
        restoreSmartImages();
        updateViewable();
    } else if (event.isEvent("mousedownonlabel")) {
        stackLabels(nullptr);
    }
}

void Notebook::onRightMouseDown(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    setClickDragPosition(p);
    jovNodeView::onRightMouseDown(p, shift, control, view);
}

bool Notebook::dragIsIndividual() const
{
    return DragSource::sDragSource && DragSource::sDragSource->getDragDataType() == "individual";
}

bool Notebook::onDragEnter()
{
    return dragIsIndividual();
}

bool Notebook::onDragMove(jovPosition &)
{
    return dragIsIndividual();
}

bool Notebook::onDrop(jovPosition &p)
{
    // The shared drag source is read once and cleared at once, so from here on the local pointer
    // is used and dragIsIndividual() would return false.
    DragSource *source = DragSource::sDragSource;
    DragSource::sDragSource = nullptr; // no other view takes this drop
    if (!source || !(source->getDragDataType() == "individual"))
        return false;
    // The source's copies of its drawn individuals are ours.
    std::vector<std::unique_ptr<UIIndividual>> dragged;
    // Ownership of the copies is taken before their number is checked, so an early return frees
    // them too. Two dragged individuals, for instance, are both released and nothing is pasted.
    for (UIIndividual *copy : source->getDragIndividuals())
        dragged.emplace_back(copy);
    if (dragged.size() != 1 || !dragged.front() || !dragged.front()->mIndividual)
        return false;
    UIIndividual *individual = dragged.front().get();
    ZylModel::Species *species = individual->mIndividual->getSpecies();
    const jovString speciesName = species ? species->getName() : jovString();
    const jovString site = source->getDragSourceSite();
    auto *drawTool = dynamic_cast<DrawTool *>(getDrawTool());
    if (!drawTool)
        return false;

    individual->cacheImageNamesForIndex('9');
    // The combined picture belongs to this function until addImage() receives it, which is why the
    // tag loop may delete and replace it.
    QImage *picture = drawTool->getCombinedImage(individual, '9');
    if (!picture)
        return false;
    // The first tag that exists; a "behind" tag is copied so that the
    // stored tag stays as it is.
    const jovString speciesTag = site + "-" + speciesName + "-tag";
    const jovString allTag = site + "-AllSpecies-tag";
    jovString text = site;
    bool tagged = false;
    // The species tag is tried before the one for all species, and within each the plain tag
    // before the "-behind" one. If a plain tag exists but its merge fails, its "-behind" form is
    // not tried; the loop goes on to the next tag.
    for (const jovString &tag : {speciesTag, allTag}) {
        if (QImage *over = drawTool->getImage(tag)) {
            tagged = jovTools::jovGraphicsTool::mergeImages(picture, over);
        } else if (QImage *behind = drawTool->getImage(tag + "-behind")) {
            // Here the merge target is the backdrop, so on success it becomes the picture and the
            // old picture is freed. On failure the backdrop is freed and the picture stays as it
            // was.
            QImage *backdrop = jovTools::jovGraphicsTool::createNewImage(behind);
            tagged = jovTools::jovGraphicsTool::mergeImages(backdrop, picture);
            if (tagged) {
                delete picture;
                picture = backdrop;
            } else {
                delete backdrop;
            }
        }
        if (tagged)
            break;
    }
    if (tagged)
        text = jovString();

    auto *image = new jovSmartImage(this, jovSmartImage::getUniqueId(), false);
    applySmartImageTemplateTo(image, speciesName);
    const jovString caption = getShowNodeLabels() ? text : jovString();
    image->textPlacement = jovSmartImage::TextBelow;
    image->fontName = getFontName();
    image->addImage(jovString(), caption, picture);
    image->dragMode = jovSmartImage::DragFree;
    image->vAlign = jovTools::jovAlignBottom;
    image->setPosition(p, false, false, false);
    image->startUserDrag(p);
    image->userDrag(p);

    // Node and image must point at each other: onMouseUp() goes from a skin to its node and joins
    // nothing when that link is null.
    auto *node = new jovNode();
    image->node = node;
    node->nodeSkin = image;
    addNode(node);
    updateViewable();
    return true;
}

bool Notebook::isTreeMode()
{
    return jovTools::jovMouse::getMode() == "tree";
}

void Notebook::onMouseDown(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    if (!isTreeMode()) {
        jovNodeView::onMouseDown(p, shift, control, view);
        return;
    }
    // A press on empty ground leaves mFirstSkin null, and the rest of the gesture then does
    // nothing.
    mFirstSkin = findNodeSkinAtPoint(p, true);
    mSecondSkin = nullptr;
    mBranchEnd = p;
    updateViewable();
}

void Notebook::onMouseDrag(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    if (!isTreeMode()) {
        jovNodeView::onMouseDrag(p, shift, control, view);
        return;
    }
    if (!mFirstSkin)
        return;
    // Searched afresh on each move, so leaving the second picture turns the preview back into a
    // single loose branch. mBranchEnd follows the mouse just while no picture is under it.
    mSecondSkin = findNodeSkinAtPoint(p, true);
    if (!mSecondSkin)
        mBranchEnd = p;
    updateViewable();
}

void Notebook::onMouseUp(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    if (!isTreeMode()) {
        jovNodeView::onMouseUp(p, shift, control, view);
        return;
    }
    // The release point plays no part in tree mode; the second picture is the one the last drag
    // found. A release over the first picture itself creates no junction.
    if (mFirstSkin && mSecondSkin && mFirstSkin != mSecondSkin && mFirstSkin->node && mSecondSkin->node) {
        jovNode *first = mFirstSkin->node;
        jovNode *second = mSecondSkin->node;
        auto *junction = new jovNode();
        addNode(junction);
        auto *image = new jovSmartImage(this, jovSmartImage::getUniqueId(), false);
        image->fontName = getFontName();
        image->addImage("JunctionNode", jovString(), nullptr);
        image->dragMode = jovSmartImage::DragFree;
        image->node = junction;
        junction->nodeSkin = image;
        const jovPosition at = getNewJunctionLocation(first, second);
        image->setPosition(at, false, false, false);
        first->setParentNode(junction);
        second->setParentNode(junction);
        // A junction below the bottom edge (or outside otherwise) is dragged
        // inside.
        const jovTools::jovRect client = getClientRect();
        if (!client.contains(at)) {
            jovPosition inside = at;
            // The upper limits stop one unit short of the far edge. With a client area from 0 to
            // 300 in y, a junction at 320 is dragged to 299.
            inside.x = std::min(std::max(inside.x, client.minPoint.x), client.maxPoint.x - 1.0f);
            inside.y = std::min(std::max(inside.y, client.minPoint.y), client.maxPoint.y - 1.0f);
            image->startUserDrag(at);
            image->userDrag(inside);
        }
    }
    mFirstSkin = mSecondSkin = nullptr;
    updateViewable();
}

void Notebook::draw()
{
    jovNodeView::draw();
    if (!mFirstSkin)
        return;
    // With one picture chosen, a single line runs to the loose end. With two, both lines meet
    // where the junction would be placed.
    if (!mSecondSkin) {
        drawBranch(mBranchEnd, mFirstSkin->getPosition());
        return;
    }
    const jovPosition junction = getNewJunctionLocation(mFirstSkin->getPosition(), mSecondSkin->getPosition());
    drawBranch(junction, mFirstSkin->getPosition());
    drawBranch(junction, mSecondSkin->getPosition());
}

} // namespace vornik
