#pragma once
// The lab's slider: a horizontal or vertical slider whose integer positions
// 0..steps map linearly onto a value range. Pressing, dragging and releasing
// it with the mouse perform its action strings and tell its responders; the
// handle's centre follows the pointer, so a click anywhere jumps there. It is
// a data holder under its ViewId whose value is the slider's value written
// with its significant figures; an action string that needs the value names
// the holder with a "$$_ViewId_$$" tag. A move by a key or the wheel is a
// whole move: it performs the moved and then the released list once per
// change of position (while a drag goes on, only the moved list).
//
// Made by the interface loader for "ActionSlider" and "Slider"; other views
// make one without a description and set its range and responders; the
// command "setslidervalue" calls setSliderValue.
//
// Description (after the common viewable settings):
//   Orientation, else Axis   first letter h or x (any case): horizontal;
//                            any other: vertical; neither: horizontal
//   Css                      style sheet, tags expanded (default: the data
//                            holder "SliderCss"); empty sets none
//   SigFigs                  significant figures of the value (4)
//   MinValue, MaxValue       the range (0 and 1); a minimum above the maximum
//                            swaps them and draws the slider inverted
//   SliderAction, SliderMovedAction   performed on every move
//   SliderPressedAction      performed on a press
//   SliderReleasedAction     performed on a release, and when the value is set
//   NumberOfValues           positions (1001); fewer than 2 count as 2
//   InitialValue             the value set at the end ((min + max) / 2);
//                            setting it performs the moved and released lists
// Main thread only.

#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"

#include <QSlider>

#include <vector>

namespace jovTools {
class jovGraphicsTool;
class jovXMLElement;
} // namespace jovTools

namespace vornik {

class ActionSlider;

// Told of every press, move and release of a slider.
class ActionSliderResponder
{
public:
    virtual void onSliderMoved(ActionSlider *slider) = 0;
    virtual void onSliderPressed(ActionSlider *slider) = 0;
    virtual void onSliderReleased(ActionSlider *slider) = 0;

protected:
    ~ActionSliderResponder() = default;
};

class ActionSlider : public QSlider, public jovTools::jovViewable, public jovTools::jovDataHolder
{
public:
    // A horizontal slider of 1001 positions over 0..1 under the parent's
    // widget, drawing with the parent's tool, configured from the element
    // (which may be null).
    ActionSlider(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~ActionSlider() override;

    // The common settings, the data holder under the ViewId, then the
    // slider's own (see above). The action lists are appended to. Null does
    // nothing.
    void configureWithXML(jovTools::jovXMLElement *element) override;

    // minimum + (maximum - minimum) * position / steps.
    float getSliderValue() const;
    // Moves to the position nearest the value (kept within the positions),
    // then performs the moved and the released lists, each followed by the
    // responders. A range without width stays at position 0.
    void setSliderValue(float value);
    // The range; a above b swaps them and draws the slider inverted. The
    // position stays and nothing is performed.
    void setSliderRange(float a, float b);
    // Appended (duplicates kept); null is ignored. Not owned.
    void addResponder(ActionSliderResponder *responder);

    float getMinimum() const { return mMinimum; }
    float getMaximum() const { return mMaximum; }
    int getSteps() const { return mSteps; }
    int getSigFigs() const { return mSigFigs; }
    bool isDragging() const { return mDragging; }
    const std::vector<KeptAction> &getPressedActions() const { return mPressedActions; }
    const std::vector<KeptAction> &getMovedActions() const { return mMovedActions; }
    const std::vector<KeptAction> &getReleasedActions() const { return mReleasedActions; }

    // The data holder: the value with the significant figures; writing reads
    // the text as a number (0 when it is none) and sets it.
    jovTools::jovString getData() override;
    void setData(jovTools::jovString data) override;
    // The value text.
    jovTools::jovString getSpeakableText(bool *ready) override;
    // "View": sliders are not saved.
    jovTools::jovString getViewableSaveType() override;
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;

    // Each event's list, then its responders.
    void onSliderMoved(int position);
    void onSliderPressed();
    void onSliderReleased();

protected:
    // The pointer decides the position; the platform's own handling is not used.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // The platform's own stepping, then the lists when the position changed.
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum SliderEvent { Pressed, Moved, Released };
    // The event's actions, then the responders; false when the slider went
    // away meanwhile.
    bool performEvent(SliderEvent event);
    // The position the handle's centre takes under the pointer.
    int positionFromPointer(const QPoint &point) const;
    // After a key or the wheel: the lists of a move, when the position left
    // the one it had before.
    void performSteppedMove(int before);
    void setSteps(int steps);
    void measureHandle();

    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
    int mSigFigs = 4;
    int mSteps = 1000;
    int mHalfHandle = 0;
    bool mDragging = false;
    std::vector<ActionSliderResponder *> mResponders;
    std::vector<KeptAction> mPressedActions;
    std::vector<KeptAction> mMovedActions;
    std::vector<KeptAction> mReleasedActions;
};

} // namespace vornik
