#pragma once
// A drawing canvas that also shows trees of nodes: each inner node is joined
// to its children by elbow-shaped branches drawn in a tree style, marker
// nodes (one parent, one child) passed by. The view keeps the nodes it shows
// (not owned) and listens to them, repainting when one moves and forgetting
// one that is deleted. It finds the node skin under or near a point and
// where a new junction of two nodes belongs. Views derived from it handle
// the mouse for their trees. Saved under "NodeView". Main thread only.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/ui/jovCanvas.h"
#include "jovTools/values/jovNodeListener.h"

#include <vector>

namespace jovTools {

class jovNode;
class jovNodeSkin;

// How trees are drawn: branches, the ticks of a time scale, trait labels and
// their leaders, and node pictures. A plain value, never saved.
class TreeStyle
{
public:
    // Every field at its default.
    TreeStyle();
    // The defaults, then each child of the element named like a field; a
    // null element gives the defaults.
    explicit TreeStyle(const jovXMLElement *element);

    // Every field back to its default except the three node picture names.
    void initDefaults();

    jovColor branchColor;
    int branchThickness = 1;
    jovColor tickColor;
    int tickThickness = 1;
    int tickLength = 30;
    jovString tickFont;
    jovColor traitLabelBackgroundColor;
    jovString traitLabelFont;
    jovColor traitLabelBorderColor;
    int traitLabelBorderThickness = 0;
    float traitLabelBorderRound = 0.0f;
    int traitLabelBorderPad = 1;
    jovColor traitLeaderColor;
    int traitLeaderThickness = 1;
    int traitLeaderLength = 20;
    jovString siteLabelFont;
    jovString rootNodeImage;
    jovString traitNodeImage;
    jovString junctionNodeImage;
    // The gap between a child's position and the start of its branch.
    int leafPad = 3;
};

class jovNodeView : public jovCanvas, public jovNodeListener
{
    Q_OBJECT

public:
    jovNodeView(jovViewable *parent, jovGraphicsTool *tool, jovXMLElement *element);
    // The nodes are left alone; they stop telling this view once it is gone.
    ~jovNodeView() override;

    // The canvas settings, then "ShowNodeLabels" (false only for a text
    // beginning with f), "VerticalBranches" (true only for a text beginning
    // with t; true when absent) and "Style" (all defaults when absent).
    void configureWithXML(jovXMLElement *element) override;
    // The canvas's data, then "ShowNodeLabels" and "VerticalBranches".
    void saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images) override;
    jovString getViewableSaveType() override;
    // The canvas, then a branch from each inner node with a skin to each of
    // its children, a marker child standing for its first non-marker
    // descendant.
    void draw() override;

    void onNodeDeleted(jovNode *node) override;
    void onNodeMoved(jovNode *node) override;

    // Appends the node once and listens to it; null is ignored. No repaint.
    void addNode(jovNode *node);
    // Takes the first entry of the node out; the view stays its listener.
    bool removeNode(jovNode *node);
    // Deletes every tree whose root is listed, then empties the list.
    void deleteNodes();
    const std::vector<jovNode *> &getNodes() const { return mNodes; }

    // One elbow branch from the child's position to the parent's, in the
    // style's branch colour and thickness.
    void drawBranch(jovPosition parent, jovPosition child);

    // Midway between the two nodes' skins, 15 pixels below the lower, in
    // whole pixels; (-1, -1) unless both nodes have skins.
    jovPosition getNewJunctionLocation(jovNode *first, jovNode *second);
    static jovPosition getNewJunctionLocation(jovPosition first, jovPosition second);

    // The skin containing the point, else the one whose position is nearest
    // and closer than 50 pixels (the earlier node on a tie); only the skins
    // of roots with the flag. Null when none.
    jovNodeSkin *findNodeSkinAtPoint(jovPosition point, bool rootsOnly);

    int branchDrop = 0;
    const TreeStyle &getTreeStyle() const { return mStyle; }
    void setTreeStyle(const TreeStyle &style) { mStyle = style; }
    bool getVerticalBranches() const { return mVerticalBranches; }
    bool getShowNodeLabels() const { return mShowNodeLabels; }

private:
    std::vector<jovNode *> mNodes;
    TreeStyle mStyle;
    bool mVerticalBranches = true;
    bool mShowNodeLabels = true;
};

} // namespace jovTools
