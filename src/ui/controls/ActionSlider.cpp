/*
 * Keeps a whole-number slider position and maps it linearly onto a float range. Mouse, key, wheel
 * and programmatic moves all set the position first and then go through performEvent, which runs
 * that event's action strings and then its responders, so both read the new value. Any action or
 * responder may delete the slider, so performEvent returns whether it still exists, and callers
 * touch no member after a false. The mouse handlers replace Qt's own, while keys and the wheel let
 * Qt step and then compare positions.
 */
#include "ui/controls/ActionSlider.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <cmath>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;
using jovTools::elementreading::firstChild;

namespace {

// Appends rather than replaces, so two element names can feed one list; the order of the calls,
// not the order in the description, decides which name's actions come first.
void appendSliderActions(const jovXMLElement *element, const char *name, ActionOrigin giver,
                         std::vector<KeptAction> *list)
{
    for (jovXMLElement *action : element->getChildren(jovString(name)))
        list->emplace_back(action->getValue(false), giver);
}

} // namespace

ActionSlider::ActionSlider(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *, jovXMLElement *element)
    : QSlider(parent ? parent->getWidget() : nullptr), jovViewable(parent, this, nullptr),
      jovDataHolder(jovString(), jovString(), false)
{
    addViewableType("ActionSlider");
    setRange(0, mSteps);
    // A page step of one position makes the page keys move as finely as the arrow keys.
    setPageStep(1);
    setOrientation(Qt::Horizontal);
    setTracking(true);
    configureWithXML(element);
    // Measured after the description is read, since the orientation and the style sheet both
    // affect the handle's size.
    measureHandle();
}

ActionSlider::~ActionSlider() = default;

void ActionSlider::measureHandle()
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    mHalfHandle = (orientation() == Qt::Horizontal ? handle.width() : handle.height()) / 2;
}

void ActionSlider::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovViewable::configureWithXML(element);
    registerDataHolder(getViewId(), jovString());

    jovXMLElement *orientationElement = firstChild(element, "Orientation");
    if (!orientationElement)
        orientationElement = firstChild(element, "Axis");
    if (orientationElement) {
        const char letter = jovTools::elementreading::firstLetter(orientationElement);
        setOrientation(letter == 'h' || letter == 'x' ? Qt::Horizontal : Qt::Vertical);
    }

    jovString css;
    // An empty Css element still counts as given, so it keeps the data holder's style from being
    // used.
    if (jovXMLElement *cssElement = firstChild(element, "Css"))
        css = jovTools::jovDataHolder::replaceDataTagsWithData(cssElement->getValue(false));
    else
        css = jovTools::programkeys::holder("SliderCss");
    if (!css.IsEmpty())
        setStyleSheet(css.toQString());

    if (jovXMLElement *sigFigs = firstChild(element, "SigFigs"))
        mSigFigs = int(sigFigs->getValue(false).ToLong());
    jovXMLElement *minElement = firstChild(element, "MinValue");
    jovXMLElement *maxElement = firstChild(element, "MaxValue");
    // With MinValue 10 and MaxValue 2 the range becomes 2 to 10, drawn inverted.
    setSliderRange(minElement ? float(minElement->getValue(false).ToDouble()) : 0.0f,
                   maxElement ? float(maxElement->getValue(false).ToDouble()) : 1.0f);

    const ActionOrigin giver = descriptionGiver();
    appendSliderActions(element, "SliderAction", giver, &mMovedActions);
    appendSliderActions(element, "SliderMovedAction", giver, &mMovedActions);
    appendSliderActions(element, "SliderPressedAction", giver, &mPressedActions);
    appendSliderActions(element, "SliderReleasedAction", giver, &mReleasedActions);

    // Five values mean four steps: over 0 to 1 the positions stand for 0, 0.25, 0.5, 0.75 and 1.
    if (jovXMLElement *count = firstChild(element, "NumberOfValues"))
        setSteps(int(count->getValue(false).ToLong()) - 1);

    // Must stay last: it needs the final range and steps to find the position, and it performs the
    // moved and released lists, which have to be filled by then.
    if (jovXMLElement *initial = firstChild(element, "InitialValue"))
        setSliderValue(float(initial->getValue(false).ToDouble()));
    else
        setSliderValue((mMinimum + mMaximum) / 2.0f);
}

void ActionSlider::setSteps(int steps)
{
    // Two positions at least: the value mapping divides by the steps.
    mSteps = steps < 1 ? 1 : steps;
    setRange(0, mSteps);
}

float ActionSlider::getSliderValue() const
{
    // Over 2 to 10 with 1000 steps, position 250 gives 2 + 8 * 0.25 = 4.
    return mMinimum + (mMaximum - mMinimum) * (float(value()) / float(mSteps));
}

void ActionSlider::setSliderValue(float wanted)
{
    const float width = mMaximum - mMinimum;
    int position = 0;
    if (width > 0.0f) {
        // Over 2 to 10 with 1000 steps, a wanted 4 scales to 250. The limits are tested while this
        // is still a float, because converting one too large for an int is undefined.
        const float scaled = (wanted - mMinimum) / width * float(mSteps);
        // Within the positions before rounding (a NaN counts as the start).
        if (scaled >= float(mSteps))
            position = mSteps;
        else if (scaled > 0.0f)
            position = int(jovRound(scaled));
    }
    setValue(position);
    // Performed even when the position did not change, unlike a move by key or wheel.
    if (performEvent(Moved))
        performEvent(Released);
}

void ActionSlider::setSliderRange(float a, float b)
{
    if (a > b) {
        std::swap(a, b);
        setInvertedAppearance(true);
    }
    mMinimum = a;
    mMaximum = b;
}

void ActionSlider::addResponder(ActionSliderResponder *responder)
{
    // The bare pointer is kept and there is no call to remove it, so the responder has to outlive
    // the slider's last event.
    if (responder)
        mResponders.push_back(responder);
}

bool ActionSlider::performEvent(SliderEvent event)
{
    QPointer<ActionSlider> alive(this);
    const std::vector<KeptAction> &list =
        event == Pressed ? mPressedActions : (event == Moved ? mMovedActions : mReleasedActions);
    // Copies: an action may change the lists, or take the slider away.
    const std::vector<KeptAction> actions = list;
    for (const KeptAction &action : actions) {
        performAction(action);
        if (!alive)
            return false;
    }
    // Copied only after the actions ran, so a responder added by an action hears this event, while
    // one added by another responder waits for the next.
    const std::vector<ActionSliderResponder *> responders = mResponders;
    for (ActionSliderResponder *responder : responders) {
        switch (event) {
        case Pressed:
            responder->onSliderPressed(this);
            break;
        case Moved:
            responder->onSliderMoved(this);
            break;
        case Released:
            responder->onSliderReleased(this);
            break;
        }
        if (!alive)
            return false;
    }
    return true;
}

// The argument is ignored; listeners ask the slider for its value, so the position must already be
// set.
void ActionSlider::onSliderMoved(int)
{
    performEvent(Moved);
}

void ActionSlider::onSliderPressed()
{
    performEvent(Pressed);
}

void ActionSlider::onSliderReleased()
{
    performEvent(Released);
}

// ---------------------------------------------------------------------------
// the mouse

int ActionSlider::positionFromPointer(const QPoint &point) const
{
    const bool horizontal = orientation() == Qt::Horizontal;
    const int p = horizontal ? point.x() : point.y();
    const int length = horizontal ? width() : height();
    const int span = length - 2 * mHalfHandle;
    // With a width of 220 and a half handle of 10, the centre can travel 200, so a pointer at 60
    // gives 50 / 200 = 0.25. A slider no longer than its handle has no travel and can only give
    // one end or the other.
    float f = span > 0 ? float(p - mHalfHandle) / float(span) : (p > mHalfHandle ? 1.0f : 0.0f);
    if (f > 1.0f)
        f = 1.0f;
    if (!(f > 0.0f))
        f = 0.0f;
    // Pointer coordinates grow rightwards and downwards, but a plain vertical slider has its
    // minimum at the bottom. So the fraction is flipped for plain vertical and inverted horizontal
    // sliders: 0.25 from the top becomes 0.75.
    if (horizontal == invertedAppearance())
        f = 1.0f - f;
    // Adding a half before truncating rounds to the nearest position; the fraction lies within 0
    // to 1, so the result stays within 0 to the number of steps.
    return int(float(mSteps) * f + 0.5f);
}

void ActionSlider::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Qt's press handling is bypassed, so its own slider-down state is not set and this flag marks
    // the drag instead.
    mDragging = true;
    setValue(positionFromPointer(event->pos()));
    if (performEvent(Pressed))
        performEvent(Moved);
}

void ActionSlider::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!mDragging)
        return;
    setValue(positionFromPointer(event->pos()));
    performEvent(Moved);
}

void ActionSlider::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Cleared before the event, since the slider may be gone afterwards.
    mDragging = false;
    performEvent(Released);
}

// ---------------------------------------------------------------------------
// keys and the wheel

void ActionSlider::performSteppedMove(int before)
{
    // A key or wheel turn against the end of the range changes nothing and so performs nothing.
    if (value() == before)
        return;
    // A drag's release completes the move it is part of.
    if (performEvent(Moved) && !mDragging)
        performEvent(Released);
}

void ActionSlider::keyPressEvent(QKeyEvent *event)
{
    // Read before Qt handles the key, as that call already changes the position.
    const int before = value();
    QSlider::keyPressEvent(event);
    performSteppedMove(before);
}

void ActionSlider::wheelEvent(QWheelEvent *event)
{
    const int before = value();
    QSlider::wheelEvent(event);
    performSteppedMove(before);
}

// ---------------------------------------------------------------------------
// data holder and viewable

jovString ActionSlider::getData()
{
    return jovSigFig(getSliderValue(), mSigFigs);
}

void ActionSlider::setData(jovString data)
{
    // The number snaps to a position and both lists run: over 0 to 1 with 1000 steps, writing
    // 0.12345 lands on 123 and reads back as 0.123.
    setSliderValue(float(data.ToDouble()));
}

jovString ActionSlider::getSpeakableText(bool *)
{
    return getData();
}

jovString ActionSlider::getViewableSaveType()
{
    return "View";
}

void ActionSlider::saveViewableSubclassData(jovXMLElement *, jovTools::jovSavedImages *) {}

} // namespace vornik
