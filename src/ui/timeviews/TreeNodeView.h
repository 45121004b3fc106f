#pragma once
// The lineage tree of a running model drawn over time ("TreeView"): one
// picture per tree node, elbow branches between parents and children, a time
// scale at the left, a picture of a living individual above each leaf and a
// boxed text label beside each marker node. Time runs vertically (bottom up
// by default); the student may drag nodes sideways to reorder the leaves,
// and draw pen lines over the tree.
//
// The view refreshes after every model step: it makes pictures for nodes that
// appeared, grows the time axis when the first leaf passes the resize
// threshold of it, and lays the tree out again when the leaf count, the range
// or a model event asks for it (otherwise only the leaves move to the current
// time). It reads the tree only while the model is idle.
//
// Element "TreeView": the node view's settings, the panel's and the
// do-stepper's, then
//   "MinTime", "MaxTime"  the time range shown at first and after a reset;
//                         both required, MaxTime above MinTime (otherwise an
//                         alert names the view and the element, and no tree
//                         is drawn)
//   "ResizeThreshold"     fraction of the range the first leaf may reach
//                         before the axis grows by half (0.75)
//   "BottomUp"            early times at the bottom (true)
//   "Style"               the tree style (ticks, labels, leaders, node
//                         pictures "RootNode", "MarkerNode", "JunctionNode")
// Main thread only.

#include "data/DoStepper.h"
#include "data/ModelUser.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/jovNodeView.h"
#include "jovTools/ui/jovSmartImage.h"
#include "ui/shell/InfoViewParent.h"

#include <map>
#include <vector>

namespace vornik {

class TreeNodeView;

// The boxed text beside one marker node; it follows its node and deletes
// itself (deferred) when the node is deleted.
class TreeNodeLabel : public jovTools::jovSmartImage, public jovTools::Listener
{
public:
    TreeNodeLabel(TreeNodeView *view, jovTools::jovNode *node);
    ~TreeNodeLabel() override;

    // Beside the node's picture at the leader length, vertically centred,
    // kept 2 pixels inside the view's right edge.
    void positionLabel();
    // The box and text, then the leader to the node's picture.
    void draw() override;
    void listen(ListenerEvent event, void *source) override;
    void onTreeNodeDeleted();

    jovTools::jovNode *getTreeNode() const { return mTreeNode; }
    // The view is going: no more calls to it.
    void detachView() { mTreeView = nullptr; }
    // The box grown by the label's border pad.
    jovTools::jovRect paddedBounds();

private:
    TreeNodeView *mTreeView;
    jovTools::jovNode *mTreeNode;
    jovTools::jovPosition mOffset;
};

class TreeNodeView : public jovTools::jovNodeView,
                     public ModelUser,
                     public DoStepper,
                     public AbstractInterfacePanel,
                     public InfoViewParent
{
public:
    TreeNodeView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~TreeNodeView() override;

    void updateDoStepper() override;
    void redrawDoStepper() override;
    void listen(ListenerEvent event, void *source) override;
    void draw() override;
    void onNodeMoved(jovTools::jovNode *node) override;
    void onNodeDeleted(jovTools::jovNode *node) override;

    // ---- layout ----
    bool sizeTree(const std::vector<jovTools::jovNode *> &leaves);
    int calcYForTime(float time);
    void autoLayoutTree(jovTools::jovNode *root, const std::vector<jovTools::jovNode *> &leaves);
    void prepareLeavesToDraw(const std::vector<jovTools::jovNode *> &leaves);
    std::vector<jovTools::jovNode *> getLeavesInVisualOrder(const std::vector<jovTools::jovNode *> &leaves);
    void positionLeaves(std::vector<jovTools::jovNode *> leaves);
    void positionRootsAndJunctions(jovTools::jovNode *node);
    void positionMarkers(jovTools::jovNode *root);
    std::vector<jovTools::jovNode *> getMarkersForLeaf(jovTools::jovNode *leaf);
    void fixOverlappingMarkerLabels();
    void drawTimeScale();
    static float suggestGraphMax(float value);

    // ---- state ----
    float getMinTime() const { return mMinTime; }
    float getMaxTime() const { return mMaxTime; }
    // False when "MinTime" or "MaxTime" is missing or the range is empty.
    bool hasTimeRange() const { return mRangeValid; }
    jovTools::jovNode *getTreeRoot() const { return mTreeRoot; }
    const std::vector<jovTools::jovNode *> &getLeafOrder() const { return mLeafOrder; }
    // The label of a marker node; null when it has none.
    TreeNodeLabel *getLabelForNode(jovTools::jovNode *node) const;

    // Labels file and unfile themselves here.
    void registerLabel(jovTools::jovNode *node, TreeNodeLabel *label);
    void unregisterLabel(TreeNodeLabel *label);

    static const char *const kLabelProperty;

private:
    void createNodeImage(jovTools::jovNode *node);
    // Moves a node's picture with the layout's options.
    static void placeImage(jovTools::jovNode *node, jovTools::jovPosition position);
    static int timestepOf(jovTools::jovNode *node);
    void forgetTree(bool clearOrder);

    float mMinTime = 0.0f;
    float mMaxTime = 0.0f;
    float mConfiguredMinTime = 0.0f;
    float mConfiguredMaxTime = 0.0f;
    bool mRelayoutPending = false;
    bool mBottomUp = true;
    bool mRangeValid = false;
    jovTools::jovNode *mTreeRoot = nullptr;
    std::vector<jovTools::jovNode *> mLeafOrder;
    float mResizeThreshold = 0.75f;
    std::map<jovTools::jovNode *, TreeNodeLabel *> mLabels;
};

// The interface builder's rows for "TreeView", "FossilRecordView",
// "Notebook" and "NotebookView".
void installTimeViews();
void uninstallTimeViews();

} // namespace vornik
