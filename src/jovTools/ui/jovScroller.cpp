/*
 * Maps a float value range onto an integer scroll bar and passes the bar's signals to a delegate.
 * The value follows from the range, the page step and the native value together, so they are set
 * in that order; setScrollVisibleRange does the last two. Each signal has its own broadcaster
 * leading to listen, and a value changed by the program takes the same path as one changed by the
 * user. Disabling the bar shrinks its native range to 0..0, and the conversions then treat the
 * whole range as visible.
 */
#include "jovTools/ui/jovScroller.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/jovQtEventBroadcaster.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QPalette>
#include <QScrollBar>

#include <cmath>
#include <limits>

namespace jovTools {

int jovScroller::sLastVal = -1;

namespace {

constexpr int kNativeMaximum = 1000;
constexpr int kDefaultSingleStep = 100;
// Keeps a value range without width from becoming a zero divisor.
constexpr double kSmallestWidth = 1e-7;

// Native positions are truncated toward zero; a result that float noise put
// a hair below a whole number (0.29 * 1000 = 289.99998) counts as that number.
constexpr double kNativeSlack = 1e-3;

// Truncated toward zero after the slack, held inside the range of int (NaN
// gives 0).
int truncated(double value)
{
    // Converting NaN or a number outside the range of int is undefined, so these cases are settled
    // before the cast. NaN needs its own test because it fails both comparisons below.
    if (std::isnan(value))
        return 0;
    value += value >= 0.0 ? kNativeSlack : -kNativeSlack;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

QScrollBar *makeNativeBar(jovViewable *parent)
{
    // Runs in the constructor's initialiser list, before mBar is set; the constructor picks the
    // bar up again with getWidget.
    auto *bar = new QScrollBar(parent ? parent->getWidget() : nullptr);
    bar->setRange(0, kNativeMaximum);
    bar->setSingleStep(kDefaultSingleStep);
    return bar;
}

float childFloat(jovXMLElement *element, const char *name, float otherwise)
{
    jovXMLElement *child = element->getFirstChild(name, "", "", false, false);
    return child ? static_cast<float>(child->getFloatValue(false)) : otherwise;
}

} // namespace

jovScroller::jovScroller(jovViewable *parent, jovXMLElement *element, bool horizontal)
    : jovViewable(parent, makeNativeBar(parent), nullptr),
      jovDataHolder(jovString(), jovString(), false),
      mPressedBroadcaster(std::make_unique<jovQtEventBroadcaster>()),
      mMovedBroadcaster(std::make_unique<jovQtEventBroadcaster>()),
      mReleasedBroadcaster(std::make_unique<jovQtEventBroadcaster>())
{
    addViewableType("jovScroller");
    addViewableType("NativeView");

    mBar = static_cast<QScrollBar *>(getWidget());
    QObject::connect(mBar.data(), &QScrollBar::sliderPressed, mPressedBroadcaster.get(),
                     QOverload<>::of(&jovQtEventBroadcaster::onQtEvent));
    QObject::connect(mBar.data(), &QScrollBar::valueChanged, mMovedBroadcaster.get(),
                     QOverload<int>::of(&jovQtEventBroadcaster::onQtEvent));
    QObject::connect(mBar.data(), &QScrollBar::sliderReleased, mReleasedBroadcaster.get(),
                     QOverload<>::of(&jovQtEventBroadcaster::onQtEvent));
    // One broadcaster per signal lets listen tell them apart by address. No delegate is set yet,
    // so value changes during the configuration below are not passed on.
    mPressedBroadcaster->connectQtEventToListener(this, "pressed");
    mMovedBroadcaster->connectQtEventToListener(this, "moved");
    mReleasedBroadcaster->connectQtEventToListener(this, "released");

    setHorizontal(horizontal);
    configureWithXML(element);
    // A bar without a parent widget would show as a window of its own.
    if (mBar->parentWidget())
        showViewable(true);
}

jovScroller::~jovScroller()
{
    // The bar goes before the broadcasters its signals lead to. The QPointer is null if a parent
    // widget has already deleted the bar, and the delete then does nothing.
    delete mBar.data();
    mPressedBroadcaster.reset();
    mMovedBroadcaster.reset();
    mReleasedBroadcaster.reset();
}

void jovScroller::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovViewable::configureWithXML(element);
    registerDataHolder(getViewId(), jovString());

    jovXMLElement *orientation = element->getFirstChild("Orientation", "", "", false, false);
    if (!orientation)
        orientation = element->getFirstChild("Axis", "", "", false, false);
    if (orientation) {
        // Only the first letter counts: "Horizontal" and "x" give a horizontal bar, another letter
        // a vertical one. Without either element the orientation stays as it is.
        const char letter = orientation->getValue(false).ToLower().GetChar(0);
        setHorizontal(letter == 'h' || letter == 'x');
    }

    jovColor barColor;
    if (jovColor::read(element->getFirstChild("BarColor", "", "", false, false), &barColor))
        setScrollColor(barColor);

    // The range is set first, because setScrollVisibleRange can only widen it. InitialValue is the
    // middle of the visible part: 0 to 10 with InitialValue 9 and VisibleRange 4 shows 7 to 11,
    // and the range becomes 0 to 11. With both left out the whole range is visible and the bar is
    // disabled.
    const float minValue = childFloat(element, "MinValue", 0.0f);
    const float maxValue = childFloat(element, "MaxValue", 1.0f);
    setScrollRange(ScrollRange(minValue, maxValue));

    const float initialValue = childFloat(element, "InitialValue", (minValue + maxValue) / 2.0f);
    const float visibleRange = childFloat(element, "VisibleRange", maxValue - minValue);
    setScrollVisibleRange(ScrollRange(initialValue - visibleRange / 2.0f, initialValue + visibleRange / 2.0f));

    if (jovXMLElement *count = element->getFirstChild("NumberOfValues", "", "", false, false)) {
        // One arrow click moves by one k-th of the configured range; a count
        // that is not positive leaves the step as it is.
        const double k = count->getFloatValue(false);
        if (k > 0.0) {
            // The present width is used, since the range may have been widened above. A range of 0
            // to 10 with 5 values has a step of 2 and a native step of 1000 * 2 / 10 = 200.
            const double width = std::max(static_cast<double>(mRange.width()), kSmallestWidth);
            const double step = static_cast<double>(maxValue - minValue) / k;
            mBar->setSingleStep(truncated(kNativeMaximum * step / width));
        }
    }
}

void jovScroller::listen(ListenerEvent event, void *source)
{
    // The source is an untyped pointer, so the broadcaster is cast to its base before the
    // comparison; in an object with several bases the addresses can differ.
    if (source == static_cast<Broadcaster *>(mMovedBroadcaster.get()) && event.isEvent("moved")) {
        bool ok = false;
        const int value = static_cast<int>(event.getArgumentValueForKey("Int").ToLong(&ok));
        if (value == sLastVal)
            return;
        sLastVal = value;
        if (mDelegate)
            mDelegate->onScrollerMoved(this);
        return;
    }
    if (source == static_cast<Broadcaster *>(mPressedBroadcaster.get()) && event.isEvent("pressed")) {
        if (mDelegate)
            mDelegate->onScrollerPressed(this);
        return;
    }
    if (source == static_cast<Broadcaster *>(mReleasedBroadcaster.get()) && event.isEvent("released")) {
        if (mDelegate)
            mDelegate->onScrollerReleased(this);
        return;
    }
    jovViewable::listen(event, source);
}

jovString jovScroller::getSpeakableText(bool *)
{
    return getData();
}

void jovScroller::saveViewableSubclassData(jovXMLElement *, jovSavedImages *) {}

jovString jovScroller::getViewableSaveType()
{
    return jovString("View");
}

jovString jovScroller::getData()
{
    return jovSigFig(getScrollValue(false), 5);
}

void jovScroller::setData(jovString data)
{
    setScrollValue(static_cast<float>(data.ToDouble()), false);
}

void jovScroller::setScrollColor(const jovColor &color)
{
    QPalette palette = mBar->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(color.toNativeColor(), Qt::SolidPattern));
    mBar->setPalette(palette);
}

void jovScroller::setScrollRange(const ScrollRange &range)
{
    mRange = range;
}

void jovScroller::setScrollVisibleRange(const ScrollRange &range)
{
    if (range.minimum < mRange.minimum || range.maximum > mRange.maximum) {
        mRange.minimum = std::min(range.minimum, mRange.minimum);
        mRange.maximum = std::max(range.maximum, mRange.maximum);
    }
    // The page step comes first, since setScrollValue reads it through visibleFraction.
    setScrollPageStep(range.width());
    setScrollValue(range.minimum, false);
}

ScrollRange jovScroller::getScrollVisibleRange() const
{
    const float value = getScrollValue(false);
    return ScrollRange(value, value + static_cast<float>(static_cast<double>(mRange.width()) * visibleFraction()));
}

void jovScroller::setScrollPageStep(float width)
{
    // The fraction asked for is taken in float, as the widths are; the page
    // step from it in double.
    const float rangeWidth = std::max(mRange.width(), static_cast<float>(kSmallestWidth));
    const double fraction = static_cast<double>(width / rangeWidth);
    if (fraction < 1.0) {
        // Solves f = ps / (1000 + ps) for ps: a fraction of 0.2 gives 1000 * 0.2 / 0.8 = 250. A
        // fraction of 1 would divide by zero and takes the other branch.
        mBar->setPageStep(truncated(kNativeMaximum * fraction / (1.0 - fraction)));
        setScrollEnabled(true);
    } else {
        setScrollEnabled(false);
    }
}

void jovScroller::setScrollValue(float value, bool fraction)
{
    int native = 0;
    if (fraction) {
        native = truncated(kNativeMaximum * static_cast<double>(value));
    } else {
        const double width = mRange.width();
        // The value travels only over the part of the range that is not visible: a width of 500
        // with 0.2 visible leaves 400, so value 100 above the minimum is native 250. With nothing
        // left to travel the native value stays 0.
        const double travel = width - width * visibleFraction();
        if (travel != 0.0)
            native = truncated(kNativeMaximum * (static_cast<double>(value) - mRange.minimum) / travel);
    }
    // QScrollBar holds the value inside its range, and it emits valueChanged only when the value
    // changes.
    mBar->setValue(native);
}

float jovScroller::getScrollValue(bool fraction) const
{
    const double share = static_cast<double>(mBar->value()) / kNativeMaximum;
    if (fraction)
        return static_cast<float>(share);
    // The inverse of setScrollValue: native 250 gives 0.25 * 400 = 100 above the minimum. A
    // disabled bar gives the minimum.
    const double width = mRange.width();
    return static_cast<float>(mRange.minimum + share * (width - width * visibleFraction()));
}

void jovScroller::setScrollEnabled(bool enabled)
{
    mBar->setEnabled(enabled);
    // The range 0..0 also pulls the native value to 0, and enabling does not bring the old one
    // back, so the value has to be set afterwards.
    mBar->setRange(0, enabled ? kNativeMaximum : 0);
}

jovPosition jovScroller::getSizeHint() const
{
    const QSize hint = mBar->sizeHint();
    return jovPosition(static_cast<float>(hint.width()), static_cast<float>(hint.height()));
}

void jovScroller::setHorizontal(bool horizontal)
{
    mBar->setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
}

bool jovScroller::isHorizontal() const
{
    return mBar->orientation() == Qt::Horizontal;
}

double jovScroller::visibleFraction() const
{
    // The range of a disabled bar: everything counts as visible, which leaves no travel.
    if (mBar->maximum() <= mBar->minimum())
        return 1.0;
    const double page = mBar->pageStep();
    return page / (kNativeMaximum + page);
}

} // namespace jovTools
