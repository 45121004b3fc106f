#pragma once
// An exercise view in which the student connects an author's boxes (smart
// images) with arrows: press on a box, drag to another and release to draw
// an arrow in the current style (the data holder "<view id>.ConnectionStyle");
// a right click on an arrow offers "Delete Connection". Diagrams load from
// their element or from an XML file, are graded against a solution into
// data holders and are exported as XML or JSON text. Main thread only.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"
#include "ui/shell/InterfacePanel.h"

#include <QPoint>

#include <functional>
#include <map>
#include <vector>

namespace jovTools {
class jovSmartImage;
class jovXMLElement;
} // namespace jovTools

namespace vornik {

// The look of one kind of arrow; an empty id means no style.
class BoxArrowStyle
{
public:
    BoxArrowStyle() = default;
    // The defaults, overridden by the element's children.
    explicit BoxArrowStyle(const jovTools::jovXMLElement *element);
    void init() { *this = BoxArrowStyle(); }
    bool isNull() const { return id.IsEmpty(); }
    // A new "BoxArrowStyle" element; the caller owns it.
    jovTools::jovXMLElement *toXmlElement() const;

    jovTools::jovString id;
    jovTools::jovColor connectionColor{0.0f, 0.0f, 0.0f, 1.0f};
    float connectionWidth = 4.0f;
    float connectionCurve = 0.0f;
    float connectionPad = 0.0f;
    float connectionArrowSize = 20.0f;
    bool drawOriginPoint = true;
};

// One arrow; the boxes are not owned. No target while it is being drawn.
class BoxConnection
{
public:
    BoxConnection() = default;
    BoxConnection(jovTools::jovSmartImage *source, jovTools::jovSmartImage *target, const BoxArrowStyle &style)
        : source(source), target(target), style(style)
    {
    }
    // A new "Connection" element (caller owns); null without both boxes.
    jovTools::jovXMLElement *toXmlElement(bool withStyle) const;

    jovTools::jovSmartImage *source = nullptr;
    jovTools::jovSmartImage *target = nullptr;
    BoxArrowStyle style;
};

enum BoxShape { BoxShapeNone = 0, BoxShapeRectangle = 1, BoxShapeCircle = 2 };

class BoxArrowDiagram : public InterfacePanel
{
public:
    BoxArrowDiagram(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~BoxArrowDiagram() override;

    // The panel's configuration, then the diagram of the element.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    // Adds the element's styles, boxes and connections; false for null.
    // Boxes from outside (a file a page loaded or could have written)
    // perform their actions as a page's, whoever clicks and whenever their
    // timers run; the boxes beside them keep their own origin.
    bool loadBoxArrowDiagram(jovTools::jovXMLElement *element, bool fromOutside = false);
    // Loads a diagram file (asked for when the path is no existing ".xml"
    // file), clearing first as asked; false when nothing was read. The file
    // is from outside when `fromOutside` (a page loads it) or when it lies
    // where a page may write files (the save folder's "boxarrow", where the
    // dialog starts), whoever loads it; the lab's files in its module
    // folders stay the lab's.
    bool loadBoxArrowDiagram(const jovTools::jovString &path, bool clearBoxes, bool clearConnections,
                             bool fromOutside = false);
    // With all, the boxes and their elements too; the styles stay.
    void clearBoxArrowDiagram(bool all);
    // Whether a box of the diagram came from outside (its id, a page's text).
    bool holdsBoxFromOutside() const;

    void setCurrentStyle(const jovTools::jovString &id);
    jovTools::jovString getCurrentStyle() const;

    void addBox(jovTools::jovSmartImage *image, BoxShape shape);
    jovTools::jovSmartImage *getBoxForId(const jovTools::jovString &id) const;
    BoxShape getBoxShape(jovTools::jovSmartImage *box) const;
    const jovTools::jovXMLElement *getBoxElement(jovTools::jovSmartImage *box) const;
    BoxArrowStyle getConnectionStyle(const jovTools::jovString &id) const;
    BoxArrowStyle getConnectionStyle(jovTools::jovSmartImage *source, jovTools::jovSmartImage *target) const;
    bool connectionExists(jovTools::jovSmartImage *source, jovTools::jovSmartImage *target) const;
    bool connectionExists(const jovTools::jovString &sourceId, const jovTools::jovString &targetId) const;
    bool addConnection(BoxConnection connection);
    bool removeConnection(const BoxConnection &connection);
    void getExistingBoxConnections(std::vector<BoxConnection> &list) const;
    // The first stored connection drawn over the pixel at the point; empty
    // when none (or while the view paints).
    BoxConnection getConnectionAtPoint(const jovTools::jovPosition &point);
    bool isOneWay() const { return mOneWayConnections; }
    const BoxConnection &getDrawnConnection() const { return mDrawnConnection; }

    // Grades the drawn connections against the solution ("A>B,C;C>D") into
    // the data holders prefix + "_correct", "_correctCount", "_incorrect",
    // "_incorrectCount", "_missing", "_missingCount" and "_solution".
    void evaluateConnections(const jovTools::jovString &solution, const jovTools::jovString &prefix);
    // The diagram (or only its connections) as XML text, or as JSON when the
    // format is "json" in any case.
    jovTools::jovString toString(const jovTools::jovString &format, bool connectionsOnly) const;

    void draw() override;
    void drawSmartImages(int layer) override;
    void drawConnection(const BoxConnection &connection);
    void onPressAndHold(jovTools::jovPosition p, jovTools::jovView *view) override;
    void onContextMenu(jovTools::jovString option, jovTools::jovViewable *source) override;

    // Runs the connection menu (options at a point of the view); a modal
    // menu unless replaced (tests choose the option themselves).
    static std::function<void(BoxArrowDiagram *, const QPoint &, const std::vector<jovTools::jovString> &)> sRunMenu;
    // The folder the file dialog starts in is "boxarrow" under this folder.
    static std::function<jovTools::jovString()> sSaveFolder;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void drawExistingConnections();
    // Every box shows the frame; the source of an arrow in progress is skipped.
    void setFramesUnder(const jovTools::jovPosition *pointer);

    BoxConnection mDrawnConnection;
    BoxConnection mPickedConnection;
    // Source box to (target box to style), in the order boxes were added.
    std::vector<std::pair<jovTools::jovSmartImage *, std::vector<std::pair<jovTools::jovSmartImage *, BoxArrowStyle>>>>
        mConnections;
    std::map<jovTools::jovString, BoxArrowStyle> mStyles;
    std::map<jovTools::jovSmartImage *, jovTools::jovXMLElement *> mBoxElements;
    std::map<jovTools::jovSmartImage *, BoxShape> mBoxShapes;
    bool mOneWayConnections = false;
    bool mPainting = false;
    jovTools::jovPosition mPointer;
};

} // namespace vornik
