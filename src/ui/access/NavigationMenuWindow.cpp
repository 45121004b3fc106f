/*
 * Builds trees of menu nodes from XML and lets the user walk them with the keyboard, drawing one
 * level as a column of rows. The window owns the trees in a map by label and keeps two raw
 * pointers into them: the top node, where each showing starts, and the current node, whose
 * submenus are the rows. Key presses, arriving directly or through the pane's event filter, end up
 * in selectNavigationMenu, which performs a node's actions, then either enters it or toggles it,
 * re-evaluates conditions, speaks and asks for a repaint. Row rectangles are computed on entering
 * a node, and drawing only reads them. A static pointer to the window shown last lets a new one
 * close its predecessor.
 */
#include "ui/access/NavigationMenuWindow.h"

#include "action/ActionManager.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/calc/jovStringLogic.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovSpeech.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QKeyEvent>

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

// Pairs the text of each matching child with the giver, so that the origin is still known when the
// action is performed long after the XML was read. No matching child gives an empty list.
std::vector<KeptAction> childActions(jovXMLElement *element, const char *name, ActionOrigin giver)
{
    std::vector<KeptAction> actions;
    for (jovXMLElement *child : element->getChildren(jovString(name)))
        actions.emplace_back(child->getValue(), giver);
    return actions;
}

// "true" or "false" in any case: *flag is set and true is answered.
bool readFlag(const jovString &text, bool *flag)
{
    // Any other text leaves *flag untouched and answers false, which tells the caller to keep the
    // text as a condition instead.
    const jovString lower = text.ToLower();
    if (lower == "true" || lower == "false") {
        *flag = lower == "true";
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// nodes

NavigationMenu::NavigationMenu(NavigationMenu *parent, jovXMLElement *element, ActionOrigin giver)
    : mParent(parent), mGiver(giver)
{
    if (element)
        configureWithXML(element);
}

NavigationMenu::~NavigationMenu() = default;

// The label and the type are read before the spoken texts because the defaults are built from
// them: a toggle labelled "Lamp" speaks "Lamp on" and "Lamp off" unless the element gives its own
// texts.
void NavigationMenu::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovXMLElement *label = element->getFirstChild("Label");
    mLabel = label ? label->getValue() : jovString("Missing Label");

    // Only the first letter counts, in either case: "Radio" and "r" are the same, and a missing or
    // unknown type gives an action node.
    const jovString type = element->getChildValue("Type").ToLower();
    if (type.StartsWith("r"))
        mType = RadioType;
    else if (type.StartsWith("t"))
        mType = ToggleType;
    else
        mType = ActionType;

    if (jovXMLElement *selected = element->getFirstChild("SelectedAudibleText"))
        mSelectedText = selected->getValue();
    else if (mType == RadioType)
        mSelectedText = mLabel + " selected";
    else if (mType == ToggleType)
        mSelectedText = mLabel + " on";
    else
        mSelectedText = mLabel + " performed";
    if (jovXMLElement *unselected = element->getFirstChild("UnselectedAudibleText"))
        mUnselectedText = unselected->getValue();
    else
        mUnselectedText = mType == ToggleType ? mLabel + " off" : jovString();

    mActions = childActions(element, "Action", mGiver);
    mToggleOnActions = childActions(element, "ToggleOnAction", mGiver);
    mToggleOffActions = childActions(element, "ToggleOffAction", mGiver);
    // Each submenu reads its own element in its constructor, so this recursion builds the whole
    // subtree with the same giver. Submenus are appended, while the action lists above are
    // replaced.
    for (jovXMLElement *child : element->getChildren(jovString("NavigationMenu")))
        mSubmenus.push_back(std::make_unique<NavigationMenu>(this, child, mGiver));

    // A plain flag sets the state once and leaves the condition empty, which later lets the user
    // flip the toggle. Any other text becomes the condition, and the state stays as it was until
    // updateSubmenuStates runs on the parent.
    if (jovXMLElement *toggleOn = element->getFirstChild("ToggleOn")) {
        if (!readFlag(toggleOn->getValue(), &mToggleState))
            mToggleCondition = toggleOn->getValue();
    }
    if (jovXMLElement *disabled = element->getFirstChild("Disabled")) {
        if (!readFlag(disabled->getValue(), &mDisabled))
            mDisabledCondition = disabled->getValue();
    }
}

NavigationMenu *NavigationMenu::getSubmenu(int index) const
{
    // Null for an index outside the rows, so callers can pass a selected index without checking it
    // against an empty menu.
    return index >= 0 && index < int(mSubmenus.size()) ? mSubmenus[size_t(index)].get() : nullptr;
}

NavigationMenu *NavigationMenu::addSubmenu(std::unique_ptr<NavigationMenu> node)
{
    mSubmenus.push_back(std::move(node));
    // The pointer stays valid when more submenus are added, since the vector moves only the owning
    // pointers and not the nodes.
    return mSubmenus.back().get();
}

void NavigationMenu::performActions(const std::vector<KeptAction> &actions)
{
    // Iterates over a copy because an action may change the node's own list, which actions() hands
    // out by reference, and that would invalidate the loop.
    const std::vector<KeptAction> copy = actions;
    for (const KeptAction &action : copy)
        ActionManager::PerformKept(action);
}

void NavigationMenu::setToggle(bool on)
{
    if (mType == RadioType) {
        // A radio node can't be turned off directly; it goes off only when a sibling is turned on.
        // Turning on one that is already on does not repeat its actions.
        if (!on || mToggleState)
            return;
        mToggleState = true;
        if (mParent) {
            // Clears the state of the other nodes under the parent whatever their type, so radio
            // choices that must not affect each other need separate parents.
            for (const auto &sibling : mParent->mSubmenus) {
                if (sibling.get() != this)
                    sibling->mToggleState = false;
            }
        }
        performActions(mToggleOnActions);
    } else if (mType == ToggleType) {
        const bool changed = mToggleState != on;
        // Stored before the actions run, so an action that looks at this node finds the new state.
        mToggleState = on;
        if (changed)
            performActions(on ? mToggleOnActions : mToggleOffActions);
    }
}

void NavigationMenu::sayLabel(bool selected)
{
    if (!jovTools::programkeys::holder("audible.enabled").ToBool())
        return;
    jovString text;
    // A toggle ignores `selected`: it speaks its state both when the selection lands on it and
    // after it was chosen.
    if (mType == ToggleType)
        text = mToggleState ? mSelectedText : mUnselectedText;
    else
        text = selected ? mSelectedText : mLabel;
    jovTools::jovSpeech::init()->speakText(text);
}

// Covers the direct submenus only; deeper levels are evaluated when they are entered. States are
// written directly, so a condition that changes its result performs no toggle actions. Nodes
// without a condition keep what they have.
void NavigationMenu::updateSubmenuStates()
{
    for (const auto &submenu : mSubmenus) {
        if (!submenu->mToggleCondition.IsEmpty())
            submenu->mToggleState = jovTools::jovStringLogic::evaluateConditional(submenu->mToggleCondition);
        if (!submenu->mDisabledCondition.IsEmpty())
            submenu->mDisabled = jovTools::jovStringLogic::evaluateConditional(submenu->mDisabledCondition);
    }
}

// Walks at most one full round. With three rows, row 2 selected and row 0 disabled, going down
// wraps from 2 to 0, skips it and answers 1. Coming back to the start answers the start, even if
// that row is itself disabled.
int NavigationMenu::findNextEnabledSubmenu(int direction) const
{
    const int count = int(mSubmenus.size());
    const int start = mSelectedIndex;
    if (count == 0)
        return start;
    int index = start;
    for (int step = 0; step < count; ++step) {
        if (direction < 0)
            index = index <= 0 ? count - 1 : index - 1;
        else
            index = index >= count - 1 ? 0 : index + 1;
        if (index == start)
            return start;
        if (!mSubmenus[size_t(index)]->mDisabled)
            return index;
    }
    return start;
}

// ---------------------------------------------------------------------------
// the window

NavigationMenuWindow *NavigationMenuWindow::sActiveNavigationMenuWindow = nullptr;

NavigationMenuWindow::NavigationMenuWindow(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                           jovXMLElement *element)
    : FloatingWindow(parent, tool, nullptr)
{
    addViewableType("NavigationMenuWindow");
    // The pane first: it takes the client rectangle the description sets.
    if (jovTools::jovWindowPane *pane = addWindowPane())
        pane->installEventFilter(this);
    configureWithXML(element);
}

NavigationMenuWindow::~NavigationMenuWindow()
{
    // Cleared here too, since a window can be destroyed without a close event and the static
    // pointer would then dangle. The nodes themselves go with mTrees.
    if (sActiveNavigationMenuWindow == this)
        sActiveNavigationMenuWindow = nullptr;
    mCurrentNode = nullptr;
    mTopNode = nullptr;
}

void NavigationMenuWindow::configureWithXML(jovXMLElement *element)
{
    jovWindow::configureWithXML(element);
    if (!element)
        return;
    if (jovXMLElement *color = element->getFirstChild("SelectedColor")) {
        mSelectedColor = jovColor(color);
        // A colour given without an alpha is made opaque.
        if (!color->getFirstChild("A"))
            mSelectedColor.alpha = 1.0f;
    }
    if (jovXMLElement *font = element->getFirstChild("DisabledFont"))
        mDisabledFont = font->getValue();
    jovString firstLabel;
    bool first = true;
    for (jovXMLElement *tree : element->getChildren(jovString("NavigationMenu"))) {
        // Top nodes have no parent, which is how keyPressEvent knows that Left should hide the
        // window.
        auto node = std::make_unique<NavigationMenu>(nullptr, tree, descriptionGiver());
        if (first)
            firstLabel = node->getLabel();
        first = false;
        const jovString label = node->getLabel();
        mTrees[label] = std::move(node);
    }
    // A default that matches no filed tree leaves the top node unchanged. With neither trees nor a
    // default there is nothing to look up.
    jovXMLElement *defaultMenu = element->getFirstChild("DefaultMenu");
    const jovString top = defaultMenu ? defaultMenu->getValue() : firstLabel;
    if (!first || defaultMenu)
        setTopNavigationMenu(top);
}

bool NavigationMenuWindow::setTopNavigationMenu(const jovString &label)
{
    auto found = mTrees.find(label);
    if (found == mTrees.end())
        return false;
    mTopNode = found->second.get();
    return true;
}

void NavigationMenuWindow::setTopNavigationMenu(std::unique_ptr<NavigationMenu> node)
{
    if (!node)
        return;
    const jovString label = node->getLabel();
    // The window must not keep showing a tree that is about to go.
    auto found = mTrees.find(label);
    if (found != mTrees.end()) {
        if (mTopNode == found->second.get())
            mTopNode = nullptr;
        // The current node may lie anywhere inside the tree being replaced, so it is dropped
        // without a search, along with the rows made from it. The next showing or selection sets
        // it again.
        mCurrentNode = nullptr;
        mRowRects.clear();
        mRowLabels.clear();
    }
    mTopNode = node.get();
    // Assigning destroys a tree filed earlier under this label, so the pointers into it must be
    // cleared by now.
    mTrees[label] = std::move(node);
}

void NavigationMenuWindow::layoutRows()
{
    mRowRects.clear();
    mRowLabels.clear();
    if (!mCurrentNode)
        return;
    const int count = mCurrentNode->submenuCount();
    if (count <= 0)
        return;
    const jovRect client = getClientRect();
    const int width = int(client.width());
    // Whole pixels per row; the remainder stays empty at the bottom. A client height of 100 with
    // three rows gives 33 each: 0 to 32, 33 to 65 and 66 to 98. The bottom edge is inclusive,
    // which is why drawing adds 1 to it.
    const int rowHeight = int(client.height()) / count;
    for (int row = 0; row < count; ++row) {
        const int top = row * rowHeight;
        mRowRects.push_back(jovRect(0.0f, float(width), float(top), float(top + rowHeight - 1)));
        mRowLabels.push_back(mCurrentNode->getSubmenu(row)->getLabel());
    }
}

void NavigationMenuWindow::selectNavigationMenu(NavigationMenu *node)
{
    if (!node)
        return;
    // The node's own actions come first, so that conditions evaluated below already see their
    // effects.
    node->performActions(node->actions());
    // A node with submenus becomes the current one and its selected row is spoken. A leaf is
    // toggled instead, and the current node and its rows stay.
    if (node->submenuCount() > 0) {
        mCurrentNode = node;
        node->updateSubmenuStates();
        if (NavigationMenu *selected = node->getSubmenu(node->getSelectedIndex()))
            selected->sayLabel(false);
        layoutRows();
    } else {
        // A toggle with a condition is not flipped here: its actions have run, and the condition
        // alone decides its state.
        if (node->getType() == NavigationMenu::RadioType)
            node->setToggle(true);
        else if (node->getType() == NavigationMenu::ToggleType && node->getToggleCondition().IsEmpty())
            node->setToggle(!node->getToggleState());
        // Must come before the speech, so that a toggle with a condition speaks its new state.
        if (mCurrentNode)
            mCurrentNode->updateSubmenuStates();
        node->sayLabel(true);
    }
    updateViewable();
    if (jovTools::jovWindowPane *pane = getWindowPane())
        pane->update();
}

void NavigationMenuWindow::keyPressEvent(QKeyEvent *event)
{
    // Accepted whatever the key is, so that unused keys don't travel on to the parent widget.
    event->accept();
    NavigationMenu *current = mCurrentNode;
    if (!current)
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right: {
        NavigationMenu *row = current->getSubmenu(current->getSelectedIndex());
        if (row && !row->isDisabled())
            selectNavigationMenu(row);
        break;
    }
    case Qt::Key_Left:
        // The parent kept its selected index, so going back lands on the row this level was
        // entered from. Its actions run again, as with any selection.
        if (current->getParent())
            selectNavigationMenu(current->getParent());
        else
            hide();
        break;
    case Qt::Key_Escape:
        hide();
        break;
    case Qt::Key_Up:
        // The index is set first because selectNavigationMenu speaks the row selected at that
        // moment. With no other enabled row the index stays, and the current node is still chosen
        // again.
        current->setSelectedIndex(current->findNextEnabledSubmenu(-1));
        selectNavigationMenu(current);
        break;
    case Qt::Key_Down:
        current->setSelectedIndex(current->findNextEnabledSubmenu(1));
        selectNavigationMenu(current);
        break;
    default:
        break;
    }
    if (jovTools::jovWindowPane *pane = getWindowPane())
        pane->update();
    update();
}

void NavigationMenuWindow::showEvent(QShowEvent *event)
{
    if (sActiveNavigationMenuWindow && sActiveNavigationMenuWindow != this)
        sActiveNavigationMenuWindow->close();
    // Set after closing the previous window, whose closeEvent clears the pointer.
    sActiveNavigationMenuWindow = this;
    // Starts from the top on each showing, performing the top node's actions and laying out its
    // rows.
    selectNavigationMenu(mTopNode);
    centerWindowOnParent();
    FloatingWindow::showEvent(event);
}

void NavigationMenuWindow::closeEvent(QCloseEvent *event)
{
    if (sActiveNavigationMenuWindow == this)
        sActiveNavigationMenuWindow = nullptr;
    FloatingWindow::closeEvent(event);
}

bool NavigationMenuWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    // Other events get the application's filter, whose answer is final; the base class is asked
    // only when there is no application object.
    if (VornikApp::app)
        return VornikApp::app->eventFilter(watched, event);
    return FloatingWindow::eventFilter(watched, event);
}

int NavigationMenuWindow::markerRadius() const
{
    if (mRowRects.empty())
        return 0;
    // Adds back the pixel that layoutRows took off the bottom edge. A row of 33 pixels gives 32 *
    // 0.25, a radius of 8.
    const int rowHeight = int(mRowRects.front().height()) + 1;
    return int((rowHeight - 1) * 0.25f);
}

void NavigationMenuWindow::drawWindowPane()
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool || !mCurrentNode || !tool->isActive())
        return;
    const jovColor black(0.0f, 0.0f, 0.0f, 1.0f);
    const int selectedRow = mCurrentNode->getSelectedIndex();
    // The index is checked against the laid-out rows, since there may be none or the index may lie
    // outside them.
    if (selectedRow >= 0 && selectedRow < int(mRowRects.size())) {
        const jovRect &row = mRowRects[size_t(selectedRow)];
        tool->setForeground(mSelectedColor);
        tool->fillRect(jovRect(row.minPoint.x, row.maxPoint.x, row.minPoint.y, row.maxPoint.y + 1.0f));
    }
    const int radius = markerRadius();
    for (size_t index = 0; index < mRowRects.size(); ++index) {
        NavigationMenu *node = mCurrentNode->getSubmenu(int(index));
        if (!node)
            continue;
        const jovRect &row = mRowRects[index];
        const float right = row.maxPoint.x;
        // The middle of the row cut to a whole pixel: a row from 33 to 65 gives 49.5, drawn at 49.
        const float y = float(int(row.minPoint.y + (row.maxPoint.y + 1.0f - row.minPoint.y) / 2.0f));
        const jovPosition centre((row.minPoint.x + right) / 2.0f, y);
        tool->drawText(node->getLabel(), centre, node->isDisabled() ? mDisabledFont : jovString(),
                       jovTools::jovAlignCenter, jovTools::jovAlignCenter, false, &black);
        tool->setForeground(black);
        // The marker's outer edge ends 10 pixels from the right: with a width of 200 and a radius
        // of 8 its centre is at 182.
        const jovPosition marker(right - 10.0f - float(radius), y);
        // A node that is on gets a filled circle whatever its type. Only a toggle shows an outline
        // when off, so a radio choice that is off has no marker.
        if (node->getToggleState())
            tool->fillCircle(marker, radius);
        else if (node->getType() == NavigationMenu::ToggleType)
            tool->drawCircle(marker, radius);
        // The left arrow on each row shows that Left leads up a level; the right arrow below marks
        // rows that open a submenu.
        if (mCurrentNode->getParent())
            tool->drawArrow(jovPosition(float(radius) + 10.0f, y), jovPosition(10.0f, y), 1.0f, true);
        if (node->submenuCount() > 0)
            tool->drawArrow(jovPosition(right - 10.0f - float(radius), y), jovPosition(right - 10.0f, y), 1.0f,
                            true);
    }
}

} // namespace vornik
