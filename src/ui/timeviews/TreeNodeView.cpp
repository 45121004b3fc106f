/*
 * Draws the model's tree against a vertical time axis, with leaf pictures spread across the width
 * and a scale at the left. updateDoStepper() is the main path: it fetches the root from the model,
 * creates images for nodes that have none, then either lays out the whole tree or just moves the
 * leaves to their new times. The nodes belong to the model, so the view holds plain pointers and
 * drops them in listen() and onNodeDeleted(). Marker nodes get a text label that registers itself
 * with the view, follows its node on a broadcast and removes itself when the node dies. The
 * mapping from time to height rests on mMinTime and mMaxTime, and the maximum grows as the run
 * gets longer. The last two functions add the views to the interface loader and take them out
 * again.
 */
#include "ui/timeviews/TreeNodeView.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/values/jovNode.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/VisibleModel.h"
#include "ui/landscape/UIIndividual.h"
#include "ui/timeviews/FossilRecordView.h"
#include "ui/timeviews/Notebook.h"
#include "ui/shell/InterfaceLoader.h"

#include <QImage>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <list>

namespace vornik {

using jovTools::jovNode;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovSmartImage;
using jovTools::jovString;
using jovTools::jovXMLElement;
using namespace jovTools::elementreading;

const char *const TreeNodeView::kLabelProperty = "TreeNodeLabelProperty";

namespace {

const char *const kEvents[] = {"SimulationReset", "SimulationLoaded", "IndividualEvent",
                               "DeselectNotebookIndividuals", "Transplantation", "SpeciesRemoved"};
// In lower case because the same string serves for registering, broadcasting and the isEvent()
// test, and the event tests here use lower-case names.
const char *const kLabelPositionsEvent = "updatetreenodelabelpositions";
// The name of the picture a leaf's image shows last, kept on the image.
const char *const kLeafPictureProperty = "TreeLeafPictureName";
// A leaf without a picture takes this width in the leaf layout.
constexpr int kImagelessLeafWidth = 50;

jovString orDefault(const jovString &name, const char *fallback)
{
    return name.IsEmpty() ? jovString(fallback) : name;
}

// One frame showing the named picture: the file of that name when there is
// one, else the name alone (the drawing tool's store may hold it).
void showPicture(jovSmartImage *image, const jovString &name)
{
    if (!image->loadImage(name, jovString(), jovString()))
        image->addImage(name, jovString(), nullptr);
}

} // namespace

// ---------------------------------------------------------------------------
// marker labels

TreeNodeLabel::TreeNodeLabel(TreeNodeView *view, jovNode *node)
    : jovSmartImage(view, jovSmartImage::getUniqueId(), false), mTreeView(view), mTreeNode(node)
{
    // The label sits one leader length to the right of its node, which leaves room for the line
    // that draw() adds.
    mOffset = jovPosition(float(view->getTreeStyle().traitLeaderLength), 0.0f);
    setDrawLayer(2);
    fontName = view->getFontName();
    // The node belongs to the model and may die before the label, so the label watches for its
    // destruction.
    if (node)
        QObject::connect(node, &QObject::destroyed, this, [this] { onTreeNodeDeleted(); });
    Listener::registerListener(kLabelPositionsEvent, this, view->getModelId());
    setProperty(TreeNodeView::kLabelProperty, 1);
    view->registerLabel(node, this);
}

TreeNodeLabel::~TreeNodeLabel()
{
    // The view pointer is null once onTreeNodeDeleted() has run, and then there is nothing left to
    // unregister.
    if (mTreeView)
        mTreeView->unregisterLabel(this);
}

void TreeNodeLabel::positionLabel()
{
    textPlacement = TextOnImage;
    hAlign = jovTools::jovAlignLeft;
    if (!mTreeView || !mTreeNode || !mTreeNode->nodeSkin)
        return;
    // The text is centred on the node's height, then pushed left if it would pass the right edge.
    // With the edge at 500, x at 460 and a width of 60, the excess is 460 + 60 + 2 - 500 = 22, so
    // x becomes 438 and the label ends at 498.
    jovPosition position = mTreeNode->nodeSkin->getPosition() + mOffset;
    position.y -= getTextSize().y / 2.0f;
    setPosition(position, false, false, false);
    const float right = mTreeView->getClientRect().maxPoint.x;
    const float excess = position.x + calcBoundRect().width() + 2.0f - right;
    if (excess >= 0.0f) {
        position.x -= float(int(excess));
        setPosition(position, false, false, false);
    }
}

jovRect TreeNodeLabel::paddedBounds()
{
    // The overlap test uses these larger boxes, so labels it separates keep their padding between
    // them.
    return calcBoundRect().addPad(margin);
}

void TreeNodeLabel::draw()
{
    jovSmartImage::draw();
    if (!mTreeView || !mTreeNode || !mTreeNode->nodeSkin)
        return;
    const jovTools::TreeStyle &style = mTreeView->getTreeStyle();
    if (style.traitLeaderThickness <= 0 || style.traitLeaderLength <= 0)
        return;
    jovTools::jovGraphicsTool *tool = mTreeView->getDrawTool();
    if (!tool)
        return;
    jovPosition start = getPosition();
    start.y += getTextSize().y / 2.0f;
    const jovPosition end = mTreeNode->nodeSkin->getPosition();
    // A height difference under 2 is flattened, so the leader runs level and not at a slight
    // slant.
    if (std::fabs(start.y - end.y) < 2.0f)
        start.y = end.y;
    // Moves the start from the text to outside the label's frame. With margin 3, border 1, leader
    // 1 and pad 3 the shift is 3 + 1 + 1 + 3 - 2 = 6.
    start.x -= float(margin + style.traitLabelBorderThickness + style.traitLeaderThickness
                     + style.traitLabelBorderPad - 2);
    // positionLabel() may have pushed the label left over its node; no room for a leader is left
    // then.
    if (start.x <= end.x)
        return;
    tool->setThickness(float(style.traitLeaderThickness));
    tool->setForeground(style.traitLeaderColor);
    tool->drawLine(start, end);
}

void TreeNodeLabel::listen(ListenerEvent event, void *)
{
    if (event.isEvent(kLabelPositionsEvent))
        positionLabel();
}

void TreeNodeLabel::onTreeNodeDeleted()
{
    // The node is already being destroyed, so its pointer is cleared and not followed. The view
    // pointer is cleared after its last use, which keeps the destructor from unregistering again.
    // Deletion is deferred because this runs inside the node's destroyed signal.
    mTreeNode = nullptr;
    if (mTreeView) {
        mTreeView->unregisterLabel(this);
        mTreeView->removeSmartImage(this);
        mTreeView = nullptr;
    }
    deleteLater();
}

// ---------------------------------------------------------------------------
// the view

TreeNodeView::TreeNodeView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovXMLElement *element)
    : jovNodeView(parent, tool, element), ModelUser(nullptr), DoStepper(this), AbstractInterfacePanel(this, nullptr)
{
    if (element) {
        ModelUser::configureWithXML(element);
        AbstractInterfacePanel::configureWithXML(element);
        DoStepper::configureWithXML(getViewId(), element);
    }
    if (jovXMLElement *threshold = firstChild(element, "ResizeThreshold"))
        mResizeThreshold = float(threshold->getFloatValue(false));
    if (jovXMLElement *bottomUp = firstChild(element, "BottomUp"))
        mBottomUp = bottomUp->getBoolValue(false);
    jovXMLElement *minTime = firstChild(element, "MinTime");
    jovXMLElement *maxTime = firstChild(element, "MaxTime");
    if (minTime)
        mConfiguredMinTime = float(minTime->getFloatValue(false));
    if (maxTime)
        mConfiguredMaxTime = float(maxTime->getFloatValue(false));
    // Without a range every time would divide by zero: say which view and
    // element is wrong, and draw no tree.
    jovString problem;
    if (!minTime)
        problem = "MinTime missing";
    else if (!maxTime)
        problem = "MaxTime missing";
    else if (!(mConfiguredMaxTime > mConfiguredMinTime))
        problem = "MaxTime not above MinTime";
    // This flag guards updateDoStepper(), calcYForTime() and drawTimeScale(), so a view with a bad
    // range still exists but shows neither tree nor scale.
    mRangeValid = problem.IsEmpty();
    if (!mRangeValid)
        jovTools::jovPrompt::alert(jovString("TreeView::configureWithXML Error: ") + problem,
                                   jovString("TreeView ") + getViewId() + ": " + problem);
    // The working range may be stretched by sizeTree(); the configured values stay untouched so
    // that a reset can restore them.
    mMinTime = mConfiguredMinTime;
    mMaxTime = mConfiguredMaxTime;
    mTreeRoot = nullptr;
    for (const char *event : kEvents)
        Listener::registerListener(event, this, getModelId());
    setTreeStyle(jovTools::TreeStyle(firstChild(element, "Style")));
    updateViewable();
}

TreeNodeView::~TreeNodeView()
{
    // The labels go with the view's images; they must not call back.
    for (auto &entry : mLabels)
        entry.second->detachView();
    std::map<jovNode *, TreeNodeLabel *> labels;
    labels.swap(mLabels);
}

void TreeNodeView::registerLabel(jovNode *node, TreeNodeLabel *label)
{
    // A second label for the same node replaces the first in the map. A label without a node is
    // not recorded.
    if (node)
        mLabels[node] = label;
}

void TreeNodeView::unregisterLabel(TreeNodeLabel *label)
{
    // Searches by label and not by node, because onTreeNodeDeleted() has cleared the label's node
    // pointer by the time it calls this. It also means that a replaced label cannot remove its
    // successor's entry.
    for (auto it = mLabels.begin(); it != mLabels.end(); ++it) {
        if (it->second == label) {
            mLabels.erase(it);
            return;
        }
    }
}

TreeNodeLabel *TreeNodeView::getLabelForNode(jovNode *node) const
{
    auto it = mLabels.find(node);
    return it == mLabels.end() ? nullptr : it->second;
}

int TreeNodeView::timestepOf(jovNode *node)
{
    // A node without the attribute counts as time 0.
    auto it = node->intAttributes.find("timestep");
    return it == node->intAttributes.end() ? 0 : it->second;
}

void TreeNodeView::placeImage(jovNode *node, jovPosition position)
{
    if (node && node->nodeSkin)
        node->nodeSkin->setPosition(position, false, false, true);
}

// ---------------------------------------------------------------------------
// refresh

void TreeNodeView::updateDoStepper()
{
    ZylModel::VisibleModel *model = getModel();
    if (!model || !mRangeValid)
        return;
    // While the model is in the middle of a step its tree is not read; the view just repaints what
    // it has.
    if (model->isProcessingStep()) {
        updateViewable();
        return;
    }
    jovNode *root = nullptr;
    // An exception while fetching the data is treated as having no tree, so mTreeRoot becomes null
    // and the refresh ends.
    try {
        if (ZylModel::TweakableSimulationData *data = model->getTweakableSimulationData())
            root = data->getTreeRoot();
    } catch (...) {
        root = nullptr;
    }
    mTreeRoot = root;
    if (!root)
        return;

    std::vector<jovNode *> all;
    // The position of the argument selects the kind of node collected: the first list takes the
    // leaves, the fourth the markers and the fifth all nodes.
    root->traverseNodeTree(nullptr, nullptr, nullptr, nullptr, &all);
    for (jovNode *node : all) {
        if (!node->nodeSkin)
            createNodeImage(node);
    }

    std::vector<jovNode *> leaves;
    root->traverseNodeTree(&leaves, nullptr, nullptr, nullptr, nullptr);
    const bool grew = sizeTree(leaves);
    // A full layout is needed when the time axis was stretched, when the number of leaves changed,
    // or when listen() asked for one.
    if (grew || leaves.size() != mLeafOrder.size() || mRelayoutPending) {
        // The first layout takes the leaves in traversal order. The order is sorted by x later,
        // when the leaf count differs or a move breaks it.
        if (mLeafOrder.empty())
            mLeafOrder = leaves;
        autoLayoutTree(root, leaves);
        mRelayoutPending = false;
    } else {
        // Otherwise the leaves change in height alone. Their x is kept, so a leaf the user has
        // dragged sideways stays where it was put.
        prepareLeavesToDraw(leaves);
        for (jovNode *leaf : leaves) {
            if (leaf->nodeSkin)
                placeImage(leaf, jovPosition(leaf->nodeSkin->getPosition().x, float(calcYForTime(float(timestepOf(leaf))))));
        }
    }
    updateViewable();
}

void TreeNodeView::redrawDoStepper()
{
    updateViewable();
}

void TreeNodeView::createNodeImage(jovNode *node)
{
    const jovTools::TreeStyle &style = getTreeStyle();
    auto *image = new jovSmartImage(this, jovSmartImage::getUniqueId(), false);
    image->fontName = getFontName();
    image->dragMode = jovSmartImage::DragHorizontal;
    image->deletable = false;
    image->node = node;
    node->nodeSkin = image;
    auto attribute = [node](const char *name) {
        auto it = node->floatAttributes.find(name);
        return it == node->floatAttributes.end() ? 0.0f : it->second;
    };
    // A first place from the node's stored attributes, 0 where one is missing. The marker and leaf
    // branches below may replace it, and a full layout does so later.
    placeImage(node, jovPosition(attribute("x"), attribute("y")));
    addNode(node);
    if (node->isMarkerNode()) {
        // A marker starts at the place of the node it leads to, if that one already has an image.
        // If not, it waits for positionMarkers().
        jovNode *below = node->getFirstNonMarkerChild();
        if (below && below->nodeSkin)
            placeImage(node, below->nodeSkin->getPosition());
        // The marker's x is derived from the node below it, so the user may not drag it as the
        // other images can be dragged.
        image->dragMode = jovSmartImage::DragNone;
        showPicture(image, orDefault(style.traitNodeImage, "MarkerNode"));
        // The constructor enters the label in mLabels, so the pointer need not be kept here.
        auto *label = new TreeNodeLabel(this, node);
        auto text = node->stringAttributes.find("label");
        label->addImage(jovString(), text == node->stringAttributes.end() ? jovString() : text->second, nullptr);
        label->positionLabel();
        label->fillColor = style.traitLabelBackgroundColor;
        label->outlineColor = style.traitLabelBorderColor;
        label->outlineThickness = style.traitLabelBorderThickness;
        label->cornerRadius = style.traitLabelBorderRound;
        label->margin = style.traitLabelBorderPad;
        label->fontName = style.traitLabelFont.IsEmpty() ? getFontName() : style.traitLabelFont;
        fixOverlappingMarkerLabels();
    } else if (node->isJunctionNode()) {
        showPicture(image, orDefault(style.junctionNodeImage, "JunctionNode"));
    } else if (node->isRootNode() && !node->isLeafNode()) {
        showPicture(image, orDefault(style.rootNodeImage, "RootNode"));
    } else {
        // What remains are leaves, including a root that has no children yet. No picture is set
        // here; prepareLeavesToDraw() adds it. The leaf starts at its parent's place, so a new
        // branch grows out of the old one.
        image->vAlign = jovTools::jovAlignBottom;
        image->fontName = style.siteLabelFont.IsEmpty() ? getFontName() : style.siteLabelFont;
        if (node->parentNode && node->parentNode->nodeSkin)
            placeImage(node, node->parentNode->nodeSkin->getPosition());
    }
}

// ---------------------------------------------------------------------------
// layout

bool TreeNodeView::sizeTree(const std::vector<jovNode *> &leaves)
{
    if (leaves.empty())
        return false;
    // The first leaf's time stands for the present. With a range of 0 to 1000 and a threshold of
    // 0.9, time 901 stretches the maximum to 1500. It grows by one such step per call, and
    // returning true forces a full layout because the heights of all times change.
    const float t = float(timestepOf(leaves.front()));
    if (t > mResizeThreshold * mMaxTime) {
        mMaxTime = mMinTime + (mMaxTime - mMinTime) * 1.5f;
        return true;
    }
    return false;
}

int TreeNodeView::calcYForTime(float time)
{
    if (!mRangeValid || !(mMaxTime > mMinTime))
        return 0;
    // With a range of 0 to 1000 and a height of 500, time 250 gives f = 0.25, so y is 125, or 375
    // when time runs from the bottom up. Negative times count as 0. Times above the maximum are
    // not clamped and land outside the view.
    const double f = (double(std::max(time, 0.0f)) - mMinTime) / (double(mMaxTime) - mMinTime);
    const double h = double(int(getClientRect().height()));
    const double y = mBottomUp ? h * (1.0 - f) : f * h;
    return int(y);
}

void TreeNodeView::autoLayoutTree(jovNode *root, const std::vector<jovNode *> &leaves)
{
    if (leaves.empty())
        return;
    // The order of these steps matters. Pictures come first because positionLeaves() reads their
    // widths, junctions need the final x of their leaves, and markers copy the x of the node below
    // them.
    prepareLeavesToDraw(leaves);
    // With an unchanged count the stored order is used as it is. Otherwise the order is rebuilt
    // from the current x positions, so leaves already on screen keep their order from left to
    // right.
    if (leaves.size() != mLeafOrder.size())
        mLeafOrder = getLeavesInVisualOrder(leaves);
    positionLeaves(mLeafOrder);
    positionRootsAndJunctions(root);
    positionMarkers(root);
}

std::vector<jovNode *> TreeNodeView::getLeavesInVisualOrder(const std::vector<jovNode *> &leaves)
{
    auto xOf = [](jovNode *leaf) { return leaf->nodeSkin ? leaf->nodeSkin->getPosition().x : 0.0f; };
    std::vector<jovNode *> order;
    for (jovNode *leaf : leaves) {
        // Each leaf goes before the first one strictly to its right, so leaves at the same x keep
        // their incoming order: 30, 10, 30 becomes 10, 30, 30 with the first 30 still ahead. A
        // leaf without an image counts as x = 0.
        auto at = std::find_if(order.begin(), order.end(), [&](jovNode *placed) { return xOf(placed) > xOf(leaf); });
        order.insert(at, leaf);
    }
    return order;
}

void TreeNodeView::positionLeaves(std::vector<jovNode *> leaves)
{
    // The list comes by value because autoLayoutTree() passes mLeafOrder, which onNodeMoved() may
    // reassign.
    if (leaves.empty())
        return;
    const int width = int(getClientRect().width());
    std::vector<int> widths;
    int total = 0;
    for (jovNode *leaf : leaves) {
        int w = kImagelessLeafWidth;
        if (auto *image = dynamic_cast<jovSmartImage *>(leaf->nodeSkin))
            w = int(image->getImageSize().x);
        widths.push_back(w);
        total += w;
    }
    // The spare width is shared as equal gaps between the pictures and at both ends. For a width
    // of 600 and pictures of 100, 50 and 150, the gap is 300 / 4 = 75 and the centres fall at 125,
    // 275 and 450. If the pictures are wider than the view, the gap turns negative and they
    // overlap.
    const int gap = (width - total) / (int(leaves.size()) + 1);
    int left = gap;
    for (size_t i = 0; i < leaves.size(); ++i) {
        const int x = left + widths[i] / 2;
        placeImage(leaves[i], jovPosition(float(x), float(calcYForTime(float(timestepOf(leaves[i]))))));
        left += gap + widths[i];
    }
}

void TreeNodeView::positionRootsAndJunctions(jovNode *node)
{
    if (!node || node->isLeafNode())
        return;
    // Markers are not placed here, but the descent goes on through them to the nodes below.
    if (!node->isMarkerNode()) {
        if (!node->nodeSkin)
            return;
        std::vector<jovNode *> leaves;
        node->traverseNodeTree(&leaves, nullptr, nullptr, nullptr, nullptr);
        // The start values cancel out, so a node whose leaves all lack images is placed at x = 0.
        int leftmost = 10000;
        int rightmost = -10000;
        for (jovNode *leaf : leaves) {
            if (!leaf->nodeSkin)
                continue;
            const int x = int(leaf->nodeSkin->getPosition().x);
            leftmost = std::min(leftmost, x);
            rightmost = std::max(rightmost, x);
        }
        // The node is centred between its outermost leaves, not at their average: leaves at 125,
        // 275 and 450 give 575 / 2 = 287.
        placeImage(node, jovPosition(float((leftmost + rightmost) / 2), float(calcYForTime(float(timestepOf(node))))));
    }
    // The recursion walks a copy, so a change to the node's child list during placement cannot
    // upset the loop.
    const std::vector<jovNode *> children = node->childNodes;
    for (jovNode *child : children)
        positionRootsAndJunctions(child);
}

void TreeNodeView::positionMarkers(jovNode *root)
{
    if (!root)
        return;
    std::vector<jovNode *> markers;
    root->traverseNodeTree(nullptr, nullptr, nullptr, &markers, nullptr);
    for (jovNode *marker : markers) {
        if (!marker->isMarkerNode())
            continue;
        jovNode *below = marker->getFirstNonMarkerChild();
        if (!below || !below->nodeSkin)
            continue;
        // Taking x from the first non-marker node below keeps the marker on that node's branch,
        // while its own time sets the height.
        placeImage(marker, jovPosition(float(int(below->nodeSkin->getPosition().x)),
                                       float(calcYForTime(float(timestepOf(marker))))));
    }
    // The broadcast puts the labels back at their normal places beside the moved markers, undoing
    // earlier shifts. Overlaps must therefore be resolved after it.
    jovTools::Broadcaster::Broadcast(kLabelPositionsEvent, "ALL_MODELS");
    fixOverlappingMarkerLabels();
}

std::vector<jovNode *> TreeNodeView::getMarkersForLeaf(jovNode *leaf)
{
    std::vector<jovNode *> markers;
    // Walks from the leaf upwards, so the marker nearest the leaf comes first. The loop ends at
    // the node without a parent, which is itself not examined.
    for (jovNode *node = leaf; node && node->parentNode; node = node->parentNode) {
        if (node->isMarkerNode())
            markers.push_back(node);
    }
    return markers;
}

void TreeNodeView::fixOverlappingMarkerLabels()
{
    if (!mTreeRoot)
        return;
    std::vector<jovNode *> leaves;
    mTreeRoot->traverseNodeTree(&leaves, nullptr, nullptr, nullptr, nullptr);
    for (jovNode *leaf : leaves) {
        const std::vector<jovNode *> markers = getMarkersForLeaf(leaf);
        // Pairs are taken from the root end towards the leaf, and the label nearer the leaf is the
        // one that moves. Since it is the fixed label of the next pair, a shift carries on along
        // the branch.
        for (size_t n = markers.size(); n >= 2; --n) {
            TreeNodeLabel *lower = getLabelForNode(markers[n - 1]);
            TreeNodeLabel *upper = getLabelForNode(markers[n - 2]);
            if (!lower || !upper)
                continue;
            const jovRect lowerBox = lower->paddedBounds();
            const jovRect upperBox = upper->paddedBounds();
            if (!upperBox.overlaps(lowerBox))
                continue;
            jovPosition position = upper->getPosition();
            // Lifts the label until its bottom meets the other's top. With boxes from 110 to 130
            // and from 100 to 120 the shift is 130 - 100 = 30, which puts the upper one at 80 to
            // 100.
            position.y -= upperBox.maxPoint.y - lowerBox.minPoint.y;
            upper->setPosition(position, false, false, false);
        }
    }
}

// ---------------------------------------------------------------------------
// leaf pictures

void TreeNodeView::prepareLeavesToDraw(const std::vector<jovNode *> &leaves)
{
    ZylModel::VisibleModel *model = getModel();
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!model || !tool)
        return;
    for (jovNode *leaf : leaves) {
        auto *image = dynamic_cast<jovSmartImage *>(leaf->nodeSkin);
        if (!image)
            continue;
        // A leaf whose site is unknown or empty (an ended lineage) keeps the
        // picture it has.
        auto label = leaf->stringAttributes.find("label");
        if (label == leaf->stringAttributes.end())
            continue;
        ZylModel::ModelSite *site = nullptr;
        ZylModel::SimulationSite *running = nullptr;
        std::list<ZylModel::Individual *> individuals;
        // A failed lookup skips this leaf alone; the others still get their pictures.
        try {
            site = model->getModelSite(label->second);
            running = site ? site->getSimulationSite() : nullptr;
            if (running)
                running->getAllIndividualsRandomOrder(individuals);
        } catch (...) {
            continue;
        }
        if (individuals.empty())
            continue;
        // The first individual in the random order stands for the whole site, so the picture may
        // change from one refresh to the next. The drawing object is temporary, and its names must
        // be cached before they are asked for.
        UIIndividual drawn(individuals.front(), model, jovString());
        drawn.cacheImageNamesForIndex('9');
        const UIIndividual::ImageNames *names = drawn.getImageNames('9', false);
        if (!names || names->empty())
            continue;
        // The joined names identify the picture: "body" and "tail" give "bodytail". When they
        // match those stored on the image, the leaf already shows this picture and no new one is
        // combined or added.
        jovString joined;
        for (const jovString &name : *names)
            joined += name;
        if (image->property(kLeafPictureProperty).toString() == joined.toQString())
            continue;
        QImage *picture = tool->combineImages(*names);
        if (!picture)
            continue;
        image->textPlacement = jovSmartImage::TextBelow;
        image->addImage(joined, label->second, picture);
        image->setProperty(kLeafPictureProperty, joined.toQString());
        // Adding the frame is followed by switching the image to it by name, so that the new
        // picture is the one shown.
        image->advanceImage(joined, false);
    }
}

// ---------------------------------------------------------------------------
// drawing

void TreeNodeView::draw()
{
    jovNodeView::draw();
    // Drawn after the base view, so the scale lies on top of the tree.
    drawTimeScale();
}

float TreeNodeView::suggestGraphMax(float value)
{
    if (value >= 10.0f) {
        long rounded = std::lround(value);
        long factor = 1;
        // Divides by ten and rounds up until one digit is left, then scales back: 234 goes to 24,
        // then 3, and returns 300.
        while (rounded > 9) {
            rounded = long(std::ceil(double(rounded) / 10.0));
            factor *= 10;
        }
        return float(rounded * factor);
    }
    if (value >= 1.0f) {
        // Small values go up to the next even whole number: 3.2 gives 4 and 4.5 gives 6. Values
        // below 1 come back unchanged.
        int up = int(std::ceil(value));
        if (up % 2 == 1)
            ++up;
        return float(up);
    }
    return value;
}

void TreeNodeView::drawTimeScale()
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool || !mTreeRoot || !mRangeValid)
        return;
    std::vector<jovNode *> leaves;
    mTreeRoot->traverseNodeTree(&leaves, nullptr, nullptr, nullptr, nullptr);
    if (leaves.empty())
        return;
    const int t = timestepOf(leaves.front());
    // A range under 10 suggests a step below 1, which would never end.
    const int step = std::max(1, int(suggestGraphMax((mMaxTime - mMinTime) / 10.0f)));
    const jovTools::TreeStyle &style = getTreeStyle();
    tool->setThickness(float(style.tickThickness));
    tool->setForeground(style.tickColor);
    const jovString font = style.tickFont.IsEmpty() ? getFontName() : style.tickFont;
    // The width of the maximum's text sets one common x for the tick lines, so they line up
    // whatever the length of the number beside them.
    const float w = tool->getTextSize(jovString::stringFromInt(int(mMaxTime)), font).x;
    // Runs to the first tick at or past the present time. With t = 250 and a step of 100 the ticks
    // are 0, 100, 200 and 300; with t = 200 they end at 200.
    for (int d = 0; d < t + step; d += step) {
        const float y = float(calcYForTime(float(d)));
        tool->drawText(jovString::stringFromInt(d), jovPosition(5.0f, y), font, jovTools::jovAlignLeft,
                       jovTools::jovAlignCenter, false, &style.tickColor);
        // Set again for each tick, so the line does not depend on what drawText() leaves in the
        // tool.
        tool->setThickness(float(style.tickThickness));
        tool->setForeground(style.tickColor);
        tool->drawLine(jovPosition(w + 10.0f, y), jovPosition(w + 10.0f + float(style.tickLength), y));
    }
    tool->setForeground(jovTools::jovColor(0.0f, 0.0f, 0.0f, 1.0f));
}

// ---------------------------------------------------------------------------
// events and node changes

void TreeNodeView::forgetTree(bool clearOrder)
{
    // Drops the pointer to the tree and deletes no node, since the model owns them. Clearing the
    // order as well makes the next refresh start again from traversal order.
    clearLines();
    mTreeRoot = nullptr;
    if (clearOrder)
        mLeafOrder.clear();
}

void TreeNodeView::listen(ListenerEvent event, void *source)
{
    jovNodeView::listen(event, source);
    if (event.isEvent("simulationloaded")) {
        // No refresh follows here. The tree appears when updateDoStepper() next fetches its root.
        forgetTree(true);
        return;
    }
    const bool reset = event.isEvent("simulationreset");
    if (reset) {
        forgetTree(true);
        // The range is restored before the refresh below, which places nodes by it. Without this a
        // new run would start on the stretched axis of the last one.
        mMinTime = mConfiguredMinTime;
        mMaxTime = mConfiguredMaxTime;
    }
    if (reset || event.isEvent("transplantation") || event.isEvent("individualevent")) {
        ZylModel::VisibleModel *model = getModel();
        if (model && !model->isProcessingStep()) {
            // Forces a full layout even if the number of leaves is the same, as after a reset from
            // one single-leaf tree to another. While a step is being processed the event is passed
            // over.
            mRelayoutPending = true;
            updateDoStepper();
        }
        return;
    }
    if (event.isEvent("deselectnotebookindividuals")) {
        clearLines();
        updateViewable();
        return;
    }
    if (event.isEvent("speciesremoved") || event.isEvent("siteremoved")) {
        clearLines();
        // The leaf order is kept here, so leaves that remain can hold their places when the root
        // is fetched again.
        mTreeRoot = nullptr;
        updateViewable();
    }
}

void TreeNodeView::onNodeMoved(jovNode *)
{
    // An order already left to right sorts into itself: only a move that
    // breaks it needs the sort (most moves are vertical).
    auto xOf = [](jovNode *leaf) { return leaf->nodeSkin ? leaf->nodeSkin->getPosition().x : 0.0f; };
    bool sorted = true;
    for (size_t i = 1; i < mLeafOrder.size() && sorted; ++i)
        sorted = !(xOf(mLeafOrder[i - 1]) > xOf(mLeafOrder[i]));
    if (!sorted)
        mLeafOrder = getLeavesInVisualOrder(mLeafOrder);
    jovNodeView::onNodeMoved(nullptr);
}

void TreeNodeView::onNodeDeleted(jovNode *node)
{
    // The tree belongs to the model's run, which may delete it at a reset or
    // when a species goes: forget every pointer into it.
    mLeafOrder.erase(std::remove(mLeafOrder.begin(), mLeafOrder.end(), node), mLeafOrder.end());
    if (node == mTreeRoot)
        mTreeRoot = nullptr;
    // Just the map entry goes here. The label object is removed by its own onTreeNodeDeleted().
    mLabels.erase(node);
    jovNodeView::onNodeDeleted(node);
}

// ---------------------------------------------------------------------------
// installation

void installTimeViews()
{
    // The loader's drawing tool is cast without a check at run time, so it has to be a
    // jovGraphicsTool for all the views registered here.
    InterfaceLoader::registerView("TreeView", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovTools::jovViewable *>(new TreeNodeView(
            loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
    });
    // Both names create the same class, so interface descriptions may use either one.
    for (const char *name : {"Notebook", "NotebookView"}) {
        InterfaceLoader::registerView(name, [](InterfaceLoader &loader, jovXMLElement *element) {
            return static_cast<jovTools::jovViewable *>(new Notebook(
                loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
        });
    }
    InterfaceLoader::registerView("FossilRecordView", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovTools::jovViewable *>(new FossilRecordView(
            loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
    });
}

void uninstallTimeViews()
{
    // The names must match those in installTimeViews(), including both names of the notebook; one
    // left out would stay registered.
    InterfaceLoader::unregisterView("TreeView");
    InterfaceLoader::unregisterView("FossilRecordView");
    InterfaceLoader::unregisterView("Notebook");
    InterfaceLoader::unregisterView("NotebookView");
}

} // namespace vornik
