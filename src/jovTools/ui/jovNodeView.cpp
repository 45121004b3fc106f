/*
 * Keeps a list of nodes that others own and paints elbow branches between their skins over the
 * canvas. Nodes come in through addNode, which also registers the view as their listener; from
 * then on a move asks for a repaint, and a deletion first takes the node off the list. Drawing
 * walks that list and hands pairs of skin positions to drawBranch, which takes its look from the
 * current tree style and the public branchDrop. The same list serves the search for a skin near a
 * point. In these coordinates y grows downward, so a larger y is lower on the screen.
 */
#include "jovTools/ui/jovNodeView.h"

#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/values/jovNode.h"
#include "jovTools/values/jovNodeSkin.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>

namespace jovTools {

using namespace elementreading;

namespace {

// The most a point may lie from a skin's position to be matched to it.
constexpr float kNodeSkinReach = 50.0f;
// How far a new junction lies below the lower of its two nodes.
constexpr float kJunctionDrop = 15.0f;

void readStyleColor(const jovXMLElement *element, const char *name, jovColor *color)
{
    jovColor::read(firstChild(element, name), color);
}

void readStyleInt(const jovXMLElement *element, const char *name, int *value)
{
    // An absent child leaves the value as it was, which is how a default set beforehand survives a
    // description that does not mention it.
    if (const jovXMLElement *child = firstChild(element, name))
        *value = int(child->getIntValue(false));
}

void readStyleText(const jovXMLElement *element, const char *name, jovString *value)
{
    if (const jovXMLElement *child = firstChild(element, name))
        *value = child->getValue(false);
}

} // namespace

// ---------------------------------------------------------------------------
// the tree style

TreeStyle::TreeStyle()
{
    initDefaults();
}

TreeStyle::TreeStyle(const jovXMLElement *element)
{
    // The defaults must come first, since the int, text and float readers below write a field only
    // when its child element exists.
    initDefaults();
    if (!element)
        return;
    readStyleColor(element, "BranchColor", &branchColor);
    readStyleInt(element, "BranchThickness", &branchThickness);
    readStyleColor(element, "TickColor", &tickColor);
    readStyleInt(element, "TickThickness", &tickThickness);
    readStyleInt(element, "TickLength", &tickLength);
    readStyleText(element, "TickFont", &tickFont);
    readStyleColor(element, "TraitLabelBackgroundColor", &traitLabelBackgroundColor);
    readStyleText(element, "TraitLabelFont", &traitLabelFont);
    readStyleColor(element, "TraitLabelBorderColor", &traitLabelBorderColor);
    readStyleInt(element, "TraitLabelBorderThickness", &traitLabelBorderThickness);
    if (const jovXMLElement *round = firstChild(element, "TraitLabelBorderRound"))
        traitLabelBorderRound = float(round->getFloatValue(false));
    readStyleInt(element, "TraitLabelBorderPad", &traitLabelBorderPad);
    readStyleColor(element, "TraitLeaderColor", &traitLeaderColor);
    readStyleInt(element, "TraitLeaderThickness", &traitLeaderThickness);
    readStyleInt(element, "TraitLeaderLength", &traitLeaderLength);
    readStyleText(element, "SiteLabelFont", &siteLabelFont);
    readStyleText(element, "RootNodeImage", &rootNodeImage);
    readStyleText(element, "TraitNodeImage", &traitNodeImage);
    readStyleText(element, "JunctionNodeImage", &junctionNodeImage);
    readStyleInt(element, "LeafPad", &leafPad);
}

void TreeStyle::initDefaults()
{
    // These assignments also serve an object already in use, so a field given a new default here
    // needs the same value as its initialiser in the class.
    branchColor = jovColor(0.0f, 0.0f, 0.0f, 1.0f);
    branchThickness = 1;
    tickColor = jovColor(0.3f, 0.3f, 1.0f, 1.0f);
    tickThickness = 1;
    tickLength = 30;
    tickFont = jovString();
    traitLabelBackgroundColor = jovColor(1.0f, 1.0f, 1.0f, 0.0f);
    traitLabelFont = jovString();
    traitLabelBorderColor = jovColor(1.0f, 1.0f, 1.0f, 1.0f);
    traitLabelBorderThickness = 0;
    traitLabelBorderRound = 0.0f;
    traitLabelBorderPad = 1;
    traitLeaderColor = jovColor(0.0f, 0.0f, 0.5f, 1.0f);
    traitLeaderThickness = 1;
    traitLeaderLength = 20;
    siteLabelFont = jovString();
    leafPad = 3;
}

// ---------------------------------------------------------------------------
// the view

jovNodeView::jovNodeView(jovViewable *parent, jovGraphicsTool *tool, jovXMLElement *element)
    : jovCanvas(parent, tool), jovNodeListener()
{
    branchDrop = 0;
    mStyle = TreeStyle();
    mVerticalBranches = true;
    mShowNodeLabels = true;
    // Runs last so that the description overrides the values above; with a null element it returns
    // at once and they stand. As a virtual call inside a constructor it reaches this class's
    // version, not an override in a derived view.
    configureWithXML(element);
}

jovNodeView::~jovNodeView() = default;

void jovNodeView::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCanvas::configureWithXML(element);
    // Only the first letter counts, in either case: "False" and "f" hide the labels, while "no" or
    // "0" leave them shown. The flag below goes through getBoolValue instead, so the two do not
    // read the same texts alike.
    if (jovXMLElement *labels = firstChild(element, "ShowNodeLabels"))
        mShowNodeLabels = labels->getValue(false).ToLower().GetChar(0) != 'f';
    else
        mShowNodeLabels = true;
    if (jovXMLElement *vertical = firstChild(element, "VerticalBranches"))
        mVerticalBranches = vertical->getBoolValue(false);
    else
        mVerticalBranches = true;
    // The style is built anew rather than merged, so configuring again without a "Style" child
    // discards what setTreeStyle put there.
    mStyle = TreeStyle(firstChild(element, "Style"));
}

void jovNodeView::saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images)
{
    jovCanvas::saveViewableSubclassData(element, images);
    if (!element)
        return;
    // Both names must stay the same as those configureWithXML looks for, or a saved view would
    // come back with its flags at true.
    addChild(element, "ShowNodeLabels", jovString::stringFromBool(mShowNodeLabels));
    addChild(element, "VerticalBranches", jovString::stringFromBool(mVerticalBranches));
}

jovString jovNodeView::getViewableSaveType()
{
    return "NodeView";
}

// ---------------------------------------------------------------------------
// the node list

void jovNodeView::addNode(jovNode *node)
{
    // A second entry for the same node would draw its branches twice, and removeNode, which erases
    // one entry, would leave a dangling pointer behind once the node is deleted.
    if (!node || std::find(mNodes.begin(), mNodes.end(), node) != mNodes.end())
        return;
    mNodes.push_back(node);
    node->addNodeListener(this);
}

bool jovNodeView::removeNode(jovNode *node)
{
    // The node is compared by address and not dereferenced, so this also works from onNodeDeleted,
    // while the node is being destroyed.
    auto it = std::find(mNodes.begin(), mNodes.end(), node);
    if (it == mNodes.end())
        return false;
    mNodes.erase(it);
    return true;
}

void jovNodeView::deleteNodes()
{
    // The roots are copied out first because each deletion comes back through onNodeDeleted and
    // erases from mNodes, which would invalidate an iterator running over it.
    std::vector<jovNode *> roots;
    for (jovNode *node : mNodes) {
        if (!node->parentNode)
            roots.push_back(node);
    }
    // Each deleted node tells this view, which takes it off the list.
    for (jovNode *root : roots)
        delete root;
    // Drops what is still listed, such as a node whose root was not in the list; such a node is
    // forgotten here, not deleted.
    mNodes.clear();
}

void jovNodeView::onNodeDeleted(jovNode *node)
{
    removeNode(node);
    updateViewable();
}

void jovNodeView::onNodeMoved(jovNode *)
{
    updateViewable();
}

// ---------------------------------------------------------------------------
// drawing

void jovNodeView::draw()
{
    // The canvas paints first, so the branches lie on top of its picture.
    jovCanvas::draw();
    jovGraphicsTool *tool = getDrawTool();
    if (!tool)
        return;
    tool->setForeground(jovColor(0.0f, 0.0f, 0.0f, 1.0f));
    for (jovNode *node : mNodes) {
        // Branches are drawn from the parent's side: a leaf has none to start, and a marker is
        // bridged by its parent's branch. For a chain A, marker, B, the pass over A draws A to B
        // and the pass over the marker draws nothing.
        if (node->isMarkerNode() || node->isLeafNode())
            continue;
        jovNodeSkin *skin = node->nodeSkin;
        // The skin must point back at this node, otherwise its position would belong to another
        // one.
        if (!skin || skin->node != node)
            continue;
        const jovPosition from = skin->getPosition();
        for (jovNode *child : node->childNodes) {
            // A marker with no non-marker node below it gives null here, and no branch is drawn
            // for it.
            jovNode *target = child->isMarkerNode() ? child->getFirstNonMarkerChild() : child;
            if (target && target->nodeSkin)
                drawBranch(from, target->nodeSkin->getPosition());
        }
    }
}

void jovNodeView::drawBranch(jovPosition parent, jovPosition child)
{
    jovGraphicsTool *tool = getDrawTool();
    if (!tool)
        return;
    tool->setForeground(mStyle.branchColor);
    tool->setThickness(float(mStyle.branchThickness));
    const float drop = float(branchDrop);
    // The smaller of the two keeps the gap from reaching past the parent. With a child at (10,
    // 20), a parent at (40, 60), a leaf pad of 3 and a drop of 0, the start is (10, 23), the bend
    // (10, 60) and the corner (40, 60), which is the parent itself.
    const jovPosition start(child.x, child.y + std::min(float(mStyle.leafPad), parent.y - child.y));
    const jovPosition bend(child.x, std::max(child.y + drop, parent.y));
    // A child at most the leaf pad above its parent has no vertical part.
    if (start != bend)
        tool->drawLine(start, bend);
    const jovPosition across(parent.x, bend.y);
    tool->drawLine(bend, across);
    // Needed when the drop pushes the crossbar below the parent. In the example above a drop of 50
    // puts the bar at y 70, and this line climbs from (40, 70) back to (40, 60).
    if (child.y + drop > parent.y)
        tool->drawLine(across, parent);
}

// ---------------------------------------------------------------------------
// finding places and skins

jovPosition jovNodeView::getNewJunctionLocation(jovNode *first, jovNode *second)
{
    if (!first || !second || !first->nodeSkin || !second->nodeSkin)
        return jovPosition(-1.0f, -1.0f);
    return getNewJunctionLocation(first->nodeSkin->getPosition(), second->nodeSkin->getPosition());
}

jovPosition jovNodeView::getNewJunctionLocation(jovPosition first, jovPosition second)
{
    // The casts cut the fraction off: for (10, 20) and (25, 40) the middle 17.5 becomes 17, and y
    // is 40 + 15 = 55.
    const float x = float(int((first.x + second.x) * 0.5f));
    const float y = float(int(std::max(first.y, second.y) + kJunctionDrop));
    return jovPosition(x, y);
}

jovNodeSkin *jovNodeView::findNodeSkinAtPoint(jovPosition point, bool rootsOnly)
{
    jovNodeSkin *best = nullptr;
    float bestDistance = kNodeSkinReach;
    for (jovNode *node : mNodes) {
        if ((rootsOnly && node->parentNode) || !node->nodeSkin)
            continue;
        jovNodeSkin *skin = node->nodeSkin;
        // Containment ends the search at once, in list order, even if a skin seen earlier or still
        // to come has its position closer to the point.
        if (skin->containsPoint(point))
            return skin;
        const float distance = point.getDistanceTo(skin->getPosition());
        // The comparison is strict and starts from the reach, so a skin exactly 50 away is not
        // matched. Of skins at 30 and then 20 the second wins.
        if (distance < bestDistance) {
            best = skin;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace jovTools
