/*
 * Shows boxes joined by arrows, lets the user draw and delete arrows with the mouse, grades them
 * against a solution and writes the diagram out as XML or JSON. Loading reads styles, then boxes,
 * then connections, because a connection looks up its style and both its boxes. The arrows are
 * kept per source box in mConnections, and loading and mouse release both add them through
 * addConnection. A press on a box starts mDrawnConnection, moves drag its free end, and the
 * release over another box completes it. Painting and the search for an arrow under the pointer
 * share drawConnection.
 */
#include "ui/exercise/BoxArrowDiagram.h"

#include "action/ApplicationActions.h"
#include "action/PageFiles.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovSmartImage;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

namespace boxarrow {

jovXMLElement *boxTextElement(const char *name, const jovString &value)
{
    return new jovXMLElement(jovString(name), value);
}

// Six significant digits hide the noise of a float: 0.1f is written as "0.1". Large values lose
// digits, so 1234567 becomes "1.23457e+06".
jovString floatText(float value)
{
    std::ostringstream out;
    out.precision(6);
    out << value;
    return jovString(out.str().c_str());
}

// The pixel for a position value: a negative value is the pixel -v, any
// other a fraction of the extent; truncated.
int pixelFor(double value, float extent)
{
    // With an extent of 301, 0.5 gives 150 and -12.7 gives 12. A value of 1 means the whole
    // extent, not pixel 1.
    return int(value < 0 ? -value : value * double(extent));
}

jovString trimmed(const QString &text)
{
    return jovString(text.trimmed());
}

} // namespace boxarrow

using namespace boxarrow;

std::function<void(BoxArrowDiagram *, const QPoint &, const std::vector<jovString> &)> BoxArrowDiagram::sRunMenu =
    [](BoxArrowDiagram *diagram, const QPoint &point, const std::vector<jovString> &options) {
        diagram->doContextMenuAtPoint(point, options);
    };

// The folder is asked for at each call and not when the program's statics are set up, so the value
// in force when a file is opened counts.
std::function<jovString()> BoxArrowDiagram::sSaveFolder = [] { return VornikApp::getSaveDir(); };

// ---------------------------------------------------------------------------
// styles and connections

BoxArrowStyle::BoxArrowStyle(const jovXMLElement *element)
{
    if (!element)
        return;
    id = element->getChildValue("Id");
    if (jovXMLElement *color = element->getFirstChild("ConnectionColor"))
        connectionColor = jovColor(color);
    // A missing child leaves the member at its default, so a style needs to name just what
    // differs.
    const auto readFloat = [element](const char *name, float *value) {
        if (jovXMLElement *child = element->getFirstChild(name))
            *value = float(child->getFloatValue());
    };
    readFloat("ConnectionWidth", &connectionWidth);
    readFloat("ConnectionCurve", &connectionCurve);
    readFloat("ConnectionPad", &connectionPad);
    readFloat("ConnectionArrowSize", &connectionArrowSize);
    if (jovXMLElement *origin = element->getFirstChild("DrawOriginPoint"))
        drawOriginPoint = origin->getBoolValue();
}

jovXMLElement *BoxArrowStyle::toXmlElement() const
{
    // Uses the child names that the constructor above reads, so a style written here can be loaded
    // again, to the six digits floatText keeps.
    auto *element = new jovXMLElement(jovString("BoxArrowStyle"));
    element->addElement(boxTextElement("Id", id));
    auto *color = new jovXMLElement(jovString("ConnectionColor"));
    color->addElement(boxTextElement("R", floatText(connectionColor.red)));
    color->addElement(boxTextElement("G", floatText(connectionColor.green)));
    color->addElement(boxTextElement("B", floatText(connectionColor.blue)));
    color->addElement(boxTextElement("A", floatText(connectionColor.alpha)));
    element->addElement(color);
    element->addElement(boxTextElement("ConnectionWidth", floatText(connectionWidth)));
    element->addElement(boxTextElement("ConnectionCurve", floatText(connectionCurve)));
    element->addElement(boxTextElement("ConnectionPad", floatText(connectionPad)));
    element->addElement(boxTextElement("ConnectionArrowSize", floatText(connectionArrowSize)));
    element->addElement(boxTextElement("DrawOriginPoint", drawOriginPoint ? "true" : "false"));
    return element;
}

jovXMLElement *BoxConnection::toXmlElement(bool withStyle) const
{
    // A connection still being drawn has no target and gives null. The arrows in mConnections have
    // both ends, as addConnection refuses others.
    if (!source || !target)
        return nullptr;
    auto *element = new jovXMLElement(jovString("Connection"));
    element->addElement(boxTextElement("Box1", source->getId()));
    element->addElement(boxTextElement("Box2", target->getId()));
    if (withStyle)
        element->addElement(boxTextElement("Style", style.id));
    return element;
}

// ---------------------------------------------------------------------------
// the diagram

BoxArrowDiagram::BoxArrowDiagram(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                 jovXMLElement *element)
    : InterfacePanel(parent, tool, nullptr)
{
    addViewableType("BoxArrowDiagram");
    setAntialias(true);
    setSmoothPixmapTransforms(true);
    // Set before the configuration, which changes the value just when the element holds
    // OneWayConnections.
    mOneWayConnections = false;
    // The base class was given no element, so the configuration starts here. Called from the base
    // constructor, configureWithXML would not reach this class's version, because the members it
    // fills would not exist yet.
    configureWithXML(element);
}

BoxArrowDiagram::~BoxArrowDiagram()
{
    // Deletes the boxes and their element copies while the diagram's own members still exist.
    clearBoxArrowDiagram(true);
}

void BoxArrowDiagram::configureWithXML(jovXMLElement *element)
{
    // The base class goes first, because loading needs getViewId() for the current style and
    // getClientRect() for positions given as fractions.
    InterfacePanel::configureWithXML(element);
    loadBoxArrowDiagram(element);
}

// Adds to what the diagram already holds; callers that want an empty one clear it before. The
// result is false just for a null element: connections that addConnection refuses are passed over
// without a sign.
bool BoxArrowDiagram::loadBoxArrowDiagram(jovXMLElement *element, bool fromOutside)
{
    if (!element)
        return false;
    if (jovXMLElement *oneWay = element->getFirstChild("OneWayConnections"))
        mOneWayConnections = oneWay->getBoolValue();
    bool first = true;
    for (jovXMLElement *child : element->getChildren(jovString("BoxArrowStyle"))) {
        BoxArrowStyle style(child);
        // A style with an id already known replaces the earlier one. Arrows hold their own copy of
        // a style, so those already there keep their look.
        mStyles[style.id] = style;
        // The first style of the element becomes the current one, used for arrows the user draws
        // and for connections without a known style.
        if (first)
            setCurrentStyle(style.id);
        first = false;
    }
    const jovRect client = getClientRect();
    for (jovXMLElement *child : element->getChildren(jovString("Box"))) {
        // The box is made from a copy that holds whole pixels.
        jovXMLElement *box = child->cloneElement();
        if (jovXMLElement *position = box->getFirstChild("Position")) {
            if (jovXMLElement *x = position->getFirstChild("X"))
                x->setValue(jovString::stringFromInt(pixelFor(x->getFloatValue(), client.width())));
            if (jovXMLElement *y = position->getFirstChild("Y"))
                y->setValue(jovString::stringFromInt(pixelFor(y->getFloatValue(), client.height())));
        }
        // A missing or unknown shape counts as a rectangle. The shape decides where arrows end at
        // the box, as drawConnection shows.
        BoxShape shape = BoxShapeRectangle;
        if (box->getFirstChild("Shape")) {
            const jovString name = box->getChildValue("Shape").ToLower();
            if (name == "none")
                shape = BoxShapeNone;
            else if (name == "circle")
                shape = BoxShapeCircle;
        }
        auto *image = new jovSmartImage(this, box, false);
        // Before its timer, started as it is configured, first runs.
        image->setFromOutside(fromOutside);
        // The diagram keeps the copy and deletes it in clearBoxArrowDiagram, after the image made
        // from it.
        mBoxElements[image] = box;
        addBox(image, shape);
    }
    for (jovXMLElement *child : element->getChildren(jovString("Connection"))) {
        // An unknown box id gives a null box, and the connection is refused. An unknown style id
        // gives an empty style, which addConnection replaces by the current one. With one-way
        // connections, of A>B and B>A the later in the element stays.
        addConnection(BoxConnection(getBoxForId(child->getChildValue("Box1")),
                                    getBoxForId(child->getChildValue("Box2")),
                                    getConnectionStyle(child->getChildValue("Style"))));
    }
    updateViewable();
    return true;
}

bool BoxArrowDiagram::loadBoxArrowDiagram(const jovString &givenPath, bool clearBoxes, bool clearConnections,
                                          bool fromOutside)
{
    jovString path = givenPath;
    const QFileInfo given(givenPath.toQString());
    // A path is taken as it stands when it names an existing file ending in ".xml", in any letter
    // case. Everything else, a path to a missing file included, leads to the file prompt in the
    // "boxarrow" folder, which is made if needed.
    if (givenPath.IsEmpty() || !given.isFile() || !givenPath.toQString().toLower().endsWith(".xml")) {
        const QString folder = QDir(sSaveFolder().toQString()).filePath("boxarrow");
        if (!QDir().mkpath(folder))
            return false;
        path = jovTools::jovPrompt::askForFile(false, "Open File", jovString(folder), "*.xml", false, false);
        if (path.IsEmpty())
            return false;
    }
    // A file a page could have written is the page's, whoever opens it: it
    // and the pictures its boxes name are read as pages read files (a page's
    // action reads so already).
    const bool outside = fromOutside || appactions::pageCouldHaveWritten(path);
    // Has a name so that it lives to the end of the function: the pictures of the boxes are read
    // in the last call below, which must still fall under it.
    const appactions::PageFileReads reads(outside);
    // Read before anything is cleared, so a file that cannot be read leaves the diagram as it was.
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromFile(path));
    if (!root)
        return false;
    // Clearing the boxes takes the connections along, even when clearConnections is false, since
    // arrows point to boxes.
    if (clearBoxes || clearConnections)
        clearBoxArrowDiagram(clearBoxes);
    return loadBoxArrowDiagram(root.get(), outside);
}

void BoxArrowDiagram::clearBoxArrowDiagram(bool all)
{
    // Both hold pointers to boxes, so they are emptied before the boxes can go.
    mDrawnConnection = BoxConnection();
    mPickedConnection = BoxConnection();
    // Keeps the boxes and their entries and empties the lists of targets, so new arrows find their
    // source entry in the same order as before.
    if (!all) {
        for (auto &entry : mConnections)
            entry.second.clear();
        updateViewable();
        return;
    }
    // The loop runs over a copy, because the panel's own list may change while its images are
    // deleted. The element copies go after the images that were made from them.
    std::vector<jovSmartImage *> images = getSmartImages();
    for (jovSmartImage *image : images)
        delete image;
    mConnections.clear();
    for (auto &entry : mBoxElements)
        delete entry.second;
    mBoxElements.clear();
    updateViewable();
}

void BoxArrowDiagram::setCurrentStyle(const jovString &id)
{
    // The current style is held in a data holder, not in a member: for the view "map" it is
    // "map.ConnectionStyle". Whatever writes that data holder chooses the style of the next arrow.
    jovTools::jovDataHolder::setDataHolderValue(getViewId() + ".ConnectionStyle", id);
}

jovString BoxArrowDiagram::getCurrentStyle() const
{
    return jovTools::jovDataHolder::getDataHolderValue(getViewId() + ".ConnectionStyle");
}

void BoxArrowDiagram::addBox(jovSmartImage *image, BoxShape shape)
{
    if (!image)
        return;
    // A box added again keeps its arrows and takes the new shape. Its entry in mConnections is
    // made once, so a box has one list of targets.
    const auto found = std::find_if(mConnections.begin(), mConnections.end(),
                                    [image](const auto &entry) { return entry.first == image; });
    if (found == mConnections.end())
        mConnections.push_back({image, {}});
    mBoxShapes[image] = shape;
}

jovSmartImage *BoxArrowDiagram::getBoxForId(const jovString &id) const
{
    // When several boxes share an id, the first in the panel's order is found, so connections
    // loaded by that id go to it.
    for (jovSmartImage *image : getSmartImages())
        if (image->getId() == id)
            return image;
    return nullptr;
}

BoxShape BoxArrowDiagram::getBoxShape(jovSmartImage *box) const
{
    const auto found = mBoxShapes.find(box);
    return found == mBoxShapes.end() ? BoxShapeRectangle : found->second;
}

const jovXMLElement *BoxArrowDiagram::getBoxElement(jovSmartImage *box) const
{
    const auto found = mBoxElements.find(box);
    // The element still belongs to the diagram and is gone after clearBoxArrowDiagram(true);
    // toString clones it for that reason.
    return found == mBoxElements.end() ? nullptr : found->second;
}

BoxArrowStyle BoxArrowDiagram::getConnectionStyle(const jovString &id) const
{
    const auto found = mStyles.find(id);
    return found == mStyles.end() ? BoxArrowStyle() : found->second;
}

BoxArrowStyle BoxArrowDiagram::getConnectionStyle(jovSmartImage *source, jovSmartImage *target) const
{
    for (const auto &entry : mConnections) {
        if (entry.first != source)
            continue;
        for (const auto &to : entry.second)
            if (to.first == target)
                return to.second;
    }
    // An arrow that does not exist gives an empty style, which connectionExists recognises by
    // isNull(). That works because addConnection stores no arrow whose style is null.
    return BoxArrowStyle();
}

bool BoxArrowDiagram::connectionExists(jovSmartImage *source, jovSmartImage *target) const
{
    // The direction counts: an arrow from A to B does not make B>A exist.
    return source && target && !getConnectionStyle(source, target).isNull();
}

bool BoxArrowDiagram::connectionExists(const jovString &sourceId, const jovString &targetId) const
{
    return connectionExists(getBoxForId(sourceId), getBoxForId(targetId));
}

bool BoxArrowDiagram::addConnection(BoxConnection connection)
{
    if (!connection.source || !connection.target)
        return false;
    // The connection's own style goes first, then the current one. If that is unknown too, the
    // arrow is refused, because connectionExists could not see it.
    if (connection.style.isNull())
        connection.style = getConnectionStyle(getCurrentStyle());
    if (connection.style.isNull())
        return false;
    auto entry = std::find_if(mConnections.begin(), mConnections.end(),
                              [&](const auto &e) { return e.first == connection.source; });
    if (entry == mConnections.end()) {
        mConnections.push_back({connection.source, {}});
        // push_back may move the vector's contents, so the iterator is taken again before it is
        // used.
        entry = mConnections.end() - 1;
    }
    auto &targets = entry->second;
    auto to = std::find_if(targets.begin(), targets.end(), [&](const auto &t) { return t.first == connection.target; });
    // A pair that is already joined gets the new style instead of a second arrow, so a source and
    // target occur together at most once.
    if (to != targets.end())
        to->second = connection.style;
    else
        targets.push_back({connection.target, connection.style});
    // The opposite arrow goes: with A>B in place, drawing B>A leaves B>A alone. The empty style
    // passed here does not matter, as removeConnection compares the two boxes.
    if (mOneWayConnections)
        removeConnection(BoxConnection(connection.target, connection.source, BoxArrowStyle()));
    updateViewable();
    return true;
}

bool BoxArrowDiagram::removeConnection(const BoxConnection &connection)
{
    for (auto &entry : mConnections) {
        if (entry.first != connection.source)
            continue;
        auto &targets = entry.second;
        auto to =
            std::find_if(targets.begin(), targets.end(), [&](const auto &t) { return t.first == connection.target; });
        // Each source box has one entry, so the search can stop here when the target is not in it.
        if (to == targets.end())
            return false;
        targets.erase(to);
        updateViewable();
        return true;
    }
    return false;
}

void BoxArrowDiagram::getExistingBoxConnections(std::vector<BoxConnection> &list) const
{
    // Appends without emptying the list first. The order is that of the source boxes, then that in
    // which their arrows were added, and painting and picking follow it.
    for (const auto &entry : mConnections)
        for (const auto &to : entry.second)
            list.emplace_back(entry.first, to.first, to.second);
}

// ---------------------------------------------------------------------------
// drawing and picking

void BoxArrowDiagram::draw()
{
    InterfacePanel::draw();
}

void BoxArrowDiagram::drawSmartImages(int)
{
    // Set while the boxes and arrows are painted, so that getConnectionAtPoint does not turn the
    // drawing tool to another image in the middle of it.
    mPainting = true;
    // The list is fetched and its size tested on each turn, so the loop holds no iterator that
    // could go stale if drawing an image changed the list.
    for (size_t i = 0; i < getSmartImages().size(); ++i)
        getSmartImages()[i]->draw();
    // The arrow being drawn comes after the boxes and before the finished arrows, so these lie on
    // top of it.
    if (mDrawnConnection.source)
        drawConnection(mDrawnConnection);
    drawExistingConnections();
    mPainting = false;
}

void BoxArrowDiagram::drawExistingConnections()
{
    std::vector<BoxConnection> connections;
    getExistingBoxConnections(connections);
    for (const BoxConnection &connection : connections)
        drawConnection(connection);
}

void BoxArrowDiagram::drawConnection(const BoxConnection &connection)
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool || !connection.source || !tool->isActive())
        return;
    const BoxArrowStyle &style = connection.style;
    tool->setThickness(style.connectionWidth);
    tool->setForeground(style.connectionColor);
    const jovPosition p1 = connection.source->getPosition();
    // Without a target the arrow is still being drawn and ends at the pointer.
    const jovPosition p2 = connection.target ? connection.target->getPosition() : mPointer;
    const jovPosition d(p2.x - p1.x, p2.y - p1.y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // An end inside the source box leaves no room for an arrow, so a dot marks the start. The test
    // of the length also keeps endPoint below from dividing by zero.
    if (connection.source->containsPoint(p2) || length <= 0.0f) {
        tool->drawCircle(p1, int(style.connectionWidth));
        return;
    }
    // Moves an end from the middle of the box to its edge. `at` is the middle of the box, `other`
    // that of the opposite end, and d runs from source to target in both calls, so the sign turns
    // the shift around for the target.
    const auto endPoint = [&](jovSmartImage *box, const jovPosition &at, const jovPosition &other, float sign) {
        const jovPosition size = box->getImageSize();
        switch (getBoxShape(box)) {
        case BoxShapeCircle: {
            // The radius as a share of the distance. With circles 40 wide at (0,0) and (100,0), f
            // is 0.2 at the source and -0.2 at the target, so the arrow runs from (20,0) to
            // (80,0). The width alone counts, not the height.
            const float f = sign * 0.5f * size.x / length;
            return jovPosition(at.x + d.x * f, at.y + d.y * f);
        }
        case BoxShapeRectangle: {
            const jovRect rect(at.x - size.x / 2, at.x + size.x / 2, at.y - size.y / 2, at.y + size.y / 2);
            // Starts as the middle of the box, which is also what is returned when the line finds
            // no edge. Boxes without a shape end up there too.
            jovPosition hit = at;
            if (rect.intersectsLine(other, d, &hit))
                return hit;
            return at;
        }
        default:
            return at;
        }
    };
    const jovPosition start = endPoint(connection.source, p1, p2, 1.0f);
    const jovPosition end = connection.target ? endPoint(connection.target, p2, p1, -1.0f) : p2;
    // The free end gets no gap, so the tip meets the pointer while the arrow is drawn.
    const float endGap = connection.target ? style.connectionPad : 0.0f;
    // A curve of 0.01 or less to either side is drawn as a straight arrow.
    if (std::fabs(style.connectionCurve) > 0.01f)
        tool->drawArrowArc(start, end, style.connectionCurve, style.connectionWidth, style.connectionArrowSize,
                           style.connectionPad, endGap);
    else
        tool->drawArrow2(start, end, style.connectionWidth, style.connectionArrowSize, style.connectionPad, endGap,
                         true, false);
}

BoxConnection BoxArrowDiagram::getConnectionAtPoint(const jovPosition &point)
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    // An active tool is already drawing somewhere else and cannot be turned to the test image, so
    // nothing is found then.
    if (mPainting || !tool || tool->isActive())
        return BoxConnection();
    std::vector<BoxConnection> connections;
    getExistingBoxConnections(connections);
    // Finds an arrow by painting it: the picture is a single pixel, and an arrow that leaves
    // colour on it lies under the point. Curves, widths and arrowheads thus count exactly as they
    // are drawn, without a separate calculation.
    QImage pixel(1, 1, QImage::Format_ARGB32);
    // Once is enough for the whole loop, because the first arrow that marks the pixel ends the
    // search.
    pixel.fill(Qt::transparent);
    for (const BoxConnection &connection : connections) {
        if (!tool->startDrawingToImage(&pixel))
            return BoxConnection();
        tool->getPainter()->setRenderHint(QPainter::Antialiasing, true);
        // Shifts the drawing so that the point falls on the one pixel: for (120,45) everything
        // moves by (-120,-45). The shift is undone before the drawing ends.
        tool->getPainter()->translate(-double(int(point.x)), -double(int(point.y)));
        drawConnection(connection);
        tool->getPainter()->resetTransform();
        tool->endDrawingToImage(&pixel);
        if (qAlpha(pixel.pixel(0, 0)) != 0)
            return connection;
    }
    return BoxConnection();
}

// ---------------------------------------------------------------------------
// mouse and menu

void BoxArrowDiagram::setFramesUnder(const jovPosition *pointer)
{
    for (size_t i = 0; i < getSmartImages().size(); ++i) {
        jovSmartImage *image = getSmartImages()[i];
        // While an arrow is drawn its source keeps the frame it got at the press. With a null
        // pointer no box is skipped, so the source goes back to frame 0 as well.
        if (pointer && image == mDrawnConnection.source)
            continue;
        const int frame = pointer && image->containsPoint(*pointer) ? 1 : 0;
        // Pictures with a single frame stay as they are, since 1 is not below their frame count.
        // Those already at the right frame are not set again.
        if (frame < image->getFrameCount() && image->getCurrentImageIndex() != frame)
            image->advanceImageToIndex(frame, true);
    }
}

void BoxArrowDiagram::mousePressEvent(QMouseEvent *event)
{
    const jovPosition p(float(event->pos().x()), float(event->pos().y()));
    jovSmartImage *box = getTopSmartImageAtPoint(p);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A press on a box starts an arrow. With Shift held on a box that is DragFree, the press goes
    // on to the panel instead.
    if (box && (!shift || box->dragMode != jovSmartImage::DragFree)) {
        // The style is taken at the press, so choosing another one before the release does not
        // change this arrow.
        mDrawnConnection = BoxConnection(box, nullptr, getConnectionStyle(getCurrentStyle()));
        mPointer = p;
        if (box->getFrameCount() > 1 && box->getCurrentImageIndex() != 1)
            box->advanceImageToIndex(1, true);
        updateViewable();
        return;
    }
    if (!box && (event->buttons() & Qt::RightButton)) {
        // Kept in a member because the choice comes back separately, through onContextMenu, which
        // has to know the arrow it is meant for.
        mPickedConnection = getConnectionAtPoint(p);
        if (mPickedConnection.source && mPickedConnection.target) {
            // Emptied before the menu opens, so that no half-drawn arrow stays at the pointer.
            mDrawnConnection = BoxConnection();
            sRunMenu(this, event->pos(), {jovString("Delete Connection")});
            return;
        }
    }
    mDrawnConnection = BoxConnection();
    InterfacePanel::mousePressEvent(event);
}

void BoxArrowDiagram::mouseMoveEvent(QMouseEvent *event)
{
    // Without an arrow being drawn the move belongs to the panel, as it does after a press passed
    // on to it.
    if (!mDrawnConnection.source) {
        InterfacePanel::mouseMoveEvent(event);
        return;
    }
    mPointer = jovPosition(float(event->pos().x()), float(event->pos().y()));
    setFramesUnder(&mPointer);
    repaint();
}

void BoxArrowDiagram::mouseReleaseEvent(QMouseEvent *event)
{
    if (mDrawnConnection.source) {
        const jovPosition p(float(event->pos().x()), float(event->pos().y()));
        jovSmartImage *target = getTopSmartImageAtPoint(p);
        // A release on empty ground or on the source box drops the arrow, so a simple click on a
        // box joins nothing and the mouse makes no arrow from a box to itself.
        if (target && target != mDrawnConnection.source) {
            BoxConnection connection = mDrawnConnection;
            connection.target = target;
            addConnection(connection);
        }
        mDrawnConnection = BoxConnection();
        // Puts the boxes back to frame 0, the source included.
        setFramesUnder(nullptr);
    } else {
        InterfacePanel::mouseReleaseEvent(event);
    }
    mDrawnConnection = BoxConnection();
    repaint();
}

// Left empty on purpose of the override: a double click does not reach the panel.
void BoxArrowDiagram::mouseDoubleClickEvent(QMouseEvent *)
{
}

void BoxArrowDiagram::onPressAndHold(jovPosition p, jovTools::jovView *view)
{
    InterfacePanel::onPressAndHold(p, view);
}

void BoxArrowDiagram::onContextMenu(jovString option, jovTools::jovViewable *source)
{
    // The arrow must have been picked by the right click before; otherwise the option goes on to
    // the panel like the others.
    if (option == "Delete Connection" && mPickedConnection.source && mPickedConnection.target)
        removeConnection(mPickedConnection);
    else
        InterfacePanel::onContextMenu(option, source);
    // Emptied after each choice, so that a later one cannot act on an arrow picked earlier.
    mPickedConnection = BoxConnection();
    mDrawnConnection = BoxConnection();
    updateViewable();
}

// ---------------------------------------------------------------------------
// grading and export

void BoxArrowDiagram::evaluateConnections(const jovString &solution, const jovString &prefix)
{
    // Starts with the arrows in the diagram and loses those the solution names, so what is left is
    // incorrect. For the solution "A>B,C;D>E" and the arrows A>B and B>D, correct is "A>B",
    // missing is "A>C,D>E", incorrect is "B>D", and the counts are 1, 2 and 1.
    std::vector<BoxConnection> working;
    getExistingBoxConnections(working);
    QStringList correct, missing, incorrect;
    int expected = 0;
    // Split keeps a last empty piece, as the lab's text splitter does.
    for (const QString &item : solution.toQString().split(';')) {
        // A piece without ">" has empty ids on both sides and still counts as one expected pair.
        const int arrow = item.indexOf('>');
        const jovString source = arrow < 0 ? jovString() : trimmed(item.left(arrow));
        const QString rest = arrow < 0 ? QString() : item.mid(arrow + 1);
        for (const QString &targetText : rest.split(',')) {
            const jovString target = trimmed(targetText);
            ++expected;
            const QString entry = source.toQString() + ">" + target.toQString();
            if (connectionExists(source, target)) {
                correct << entry;
                const auto drawn = std::find_if(working.begin(), working.end(), [&](const BoxConnection &c) {
                    return c.source->getId() == source && c.target->getId() == target;
                });
                // A pair the solution names twice is counted as correct twice, but its arrow has
                // already been taken out the second time, hence the test.
                if (drawn != working.end())
                    working.erase(drawn);
            } else {
                missing << entry;
            }
        }
    }
    bool pagesIds = false;
    for (const BoxConnection &c : working) {
        incorrect << c.source->getId().toQString() + ">" + c.target->getId().toQString();
        // One box from outside is enough to mark the whole list, since its ids are joined into a
        // single text.
        pagesIds = pagesIds || c.source->isFromOutside() || c.target->isFromOutside();
    }
    using jovTools::jovDataHolder;
    jovDataHolder::setDataHolderValue(prefix + "_correct", jovString(correct.join(',')));
    jovDataHolder::setDataHolderValue(prefix + "_correctCount", jovString::stringFromInt(correct.size()));
    // The ids of boxes from outside are a page's text, whoever reads them.
    jovDataHolder::setValueTakenIn(prefix + "_incorrect", jovString(incorrect.join(',')), jovString(), pagesIds);
    jovDataHolder::setDataHolderValue(prefix + "_incorrectCount", jovString::stringFromInt(incorrect.size()));
    jovDataHolder::setDataHolderValue(prefix + "_missing", jovString(missing.join(',')));
    jovDataHolder::setDataHolderValue(prefix + "_missingCount", jovString::stringFromInt(missing.size()));
    // True when each expected pair was found and no other arrow is left. It is set last, after the
    // lists and counts it sums up.
    jovDataHolder::setDataHolderValue(prefix + "_solution",
                                      correct.size() == expected && incorrect.isEmpty() ? "true" : "false");
}

bool BoxArrowDiagram::holdsBoxFromOutside() const
{
    // One such box is enough. The mark is set on the images when the diagram is loaded.
    for (jovSmartImage *image : getSmartImages())
        if (image->isFromOutside())
            return true;
    return false;
}

jovString BoxArrowDiagram::toString(const jovString &format, bool connectionsOnly) const
{
    jovXMLElement root(jovString("BoxArrowDiagram"));
    if (!connectionsOnly) {
        // Boxes without an element copy, such as those given straight to addBox, are left out. The
        // copies are cloned, so the diagram keeps its own when root goes.
        for (jovSmartImage *image : getSmartImages())
            if (const jovXMLElement *box = getBoxElement(image))
                root.addElement(box->cloneElement());
    }
    std::vector<BoxConnection> connections;
    getExistingBoxConnections(connections);
    // With connectionsOnly the arrows carry just their two box ids, as the styles they would name
    // are not written either.
    for (const BoxConnection &connection : connections)
        root.addElement(connection.toXmlElement(!connectionsOnly));
    if (!connectionsOnly) {
        for (const auto &style : mStyles)
            root.addElement(style.second.toXmlElement());
    }
    // "json" is taken in any letter case; every other format, an empty one included, gives XML.
    if (format.ToLower() == "json")
        return root.toJson(false);
    std::ostringstream out;
    root.write(&out, 0);
    return jovString(out.str().c_str());
}

} // namespace vornik
