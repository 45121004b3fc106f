#pragma once
// A small view inside a parent view that shows one text or one picture.
// Unless it is locked, the student drags it about inside its parent, retypes
// its text by double-clicking it and deletes it from its context menu. It is
// a plain display: its text is kept and drawn exactly as given (data-holder
// tags are not replaced), and it listens to nothing.
//
// Labels come from a view's "FlexLabel" elements, from the view's "Create
// Text Label" and pasting, and from code; installMakers() hands the view host
// the makers for the first two. Saved under "FlexLabel". Main thread only.

#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovView.h"

class QImage;

namespace jovTools {

// Which part of a label stays put when it is resized to its text; vertically
// a label is always resized about its centre.
enum jovLabelAnchor : int {
    jovLabelAnchorLeft = 0,
    jovLabelAnchorRight = 1,
    jovLabelAnchorCentre = 2,
};

class jovLabel : public jovView
{
    Q_OBJECT

public:
    // A shown, transparent, borderless label of the text in the font (an
    // empty text draws nothing), locked, with the "Delete" entry.
    jovLabel(jovView *parent, jovGraphicsTool *tool, jovString text, jovString fontName, jovLabelAnchor anchor);
    // An unlocked label anchored at its centre, configured from the element.
    jovLabel(jovView *parent, jovGraphicsTool *tool, jovXMLElement *element);
    // Deletes the label's own picture.
    ~jovLabel() override;

    // The view host's makers of labels ("Create Text Label", pasting,
    // "FlexLabel" elements) and its test for picture labels.
    static void installMakers();

    // Stores the text; an empty text without a picture hides the label.
    // Otherwise the font (when the name is not empty) and, with sizing to
    // text, the size by the anchor; then the label is shown and repainted.
    void setText(jovString text, jovString fontName);
    const jovString &getText() const { return mText; }
    // The label owns the picture from now on (null: none). A picture sizes
    // the label to its pixels about the label's centre and shows it.
    void setImage(QImage *image);
    const QImage *getImage() const { return mImage; }
    bool hasPicture() const { return mImage != nullptr; }

    bool isVertical() const { return mVertical; }
    jovLabelAnchor getAnchor() const { return mAnchor; }
    int getVerticalAlignment() const { return mVAlign; }

    void configureWithXML(jovXMLElement *element) override;
    // The view's data, then "Text", "Position" (the centre in whole numbers),
    // "Locked" and, with a picture, "Image" naming the picture entered in the
    // map under "im_" and a unique string.
    void saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images) override;
    jovString getViewableSaveType() override;
    void setRect(jovRect rect) override;
    void draw() override;

    // The mouse: nothing at all while locked.
    void onMouseDown(jovPosition p, bool shift, bool control, jovView *view) override;
    void onMouseUp(jovPosition p, bool shift, bool control, jovView *view) override;
    void onMouseDrag(jovPosition p, bool shift, bool control, jovView *view) override;
    void onDoubleClick(jovPosition p, bool shift, bool control, jovView *view) override;
    void onRightMouseDown(jovPosition p, bool shift, bool control, jovView *view) override;
    // "Delete", after a confirming Yes, takes the label out of its parent and
    // deletes it later; other entries are ignored.
    void onContextMenu(jovString option, jovViewable *source) override;

    // Set directly by whoever makes the label.
    bool locked = true;
    int hAlign = jovAlignCenter;
    bool sizeToText = true;

private:
    void initLabel(jovLabelAnchor anchor);

    jovString mText;
    jovLabelAnchor mAnchor = jovLabelAnchorCentre;
    bool mVertical = false;
    QImage *mImage = nullptr;
    jovPosition mGrabOffset;
    int mVAlign = jovAlignCenter;
};

} // namespace jovTools
