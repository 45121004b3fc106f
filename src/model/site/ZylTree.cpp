/*
 * Grows a tree of labelled nodes at its leaves and writes it to or reads it from a tagged stream.
 * The nodes hang from mRoot, while mLeaves maps the label of each growing leaf to its node, so an
 * edit finds its leaf by label, changes the nodes and then brings the map into line. setRootNode()
 * or loadTree() has to come first; before that the edits find no leaf and change nothing. Saving
 * and loading walk the nodes with an explicit stack, and a successful load ends by rebuilding the
 * map.
 */
#include "model/site/ZylTree.h"

#include "jovTools/files/jovStreamable.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/values/jovNode.h"
#include "jovTools/values/jovNodeSkin.h"

#include <cmath>
#include <utility>

namespace ZylModel {

using jovTools::jovNode;
using jovTools::jovString;

namespace {
const char *const kTreeLabel = "label";
const char *const kTreeTimestep = "timestep";

// A stored timestep as an int; values no int holds (or not a number) are
// clamped so the conversion stays defined.
int treeTimestepFromFloat(float value)
{
    // Comparisons with NaN are false, so it would pass both clamps below and reach the cast.
    if (std::isnan(value))
        return 0;
    // This is the largest float below 2^31. The next one up, 2147483648, is already one more than
    // an int can hold.
    if (value >= 2147483520.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return int(value);
}
} // namespace

ZylTree::~ZylTree()
{
    // Frees the whole tree, since deleting a node deletes its subtree. The map's pointers are not
    // owned and are only dropped.
    delete mRoot;
    mRoot = nullptr;
    mLeaves.clear();
}

bool ZylTree::setRootNode(const jovString &label, unsigned int)
{
    if (mRoot)
        return false;
    // The root carries no label and sits above the first leaf, which gives that leaf a parent;
    // addMarker() needs one to insert a marker.
    mRoot = new jovNode(nullptr);
    jovNode *leaf = new jovNode(mRoot);
    leaf->stringAttributes[kTreeLabel] = label;
    mLeaves.clear();
    mLeaves[label] = leaf;
    return true;
}

jovNode *ZylTree::getLeaf(const jovString &label) const
{
    auto it = mLeaves.find(label);
    return it == mLeaves.end() ? nullptr : it->second;
}

bool ZylTree::addJunction(const jovString &parent, const jovString &child1, const jovString &child2,
                          unsigned int timestep)
{
    if (!mRoot || child1 == child2)
        return false;
    // A child may reuse the parent's label, because that entry is about to go, but not the label
    // of another growing leaf, whose map entry would be overwritten.
    if ((!(child1 == parent) && getLeaf(child1)) || (!(child2 == parent) && getLeaf(child2)))
        return false;
    jovNode *leaf = getLeaf(parent);
    if (!leaf)
        return false;
    leaf->intAttributes[kTreeTimestep] = int(timestep);
    jovNode *first = new jovNode(leaf);
    first->stringAttributes[kTreeLabel] = child1;
    first->intAttributes[kTreeTimestep] = int(timestep);
    jovNode *second = new jovNode(leaf);
    second->stringAttributes[kTreeLabel] = child2;
    second->intAttributes[kTreeTimestep] = int(timestep);
    // A split leaf becomes an inner node and loses its skin, so its position is kept as plain
    // attributes.
    if (jovTools::jovNodeSkin *skin = leaf->nodeSkin) {
        const jovTools::jovPosition where = skin->getPosition();
        leaf->floatAttributes["x"] = where.x;
        leaf->floatAttributes["y"] = where.y;
        // Detached first: deleting a skin that still has its node deletes the node.
        leaf->nodeSkin = nullptr;
        skin->node = nullptr;
        delete skin;
    }
    // Erased before the children are entered. When A splits into A and B, erasing afterwards would
    // remove the new A.
    mLeaves.erase(parent);
    mLeaves[child1] = first;
    mLeaves[child2] = second;
    return true;
}

bool ZylTree::addMigration(const jovString &from, const jovString &to, unsigned int timestep)
{
    // Migrating to a label already growing is refused, which includes migrating a leaf to its own
    // label.
    jovNode *leaf = getLeaf(from);
    if (!leaf || getLeaf(to))
        return false;
    jovNode *moved = new jovNode(leaf);
    moved->floatAttributes[kTreeTimestep] = float(timestep);
    moved->stringAttributes[kTreeLabel] = to;
    mLeaves.erase(from);
    mLeaves[to] = moved;
    return true;
}

// Puts a marker node between the leaf and its parent. The leaf stays the same node under the same
// label, so the map needs no change.
bool ZylTree::addMarker(const jovString &label, unsigned int timestep, const jovString &text)
{
    jovNode *leaf = getLeaf(label);
    if (!leaf || !leaf->parentNode)
        return false;
    jovNode *parent = leaf->parentNode;
    // Created without a parent so that it can take over the leaf's own slot below, which keeps the
    // order of the siblings.
    jovNode *marker = new jovNode(nullptr);
    marker->intAttributes[kTreeTimestep] = int(timestep);
    marker->stringAttributes[kTreeLabel] = text;
    for (jovNode *&child : parent->childNodes)
        if (child == leaf)
            child = marker;
    marker->parentNode = parent;
    marker->childNodes.push_back(leaf);
    leaf->parentNode = marker;
    return true;
}

// Stopped leaves are no longer in the map, so they keep the timestep at which they ended.
void ZylTree::updateLeaves(unsigned int timestep)
{
    for (auto &entry : mLeaves)
        entry.second->intAttributes[kTreeTimestep] = int(timestep);
}

bool ZylTree::stopLeaf(const jovString &label, unsigned int timestep)
{
    auto it = mLeaves.find(label);
    if (it == mLeaves.end())
        return false;
    it->second->intAttributes[kTreeTimestep] = int(timestep);
    // Only the map entry goes, which frees the label for a later leaf.
    mLeaves.erase(it);
    return true;
}

std::vector<jovString> ZylTree::getLeafNames() const
{
    std::vector<jovString> names;
    names.reserve(mLeaves.size());
    for (const auto &entry : mLeaves)
        names.push_back(entry.first);
    return names;
}

void ZylTree::saveTree(jovTools::jovStreamable *stream)
{
    if (!stream)
        return;
    if (mRoot) {
        stream->write('r');
        saveNode(stream, mRoot);
    }
    // Written for an empty tree too, because loadTree() reads on until it meets this closing tag.
    stream->write('e');
}

void ZylTree::saveNode(jovTools::jovStreamable *stream, jovNode *node)
{
    if (!stream || !node)
        return;
    // Depth first without recursion: each entry is a node and the index of
    // its next child to write.
    std::vector<std::pair<jovNode *, size_t>> pending;
    // Writes a node's timestep, label and child count, then stacks it. Its children follow, and
    // its closing 'e' comes only after the last of them.
    auto open = [stream, &pending](jovNode *n) {
        auto step = n->intAttributes.find(kTreeTimestep);
        const float timestep = step == n->intAttributes.end() ? 0.0f : float(step->second);
        auto label = n->stringAttributes.find(kTreeLabel);
        stream->write('t');
        stream->write(&timestep, 1);
        stream->write('g');
        stream->write(label == n->stringAttributes.end() ? jovString() : label->second);
        stream->write('c');
        // The count is stored as a short, and the loop below stops at the same 32767, so the
        // number announced matches the number written.
        const short count = short(std::min<size_t>(n->childNodes.size(), 32767));
        stream->write(&count, 1);
        pending.emplace_back(n, 0);
    };
    open(node);
    while (!pending.empty()) {
        auto &top = pending.back();
        if (top.second < top.first->childNodes.size() && top.second < 32767) {
            // The child is fetched before open() is called, as open() grows the vector and may
            // leave top dangling.
            jovNode *child = top.first->childNodes[top.second++];
            open(child);
        } else {
            stream->write('e');
            pending.pop_back();
        }
    }
}

// Skips characters until 'r' starts the root or 'e' ends the block; a second root is refused.
// After a failure the leaf map is not rebuilt, and a root already made blocks another load.
bool ZylTree::loadTree(jovTools::jovStreamable *stream)
{
    if (mRoot || !stream)
        return false;
    try {
        for (;;) {
            const char tag = stream->readNextChar();
            if (tag == 'e')
                break;
            if (tag != 'r')
                continue;
            if (mRoot)
                return false;
            mRoot = new jovNode(nullptr);
            if (!loadNode(stream, mRoot))
                return false;
        }
    } catch (...) {
        return false;
    }
    mLeaves.clear();
    createLeafMap(mRoot);
    return true;
}

bool ZylTree::loadNode(jovTools::jovStreamable *stream, jovNode *node)
{
    if (!stream || !node)
        return false;
    // Without recursion: each entry is a node and the number of its children
    // announced but not yet read.
    std::vector<std::pair<jovNode *, int>> pending;
    pending.emplace_back(node, 0);
    int made = 0;
    try {
        while (!pending.empty()) {
            auto &top = pending.back();
            // Announced children are read before the node's next tag. After a count of 2, the
            // first child is stacked and read to its 'e', then the second, and only then the
            // parent's own 'e'.
            if (top.second > 0) {
                --top.second;
                // Checked before the child is created, so a refused node is never allocated. The
                // starting node counts towards the depth but not towards the number made.
                if (++made > kMaxStoredNodes || int(pending.size()) >= kMaxStoredDepth)
                    return false;
                // Appended directly: a new node cannot be among the children
                // yet, and the duplicate check would make wide nodes quadratic.
                jovNode *child = new jovNode(nullptr);
                // Linked to its parent at once, so a load that fails later leaves it in the tree,
                // to be freed with the root.
                child->parentNode = top.first;
                top.first->childNodes.push_back(child);
                pending.emplace_back(child, 0);
                continue;
            }
            const char tag = stream->readNextChar();
            if (tag == 'e') {
                pending.pop_back();
            } else if (tag == 't') {
                top.first->intAttributes[kTreeTimestep] = treeTimestepFromFloat(stream->readNextFloat());
            } else if (tag == 'g') {
                top.first->stringAttributes[kTreeLabel] = stream->readNextString();
            } else if (tag == 'c') {
                const short count = stream->readNextShort();
                if (count > 0)
                    top.second = count;
            }
        }
    } catch (...) {
        return false;
    }
    return true;
}

void ZylTree::createLeafMap(jovNode *node)
{
    if (!node)
        return;
    std::vector<jovNode *> pending{node};
    // Children are visited in order: pushed in reverse onto the stack.
    while (!pending.empty()) {
        jovNode *current = pending.back();
        pending.pop_back();
        if (current->childNodes.empty()) {
            auto label = current->stringAttributes.find(kTreeLabel);
            // A childless node without a label is entered under the empty string. If two share a
            // label, the one visited later wins.
            mLeaves[label == current->stringAttributes.end() ? jovString() : label->second] = current;
            continue;
        }
        for (auto it = current->childNodes.rbegin(); it != current->childNodes.rend(); ++it)
            pending.push_back(*it);
    }
}

} // namespace ZylModel
