/*
 * A widget built from an XML description that paints itself through a jovGraphicsTool and owns its
 * regions, smart images, smart-image templates and default note. Painting runs the renderers, then
 * the border and selection outline, then the smart images in list order, so that list is also
 * their stacking order. Labels, notes and the replacement print dialog come from hooks in one
 * shared extensions object; a hook must be set before a description is read, or the children that
 * need it are skipped. Pictures found by name are pointers into the tool's store, cached per view
 * and dropped when the store, the tool or the images change.
 */
#include "jovTools/ui/jovView.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/spatial/jovRegion.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovNode.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace jovTools {

using namespace elementreading;

namespace {

// An element's switch where an empty text counts as true.
bool switchOn(const jovXMLElement *element)
{
    return element->getValue(false).IsEmpty() || element->getBoolValue(false);
}

// Gives the drawing tool a plain function to call for a view's images; a null view finds nothing.
QImage *lookUpViewImage(jovView *view, const jovString &name)
{
    return view ? view->getCachedImage(name) : nullptr;
}

} // namespace

const char *jovView::eventListElement(EventList list)
{
    // The names stand in the order of the EventList values, which index them. Loading and saving
    // both go through this table, so a list added to the enum needs its name at the same place
    // here.
    static const char *const names[EventListCount] = {
        "MouseDownAction", "RightMouseDownAction", "MouseDragAction", "MouseMoveAction",
        "MouseUpAction",   "MouseDoubleClickAction", "FocusInAction", "FocusOutAction",
        "ShowAction",      "HideAction",           "CloseAction",   "MouseEnterAction",
        "MouseLeaveAction", "KeyPressAction",      "ResizeAction",  "PressAndHoldAction",
    };
    return list >= 0 && list < EventListCount ? names[list] : "";
}

// One object for all views, made on first use, so hooks can be installed from code that runs
// before any view exists. A hook may be empty, and callers here test it before calling.
jovViewExtensions &jovView::extensions()
{
    static jovViewExtensions extensions;
    return extensions;
}

// ---------------------------------------------------------------------------
// construction and destruction

jovView::jovView(jovViewable *parent, jovGraphicsTool *tool, bool visible)
    : QWidget(parent ? parent->getWidget() : nullptr), jovViewable(parent, this, tool),
      jovViewRendererGroup(this, nullptr), jovClickDragger(nullptr), jovSelectable()
{
    // The drawing tool finds the images a view draws by name in its cache.
    jovGraphicsTool::setViewImageLookup(&lookUpViewImage);

    mPressAndHoldTimer.setSingleShot(true);
    connect(&mPressAndHoldTimer, &QTimer::timeout, this, &jovView::onPressAndHoldTimeout);
    setHostView(this);
    addViewableType("jovView");
    // Exactly the tool given: none is taken from the parent.
    jovViewable::setDrawTool(tool);
    // onResize and the transparency settings use the background without a null test, so it has to
    // exist before showViewable can bring on the first resize or paint.
    mBackground = new jovBackgroundRenderer(this, nullptr);
    addRenderer(mBackground);
    // Answered in listen, which drops the cached image pointers.
    registerAsListener("ImagesCleared", "ALL_MODELS");
    setMaximumSize(9999, 9999);
    setAcceptDrops(true);
    mBorder = false;
    showViewable(visible);
}

// The flag is set and the timer stopped before anything is deleted, so code reached from the
// deletions can see that the view is going and no press-and-hold comes in between.
jovView::~jovView()
{
    mDestroying = true;
    mPressAndHoldTimer.stop();
    for (jovRegion *region : mRegions)
        delete region;
    mRegions.clear();
    deleteSmartImages();
    // The templates are moved to a local map first, so a lookup made while they are being deleted
    // finds an empty map and not a pointer already freed.
    std::map<jovString, jovSmartImage *> templates;
    templates.swap(mSmartImageTemplates);
    for (auto &entry : templates)
        delete entry.second;
    delete mDefaultNote;
    mDefaultNote = nullptr;
    mImageCache.clear();
    // A later view may be made at this address: the tool must not take its
    // last drawn image for that view's.
    if (jovGraphicsTool *tool = getDrawTool())
        tool->invalidateImageMemo();
}

void jovView::deleteSmartImages()
{
    // A copy is walked, so the loop stays valid if deleting an image changes the view's own list.
    const std::vector<jovSmartImage *> images = mSmartImages;
    for (jovSmartImage *image : images) {
        // The node outlives the picture of it: only the link goes.
        if (image->node) {
            // The node may have been given another image as its skin since; only a link that still
            // points to this one is cleared.
            if (image->node->nodeSkin == image)
                image->node->nodeSkin = nullptr;
            image->node = nullptr;
        }
        delete image;
    }
    mSmartImages.clear();
    mPressedSmartImage = nullptr;
}

// ---------------------------------------------------------------------------
// description and saving

void jovView::configureWithXML(jovXMLElement *element)
{
    jovViewable::configureWithXML(element);
    if (!element)
        return;
    mBackground->configureWithXML(element);
    jovProperty::loadProperties(firstChild(element, "jovProperties"));

    // Only a view whose parent is itself a jovView can float, because setRect places a floating
    // view relative to that parent.
    jovXMLElement *floating = firstChild(element, "FloatingSlave");
    if (floating && floating->getBoolValue(false) && getViewableParent()
        && getViewableParent()->isViewableType("jovView"))
        makeFloatingSlave();

    // Border is looked at first and hides NoBorder when both are present. An empty Border turns
    // the border on, an empty NoBorder turns it off, and with neither there is none.
    if (jovXMLElement *border = firstChild(element, "Border"))
        mBorder = switchOn(border);
    else if (jovXMLElement *noBorder = firstChild(element, "NoBorder"))
        mBorder = !switchOn(noBorder);
    else
        mBorder = false;

    if (jovXMLElement *tip = firstChild(element, "TextTip"))
        setTextTip(tip->getValue(false));
    jovXMLElement *enlarge = firstChild(element, "CanEnlarge");
    if (enlarge && enlarge->getBoolValue(false))
        addContextMenuOption("Enlarged View", this);

    // An element that gives no region is passed over, so the list holds no null. The view owns the
    // regions and deletes them in its destructor.
    for (jovXMLElement *child : element->getChildren(jovString("Region"))) {
        if (jovRegion *region = jovRegion::createRegionFromXML(child))
            mRegions.push_back(region);
    }

    if (jovXMLElement *e = firstChild(element, "AllowAutoSelectMode"))
        mAllowAutoSelectMode = e->getBoolValue(false);
    if (jovXMLElement *e = firstChild(element, "CanSelectSmartImages"))
        mCanSelectSmartImages = e->getBoolValue(false);
    if (jovXMLElement *e = firstChild(element, "Antialias"))
        mAntialias = e->getBoolValue(false);
    if (jovXMLElement *e = firstChild(element, "SmoothPixmapTransforms"))
        mSmoothPixmapTransforms = e->getBoolValue(false);

    // Both kinds are asked for in one call and told apart by name. The second kind is skipped when
    // its hook is not installed.
    for (jovXMLElement *child : element->getChildren(jovString("SmartImage,StatConfiguredSmartImage"))) {
        if (child->getName() == "SmartImage") {
            new jovSmartImage(this, child, false);
        } else if (extensions().makeStatConfiguredSmartImage) {
            extensions().makeStatConfiguredSmartImage(this, child);
        }
    }
    for (jovXMLElement *child : element->getChildren(jovString("SmartImageTemplate"))) {
        auto *made = new jovSmartImage(this, child, true);
        // The id is known only once the template has been made. When two templates share an id,
        // the later one takes the place of the earlier, which is deleted.
        auto it = mSmartImageTemplates.find(made->getId());
        if (it != mSmartImageTemplates.end()) {
            delete it->second;
            it->second = made;
        } else {
            mSmartImageTemplates[made->getId()] = made;
        }
    }
    addRenderersFromXML(element);

    // Actions are appended, so several elements of the same name are all kept, in the order
    // getChildren gives them.
    for (int list = 0; list < EventListCount; ++list) {
        for (jovXMLElement *child : element->getChildren(jovString(eventListElement(EventList(list)))))
            mEventActions[list].push_back(child->getValue(false));
    }

    // The first of LabelFont, DefaultLabelFont and Font that is present decides, and WidgetDark is
    // used without any of them. Saving writes the name as DefaultLabelFont, so a LabelFont beside
    // it would win on reading.
    jovXMLElement *labelFont = firstChild(element, "LabelFont");
    if (!labelFont)
        labelFont = firstChild(element, "DefaultLabelFont");
    if (!labelFont)
        labelFont = firstChild(element, "Font");
    setLabelFontName(labelFont ? labelFont->getValue(false) : jovString("WidgetDark"));

    // Text labels go on top unless the element is there and says otherwise.
    jovXMLElement *onTop = firstChild(element, "TextLabelsOnTop");
    mTextLabelsOnTop = !onTop || onTop->getBoolValue(false);

    if (extensions().makeLabelFromXML) {
        for (jovXMLElement *child : element->getChildren(jovString("FlexLabel")))
            extensions().makeLabelFromXML(this, child);
    }
    if (extensions().makeNote) {
        // The default note is a pattern and stays hidden, while the ordinary notes below are shown
        // at once. A note kept from an earlier description is deleted before its pointer is
        // replaced.
        if (jovXMLElement *prototype = firstChild(element, "DefaultNote")) {
            delete mDefaultNote;
            mDefaultNote = extensions().makeNote(this, prototype);
            if (mDefaultNote)
                mDefaultNote->showViewable(false);
        }
        for (jovXMLElement *child : element->getChildren(jovString("Note"))) {
            if (jovViewable *note = extensions().makeNote(this, child))
                note->showViewable(true);
        }
    }
    // Done last, when the labels and notes of the description exist, so that the labels end up
    // above the other children.
    stackLabels(nullptr);
}

void jovView::saveViewableSubclassData(jovXMLElement *element, jovSavedImages *)
{
    if (!element)
        return;
    addChild(element, "Border", jovString::stringFromBool(mBorder));
    addChild(element, "TextTip", getTextTip());
    addChild(element, "AllowAutoSelectMode", jovString::stringFromBool(mAllowAutoSelectMode));
    addChild(element, "CanSelectSmartImages", jovString::stringFromBool(mCanSelectSmartImages));
    // Only the press, drag and release lists are written. The element names are those
    // configureWithXML reads, so these actions come back on loading.
    for (EventList list : {MouseDownList, MouseDragList, MouseUpList}) {
        for (const jovString &action : mEventActions[list])
            addChild(element, eventListElement(list), action);
    }
    mBackground->saveToXml(element);
    if (!getLabelFontName().IsEmpty())
        addChild(element, "DefaultLabelFont", getLabelFontName());
    addChild(element, "TextLabelsOnTop", jovString::stringFromBool(mTextLabelsOnTop));
}

jovString jovView::getViewableSaveType()
{
    return "View";
}

jovString jovView::getSpeakableText(bool *)
{
    return jovString();
}

// ---------------------------------------------------------------------------
// settings

void jovView::setDrawTool(jovGraphicsTool *tool)
{
    // The old tool forgets its last drawn image, and the cache is emptied, before the switch: the
    // cached pointers lead into the old tool's store. The renderers are then given the new tool
    // too, since they keep their own.
    if (jovGraphicsTool *old = getDrawTool())
        old->invalidateImageMemo();
    mImageCache.clear();
    jovViewable::setDrawTool(tool);
    setRenderDrawTool(tool);
}

void jovView::setTextTip(jovString text)
{
    setToolTip(text.toQString());
}

jovString jovView::getTextTip()
{
    return jovString(toolTip());
}

void jovView::setViewTransparent(bool transparent)
{
    mBackground->opaque = !transparent;
}

bool jovView::isViewTransparent() const
{
    return !mBackground->opaque;
}

// mFloating has to be set before setRect is called, for that is what makes setRect turn the
// parent's coordinates into a place on the screen.
void jovView::makeFloatingSlave()
{
    mFloating = true;
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::NoFocus);
    setRect(getRect());
}

// With an aspect ratio the present width is kept and the height follows from it; otherwise Qt's
// own hint stands.
QSize jovView::sizeHint() const
{
    if (getAspectRatio() > 0.0f)
        return QSize(width(), heightForWidth(width()));
    return QWidget::sizeHint();
}

int jovView::heightForWidth(int w) const
{
    // The ratio is width over height: at 1.5 a width of 300 gives a height of 200. A ratio of zero
    // or less means that none is set, the same test as in sizeHint and hasHeightForWidth.
    const float ratio = getAspectRatio();
    if (ratio > 0.0f)
        return int(float(w) / ratio);
    return QWidget::heightForWidth(w);
}

bool jovView::hasHeightForWidth() const
{
    if (getAspectRatio() > 0.0f)
        return true;
    return QWidget::hasHeightForWidth();
}

// ---------------------------------------------------------------------------
// geometry

void jovView::setRect(jovRect rect)
{
    // The rectangle is in the parent's coordinates, floating or not. A floating view is a window,
    // which Qt places on the screen, so its corner is mapped: with the parent's corner at (400,
    // 300) on the screen, a rectangle starting at (10, 20) goes to (410, 320).
    const int left = int(rect.minPoint.x);
    const int top = int(rect.minPoint.y);
    const int w = int(rect.maxPoint.x - rect.minPoint.x);
    const int h = int(rect.maxPoint.y - rect.minPoint.y);
    jovViewable *parent = getViewableParent();
    if (mFloating && parent && parent->isViewableType("jovView") && parent->getWidget()) {
        const QPoint corner = parent->getWidget()->mapToGlobal(rect.minPoint.toQPoint());
        setGeometry(corner.x(), corner.y(), w, h);
        return;
    }
    setGeometry(left, top, w, h);
}

jovPosition jovView::clientToScreen(jovPosition p)
{
    return jovPosition(mapToGlobal(QPoint(int(p.x), int(p.y))));
}

jovPosition jovView::screenToClient(jovPosition p)
{
    return jovPosition(mapFromGlobal(QPoint(int(p.x), int(p.y))));
}

jovPosition jovView::clientToView(jovPosition p, jovView *other)
{
    const jovPosition screen = clientToScreen(p);
    // Without another view the result stays in screen coordinates.
    return other ? other->screenToClient(screen) : screen;
}

jovPosition jovView::clientToParent(jovPosition p, bool *ok)
{
    // Going by way of the screen keeps this right for a floating view as well. The position (-1,
    // -1) returned on failure can also be a real result, so callers that must tell the two apart
    // need the ok flag.
    jovViewable *parent = getViewableParent();
    if (parent && parent->isViewableType("jovView") && parent->getHostView()) {
        if (ok)
            *ok = true;
        return parent->getHostView()->screenToClient(clientToScreen(p));
    }
    if (ok)
        *ok = false;
    return jovPosition(-1.0f, -1.0f);
}

// Puts the middle of the view at the point and keeps its size. With a width of 101 and x at 200,
// half the width is 50 in whole numbers, so the view runs from 150 to 251.
void jovView::moveToPosition(jovPosition p)
{
    const jovRect rect = getRect();
    const int w = int(rect.width());
    const int h = int(rect.height());
    const int left = int(p.x - float(w / 2));
    const int top = int(p.y - float(h / 2));
    setRect(jovRect(float(left), float(left + w), float(top), float(top + h)));
}

bool jovView::pointWithin(jovPosition p)
{
    // The point is in the view's own coordinates, so the rectangle is moved to start at zero
    // before the test.
    const jovRect rect = getRect();
    return jovRect(0.0f, rect.width(), 0.0f, rect.height()).contains(p);
}

void jovView::fitRectWithinView(jovRect *rect)
{
    fitRectWithinRect(rect, getClientRect());
}

void jovView::fitRectWithinRect(jovRect *rect, jovRect bounds)
{
    if (!rect)
        return;
    // Gives the distance to subtract from both edges. Within 0 to 100, an extent of 90 to 130 is
    // 30 over and becomes 60 to 100, and one of -20 to 30 gives -20 and becomes 0 to 50. The high
    // edge is tested first, so an extent too long for the bounds is lined up with the high bound:
    // 10 to 130 becomes -20 to 100. Parts of a pixel are cut off the shift.
    auto shiftFor = [](float lowEdge, float highEdge, float lowBound, float highBound) {
        const float over = highEdge - highBound;
        int shift = over >= 0.0f ? int(over) : 0;
        if (shift == 0) {
            const float under = lowEdge - lowBound;
            shift = under < 0.0f ? int(under) : 0;
        }
        return float(shift);
    };
    const float dx = shiftFor(rect->minPoint.x, rect->maxPoint.x, bounds.minPoint.x, bounds.maxPoint.x);
    rect->minPoint.x -= dx;
    rect->maxPoint.x -= dx;
    const float dy = shiftFor(rect->minPoint.y, rect->maxPoint.y, bounds.minPoint.y, bounds.maxPoint.y);
    rect->minPoint.y -= dy;
    rect->maxPoint.y -= dy;
}

// ---------------------------------------------------------------------------
// painting

void jovView::paintEvent(QPaintEvent *)
{
    // Nothing can be painted without a tool, and painting is skipped while the program is
    // quitting.
    jovGraphicsTool *tool = getDrawTool();
    if (!tool || isQuitting())
        return;
    tool->startDrawing(this);
    setRenderDrawTool(tool);
    QPainter *painter = tool->getPainter();
    // The painter is the tool's, so both hints are noted here and put back after drawing; the
    // view's settings only ever switch a hint on.
    const bool antialiasing = painter->testRenderHint(QPainter::Antialiasing);
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    if (mAntialias)
        painter->setRenderHint(QPainter::Antialiasing, true);
    if (mSmoothPixmapTransforms)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    draw();
    drawSmartImages(-1);
    painter->setRenderHint(QPainter::Antialiasing, antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // Something called while drawing may already have ended it, so the tool is asked first.
    if (tool->isActive())
        tool->endDrawing();
}

void jovView::draw()
{
    jovGraphicsTool *tool = getDrawTool();
    if (!tool)
        return;
    jovViewRendererGroup::draw();
    const jovRect rect = getRect();
    // One less than the size keeps the right and bottom lines inside the view: at a width of 100
    // the last column is 99.
    const jovRect outline(0.0f, rect.width() - 1.0f, 0.0f, rect.height() - 1.0f);
    const jovColor red(1.0f, 0.0f, 0.0f, 1.0f);
    if (mBorder) {
        tool->setForeground(getSelected() ? red : jovColor(0.0f, 0.0f, 0.0f, 1.0f));
        tool->drawRect(outline, 0.0f);
    }
    if (getSelected()) {
        tool->setForeground(red);
        tool->drawRect(outline, 0.0f);
    }
}

// A negative group draws all the images, 0 those of layer 0, 1 those of the other layers, and
// anything above 1 draws nothing.
void jovView::drawSmartImages(int group)
{
    if (group > 1)
        return;
    // By index: the list is read again after each image.
    for (size_t i = 0; i < mSmartImages.size(); ++i) {
        jovSmartImage *image = mSmartImages[i];
        if (group < 0 || (group == 0) == (image->getDrawLayer() == 0))
            image->draw();
    }
}

// ---------------------------------------------------------------------------
// the smart-image list

void jovView::addSmartImage(jovSmartImage *image)
{
    if (!image)
        return;
    // An image already in the list is taken out first, so it is never there twice and adding it
    // again moves it to the end of its part.
    auto it = std::find(mSmartImages.begin(), mSmartImages.end(), image);
    if (it != mSmartImages.end())
        mSmartImages.erase(it);
    if (image->getDrawLayer() == 0) {
        // Layer 0 images stay ahead of the rest: the new one goes just before the first image of
        // another layer, and so above the layer 0 images already there.
        auto firstOther = std::find_if(mSmartImages.begin(), mSmartImages.end(),
                                       [](jovSmartImage *other) { return other->getDrawLayer() != 0; });
        mSmartImages.insert(firstOther, image);
    } else {
        mSmartImages.push_back(image);
    }
}

// Only takes the image out of the lists; it is not deleted. The static map and the pressed image
// are dealt with first, so they let go of the image even when false is returned because this view
// does not hold it.
bool jovView::removeSmartImage(jovSmartImage *image)
{
    if (!image)
        return false;
    jovSmartImage::removeSmartImageFromStaticMap(image);
    if (mPressedSmartImage == image)
        mPressedSmartImage = nullptr;
    auto it = std::find(mSmartImages.begin(), mSmartImages.end(), image);
    if (it == mSmartImages.end())
        return false;
    mSmartImages.erase(it);
    return true;
}

void jovView::clearSmartImages()
{
    deleteSmartImages();
    updateViewable();
}

bool jovView::setSmartImageIndex(jovSmartImage *image, int index)
{
    auto it = std::find(mSmartImages.begin(), mSmartImages.end(), image);
    if (!image || it == mSmartImages.end())
        return false;
    const int count = int(mSmartImages.size());
    // An index out of range means the last place. The index is the place in the finished list:
    // moving A to 2 in A, B, C removes it and inserts it after C, giving B, C, A. Layers are not
    // considered here; the next sortSmartImagesByLayer groups them again.
    if (index < 0 || index > count - 1)
        index = count - 1;
    mSmartImages.erase(it);
    mSmartImages.insert(mSmartImages.begin() + index, image);
    return true;
}

jovSmartImage *jovView::getSmartImageWithId(jovString id)
{
    for (jovSmartImage *image : mSmartImages) {
        if (image->getId() == id)
            return image;
    }
    return nullptr;
}

void jovView::restoreSmartImages()
{
    // A copy is walked, since moving an image could change the order of the view's list.
    const std::vector<jovSmartImage *> images = mSmartImages;
    for (jovSmartImage *image : images) {
        if (const jovPosition *restore = image->getRestorePosition())
            image->setPosition(*restore, false, false, true);
    }
}

bool jovView::applySmartImageTemplateTo(jovSmartImage *image, jovString templateId)
{
    jovSmartImage *source = getSmartImageTemplate(templateId);
    if (!source || !image)
        return false;
    return image->copyAttributesFrom(source);
}

jovSmartImage *jovView::getSmartImageTemplate(const jovString &templateId) const
{
    auto it = mSmartImageTemplates.find(templateId);
    return it == mSmartImageTemplates.end() ? nullptr : it->second;
}

// Regroups the list with layer 0 first, keeping the order within each of the two groups. When a
// point is given, it also returns the last image in the list, as it stood before regrouping, that
// contains the point, or null.
jovSmartImage *jovView::sortSmartImagesByLayer(jovPosition *point)
{
    jovSmartImage *top = nullptr;
    std::vector<jovSmartImage *> ground, raised;
    ground.reserve(mSmartImages.size());
    for (jovSmartImage *image : mSmartImages) {
        if (point && image->containsPoint(*point))
            top = image;
        (image->getDrawLayer() == 0 ? ground : raised).push_back(image);
    }
    ground.insert(ground.end(), raised.begin(), raised.end());
    mSmartImages.swap(ground);
    return top;
}

// The search also regroups the list, so places in it taken earlier may no longer hold.
jovSmartImage *jovView::getTopSmartImageAtPoint(jovPosition point)
{
    return sortSmartImagesByLayer(&point);
}

void jovView::selectSmartImage(jovSmartImage *image)
{
    if (!mCanSelectSmartImages)
        return;
    // Selecting one image deselects the others, and null deselects them all.
    for (jovSmartImage *each : mSmartImages)
        each->setSelected(each == image);
    updateViewable();
}

// ---------------------------------------------------------------------------
// labels and notes

void jovView::stackLabels(jovViewable *label)
{
    // A given label is raised even when text labels are not kept on top.
    if (label)
        label->bringFront();
    if (!mTextLabelsOnTop)
        return;
    const std::vector<jovViewable *> labels = getViewableChildren("jovLabel");
    const auto &hasPicture = extensions().labelHasPicture;
    // Each label raised goes above those raised before it, so the picture labels go first and the
    // text labels end on top of them. Without the hook no label counts as a picture, and all are
    // raised in the second round.
    for (bool pictures : {true, false}) {
        for (jovViewable *each : labels) {
            const bool picture = hasPicture && hasPicture(each);
            if (picture == pictures)
                each->bringFront();
        }
    }
}

jovViewable *jovView::createTextLabel(jovString text, jovPosition position, jovString fontName, bool transparent,
                                      bool locked)
{
    const auto &makeLabel = extensions().makeLabel;
    if (!makeLabel)
        return nullptr;
    // An empty text asks the user, so callers that do not want a prompt must test for it first, as
    // doPaste does.
    if (text.IsEmpty() || text == "PROMPT")
        text = jovPrompt::askForString("Create Text Label", "New label text:", jovString(), nullptr);
    jovViewable *label = makeLabel(this, text, fontName.IsEmpty() ? getLabelFontName() : fontName, nullptr, locked);
    if (!label)
        return nullptr;
    label->moveTo(position, true);
    label->setTransparent(transparent);
    stackLabels(label);
    return label;
}

// Read from the program keys, not from Qt's cursor, and only as whole numbers.
jovPosition jovView::publishedMousePosition()
{
    return jovPosition(float(jovTools::programkeys::holder("MouseX").ToLong()),
                       float(jovTools::programkeys::holder("MouseY").ToLong()));
}

void jovView::doPaste()
{
    const jovPosition position = publishedMousePosition();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    QImage picture = clipboard->image(QClipboard::Clipboard);
    const jovString text(clipboard->text(QClipboard::Clipboard));
    // A picture on the clipboard comes before any text there; the text is used only when there is
    // no picture.
    if (picture.isNull()) {
        if (!text.IsEmpty())
            createTextLabel(text, position, jovString(), true, true);
        return;
    }
    const auto &makeLabel = extensions().makeLabel;
    if (!makeLabel)
        return;
    const jovRect client = getClientRect();
    const int cw = int(client.width());
    const int ch = int(client.height());
    // Scaling keeps the proportions: 800 by 600 in a client area of 400 by 400 becomes 400 by 300.
    // A smaller picture is not enlarged.
    if (picture.width() > cw || picture.height() > ch) {
        picture = picture.scaled(cw, ch, Qt::KeepAspectRatio, Qt::FastTransformation);
        jovPrompt::alert("Image Scaled", "Image has been scaled to fit within the notebook page");
    }
    jovViewable *label = makeLabel(this, jovString(), jovString("normal"), new QImage(picture), false);
    if (!label)
        return;
    label->moveTo(position, true);
    label->setTransparent(true);
    stackLabels(label);
}

// Makes the note once and returns the same one afterwards. It is hidden until someone shows it,
// and without the hook the result is null.
jovViewable *jovView::createDefaultNote()
{
    if (mDefaultNote)
        return mDefaultNote;
    const auto &makeNote = extensions().makeNote;
    if (!makeNote)
        return nullptr;
    mDefaultNote = makeNote(this, nullptr);
    if (!mDefaultNote)
        return nullptr;
    mDefaultNote->showViewable(false);
    mDefaultNote->setRect(jovRect(0.0f, 150.0f, 0.0f, 50.0f));
    mDefaultNote->setViewableFont("label");
    return mDefaultNote;
}

jovViewable *jovView::getDefaultNote()
{
    if (mDefaultNote)
        return mDefaultNote;
    // A view without a note of its own asks its parent view, which does the same in turn. If none
    // up the chain has one, the outermost view makes it, so nested views share a single note.
    jovViewable *parent = getViewableParent();
    if (parent && parent->isViewableType("jovView") && parent->getHostView())
        return parent->getHostView()->getDefaultNote();
    return createDefaultNote();
}

// ---------------------------------------------------------------------------
// images, copying, printing

QImage *jovView::getCachedImage(jovString name)
{
    jovGraphicsTool *tool = getDrawTool();
    // Pointers taken before the tool's store changed may be gone.
    if (tool && tool->getStoreGeneration() != mCacheGeneration) {
        mImageCache.clear();
        mCacheGeneration = tool->getStoreGeneration();
    }
    auto it = mImageCache.find(name);
    if (it != mImageCache.end())
        return it->second;
    if (!tool)
        return nullptr;
    QImage *image = tool->getImage(name);
    // A name that is not found is not remembered, so it is looked up again next time and is found
    // once the image has been added.
    if (image) {
        mCacheGeneration = tool->getStoreGeneration();
        mImageCache[name] = image;
    }
    return image;
}

void jovView::listen(ListenerEvent event, void *source)
{
    if (event.isEvent("ImagesCleared")) {
        mImageCache.clear();
        if (jovGraphicsTool *tool = getDrawTool())
            tool->invalidateImageMemo();
        return;
    }
    jovViewable::listen(event, source);
}

// Puts the picture on the clipboard as well as returning it, replacing what was there; printing
// does so too, through finishPrinting. The caller owns the returned pixmap and must delete it.
QPixmap *jovView::renderToPixmap()
{
    QPixmap pixmap;
    QWidget *parentWidget = getViewableParent() ? getViewableParent()->getWidget() : nullptr;
    // Within its parent, what the parent shows over the view's area; a
    // window (floating, or without a parent) shows itself.
    if (parentWidget && parentWidget == QWidget::parentWidget() && !isWindow())
        pixmap = parentWidget->grab(frameGeometry());
    else
        pixmap = grab(rect());
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setPixmap(pixmap, QClipboard::Clipboard);
    return new QPixmap(pixmap);
}

bool jovView::copyView()
{
    QPixmap *pixmap = renderToPixmap();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setPixmap(*pixmap, QClipboard::Clipboard);
    delete pixmap;
    return true;
}

bool jovView::printViewable()
{
    QPrinter printer(QPrinter::ScreenResolution);
    bool accepted = false;
    // An installed hook stands in for the whole dialog and sets up the printer itself.
    if (extensions().runPrintDialog) {
        accepted = extensions().runPrintDialog(&printer);
    } else {
        QPrintDialog dialog(&printer, nullptr);
        dialog.setWindowTitle("Print");
        // Lets waiting events, such as repaints, be handled before the modal dialog takes over.
        QCoreApplication::processEvents();
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return false;
    finishPrinting(&printer);
    // True means that printing was accepted; finishPrinting does not report whether a page could
    // be started.
    return true;
}

void jovView::finishPrinting(QPrinter *printer)
{
    if (!printer)
        return;
    const jovRect rect = getRect();
    const float w = rect.width();
    const float h = rect.height();
    // The orientation is set before the painter begins, so it holds for the first page and for the
    // page sizes read below.
    if (w > h)
        printer->setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
    // The origin goes to the middle of the page, the scale is set there, and half the view's size
    // is then taken back, which centres the picture.
    painter.translate(paper.left() + page.width() / 2, paper.top() + page.height() / 2);
    // A view without a width or height would divide by zero, so it is left unscaled. Otherwise the
    // smaller ratio is taken so that both sides fit: a 500 by 500 view on a page of 2000 by 3000
    // gets min(4, 6) = 4 and covers 2000 by 2000.
    if (w > 0.0f && h > 0.0f) {
        const qreal scale = std::min(qreal(page.width()) / qreal(w), qreal(page.height()) / qreal(h));
        painter.scale(scale, scale);
    }
    painter.translate(-(int(w) / 2), -(int(h) / 2));
    QPixmap *pixmap = renderToPixmap();
    painter.drawPixmap(0, 0, *pixmap);
    painter.end();
    delete pixmap;
    // Printed to a file: what the picture shows is not known, so the file is
    // a page's, as a view's copied picture is.
    if (!printer->outputFileName().isEmpty())
        pagefiles::notePageTextFile(jovString(printer->outputFileName()));
}

// ---------------------------------------------------------------------------
// resizing

void jovView::resizeEvent(QResizeEvent *event)
{
    // Qt's own handling comes first, then the view's parts are brought to the new size, and the
    // repaint is asked for last.
    QWidget::resizeEvent(event);
    onResize();
    updateViewable();
}

void jovView::onResize()
{
    if (jovGradient *gradient = mBackground->getGradient())
        gradient->recalculateGradient();
    // The children are walked from a copy, because one that hears of the resize may add or remove
    // others.
    const std::vector<jovViewable *> children = getViewableChildren();
    for (jovViewable *child : children)
        child->listen(ListenerEvent("ParentResized"), this);
    updateResizeChildren();
    // The resize actions run last, when the gradient and the children have been told of the new
    // size.
    performEventList(ResizeList);
}

} // namespace jovTools
