/*
 * Makes a text editor widget behave as a sticky note on a view, switching between a resting state,
 * read-only and coloured, and an editing state, white and writable. The read-only flag is the
 * state itself: painting, pointer moves and double clicks all branch on it, and startEditing and
 * finishEditing switch it together with the palette and the cursor. A press stores the pointer and
 * the note's rectangle, and later moves work from those to drag or resize. The view host creates
 * notes and ends their editing through functions that installMakers stores in its extensions, so
 * that has to run before the host can make any.
 */
#include "jovTools/ui/jovNoteView.h"

#include "jovTools/ui/jovClipboard.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

namespace jovTools {

using namespace elementreading;

namespace {

// The registered type name is checked before the cast, so a null or any other kind of viewable
// gives null, which callers take as nothing to do.
jovNoteView *asNote(jovViewable *viewable)
{
    return viewable && viewable->isViewableType("NoteType") ? dynamic_cast<jovNoteView *>(viewable) : nullptr;
}

// A size element's "X" and "Y" as whole numbers.
QSize noteSizeFrom(const jovXMLElement *element)
{
    // Parsed as doubles and then cut, so "60.9" gives 60.
    return QSize(int(element->getChildValue("X").ToDouble()), int(element->getChildValue("Y").ToDouble()));
}

// Writes the form that noteSizeFrom reads, so the two must change together.
void addNoteSize(jovXMLElement *parent, const char *name, const QSize &size)
{
    jovXMLElement *element = addChild(parent, name);
    addChild(element, "X", jovString::stringFromInt(size.width()));
    addChild(element, "Y", jovString::stringFromInt(size.height()));
}

} // namespace

// ---------------------------------------------------------------------------
// construction

jovNoteView::jovNoteView(jovView *view, jovXMLElement *element)
    : QTextEdit(view ? view->getWidget() : nullptr),
      jovViewable(view, this, view ? view->getDrawTool() : jovGraphicsTool::sGraphicsTool),
      jovDataHolder(jovString(), jovString(), false)
{
    // asNote looks for this name; without it the prototype and the request to finish editing would
    // be ignored.
    addViewableType("NoteType");
    // Has to come before the text height is measured below, which asks for the font by name.
    setViewableFont("label");

    // The frame would shift the viewport off the note's edges, where the
    // corner is drawn and hit.
    setFrameStyle(QFrame::NoFrame);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &jovNoteView::onVerticalScroll);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    show();

    int textHeight = fontMetrics().height();
    if (jovGraphicsTool *tool = getDrawTool())
        textHeight = int(tool->getTextSize("Happy", getFontName()).y);
    // Room for one line of text plus 15 pixels: a text height of 18 gives a smallest size of 60 by
    // 33. A "MinSize" or "MaxSize" in the description replaces these bounds, as it is read later.
    setMinimumSize(60, textHeight + 15);
    setMaximumSize(9999, 9999);
    // Without tracking, Qt reports moves only while a button is held, and the cursor could not
    // change as the pointer passes over the corner. The viewport covers the editor and receives
    // the mouse events, so it needs tracking too.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);

    addContextMenuOption("Delete", this);
    configureWithXML(element);
    finishEditing();
}

jovNoteView::~jovNoteView() = default;

void jovNoteView::installMakers()
{
    jovViewExtensions &extensions = jovView::extensions();
    extensions.makeNote = [](jovView *view, jovXMLElement *element) -> jovViewable * {
        auto *note = new jovNoteView(view, element);
        // No description means the built-in prototype and "DefaultNote" one described by the page;
        // any other element makes an ordinary note, which is saved.
        if (!element || element->getName() == "DefaultNote")
            note->setPrototype(true);
        if (!element) {
            // The setter only stores the colour. It becomes visible when finishEditing copies it
            // into the palette, hence the call after it.
            note->setBackgroundColor(jovColor(0.94f, 0.83f, 0.34f, 1.0f));
            note->setTextColor(Qt::black);
            note->finishEditing();
        }
        return note;
    };
    extensions.createNote = [](jovView *view, jovViewable *prototype, const jovPosition &centre) {
        // Built without a description, so the note is not a prototype itself and will be saved,
        // whatever it copies from one.
        auto *note = new jovNoteView(view, nullptr);
        jovNoteView *source = asNote(prototype);
        note->copyValuesFromPrototype(source);
        // Without a usable prototype the new note keeps the size it was constructed with.
        const jovRect size = source ? source->getRect() : note->getRect();
        const float w = size.width();
        const float h = size.height();
        // The rectangle takes both x bounds and then both y bounds. A 60 by 40 note centred on
        // (100, 80) spans x 70 to 130 and y 60 to 100. This overrides the prototype's position,
        // which was copied along with its size.
        note->setRect(jovRect(centre.x - w / 2.0f, centre.x + w / 2.0f, centre.y - h / 2.0f, centre.y + h / 2.0f));
        note->showViewable(true);
        note->startEditing();
        // Selecting has to follow startEditing, which moves the cursor to the start and would drop
        // the selection. With the text selected, the first typed character replaces the
        // prototype's.
        note->selectAll();
    };
    extensions.finishNoteEditing = [](jovViewable *viewable) {
        if (jovNoteView *note = asNote(viewable))
            note->finishEditing();
    };
}

// ---------------------------------------------------------------------------
// description, prototype, fonts

void jovNoteView::configureWithXML(jovXMLElement *element)
{
    if (!element) {
        jovViewable::configureWithXML(nullptr);
        jovDataHolder::configureWithXML(nullptr);
        finishEditing();
        return;
    }

    // The copies must be in place before the two base classes read the element. This changes the
    // caller's element, and configuring twice from the same one appends them again.
    if (jovXMLElement *id = firstChild(element, "Id")) {
        const jovString value = id->getValue(false);
        addChild(element, "DataHolderId", value);
        addChild(element, "ViewId", value);
    }
    jovViewable::configureWithXML(element);
    jovDataHolder::configureWithXML(element);

    jovColor::read(firstChild(element, "BackgroundColor"), &mBackgroundColor);
    if (jovXMLElement *text = firstChild(element, "Text"))
        setPlainText(text->getValue(false).toQString());
    if (jovXMLElement *font = firstChild(element, "Font"))
        setFont(font->getValue(false));

    if (jovXMLElement *corner = firstChild(element, "ResizeCorner")) {
        const jovString image = corner->getChildValue("Image");
        if (!image.IsEmpty()) {
            jovGraphicsTool *tool = getDrawTool();
            const jovPosition size = tool ? tool->getImageSize(image) : jovPosition(0.0f, 0.0f);
            // An image that cannot be measured is dropped, so the drawn triangle takes its place
            // at the size it already had. Otherwise the longer side counts as the corner size: 20
            // for an image of 20 by 14.
            if (size.x != 0.0f && size.y != 0.0f) {
                mCornerImage = image;
                mCornerSize = int(std::max(size.x, size.y));
            } else {
                mCornerImage = jovString();
            }
        } else {
            if (jovXMLElement *size = firstChild(element, "Size"))
                mCornerSize = int(size->getValue(false).ToDouble());
            jovColor::read(firstChild(element, "Color"), &mCornerColor);
        }
    }

    if (jovXMLElement *minSize = firstChild(element, "MinSize"))
        setMinimumSize(noteSizeFrom(minSize));
    if (jovXMLElement *maxSize = firstChild(element, "MaxSize"))
        setMaximumSize(noteSizeFrom(maxSize));
    // Puts the background colour read above into the palette, and ends any editing that was going
    // on.
    finishEditing();
}

void jovNoteView::copyValuesFromPrototype(jovNoteView *prototype)
{
    // A null prototype leaves the note as it is. The prototype flag is not among the copied
    // values, so that the copy is still saved with the page.
    if (!prototype)
        return;
    mBackgroundColor = prototype->mBackgroundColor;
    setFont(prototype->getFontName());
    setPlainText(prototype->toPlainText());
    // A prototype's text a page wrote stays the page's in the new note.
    if (prototype->writtenByPage())
        markWriter(true);
    setRect(prototype->getRect());
    mCornerColor = prototype->mCornerColor;
    mCornerSize = prototype->mCornerSize;
    mCornerImage = prototype->mCornerImage;
    setMinimumSize(prototype->minimumSize());
    setMaximumSize(prototype->maximumSize());
}

void jovNoteView::setFont(jovString fontName)
{
    setViewableFont(fontName);
}

void jovNoteView::setViewableFont(jovString fontName)
{
    jovGraphicsTool *tool = getDrawTool();
    jovFontConfig config;
    // Leaves before the base class stores the name, so the recorded font name and the font on
    // display stay in step.
    if (!tool || !tool->getFontConfig(fontName, &config))
        return;
    jovViewable::setViewableFont(fontName);
    // Qualified because the setFont of this class takes a font name and calls this method, hiding
    // the editor's own.
    QTextEdit::setFont(config.toNativeFont());
    QPalette colours = palette();
    colours.setBrush(QPalette::All, QPalette::Text, QBrush(config.color.toNativeColor()));
    setPalette(colours);
}

// ---------------------------------------------------------------------------
// editing

void jovNoteView::startEditing()
{
    // Only the palette changes; mBackgroundColor keeps the resting colour for finishEditing to
    // restore.
    QPalette colours = palette();
    colours.setBrush(QPalette::All, QPalette::Base, QBrush(Qt::white, Qt::SolidPattern));
    colours.setBrush(QPalette::All, QPalette::Text, QBrush(Qt::black, Qt::SolidPattern));
    setPalette(colours);
    // A note with a fully transparent background has its fill switched off at rest, and the white
    // would not show without this.
    viewport()->setAutoFillBackground(true);
    setReadOnly(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    moveCursor(QTextCursor::Start);
    viewport()->setCursor(Qt::IBeamCursor);
    // Taking the focus is also what later ends the editing: when it goes elsewhere, focusOutEvent
    // calls finishEditing.
    setFocus(Qt::OtherFocusReason);
    raise();
}

void jovNoteView::finishEditing()
{
    // With an alpha of 0 the viewport is not filled and what lies behind the note shows through.
    if (mBackgroundColor.alpha > 0.0f) {
        viewport()->setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setBrush(QPalette::All, QPalette::Base, QBrush(mBackgroundColor.toNativeColor(), Qt::SolidPattern));
        jovGraphicsTool *tool = getDrawTool();
        jovFontConfig config;
        if (tool && tool->getFontConfig(getFontName(), &config))
            colours.setBrush(QPalette::All, QPalette::Text, QBrush(config.color.toNativeColor(), Qt::SolidPattern));
        setPalette(colours);
    } else {
        viewport()->setAutoFillBackground(false);
    }
    setReadOnly(true);
    // With this policy Qt opens no menu of its own and leaves the right button to the mouse
    // handlers, where mouseReleaseEvent shows the note's menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Moving the cursor without keeping its anchor also clears a selection left over from editing.
    moveCursor(QTextCursor::End);
    moveCursor(QTextCursor::Left);
    viewport()->setCursor(Qt::ArrowCursor);
}

// ---------------------------------------------------------------------------
// the data holder, speech, the menu, saving

jovString jovNoteView::getData()
{
    return jovString(toPlainText());
}

void jovNoteView::setData(jovString data)
{
    setPlainText(data.toQString());
}

jovString jovNoteView::getSpeakableText(bool *)
{
    // The text is at hand at once, so the flag passed in is left untouched.
    return jovString(toPlainText());
}

void jovNoteView::onContextMenu(jovString option, jovViewable *)
{
    // The menu is opened from the note's own mouseReleaseEvent, so the deletion waits for the
    // event loop rather than destroying the object while its handler may still be running.
    if (option == "Delete")
        deleteLater();
}

void jovNoteView::saveViewableSubclassData(jovXMLElement *element, jovSavedImages *)
{
    if (!element)
        return;
    element->addElement(mBackgroundColor.toXmlElement("BackgroundColor"));
    addChild(element, "Text", jovString(toPlainText()));
    addNoteSize(element, "MinSize", minimumSize());
    addNoteSize(element, "MaxSize", maximumSize());
}

jovString jovNoteView::getViewableSaveType()
{
    // "View" keeps an element and its subtree out of saved XML.
    return mPrototype ? jovString("View") : jovString("Note");
}

void jovNoteView::onVerticalScroll(int)
{
    viewport()->update();
    update();
}

// ---------------------------------------------------------------------------
// painting

int jovNoteView::scrollBarAllowance() const
{
    // The constructor switches the bar off, so this is 0 unless the scroll bar policy is changed
    // afterwards.
    return verticalScrollBar() && verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
}

void jovNoteView::paintEvent(QPaintEvent *event)
{
    if (isQuitting())
        return;
    // The text is painted first so that the corner lies over it. While the note is edited no
    // corner is drawn.
    QTextEdit::paintEvent(event);
    if (!isReadOnly())
        return;
    QPainter painter(viewport());
    const int w = width();
    const int h = height();
    jovGraphicsTool *tool = getDrawTool();
    // Null when no image is named, there is no tool or the tool has no such image; the triangle is
    // then drawn instead.
    const QImage *image = !mCornerImage.IsEmpty() && tool ? tool->getImage(mCornerImage) : nullptr;
    if (image) {
        painter.drawImage(QPoint(w - image->width(), h - image->height()), *image);
        return;
    }
    const int s = scrollBarAllowance();
    const int c = mCornerSize;
    QPolygon triangle;
    // For a note of 200 by 100 with a corner of 15 and no scroll bar, the points are (200, 100),
    // (200, 85) and (185, 100).
    triangle << QPoint(w - s, h) << QPoint(w - s, h - c) << QPoint(w - s - c, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(mCornerColor.toNativeColor(), Qt::SolidPattern));
    painter.drawPolygon(triangle);
}

// ---------------------------------------------------------------------------
// the mouse and keys

void jovNoteView::findCornerAt(const QPoint &point)
{
    const int w = width();
    const int h = height();
    // A hit sets the edge, but a miss does not clear it, so callers reset mPointerEdge first when
    // they want a fresh answer. The position handed to the hit test is the middle of the image as
    // painted: for 20 by 20 in a note of 200 by 100 it is (190, 90).
    if (!mCornerImage.IsEmpty()) {
        jovGraphicsTool *tool = getDrawTool();
        const jovPosition size = tool ? tool->getImageSize(mCornerImage) : jovPosition(0.0f, 0.0f);
        if (size.x > 0.0f && size.y > 0.0f
            && tool->hitTest(jovPosition(point), mCornerImage,
                             jovPosition(float(w) - size.x / 2.0f, float(h) - size.y / 2.0f)))
            mPointerEdge = kCornerEdge;
        return;
    }
    const int c = mCornerSize;
    // The edge of the triangle rises one pixel for each pixel to the right. In a note of 200 by
    // 100 with a corner of 15, x 195 gives 10, so y must exceed 90; at x 180 the term is -5 and no
    // point inside the note qualifies.
    if (point.y() > h - std::min(point.x() - w + c, c))
        mPointerEdge = kCornerEdge;
}

void jovNoteView::mouseMoveEvent(QMouseEvent *event)
{
    const bool buttonHeld = event->buttons() != Qt::NoButton;
    // Cleared only with no button down, so a resize goes on after the pointer has slipped off the
    // corner.
    if (!buttonHeld)
        mPointerEdge = 0;
    findCornerAt(event->pos());
    // While editing, moves belong to the text editor, which uses them to select text, and the note
    // is not dragged.
    if (!isReadOnly()) {
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    if (!buttonHeld) {
        if (mPointerEdge == kCornerEdge) {
            setCursor(Qt::SizeFDiagCursor);
            viewport()->setCursor(Qt::SizeFDiagCursor);
        } else {
            unsetCursor();
            viewport()->unsetCursor();
        }
        return;
    }
    // A button can be down without a drag, for instance after a double click, which clears the
    // flag.
    if (!mPressed)
        return;
    // Measured in global coordinates, because the note moves under the pointer and local ones
    // would shift with it. Adding the whole distance to the rectangle stored at the press keeps
    // small steps from piling up errors: a pointer 10 right and 5 down of the press puts a note
    // from (50, 40) at (60, 45).
    const QPoint delta = event->globalPos() - mPressPoint;
    if (mPointerEdge == kCornerEdge) {
        jovRect rect = mPressRect;
        rect.maxPoint.x += float(delta.x());
        rect.maxPoint.y += float(delta.y());
        setRect(rect);
    } else {
        move(int(mPressRect.minPoint.x) + delta.x(), int(mPressRect.minPoint.y) + delta.y());
    }
}

void jovNoteView::mousePressEvent(QMouseEvent *event)
{
    mPressPoint = event->globalPos();
    mPressRect = getRect();
    mPressed = true;
    // Where the press lands decides between moving and resizing, also when
    // no pointer move was seen before it.
    mPointerEdge = 0;
    findCornerAt(event->pos());
    raise();
    // Other buttons do not reach the editor, so a right press leaves its cursor and selection
    // alone.
    if (event->button() == Qt::LeftButton)
        QTextEdit::mousePressEvent(event);
}

void jovNoteView::mouseReleaseEvent(QMouseEvent *event)
{
    // Ends the drag before the menu opens, so that pointer moves during or after it do not carry
    // the note along.
    mPressed = false;
    if (event->button() == Qt::RightButton) {
        doContextMenuAtPoint(event->pos(), getContextMenuOptions());
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
}

void jovNoteView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Keeps the note still if the pointer moves while the second click is held.
    mPressed = false;
    if (isReadOnly()) {
        startEditing();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void jovNoteView::keyPressEvent(QKeyEvent *event)
{
    // These keys are swallowed, with or without Shift on Return, so a line break cannot be typed
    // with them; text of several lines can still arrive by pasting or through setData.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finishEditing();
        return;
    default:
        QTextEdit::keyPressEvent(event);
    }
}

void jovNoteView::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // Also runs for a note already at rest, where it merely sets the same state again.
    finishEditing();
}

// ---------------------------------------------------------------------------
// the clipboard and drops

QMimeData *jovNoteView::createMimeDataFromSelection() const
{
    // The editor calls this for copying, cutting and dragging alike, so marking here covers all
    // three.
    return jovClipboard::markSelection(QTextEdit::createMimeDataFromSelection(), writtenByPage());
}

void jovNoteView::insertFromMimeData(const QMimeData *source)
{
    if (!source)
        return;
    // Any one of the three is enough: a page's code is running, the drop began in a page's view,
    // or the data itself carries a page's mark.
    const bool pages = pageaccess::inPageScope() || mDropFromPage || jovClipboard::holdsPageText(source);
    const QString before = toPlainText();
    QTextEdit::insertFromMimeData(source);
    // Nothing the student types or removes later clears the mark: the
    // note's text stays a page's until the note is written anew.
    if (pages && (!source->text().isEmpty() || toPlainText() != before))
        markWriter(true);
}

void jovNoteView::dropEvent(QDropEvent *event)
{
    // The editor's dropEvent calls insertFromMimeData before it returns, so the flag is up for
    // just that insertion and must be lowered afterwards, or a later paste would count as a
    // page's.
    mDropFromPage = jovClipboard::isWebPageWidget(qobject_cast<QWidget *>(event->source()));
    QTextEdit::dropEvent(event);
    mDropFromPage = false;
}

} // namespace jovTools
