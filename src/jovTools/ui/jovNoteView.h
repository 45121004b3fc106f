#pragma once
// A sticky note: a block of text lying on top of a view, in a coloured box
// with a resize corner at its bottom right. The student moves it by
// dragging, resizes it by dragging the corner, double-clicks it to type and
// deletes it from its context menu. At rest it is read-only and coloured;
// while being edited it is white with black text. Escape, Tab, Return and
// Enter end the editing, as do losing the focus and a press on the view.
//
// A note is also a data holder: reading it by id gives its text, writing it
// replaces the text. The text editor's document is the only copy of the text.
// A page's text that goes in (written by id, pasted or dropped, taken from
// a prototype holding one) makes the note's text a page's (writtenByPage),
// and what is copied, cut or dragged out of it then carries the page's mark
// on the clipboard; out of a note holding no page's text, the lab's mark.
//
// installMakers() hands the view host the makers of notes ("Note" and
// "DefaultNote" elements, the built-in prototype, "Create Note") and the
// ending of their editing. Saved under "Note". Main thread only.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"

#include <QPoint>
#include <QTextEdit>

namespace jovTools {

class jovView;

class jovNoteView : public QTextEdit, public jovViewable, public jovDataHolder
{
    Q_OBJECT

public:
    // A note on the view (a top-level widget without one), configured from
    // the description (may be null), at rest.
    jovNoteView(jovView *view, jovXMLElement *element);
    ~jovNoteView() override;

    static void installMakers();

    // Reads, in order: "Id" (appended to the description as "DataHolderId"
    // and "ViewId", so earlier ones of those win), the viewable's and the
    // data holder's settings, "BackgroundColor", "Text", "Font",
    // "ResizeCorner" (its "Image"; without one, the note's own "Size" and
    // "Color"), "MinSize" and "MaxSize"; then the editing ends.
    void configureWithXML(jovXMLElement *element) override;
    // Colour, font, text, rectangle, corner settings and size bounds.
    void copyValuesFromPrototype(jovNoteView *prototype);

    // setViewableFont under another name.
    void setFont(jovString fontName);
    // A named font of the drawing tool becomes the note's font and text
    // colour; an unknown name changes nothing.
    void setViewableFont(jovString fontName) override;

    void startEditing();
    void finishEditing();
    bool isEditing() const { return !isReadOnly(); }

    jovString getData() override;
    void setData(jovString data) override;
    jovString getSpeakableText(bool *ready) override;
    // "Delete" deletes the note later, without a question.
    void onContextMenu(jovString option, jovViewable *source) override;
    // "BackgroundColor", "Text", "MinSize" and "MaxSize" after the common
    // elements; the corner is not saved. A prototype note saves nothing.
    void saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images) override;
    jovString getViewableSaveType() override;

    // The prototype of new notes keeps out of saved pages.
    void setPrototype(bool prototype) { mPrototype = prototype; }
    bool isPrototype() const { return mPrototype; }

    const jovColor &getBackgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const jovColor &color) { mBackgroundColor = color; }
    const jovColor &getCornerColor() const { return mCornerColor; }
    const jovString &getCornerImage() const { return mCornerImage; }
    int getCornerSize() const { return mCornerSize; }
    void setCornerColor(const jovColor &color) { mCornerColor = color; }
    void setCornerImage(const jovString &image) { mCornerImage = image; }
    void setCornerSize(int size) { mCornerSize = size; }
    // Whether the pointer was last seen over the resize corner.
    bool isPointerOnCorner() const { return mPointerEdge == kCornerEdge; }

public Q_SLOTS:
    // Repaints while the text scrolls, so the corner is drawn again.
    void onVerticalScroll(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *event) override;

private:
    static constexpr int kCornerEdge = 16;

    // Sets the pointer edge when the point lies on the corner.
    void findCornerAt(const QPoint &point);
    int scrollBarAllowance() const;

    jovColor mBackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    jovColor mCornerColor{0.5f, 0.5f, 0.5f, 1.0f};
    jovString mCornerImage;
    int mCornerSize = 15;
    int mPointerEdge = 0;
    QPoint mPressPoint;
    jovRect mPressRect;
    bool mPressed = false;
    bool mPrototype = false;
    // While a drop from a page's view is taken in.
    bool mDropFromPage = false;
};

} // namespace jovTools
