#pragma once
// A picture object inside a view: a sequence of frames (an image name and a
// caption each), one shown at a time, with a box of image and caption placed
// by alignment around its position. Action strings per frame (or "ALL" for
// every frame) are performed when it is pressed, released, double clicked and
// when it arrives at a frame, with the origin of the view that owns it (as a
// page's in a view that came from outside, jovViewable::isFromOutside), or
// as a page's when the image itself came from outside; a frame timer steps
// through the frames. Users
// may drag it within its view and, where allowed, delete it in the "trash"
// mouse mode.
//
// It is at the same time a renderer of its view, the skin of a tree node, a
// resize child of its view (its position) and a selectable. Images that are
// not templates are listed, drawn and owned by their view from construction,
// and filed by id in one registry for the whole run.

#include "jovTools/base/jovSelectable.h"
#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/jovResizeChild.h"
#include "jovTools/ui/jovViewRenderer.h"
#include "jovTools/values/jovNodeSkin.h"

#include <QObject>

#include <map>
#include <vector>

class QImage;
class QTimer;

namespace jovTools {

class jovGraphicsTool;
class jovView;
class jovXMLElement;

class jovSmartImage : public QObject,
                      public jovNodeSkin,
                      public jovViewRenderer,
                      public jovResizeChild,
                      public jovSelectable
{
    Q_OBJECT

public:
    // Action lists by frame name; "ALL" holds those of every frame.
    using ActionMap = std::map<jovString, std::vector<jovString>>;

    // The most frames one "Image" element adds.
    static constexpr int kMaxFramesPerElement = 1000;

    // Built from a "SmartImage" (or "SmartImageTemplate") element; an image
    // that is not a template joins the view's list.
    jovSmartImage(jovView *view, jovXMLElement *element, bool isTemplate);
    // Without frames, filed under the id when it is not empty (a generated
    // id otherwise, not filed).
    jovSmartImage(jovView *view, jovString id, bool isTemplate);
    // Leaves the registry and its view's list.
    ~jovSmartImage() override;

    jovSmartImage(const jovSmartImage &) = delete;
    jovSmartImage &operator=(const jovSmartImage &) = delete;

    // ---- the registry ----

    // "SmartImage-" and a counter counting from 0.
    static jovString getUniqueId();
    static jovSmartImage *getSmartImageWithId(jovString id);
    static bool removeSmartImageFromStaticMap(jovSmartImage *image);

    const jovString &getId() const { return mId; }
    bool isTemplate() const { return mTemplate; }
    jovView *getOwnerView() const { return mView; }
    // An image read from something a page gave or could have written
    // performs its actions as a page's, whatever view holds it; its view's
    // other images keep their own origin.
    void setFromOutside(bool outside) { mFromOutside = outside; }
    // Whether the image, or the view that owns it, came from outside.
    bool isFromOutside() const;
    // The view becomes the owner (its tool too when the image has none); the
    // lists of the views are the caller's business.
    void setParentView(jovView *view);
    jovGraphicsTool *getImageTool() const { return mImageTool; }

    // ---- configuration and templates ----

    void configureWithXML(jovXMLElement *element);
    // Copies the template's behaviour, box style and alignment and appends
    // its actions; false for null.
    bool copyAttributesFrom(jovSmartImage *templateImage);

    // ---- frames ----

    // Frames of the image files: a "#" in the file, the name and the text
    // stands for 0, 1, 2, ... while files of those numbers load. An empty
    // name is the file. True when a frame was added.
    bool loadImage(jovString file, jovString name, jovString text);
    // One frame; with an image, the image is given to the drawing tool's
    // store under the name (made from the id and the frame number when empty).
    void addImage(jovString name, jovString text, QImage *image);
    bool setImageText(int index, jovString text);
    int getFrameCount() const { return int(mFrameNames.size()); }
    const std::vector<jovString> &getFrameNames() const { return mFrameNames; }
    const std::vector<jovString> &getFrameTexts() const { return mFrameTexts; }
    // The current frame; the first one once there are frames.
    int getCurrentImageIndex();
    jovString getCurrentImageName();
    jovString getCurrentText();
    QImage *getCurrentImage();
    jovPosition getImageSize();
    jovPosition getTextSize();

    // ---- advancing ----

    // Moves by the steps, wrapping around; with performActions (and steps
    // other than 0) the sequence actions of "ALL" and then of the new frame.
    void advanceImage(int steps, bool performActions);
    void advanceImageToIndex(int index, bool performActions);
    void advanceImage(jovString name, bool performActions);
    // A positive interval replaces the timer's; the timer (re)starts.
    void startTimer(int millis);
    void stopTimer();
    bool isTimerRunning() const;
    int getTimerInterval() const;
    // Sets the layer and has the view restack its images.
    void setDrawLayer(int layer);
    int getDrawLayer() const { return mLayer; }

    // ---- node skin ----

    jovString getState() override { return mState; }
    void setState(jovString state) override { mState = state; }
    jovPosition getSize() override { return mSize; }
    void enableNodeSkin(bool enable) override;
    // The image skinning the root of its node's tree; itself when none.
    jovSmartImage *getRootSmartImage();

    // ---- layout, drawing, hit test, dragging ----

    jovPosition getPosition() override;
    // Moves the image (and, as asked, the skins of the node's children and
    // siblings); no redraw.
    void setPosition(jovPosition position, bool moveChildren, bool moveSiblings, bool keepAboveJunction) override;
    // The box of image and caption around the position, kept normalised;
    // the current image's and caption's sizes are written when asked.
    jovRect calcBoundRect(jovPosition *imageSize = nullptr, jovPosition *textSize = nullptr);
    const jovRect &getBounds() const { return mBounds; }
    const jovPosition &getImageCenter() const { return mImageCenter; }
    void draw() override;
    bool containsPoint(jovPosition point) override;
    void startUserDrag(jovPosition pointer);
    // Moves with the pointer by the drag mode, the box kept inside the view.
    void userDrag(jovPosition pointer);

    // ---- the mouse (as the view routes it) ----

    virtual void onMouseDown(jovPosition p, bool shift, bool control, jovView *view);
    virtual void onMouseUp(jovPosition p, bool shift, bool control, jovView *view);
    virtual void onMouseDrag(jovPosition p, bool shift, bool control, jovView *view);
    virtual void onDoubleClick(jovPosition p, bool shift, bool control, jovView *view);
    virtual void onMouseMove(jovPosition p, bool shift, bool control, jovView *view);
    virtual void onRightMouseDown(jovPosition p, bool shift, bool control, jovView *view);

    // ---- showing a picture for a while ----

    // Shows the named picture at the position of the view with the id for
    // the time, through a smart image kept for that picture and view; false
    // without the view, its tool or the picture.
    static bool showImageForTime(jovString imageName, jovString viewId, jovPosition position, int millis);

    // ---- settings ----

    // Drag modes.
    enum { DragFree = 0, DragNone = 1, DragHorizontal = 2, DragVertical = 3 };
    // Caption placements.
    enum { TextOnImage = 0, TextLeft = 1, TextRight = 2, TextAbove = 3, TextBelow = 4 };

    int hAlign = 0;
    int vAlign = 0;
    jovString fontName{"normal"};
    int textPlacement = TextOnImage;
    jovColor fillColor{0.0f, 0.0f, 0.0f, 0.0f};
    jovColor outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    int outlineThickness = 0;
    float cornerRadius = 0.2f;
    int margin = 0;
    int dragMode = DragNone;
    bool deletable = false;
    bool confirmDeletion = false;

    ActionMap mouseDownActions;
    ActionMap mouseUpActions;
    ActionMap doubleClickActions;
    ActionMap sequenceActions;

public Q_SLOTS:
    void onTimerExpired();

private:
    void init(jovView *view, bool isTemplate);
    void fileUnderId(const jovString &id);
    // Performs the "ALL" list, then the current frame's.
    void performFrameActions(const ActionMap &actions);
    void recomputeSize();
    // The box for these sizes of picture and caption, kept with its centre.
    jovRect boundsFor(const jovPosition &imageSize, const jovPosition &textSize);
    void readActions(jovXMLElement *element, const char *name, ActionMap &actions);

    jovView *mView = nullptr;
    jovString mId;
    jovString mState;
    bool mTemplate = false;
    bool mFromOutside = false;
    QTimer *mTimer = nullptr;
    jovGraphicsTool *mImageTool = nullptr;
    int mLayer = 1;
    std::vector<jovString> mFrameNames;
    std::vector<jovString> mFrameTexts;
    int mCurrent = -1;
    jovPosition mImageCenter;
    jovPosition mSize;
    jovRect mBounds;
    jovPosition mDragStartImage;
    jovPosition mDragStartPointer;

    static std::map<jovString, jovSmartImage *> &sSmartImageIdMap();
    static int sIdCounter;
};

} // namespace jovTools
