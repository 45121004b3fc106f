#pragma once
// The widget host from which nearly every drawn element of a lab derives: a
// QWidget that is also a viewable, a renderer group (its background renderer
// first), a click dragger and a selectable.
//
// Painting: each paint runs one session of the view's drawing tool: the
// renderers in order, the border and the selection frame, then the smart
// images (layer 0 below the others).
//
// Input: presses, drags, moves, releases, double clicks, a press held still
// for a second, keys, focus, showing, hiding, closing and drops become the
// view's callbacks; the smart image under the pointer receives the mouse
// before the view. The default callbacks perform the view's 16 lists of
// action strings. Every mouse event publishes the pointer in the data
// holders "MouseX", "MouseY", "ShiftMod", "ControlMod" (and "MouseDownX/Y"
// on a press, "MouseUpX/Y" on a release or double click); keys publish
// "KeyPressed".
//
// Labels, notes, smart images driven by statistics, the enlarged view and the
// sounds live in other parts of the program; they reach the view through
// jovView::extensions(), installed by those parts. Without an entry the
// matching description element is skipped and the matching command does
// nothing. Main thread only.

#include "jovTools/base/jovSelectable.h"
#include "jovTools/ui/jovClickDragger.h"
#include "jovTools/ui/jovViewRenderer.h"
#include "jovTools/ui/jovViewable.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QImage;
class QPixmap;
class QPrinter;

namespace jovTools {

class jovBackgroundRenderer;
class jovRegion;
class jovSmartImage;
class jovView;

// What the view host reaches in parts of the program built on top of it.
// Each entry is empty until its part installs it.
struct jovViewExtensions
{
    // A text or picture label: a child of the view drawn with the view's
    // tool, centred later by the view. An empty font name means the view's
    // label font; a picture (may be null) is owned by the label from then
    // on. Empty: no label is made.
    std::function<jovViewable *(jovView *view, const jovString &text, const jovString &fontName, QImage *picture,
                                bool locked)>
        makeLabel;
    // A label from a "FlexLabel" element. Empty: the element is skipped.
    std::function<jovViewable *(jovView *view, jovXMLElement *element)> makeLabelFromXML;
    // Whether a label (a child of type "jovLabel") shows a picture; text
    // labels are stacked above picture labels. Empty: every label is a text.
    std::function<bool(jovViewable *label)> labelHasPicture;

    // A note of the view from a "Note" or "DefaultNote" element, or, for a
    // null element, the built-in prototype of new notes (its colours set by
    // the maker). Empty: notes are skipped and no prototype exists.
    std::function<jovViewable *(jovView *view, jovXMLElement *element)> makeNote;
    // A new note copying the prototype's settings, centred on the position,
    // editing with its text selected. Empty: "Create Note" does nothing.
    std::function<void(jovView *view, jovViewable *prototype, const jovPosition &centre)> createNote;
    // Ends the editing of a note (a child of type "NoteType") when its view
    // is pressed. Empty: nothing.
    std::function<void(jovViewable *note)> finishNoteEditing;

    // A smart image following a model statistic, from a
    // "StatConfiguredSmartImage" element; it adds itself to the view's list.
    // Empty: the element is skipped.
    std::function<jovSmartImage *(jovView *view, jovXMLElement *element)> makeStatConfiguredSmartImage;

    // Shows the view enlarged in the loupe window. Empty: nothing.
    std::function<void(jovView *view)> showEnlargedView;

    // Plays a named sound ("Copy" after a view is copied). Empty: silence.
    std::function<void(const jovString &name)> playSound;

    // Runs the print dialog for the printer; true when it was accepted.
    // Empty: Qt's modal print dialog.
    std::function<bool(QPrinter *printer)> runPrintDialog;
};

class jovView : public QWidget,
                public jovViewable,
                public jovViewRendererGroup,
                public jovClickDragger,
                public jovSelectable
{
    Q_OBJECT

public:
    // The 16 lists of action strings and the elements that fill them.
    enum EventList {
        MouseDownList,
        RightMouseDownList,
        MouseDragList,
        MouseMoveList,
        MouseUpList,
        DoubleClickList,
        FocusInList,
        FocusOutList,
        ShowList,
        HideList,
        CloseList,
        MouseEnterList,
        MouseLeaveList,
        KeyPressList,
        ResizeList,
        PressAndHoldList,
        EventListCount
    };
    // The element name of a list ("MouseDownAction", ...).
    static const char *eventListElement(EventList list);

    // The mouse event kinds published by setMouseDataHolders.
    enum MouseKind { MousePress = 1, MouseDrag = 2, MouseMove = 4, MouseRelease = 8 };

    // A view inside the parent viewable (a top-level view without one),
    // painting with exactly the given tool (none when null, whatever the
    // parent has), shown or hidden.
    jovView(jovViewable *parent, jovGraphicsTool *tool, bool visible = true);
    ~jovView() override;

    jovView(const jovView &) = delete;
    jovView &operator=(const jovView &) = delete;

    // Both bases have these; callers mean the widget's.
    using QWidget::isEnabled;
    using QWidget::setEnabled;

    static jovViewExtensions &extensions();

    // ---- the viewable's and the renderer's operations ----

    jovString getSpeakableText(bool *ready) override;
    // The viewable's elements, the background's, then the view's own.
    void configureWithXML(jovXMLElement *element) override;
    void saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images) override;
    jovString getViewableSaveType() override;
    // The widget's geometry (a floating view: the top-left corner in its
    // parent view's coordinates, placed on the screen).
    void setRect(jovRect rect) override;
    // Renderers, border, selection frame; nothing without a drawing tool.
    void draw() override;
    // "ImagesCleared" empties the image cache; the rest goes to the viewable.
    void listen(ListenerEvent event, void *source) override;
    // Prints through the print dialog; false when it is cancelled.
    bool printViewable() override;
    // "Copy View" and "Print" (contained), "Paste", "Delete", "Enlarged
    // View", "Create Text Label", "Create Note" (equal); then the viewable's.
    void onContextMenu(jovString option, jovViewable *source) override;

    // ---- settings ----

    void setBorder(bool border) { mBorder = border; }
    bool getBorder() const { return mBorder; }
    // The view's tool, also for every renderer of the group.
    void setDrawTool(jovGraphicsTool *tool);
    virtual void setTextTip(jovString text);
    virtual jovString getTextTip();
    // A frameless top-level window that keeps to its parent view.
    void makeFloatingSlave();
    bool isFloatingSlave() const { return mFloating; }
    jovBackgroundRenderer *getBackgroundRenderer() const { return mBackground; }
    bool getTextLabelsOnTop() const { return mTextLabelsOnTop; }
    bool getAllowAutoSelectMode() const { return mAllowAutoSelectMode; }
    void setAllowAutoSelectMode(bool allow) { mAllowAutoSelectMode = allow; }
    bool getCanSelectSmartImages() const { return mCanSelectSmartImages; }
    void setCanSelectSmartImages(bool can) { mCanSelectSmartImages = can; }
    bool getAntialias() const { return mAntialias; }
    void setAntialias(bool on) { mAntialias = on; }
    bool getSmoothPixmapTransforms() const { return mSmoothPixmapTransforms; }
    void setSmoothPixmapTransforms(bool on) { mSmoothPixmapTransforms = on; }
    // The action strings of a list, as read (tags not replaced).
    const std::vector<jovString> &getEventActions(EventList list) const { return mEventActions[list]; }
    void addEventAction(EventList list, const jovString &action) { mEventActions[list].push_back(action); }
    const std::vector<jovRegion *> &getRegions() const { return mRegions; }

    // The aspect-ratio size policy: with a ratio above 0 the height follows
    // the width.
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

    // ---- geometry (view coordinates: origin at the top-left corner) ----

    virtual jovPosition clientToScreen(jovPosition p);
    virtual jovPosition clientToParent(jovPosition p, bool *ok);
    virtual jovPosition screenToClient(jovPosition p);
    virtual jovPosition clientToView(jovPosition p, jovView *other);
    // Centres the view on the position, keeping its size.
    void moveToPosition(jovPosition p);
    bool pointWithin(jovPosition p);
    void fitRectWithinView(jovRect *rect);
    // Shifts the rectangle into the bounds one axis at a time; the right and
    // bottom overhangs are taken in first.
    static void fitRectWithinRect(jovRect *rect, jovRect bounds);

    // ---- smart images and templates ----

    // Layer-0 images are kept before the others, each group in its order.
    void addSmartImage(jovSmartImage *image);
    // Takes the image out of the list and the registry (not deleted).
    bool removeSmartImage(jovSmartImage *image);
    // Deletes every smart image.
    void clearSmartImages();
    // Moves the image to the index; an index out of range means the end.
    bool setSmartImageIndex(jovSmartImage *image, int index);
    jovSmartImage *getSmartImageWithId(jovString id);
    const std::vector<jovSmartImage *> &getSmartImages() const { return mSmartImages; }
    // Each image with a restore position goes back to it.
    void restoreSmartImages();
    bool applySmartImageTemplateTo(jovSmartImage *image, jovString templateId);
    jovSmartImage *getSmartImageTemplate(const jovString &templateId) const;
    // Negative: every image; 0: those of layer 0; 1: the others.
    virtual void drawSmartImages(int group);
    // The topmost image at the point (null when none or for a null point),
    // restacking the list: layer 0 first.
    jovSmartImage *sortSmartImagesByLayer(jovPosition *point);
    jovSmartImage *getTopSmartImageAtPoint(jovPosition point);
    // Marks the image selected and the others not (all not for null), when
    // the view may select smart images.
    void selectSmartImage(jovSmartImage *image);
    jovSmartImage *getPressedSmartImage() const { return mPressedSmartImage; }

    // ---- labels and notes ----

    // Brings the label (may be null) to the front, then text labels above
    // picture labels when text labels go on top.
    void stackLabels(jovViewable *label);
    // A label of the text (asked for when empty or "PROMPT") centred on the
    // position; null when no label maker is installed.
    jovViewable *createTextLabel(jovString text, jovPosition position, jovString fontName, bool transparent,
                                 bool locked);
    // The clipboard's picture, else its text, as a label at the pointer.
    void doPaste();
    // The prototype of new notes: the view's own, the parent view's, or a new
    // one made here. Null when no note maker is installed.
    jovViewable *createDefaultNote();
    jovViewable *getDefaultNote();

    // ---- images, copying, printing ----

    // The image of the name for this view: cached, else from the drawing
    // tool (which may load it); null when none.
    QImage *getCachedImage(jovString name);
    // The view's area as its parent shows it; also put on the clipboard. The
    // caller owns the pixmap.
    virtual QPixmap *renderToPixmap();
    bool copyView();
    // True while the global mouse mode is "copyprint" (set with the mode).
    static void setCopyPrintMode(bool on) { sCopyPrintMode = on; }
    static bool isCopyPrintMode() { return sCopyPrintMode; }
    // Prints the view centred on the printer's page, as large as fits.
    void finishPrinting(QPrinter *printer);

    // ---- input callbacks (defaults perform the matching list) ----

    virtual bool shouldHandleMouse(jovPosition &p);
    virtual void checkRegions(const jovPosition &p, bool shift, bool control);
    virtual void setMouseDataHolders(jovPosition p, int kind, bool shift, bool control);
    virtual void onMouseDown(jovPosition p, bool shift, bool control, jovView *view);
    virtual void onMouseUp(jovPosition p, bool shift, bool control, jovView *view);
    virtual void onMouseDrag(jovPosition p, bool shift, bool control, jovView *view);
    virtual void onMouseMove(jovPosition p, bool shift, bool control, jovView *view);
    virtual void onDoubleClick(jovPosition p, bool shift, bool control, jovView *view);
    virtual void onRightMouseDown(jovPosition p, bool shift, bool control, jovView *view);
    virtual void onPressAndHold(jovPosition p, jovView *view);
    // True when the key was used (the view has key-press actions).
    virtual bool onKeyDown(char key);
    virtual void onShow();
    virtual void onClose();
    virtual void onHide();
    virtual void onFocusIn();
    virtual void onFocusOut();
    // Recomputes the gradient, tells the direct children "ParentResized",
    // repositions the resize children, then performs the resize actions.
    virtual void onResize();
    virtual void onMouseEnter();
    virtual void onMouseLeave();
    virtual bool onDragEnter();
    virtual bool onDragMove(jovPosition &p);
    virtual bool onDrop(jovPosition &p);

Q_SIGNALS:
    // At the start of every press, before anything else happens.
    void mousePressed(QPoint point, bool shift, bool control);

protected Q_SLOTS:
    void onPressAndHoldTimeout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // The view's background: whether it is left unfilled.
    void setViewTransparent(bool transparent) override;
    bool isViewTransparent() const override;

    // Performs each string of the list through the viewable.
    void performEventList(EventList list);

private:
    // Performs the region actions with the pointer put in.
    static jovString withMousePosition(jovString action, const jovPosition &p);
    // The pointer position kept in "MouseX" and "MouseY", whole numbers.
    static jovPosition publishedMousePosition();
    // Deletes the smart images of a copy of the list, each released from the
    // node it skins first.
    void deleteSmartImages();

    bool mDestroying = false;
    bool mTextLabelsOnTop = true;
    jovSmartImage *mPressedSmartImage = nullptr;
    bool mAntialias = false;
    bool mSmoothPixmapTransforms = false;
    jovViewable *mDefaultNote = nullptr;
    QTimer mPressAndHoldTimer;
    jovPosition mPressPosition;
    bool mBorder = false;
    bool mFloating = false;
    bool mLeftButtonDown = false;
    bool mCanSelectSmartImages = false;
    bool mAllowAutoSelectMode = true;
    jovString mSavedMouseMode;
    bool mPressSeen = false;
    std::vector<jovString> mEventActions[EventListCount];
    jovBackgroundRenderer *mBackground = nullptr;
    static inline bool sCopyPrintMode = false;
    std::vector<jovRegion *> mRegions;
    std::vector<jovSmartImage *> mSmartImages;
    std::map<jovString, jovSmartImage *> mSmartImageTemplates;
    std::map<jovString, QImage *> mImageCache;
    // The tool's store generation the cache was filled in.
    unsigned long mCacheGeneration = 0;
};

} // namespace jovTools
