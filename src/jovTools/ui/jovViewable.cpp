/*
 * Gives a Qt widget a place in a tree of viewables, with an id, a model, cursors, a context menu
 * and a saved form. configureWithXML sets these up in a fixed order, ending with the parent's
 * layout, which needs the size set before. Action strings end in performWithOrigin, which picks
 * the hook for inside or outside text. The id map, the drag positions and the context dialog are
 * static and shared by all viewables. Parents, children and map entries are plain pointers, which
 * the destructor unlinks.
 */
#include "jovTools/ui/jovViewable.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/ActorConfig.h"
#include "jovTools/files/jovOutputStream.h"
#include "jovTools/spatial/jovColor.h"
#include "jovTools/text/jovActionWords.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/ui/jovResizeChild.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace jovTools {

std::map<jovString, jovViewable *> jovViewable::sIdViewMap;
jovPosition jovViewable::sMouseDownLoc;
jovPosition jovViewable::sMouseTrans;
jovPosition jovViewable::sMouseTransSinceLast;
QWidget *jovViewable::sActiveContextDialog = nullptr;
jovViewable *jovViewable::sContextDialogParent = nullptr;

namespace {

int truncated(float value)
{
    // Cuts toward zero: 10.9 gives 10 and -10.9 gives -10.
    return static_cast<int>(value);
}

jovXMLElement *newChild(jovXMLElement *parent, const char *name, const jovString &value)
{
    auto *child = new jovXMLElement(jovString(name), value);
    parent->addElement(child);
    return child;
}

// The Qt cursor shapes by their lower-case names.
bool cursorShapeNamed(const jovString &name, Qt::CursorShape *shape)
{
    // The name must already be in lower case, as addShapeCursor makes it. For an unknown name the
    // shape is left unset and the result is false.
    static const std::vector<std::pair<const char *, Qt::CursorShape>> shapes = {
        {"arrow", Qt::ArrowCursor},
        {"uparrow", Qt::UpArrowCursor},
        {"cross", Qt::CrossCursor},
        {"wait", Qt::WaitCursor},
        {"ibeam", Qt::IBeamCursor},
        {"sizevert", Qt::SizeVerCursor},
        {"sizehor", Qt::SizeHorCursor},
        {"sizebdiag", Qt::SizeBDiagCursor},
        {"sizefdiag", Qt::SizeFDiagCursor},
        {"sizeall", Qt::SizeAllCursor},
        {"blank", Qt::BlankCursor},
        {"splitv", Qt::SplitVCursor},
        {"splith", Qt::SplitHCursor},
        {"pointinghand", Qt::PointingHandCursor},
        {"forbidden", Qt::ForbiddenCursor},
        {"openhand", Qt::OpenHandCursor},
        {"closedhand", Qt::ClosedHandCursor},
        {"busy", Qt::BusyCursor},
        {"whatsthis", Qt::WhatsThisCursor},
    };
    for (const auto &entry : shapes) {
        if (name == entry.first) {
            *shape = entry.second;
            return true;
        }
    }
    return false;
}

// One side's rectangle beside the span (right and bottom exclusive); an
// unknown letter gives an empty rectangle at the origin.
jovRect sideCandidate(char side, int minX, int maxX, int minY, int maxY, int w, int h)
{
    // The rectangle is centred on the span along the side. With x 100 to 140, y 50 to 60 and a
    // size of 30 by 20, cx is 120 - 15 = 105 and cy is 55 - 10 = 45.
    const int cx = (minX + maxX) / 2 - w / 2;
    const int cy = (minY + maxY) / 2 - h / 2;
    switch (side) {
    case 't':
        return jovRect(float(cx), float(cx + w), float(minY - h), float(minY));
    case 'b':
        // The span includes its last pixel, so the rectangle begins one further on: a span ending
        // at y 60 with height 20 gives 61 to 81. Above the span, minY serves as the exclusive end
        // and needs no such step.
        return jovRect(float(cx), float(cx + w), float(maxY + 1), float(maxY + h + 1));
    case 'l':
        return jovRect(float(minX - w), float(minX), float(cy), float(cy + h));
    case 'r':
        return jovRect(float(maxX + 1), float(maxX + w + 1), float(cy), float(cy + h));
    default:
        return jovRect();
    }
}

// The order of sides when none is given: the side the span points to first.
jovString sideOrderFor(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return "tblr";
    // The longer part of the movement picks the first side, the shorter part the second, and the
    // side opposite the first comes last. With y growing downwards, dx 30 and dy 10 give "rbtl":
    // right, bottom, top, left. Equal parts favour left or right.
    if (dx >= 0 && dy >= 0)
        return dx >= dy ? "rbtl" : "brlt";
    if (dx >= 0)
        return dx >= -dy ? "rtbl" : "trlb";
    if (dy >= 0)
        return -dx >= dy ? "lbtr" : "blrt";
    return dy >= dx ? "ltbr" : "tlrb";
}

jovString describeRect(const jovString &id, const jovRect &r)
{
    return id + "(x:" + jovString::stringFromInt(truncated(r.minPoint.x)) + "-"
           + jovString::stringFromInt(truncated(r.maxPoint.x)) + ", y:" + jovString::stringFromInt(truncated(r.minPoint.y))
           + "-" + jovString::stringFromInt(truncated(r.maxPoint.y)) + ")";
}

bool widgetContains(QWidget *outer, QWidget *inner)
{
    // Qt does not count a widget as its own ancestor, hence the separate test for equality.
    return outer && inner && (outer == inner || outer->isAncestorOf(inner));
}

// Whether a reading of a text holds the arguments of another, in order,
// but for "queue", which it holds as "true".
bool readsAsQueued(const actionwords::Reading &queued, const actionwords::Reading &before)
{
    if (!queued.refusal.IsEmpty())
        return false;
    bool holdsQueue = false;
    for (const actionwords::Argument &argument : queued.arguments) {
        if (argument.key == "queue") {
            // One queue argument with another value is enough to fail, since the load would then
            // not surely wait.
            if (!(argument.value == "true"))
                return false;
            holdsQueue = true;
        }
    }
    if (!holdsQueue)
        return false;
    if (!before.refusal.IsEmpty())
        return true; // nothing to compare with: a queue given twice with two values
    if (queued.arguments.size() != before.arguments.size())
        return false;
    // Keys must match one by one in the same order, and values too except for queue, so a
    // replacement that swallowed a neighbouring argument is found out.
    for (size_t i = 0; i < before.arguments.size(); ++i) {
        const actionwords::Argument &was = before.arguments[i];
        const actionwords::Argument &is = queued.arguments[i];
        if (!(is.key == was.key) || (!(was.key == "queue") && !(is.value == was.value)))
            return false;
    }
    return true;
}

// A lab load a view asks for waits for the view's handler to return: the
// text is given "queue=true", whatever it said. A "queue" of its own gets
// the value true in place (a key given twice with two values would refuse
// the text); the change is kept only when the text then reads as before
// but for its queue.
jovString queuedLoad(const jovString &text)
{
    const actionwords::Reading before = actionwords::read(text, true);
    const bool holdsQueue = std::any_of(before.arguments.begin(), before.arguments.end(),
                                        [](const actionwords::Argument &a) { return a.key == "queue"; });
    // The plain case: "action=loadexperiment" becomes "action=loadexperiment*queue=true".
    if (before.refusal.IsEmpty() && !holdsQueue)
        return text + "*queue=true";

    // Where a "queue" word of its own may begin and its value start.
    const QByteArray &bytes = text.toByteArray();
    // Blanks around the key are stepped over by hand here, because the positions needed are those
    // in the raw bytes.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::vector<int> valueStarts;
    // In "action=loadexperiment*queue=false" the word is found at 22, the '*' before it lets it
    // count as a key, the '=' is at 27 and the value starts at 28.
    for (int at = bytes.indexOf("queue"); at >= 0; at = bytes.indexOf("queue", at + 1)) {
        int back = at - 1;
        while (back >= 0 && isBlank(bytes.at(back)))
            --back;
        // Something other than a separator stands before the word, as in "myqueue=1", so it is
        // part of another key or value.
        if (back >= 0 && bytes.at(back) != '*' && bytes.at(back) != '&' && bytes.at(back) != '?')
            continue;
        int eq = at + 5;
        while (eq < bytes.size() && isBlank(bytes.at(eq)))
            ++eq;
        if (eq < bytes.size() && bytes.at(eq) == '=')
            valueStarts.push_back(eq + 1);
    }
    // Each value set to "true", its end the next separator ("&" too, or
    // only "*"); all of them at once, else one alone.
    const auto withValues = [&bytes](const std::vector<int> &starts, bool ampersandEnds) {
        QByteArray out;
        int from = 0;
        for (const int start : starts) {
            // This start lies inside a value already replaced. In "queue=a&queue=b", with only '*'
            // ending a value, the first value runs to 15 and covers the second start at 14. The
            // empty result tells the caller to go on to the next try.
            if (start < from)
                return QByteArray();
            int end = start;
            while (end < bytes.size() && bytes.at(end) != '*' && !(ampersandEnds && bytes.at(end) == '&'))
                ++end;
            out += bytes.mid(from, start - from);
            out += "true";
            from = end;
        }
        out += bytes.mid(from);
        return out;
    };
    // Two starts a and b give the tries {a, b}, {a} and {b}, each with and without '&' as an end:
    // six candidates at most. One alone helps where the other "queue=" is really text inside a
    // value.
    std::vector<std::vector<int>> tries;
    if (!valueStarts.empty())
        tries.push_back(valueStarts);
    if (valueStarts.size() > 1) {
        for (const int start : valueStarts)
            tries.push_back({start});
    }
    for (const std::vector<int> &starts : tries) {
        for (const bool ampersandEnds : {true, false}) {
            const jovString queued(withValues(starts, ampersandEnds));
            // A candidate counts only after it has been read back, so a wrong guess about where a
            // value ends cannot change the other arguments.
            if (!queued.IsEmpty() && readsAsQueued(actionwords::read(queued, true), before))
                return queued;
        }
    }
    // No candidate read back as wanted. If a queue argument was read, the text stays as it is,
    // because a second one could clash with it; otherwise one is added at the end.
    return holdsQueue ? text : text + "*queue=true";
}

bool loadsALab(const jovString &text)
{
    // This plain search also catches a text the reader would refuse. The reading below then covers
    // spellings the search misses, and there the first "action" argument decides.
    if (text.Contains("action=loadexperiment"))
        return true;
    for (const actionwords::Argument &argument : actionwords::read(text, true).arguments) {
        if (argument.key == "action")
            return argument.value == "loadexperiment";
    }
    return false;
}

} // namespace

jovViewableServices &jovViewable::services()
{
    // One set of hooks for the whole program, made on first use. The hooks for models, images,
    // fonts and speech are tested before each call, so they may stay unset.
    static jovViewableServices services;
    return services;
}

// ---------------------------------------------------------------------------
// construction

jovViewable::jovViewable(jovViewable *parent, QWidget *widget, jovGraphicsTool *drawTool)
    : vornik::Actor(), Listener(nullptr), Broadcaster(BROADCAST_ALL), jovContextMenuDelegate(), mWidget(widget)
{
    // Looks up a model for the empty id, which stands until configuration names another.
    bindModel(jovString());
    setViewableParent(parent);
    mDrawTool = drawTool ? drawTool : (parent ? parent->getDrawTool() : nullptr);
    // Named with its class because a subclass's override must not run before the subclass is
    // built. A parent's font name then replaces "normal".
    jovViewable::setViewableFont("normal");
    if (parent)
        mFontName = parent->getFontName();
    registerAsListener("AppQuitting", "ALL_MODELS");
}

jovViewable::~jovViewable()
{
    // Leaving the parent's list also clears the parent's active page when this was it.
    if (mParent)
        mParent->removeViewableChild(this);
    // Children outliving their parent (their widgets go later) forget it.
    for (jovViewable *child : mChildren) {
        if (child->mParent == this)
            child->mParent = nullptr;
    }
    for (jovResizeChild *child : mResizeChildren)
        child->detachFromView();
    if (!mViewId.IsEmpty()) {
        auto it = sIdViewMap.find(mViewId);
        // Another viewable may have taken over the id since; its entry has to stay.
        if (it != sIdViewMap.end() && it->second == this)
            sIdViewMap.erase(it);
    }
    // hideContextButtons would otherwise bring a destroyed viewable to the front.
    if (sContextDialogParent == this)
        sContextDialogParent = nullptr;
}

// ---------------------------------------------------------------------------
// configuration

void jovViewable::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;

    configureListenerWithXML(element);
    jovString modelId;
    // A "ModelId" element wins over "Model" even when it is empty.
    if (element->getFirstChild("ModelId", "", "", false, false))
        modelId = element->getChildValue("ModelId");
    else
        modelId = element->getChildValue("Model");
    bindModel(modelId);

    // View hosts alone follow changes of the mouse mode; listen then picks the cursor for the new
    // mode.
    if (isViewHost())
        registerAsListener("MouseModeChanged", "ALL_MODELS");

    if (jovXMLElement *idElement = element->getFirstChild("ViewId", "", "", false, false)) {
        const jovString id = idElement->getValue(false);
        if (!id.IsEmpty()) {
            jovXMLElement *addToMap = element->getFirstChild("AddToViewMap", "", "", false, false);
            // Without "AddToViewMap" the id is registered. With a false value the viewable still
            // knows its id, but getViewableForId will not find it through this element.
            if (!addToMap || addToMap->getBoolValue(false)) {
                const bool warn = !element->getFirstChild("no_duplicate_id_warning", "", "", false, false);
                registerViewable(id, this, warn);
            }
            // Set after registering, because registerViewable takes out the entry under the
            // current mViewId and so must still see the old id.
            mViewId = id;
        }
    }

    if (jovXMLElement *parentElement = element->getFirstChild("ParentView", "", "", false, false)) {
        const jovString parentId = parentElement->getValue(false);
        // The parent must already be registered, so it has to be configured before its children.
        if (jovViewable *parent = getViewableForId(parentId)) {
            setViewableParent(parent);
            // The widget follows into the parent's widget, keeping both trees alike. Qt hides a
            // widget when its parent changes; the visibility step below shows it again.
            if (mWidget && parent->getWidget())
                mWidget->setParent(parent->getWidget());
        } else {
            jovPrompt::alert(jovString(), jovString("Unable to find <ParentView> with ID: '") + parentId
                                              + "' for viewable object with ID: '" + mViewId + "'");
        }
    }

    if (jovXMLElement *transparent = element->getFirstChild("Transparent", "", "", false, false))
        setTransparent(transparent->getBoolValue(false));

    const jovString font = element->getChildValue("Font");
    setViewableFont(font.IsEmpty() ? jovString("normal") : font);

    const jovRect screenRect(element->getFirstChild("ScreenRect", "", "", false, false));
    setRect(screenRect);

    // Without a "Visible" element everything shows at once except a window, which waits to be
    // asked for.
    if (jovXMLElement *visible = element->getFirstChild("Visible", "", "", false, false))
        showViewable(visible->getBoolValue(false));
    else
        showViewable(!isViewableType("jovWindow"));

    for (jovXMLElement *cursor : element->getChildren(jovString("Cursor"))) {
        const jovString mode = cursor->getChildValue("Mode");
        // A shape wins when the element holds both a shape and an image.
        if (jovXMLElement *shape = cursor->getFirstChild("Shape", "", "", false, false)) {
            addShapeCursor(mode, shape->getValue(false));
        } else if (jovXMLElement *image = cursor->getFirstChild("Image", "", "", false, false)) {
            jovXMLElement *hotSpot = image->getFirstChild("HotSpot", "", "", false, false);
            const int x = hotSpot ? int(hotSpot->getChildValue("X").ToLong()) : 0;
            const int y = hotSpot ? int(hotSpot->getChildValue("Y").ToLong()) : 0;
            addImageCursor(mode, image->getChildValue("Name"), x, y, nullptr);
        }
    }

    // Must come after setRect, as the layout's minimum and fixed sizes are read from the widget's
    // present width and height.
    placeInParentLayout(element, screenRect);
}

void jovViewable::placeInParentLayout(jovXMLElement *element, const jovRect &screenRect)
{
    // Drawers, children of the main frame and separate windows keep the place their rectangle gave
    // them, as does a child whose parent has no layout.
    if (!mParent || isViewableType("Drawer") || mParent->isViewableType("MainFrame") || !mWidget
        || mWidget->isWindow() || !mParent->getWidget() || !mParent->getWidget()->layout())
        return;
    QLayout *layout = mParent->getWidget()->layout();

    // The configured size becomes the least size, so the layout can enlarge the widget but not
    // squeeze it.
    mWidget->setMinimumSize(mWidget->width(), mWidget->height());

    QSizePolicy policy = mWidget->sizePolicy();
    // Both directions start fixed, and "Layout:SizePolicy" frees one or both. With "expandh" the
    // width may grow while the height is held below by setFixedHeight.
    policy.setHorizontalPolicy(QSizePolicy::Fixed);
    policy.setVerticalPolicy(QSizePolicy::Fixed);
    const jovString sizePolicy = jovXMLElement::getFirstChildValueFromPath(element, "Layout:SizePolicy").ToLower();
    if (sizePolicy == "expand" || sizePolicy == "expandaspect") {
        policy.setHorizontalPolicy(QSizePolicy::MinimumExpanding);
        policy.setVerticalPolicy(QSizePolicy::MinimumExpanding);
        // Width over height of the configured rectangle: 400 by 200 gives 2.
        if (sizePolicy == "expandaspect")
            mAspectRatio = screenRect.width() / screenRect.height();
    } else if (sizePolicy == "expandh") {
        policy.setHorizontalPolicy(QSizePolicy::MinimumExpanding);
    } else if (sizePolicy == "expandv") {
        policy.setVerticalPolicy(QSizePolicy::MinimumExpanding);
    }
    if (policy.horizontalPolicy() == QSizePolicy::Fixed)
        mWidget->setFixedWidth(mWidget->width());
    if (policy.verticalPolicy() == QSizePolicy::Fixed)
        mWidget->setFixedHeight(mWidget->height());
    mWidget->setSizePolicy(policy);

    if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        const int stretch = int(jovXMLElement::getFirstChildValueFromPath(element, "Layout:Stretch").ToLong());
        // An empty alignment lets the widget fill its whole cell; each direction named below holds
        // it to one place instead.
        Qt::Alignment alignment;
        if (jovXMLElement *align = jovXMLElement::getFirstChildFromPath(element, "Layout:Alignment")) {
            const jovString horizontal = align->getChildValue("Horizontal").ToLower();
            const jovString vertical = align->getChildValue("Vertical").ToLower();
            if (horizontal == "center")
                alignment |= Qt::AlignHCenter;
            else if (horizontal == "left")
                alignment |= Qt::AlignLeft;
            else if (horizontal == "right")
                alignment |= Qt::AlignRight;
            if (vertical == "center")
                alignment |= Qt::AlignVCenter;
            else if (vertical == "top")
                alignment |= Qt::AlignTop;
            else if (vertical == "bottom")
                alignment |= Qt::AlignBottom;
        }
        // Index -1 appends, so children stand in the layout in the order they are configured.
        box->insertWidget(-1, mWidget, stretch, alignment);
    } else {
        // Other layouts get the widget without a stretch or an alignment, which are read for box
        // layouts only.
        layout->addWidget(mWidget);
    }
}

void jovViewable::configureForScene(ActorConfig *config, jovString)
{
    if (!config)
        return;
    // Visibility changes only when the scene states it. A hidden viewable is also lowered, so that
    // it does not lie on top if something shows it later.
    if (config->visibleSet) {
        if (config->visible)
            bringFront();
        else if (mWidget)
            mWidget->lower();
        showViewable(config->visible);
    }
    // An empty rectangle means that the scene gives no place, and the present one stays.
    if (config->rect.width() > 0 && config->rect.height() > 0)
        setRect(config->rect);
}

void jovViewable::listen(ListenerEvent event, void *)
{
    if (event.isEvent("MouseModeChanged"))
        showCursorForMode();
    else if (event.isEvent("AppQuitting"))
        mQuitting = true;
}

// ---------------------------------------------------------------------------
// geometry, showing, painting

void jovViewable::setRect(jovRect rect)
{
    if (!mWidget)
        return;
    const int left = truncated(rect.minPoint.x);
    const int top = truncated(rect.minPoint.y);
    // Both edges are cut to whole pixels and the size is their difference, so neighbours sharing
    // an edge still meet. An x range of 0.5 to 10.9 gives left 0 and width 10, and a neighbour
    // from 10.9 starts at 10.
    mWidget->setGeometry(left, top, truncated(rect.maxPoint.x) - left, truncated(rect.maxPoint.y) - top);
}

jovRect jovViewable::getRect()
{
    return mWidget ? jovRect(mWidget->geometry()) : jovRect();
}

jovRect jovViewable::getClientRect()
{
    const jovRect rect = getRect();
    // The same size as getRect, but moved to the origin, which is the form children need for their
    // own placement.
    return jovRect(0.0f, rect.width(), 0.0f, rect.height());
}

void jovViewable::bringFront()
{
    if (mWidget)
        mWidget->raise();
}

void jovViewable::updateViewable()
{
    if (mWidget)
        mWidget->update();
}

void jovViewable::updateViewableNow()
{
    // Paints before returning, while updateViewable leaves it to the event loop, where several
    // requests merge into one painting.
    if (mWidget)
        mWidget->repaint();
}

void jovViewable::moveTo(const jovPosition &centre, bool keepInParent)
{
    const jovRect current = getRect();
    const int w = truncated(current.width());
    const int h = truncated(current.height());
    // The half size is a whole number: a width of 101 puts the left edge 50 before the centre.
    const float left = centre.x - float(w / 2);
    const float top = centre.y - float(h / 2);
    jovRect rect(left, left + float(w), top, top + float(h));
    if (keepInParent && mParent)
        rect.fitWithin(mParent->getClientRect(), true, true);
    setRect(rect);
}

bool jovViewable::getSmartDragPlacement(int x, int y, jovRect &fill, bool keepInParent, int referenceX,
                                        int referenceY, const jovString &orderIn)
{
    // A negative reference means that none was given. The span then shrinks to the point itself,
    // and without an order of its own the search uses "tblr".
    const int rx = referenceX < 0 ? x : referenceX;
    const int ry = referenceY < 0 ? y : referenceY;
    const int minX = std::min(x, rx), maxX = std::max(x, rx);
    const int minY = std::min(y, ry), maxY = std::max(y, ry);
    const jovRect own = getRect();
    const int w = truncated(own.width());
    const int h = truncated(own.height());
    const jovString order = orderIn.IsEmpty() ? sideOrderFor(x - rx, y - ry) : orderIn;

    jovRect bounds;
    if (mParent) {
        // Just the size of the parent matters, because a child's rectangle is measured from the
        // parent's own corner.
        const jovRect parentRect = mParent->getRect();
        bounds = jovRect(0.0f, parentRect.width(), 0.0f, parentRect.height());
    }
    for (int i = 0; i < 4; ++i) {
        const char side = order.GetChar(i);
        fill = sideCandidate(side, minX, maxX, minY, maxY, w, h);
        // With nothing to stay inside, the first side of the order is taken as it is.
        if (!mParent || !keepInParent)
            return true;
        bool fitsX = false, fitsY = false;
        if (bounds.contains(fill, &fitsX, &fitsY))
            return true;
        // Room in the side's own direction is enough: the rectangle can slide along the span
        // without covering it. One on the right that sticks out at the bottom is moved up.
        if (((side == 'l' || side == 'r') && fitsX) || ((side == 't' || side == 'b') && fitsY)) {
            fill.fitWithin(bounds, true, true);
            return true;
        }
    }
    // No side has room. The first choice is pushed into the parent, where it may cover the span,
    // and false tells the caller so.
    fill = sideCandidate(order.GetChar(0), minX, maxX, minY, maxY, w, h);
    fill.fitWithin(bounds, true, true);
    return false;
}

void jovViewable::showViewable(bool show)
{
    if (!mWidget)
        return;
    // In a stacked parent, showing a child means making it the active page, which hides the one
    // before. Hiding goes straight to the widget.
    if (show && mParent && mParent->isStacked())
        mParent->setActiveStackViewable(this);
    else
        mWidget->setVisible(show);
}

bool jovViewable::isViewableVisible() const
{
    return mWidget && mWidget->isVisible();
}

void jovViewable::setActiveStackViewable(jovViewable *page)
{
    if (!page || !mWidget)
        return;
    QWidget *window = mWidget->window();
    // The focus is read before the old page is hidden, since hiding lets Qt move it elsewhere.
    QWidget *focus = window ? window->focusWidget() : nullptr;
    QWidget *previous = mActivePage ? mActivePage->getWidget() : nullptr;
    const bool focusWasInPrevious = widgetContains(previous, focus);
    if (previous) {
        previous->clearFocus();
        previous->hide();
    }
    // Set even when the page has no widget, so the next change finds no old widget to hide.
    mActivePage = page;
    QWidget *pageWidget = page->getWidget();
    if (!pageWidget)
        return;
    pageWidget->raise();
    pageWidget->show();
    // The focus follows the change of page only if it was on the old page; otherwise it stays
    // where the user is working.
    if (!focusWasInPrevious)
        return;
    // A page shown before remembers which of its widgets had the focus, and that one gets it back.
    if (QWidget *own = pageWidget->focusWidget()) {
        own->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!focus)
        return;
    // The first widget after the old focus that takes tab focus inside the new page.
    for (QWidget *w = focus->nextInFocusChain(); w && w != focus; w = w->nextInFocusChain()) {
        // The widget must take the tab key, act for itself and not through a proxy, and be enabled
        // and not hidden inside the page.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(pageWidget) && w->isEnabled()
            && pageWidget->isAncestorOf(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Nothing inside the page can take the focus, so it is offered to the page itself.
    pageWidget->setFocus(Qt::OtherFocusReason);
}

QWidget *jovViewable::getNativeWindow() const
{
    // Starts with the widget itself, so a viewable that is a window gives its own. The result is
    // null when there is no widget or no window above it.
    for (QWidget *w = mWidget; w; w = w->parentWidget()) {
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

void jovViewable::setTransparent(bool transparent)
{
    if (isViewableType("jovView")) {
        // A jovView keeps transparency in its own way; other viewables do it through the widget's
        // palette below.
        setViewTransparent(transparent);
        return;
    }
    // For these viewables false changes nothing: a palette already made transparent stays so.
    if (!transparent || !mWidget)
        return;
    QPalette palette = mWidget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::transparent));
    mWidget->setPalette(palette);
}

bool jovViewable::getTransparent() const
{
    if (isViewableType("jovView"))
        return isViewTransparent();
    return mWidget && !mWidget->autoFillBackground();
}

void jovViewable::setViewableFont(jovString fontName)
{
    mFontName = fontName;
}

// ---------------------------------------------------------------------------
// the tree

bool jovViewable::setViewableParent(jovViewable *parent)
{
    // The result tells whether the tree changed. The widget is not moved here, so a caller that
    // wants both must set the widget's parent itself, as configureWithXML does.
    if (parent == mParent)
        return false;
    bool left = false;
    // Leaves the old parent first, so no child stands in two lists.
    if (mParent)
        left = mParent->removeViewableChild(this);
    mParent = parent;
    if (parent)
        return parent->addViewableChild(this);
    return left;
}

bool jovViewable::addViewableChild(jovViewable *child)
{
    if (!child || std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end())
        return false;
    // Changes the list alone and not the child's own parent link. Call setViewableParent to keep
    // the two sides in step.
    mChildren.push_back(child);
    return true;
}

bool jovViewable::removeViewableChild(jovViewable *child)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return false;
    mChildren.erase(it);
    // Without this the next change of page would hide a viewable that is no longer here.
    if (mActivePage == child)
        mActivePage = nullptr;
    return true;
}

std::vector<jovViewable *> jovViewable::getViewableChildren(const jovString &typeName) const
{
    // An empty type name gives all children. The result is a copy, so a caller may remove children
    // while it walks through it.
    if (typeName.IsEmpty())
        return mChildren;
    std::vector<jovViewable *> found;
    for (jovViewable *child : mChildren) {
        if (child->isViewableType(typeName))
            found.push_back(child);
    }
    return found;
}

jovViewable *jovViewable::getViewableChild(const jovString &id) const
{
    for (jovViewable *child : mChildren) {
        if (child->getViewId() == id)
            return child;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// the model, actions, printing, speech

void jovViewable::bindModel(const jovString &id)
{
    const auto &find = services().findModel;
    // The id is kept even when no model is found for it or no finder is installed.
    bindModel(find ? find(id) : nullptr, id);
}

void jovViewable::bindModel(vornik::ActionQueueKey *model, const jovString &id)
{
    mModel = model;
    mModelId = id;
}

int jovViewable::sOutsideMakings = 0;

bool jovViewable::isFromOutside() const
{
    if (mFromOutside)
        return true;
    // One outside ancestor is enough, so everything placed under an outside viewable counts as
    // outside too.
    return mParent && mParent->isFromOutside();
}

Listener::ActionPerformer jovViewable::listenerActionPerformer() const
{
    if (!isFromOutside())
        return Listener::listenerActionPerformer();
    // As the listener's own performer does: no model.
    return [](const jovString &action) { performWithOrigin(action, nullptr, true); };
}

int jovViewable::performWithOrigin(const jovString &action, vornik::ActionQueueKey *model, bool fromOutside,
                                   const jovString &place)
{
    // The origin picks the hook, so text from outside goes to the handler meant for it. The hook
    // is called without a test and must be installed before the first action.
    const jovActionHook &perform = fromOutside ? services().performOutsideAction : services().performAction;
    return perform(action, model, place);
}

jovString jovViewable::actionPlace() const
{
    // The text begins with a blank: the id Map gives ' in view "Map"'. Without an id the place is
    // empty.
    return mViewId.IsEmpty() ? jovString() : jovString(" in view \"") + mViewId + "\"";
}

int jovViewable::performKept(const vornik::KeptAction &kept, vornik::ActionQueueKey *model, bool fromOutside)
{
    // Either sign is enough: an action kept from a page stays an outside one even when an inside
    // caller performs it.
    return performWithOrigin(kept.text(), model, fromOutside || kept.fromPage());
}

int jovViewable::performAction(const vornik::KeptAction &kept)
{
    return performOwnOrKept(kept.text(), kept.fromPage(), actionPlace());
}

int jovViewable::performAction(const vornik::KeptAction &kept, const jovString &place)
{
    return performOwnOrKept(kept.text(), kept.fromPage(), place);
}

int jovViewable::performAction(jovString action)
{
    return performOwnOrKept(std::move(action), false, actionPlace());
}

int jovViewable::performOwnOrKept(jovString action, bool fromPage, const jovString &place)
{
    // The performAction overloads above lead here, so a lab load they are given gets its queue
    // mark before it goes out.
    if (loadsALab(action))
        action = queuedLoad(action);
    // An inside text still goes out as an outside one when the viewable, or one above it, came
    // from outside.
    return performWithOrigin(action, mModel, fromPage || isFromOutside(), place);
}

bool jovViewable::printViewable()
{
    if (!isViewableType("jovView"))
        return false;
    // Printing goes out as an action naming this view's id, and any result but 0 counts as
    // success.
    return performAction(vornik::ActionText("printview").arg("view", mViewId)) != 0;
}

bool jovViewable::speak()
{
    bool ready = true;
    const jovString text = getSpeakableText(&ready);
    // False means that the text is not ready and nothing was said, so the caller may try again.
    // Once it is ready the result is true, even with no speech hook installed.
    if (!ready)
        return false;
    if (services().speak)
        services().speak(text);
    return true;
}

// ---------------------------------------------------------------------------
// cursors

void jovViewable::storeCursor(const jovString &mode, const QCursor &cursor)
{
    // Modes are filed in lower case, and a second cursor for a mode replaces the first.
    mCursors[mode.ToLower()] = std::make_unique<QCursor>(cursor);
}

bool jovViewable::addShapeCursor(const jovString &mode, const jovString &shapeName)
{
    Qt::CursorShape shape;
    // An unknown name leaves the mode's earlier cursor as it was.
    if (!cursorShapeNamed(shapeName.ToLower(), &shape))
        return false;
    storeCursor(mode, QCursor(shape));
    return true;
}

bool jovViewable::addImageCursor(const jovString &mode, const jovString &imageName, int hotSpotX, int hotSpotY,
                                 jovGraphicsTool *tool)
{
    const auto &find = services().findImage;
    QImage image;
    // False covers a missing hook, an image that is not found and one that is found but empty.
    if (!find || !find(tool, imageName, &image) || image.isNull())
        return false;
    storeCursor(mode, QCursor(QPixmap::fromImage(image), hotSpotX, hotSpotY));
    return true;
}

std::vector<jovString> jovViewable::getCursorModes() const
{
    std::vector<jovString> modes;
    for (const auto &entry : mCursors)
        modes.push_back(entry.first);
    return modes;
}

const QCursor *jovViewable::getCursorForMode(const jovString &mode) const
{
    auto it = mCursors.find(mode);
    // The cursor still belongs to the viewable; the pointer holds until that mode gets another
    // cursor.
    return it == mCursors.end() ? nullptr : it->second.get();
}

void jovViewable::showCursorForMode()
{
    // A viewable without cursors of its own leaves the widget's cursor untouched.
    if (!mWidget || mCursors.empty())
        return;
    const jovString fullMode = jovMouse::getFullMode();
    const QCursor *cursor = getCursorForMode(fullMode);
    // The full mode is tried first, then what stands before its last colon: "pen:red" falls back
    // to "pen", so one cursor can serve a whole family of modes.
    if (!cursor)
        cursor = getCursorForMode(fullMode.BeforeLast(':', false));
    if (cursor)
        mWidget->setCursor(*cursor);
    else
        mWidget->unsetCursor();
}

// ---------------------------------------------------------------------------
// context menu

void jovViewable::addContextMenuOption(const jovString &option, jovContextMenuDelegate *delegate)
{
    // An option added twice keeps its first delegate and appears once in the menu.
    if (hasContextMenuOption(option))
        return;
    // The list keeps the order of the menu, and the map finds the delegate for a choice.
    mContextMenuOptions.push_back(option);
    mContextMenuDelegates[option] = delegate;
}

bool jovViewable::hasContextMenuOption(const jovString &option) const
{
    return std::find(mContextMenuOptions.begin(), mContextMenuOptions.end(), option) != mContextMenuOptions.end();
}

void jovViewable::chooseContextMenuOption(const jovString &option)
{
    auto it = mContextMenuDelegates.find(option);
    // An option with no delegate, or with a null one, is handled by the viewable itself.
    jovContextMenuDelegate *delegate = it != mContextMenuDelegates.end() && it->second ? it->second : this;
    delegate->onContextMenu(option, this);
}

void jovViewable::doContextMenuAtPoint(const QPoint &point, const std::vector<jovString> &options)
{
    QMenu menu;
    for (const jovString &option : options)
        menu.addAction(option.toQString());
    const QPoint global = mWidget ? mWidget->mapToGlobal(point) : point;
    // The choice is recognised by its text, and a dismissed menu gives null. The handler may
    // destroy the viewable, so nothing may touch members after this call.
    if (QAction *chosen = menu.exec(global))
        chooseContextMenuOption(jovString(chosen->text()));
}

void jovViewable::onContextMenu(jovString, jovViewable *)
{
}

// ---------------------------------------------------------------------------
// saving and overlaps

jovXMLElement *jovViewable::saveViewable(jovSavedImages *images, jovXMLElement *parentElement,
                                         jovOutputStream *errors)
{
    // A viewable without a save type cannot be written. It is reported, and nothing is added to
    // the parent element.
    const jovString saveType = getViewableSaveType();
    if (saveType.IsEmpty()) {
        jovOutputStream::write(errors, "Undefined save type for viewable\n");
        return nullptr;
    }
    auto *element = new jovXMLElement(saveType);
    if (parentElement)
        parentElement->addElement(element);

    if (!mViewId.IsEmpty())
        newChild(element, "ViewId", mViewId);
    const jovRect rect = getRect();
    // The rectangle is saved as a corner and a size in whole pixels, not as two corners.
    jovXMLElement *screenRect = newChild(element, "ScreenRect", jovString());
    newChild(screenRect, "MinX", jovString::stringFromInt(truncated(rect.minPoint.x)));
    newChild(screenRect, "Width", jovString::stringFromInt(truncated(rect.width())));
    newChild(screenRect, "MinY", jovString::stringFromInt(truncated(rect.minPoint.y)));
    newChild(screenRect, "Height", jovString::stringFromInt(truncated(rect.height())));
    if (!mFontName.IsEmpty())
        newChild(element, "Font", mFontName);
    newChild(element, "Visible", jovString::stringFromBool(isViewableVisible()));
    newChild(element, "Transparent", jovString::stringFromBool(getTransparent()));

    // The subclass adds its data before the children, so it comes ahead of them in the saved
    // element.
    saveViewableSubclassData(element, images);

    for (jovViewable *child : mChildren) {
        // Children saved as "View" are left out here. The others get no error stream, so a child
        // without a save type is not reported to the caller.
        if (child->getViewableSaveType() != "View")
            child->saveViewable(images, element, nullptr);
    }
    return element;
}

bool jovViewable::findOverlappingChildren(std::vector<jovString> &list, bool visibleOnly, bool recurse)
{
    std::vector<jovViewable *> candidates;
    for (jovViewable *child : mChildren) {
        QWidget *widget = child->getWidget();
        // A child without a widget takes up no space. With visibleOnly, Qt's test also leaves out
        // children whose parents are hidden.
        if (!widget || (visibleOnly && !widget->isVisible()))
            continue;
        // Children whose id carries this mark are left out, and so is everything below them.
        if (child->getViewId().Contains("__GRAPH_TARGET__"))
            continue;
        candidates.push_back(child);
    }
    for (size_t a = 0; a < candidates.size(); ++a) {
        // Starting after a compares each pair once: three children give the pairs 0-1, 0-2 and
        // 1-2.
        for (size_t b = a + 1; b < candidates.size(); ++b) {
            const jovRect ra = candidates[a]->getRect();
            const jovRect rb = candidates[b]->getRect();
            // The edges are cut to whole pixels first, so the test works on the same numbers that
            // the report shows.
            const jovRect ia(float(truncated(ra.minPoint.x)), float(truncated(ra.maxPoint.x)),
                             float(truncated(ra.minPoint.y)), float(truncated(ra.maxPoint.y)));
            const jovRect ib(float(truncated(rb.minPoint.x)), float(truncated(rb.maxPoint.x)),
                             float(truncated(rb.minPoint.y)), float(truncated(rb.maxPoint.y)));
            if (ia.overlaps(ib))
                list.push_back(mViewId + " - " + describeRect(candidates[a]->getViewId(), ia) + ", "
                               + describeRect(candidates[b]->getViewId(), ib));
        }
    }
    if (recurse) {
        // The whole subtree adds to the one list, each line beginning with the id of the parent it
        // was found under.
        for (jovViewable *child : candidates)
            child->findOverlappingChildren(list, visibleOnly, recurse);
    }
    // Entries already in the list count as well, so pass an empty one to learn about this call
    // alone.
    return !list.empty();
}

// ---------------------------------------------------------------------------
// resize children

void jovViewable::addResizeChild(jovResizeChild *child)
{
    // One entry each, so that a resize moves a child once.
    if (child && std::find(mResizeChildren.begin(), mResizeChildren.end(), child) == mResizeChildren.end())
        mResizeChildren.push_back(child);
}

void jovViewable::removeResizeChild(jovResizeChild *child)
{
    mResizeChildren.erase(std::remove(mResizeChildren.begin(), mResizeChildren.end(), child), mResizeChildren.end());
}

void jovViewable::updateResizeChildren()
{
    // Walks the live list, so the update of a child must not add or remove resize children.
    for (jovResizeChild *child : mResizeChildren)
        child->updatePositionFromRelative();
}

// ---------------------------------------------------------------------------
// the registry

void jovViewable::registerViewable(const jovString &id, jovViewable *viewable, bool warnAboutDuplicates)
{
    if (!viewable)
        return;
    // The old id goes from both registries before the new one is filed, so a renamed viewable
    // cannot be found under its former name.
    if (!viewable->mViewId.IsEmpty()) {
        sIdViewMap.erase(viewable->mViewId);
        vornik::Actor::unregisterActor(viewable->mViewId);
    }
    // An empty id therefore just takes the viewable out.
    if (id.IsEmpty())
        return;
    // A duplicate is reported but not refused: the entry below replaces the earlier viewable,
    // which then cannot be found by its id.
    if (warnAboutDuplicates && sIdViewMap.count(id))
        jovPrompt::alert(jovString(), jovString("Warning: duplicate ViewId: ") + id);
    viewable->mViewId = id;
    // The same id is filed with the actors too, so both registries name the same object.
    viewable->registerActor(id);
    sIdViewMap[id] = viewable;
}

jovViewable *jovViewable::getViewableForId(const jovString &id)
{
    if (id.IsEmpty())
        return nullptr;
    auto it = sIdViewMap.find(id);
    return it == sIdViewMap.end() ? nullptr : it->second;
}

void jovViewable::clearViewables()
{
    // Empties the map alone. The viewables live on with their ids, and their destructors cope with
    // a missing entry.
    sIdViewMap.clear();
}

// ---------------------------------------------------------------------------
// configuration strings

bool jovViewable::parseConfigString(const jovString &text, std::map<jovString, jovString> &map)
{
    // "{rect:1,2,30,40}{visible:true}" splits at each '}' into "{rect:1,2,30,40" and
    // "{visible:true", which give the keys rect and visible. Pieces without a '{', such as the
    // rest after the last brace, are passed over.
    const jovStringParser pieces(text, '}');
    for (const jovString &piece : pieces.toStringVector()) {
        if (piece.Find('{') < 0)
            continue;
        const jovString entry = piece.AfterFirst('{', true);
        const jovString key = entry.BeforeFirst(':', false);
        // The key ends at the first colon, so a value may hold more of them. A key given twice
        // keeps its last value.
        if (!key.IsEmpty())
            map[key] = entry.AfterFirst(':', true);
    }
    // Entries the map held before the call count too.
    return !map.empty();
}

bool jovViewable::getConfigValue(const std::map<jovString, jovString> &map, const jovString &key, jovString &value)
{
    // The key must match exactly, capitals included, unlike in configureWidget. The blanks are
    // trimmed from the copy handed out, not from the map.
    auto it = map.find(key);
    if (it == map.end())
        return false;
    value = it->second;
    value.TrimSurroundingWhitespace();
    return true;
}

std::map<jovString, jovString> jovViewable::configureWidget(QWidget *widget, const jovString &text)
{
    std::map<jovString, jovString> map;
    parseConfigString(text, map);
    // Without a widget the text is still parsed and returned.
    if (!widget)
        return map;
    // Settings are applied in the map's key order, not in the order of the text, so no setting may
    // rely on being written before another.
    for (const auto &entry : map) {
        const jovString key = entry.first.ToLower();
        jovString value = entry.second;
        value.TrimSurroundingWhitespace();
        if (key == "autofillbackground") {
            widget->setAutoFillBackground(value.ToBool());
        } else if (key == "backgroundcolor") {
            QPalette palette = widget->palette();
            palette.setBrush(QPalette::All, QPalette::Window, QBrush(jovColor(value).toNativeColor()));
            widget->setPalette(palette);
            // Qt fills a child widget with its window brush only when this is on; the colour alone
            // would not show.
            widget->setAutoFillBackground(true);
        } else if (key == "enabled") {
            widget->setEnabled(value.ToBool());
        } else if (key == "font") {
            QFont font;
            const auto &find = services().findFont;
            if (find && find(value, &font))
                widget->setFont(font);
        } else if (key == "rect" || key == "screenrect" || key == "geometry") {
            const jovStringParser numbers(value, ',');
            // The four numbers are left, top, width and height, not edges: "10,20,100,50" covers x
            // from 10 to 110. Any other count leaves the place unchanged.
            if (numbers.getWordCount() == 4)
                widget->setGeometry(int(numbers.getLong(0)), int(numbers.getLong(1)), int(numbers.getLong(2)),
                                    int(numbers.getLong(3)));
        } else if (key == "visible") {
            widget->setVisible(value.ToBool());
        }
    }
    // The full map goes back, so the caller can read keys that are not handled here.
    return map;
}

// ---------------------------------------------------------------------------
// drag bookkeeping and context buttons

void jovViewable::registerMousePosition(bool pressed)
{
    // Screen coordinates are used, so the drag stays right even when the widget moves under the
    // pointer.
    const jovPosition position(QCursor::pos());
    if (pressed) {
        sMouseDownLoc = position;
        sMouseTrans = jovPosition(0.0f, 0.0f);
        sMouseTransSinceLast = jovPosition(0.0f, 0.0f);
        return;
    }
    const jovPosition translation = position - sMouseDownLoc;
    // The step is worked out before the total is replaced. After a press at x 100, a move to 110
    // gives total 10 and step 10, then a move to 115 gives total 15 and step 5.
    sMouseTransSinceLast = translation - sMouseTrans;
    sMouseTrans = translation;
}

void jovViewable::hideContextButtons()
{
    // Both pointers are cleared after use, so a second call in the same press, as mousePressEvent
    // makes, does nothing.
    if (sActiveContextDialog) {
        sActiveContextDialog->hide();
        sActiveContextDialog = nullptr;
    }
    if (sContextDialogParent) {
        sContextDialogParent->bringFront();
        sContextDialogParent = nullptr;
    }
}

} // namespace jovTools
