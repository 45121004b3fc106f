/*
 * Draws two kinds of text label, which createWidgetFromXML picks by the element's WidgetType. The
 * timestep label turns the model's timestep into a text in stepStringFor; updateDoStepper stores
 * that text in mCurrentText, and draw paints the stored text without asking the model. getData
 * works the text out afresh, so it can be ahead of what is painted. The status label has no text
 * of its own: its instances share sStatusMessage, which draw wraps and shortens to the label's
 * size.
 */
#include "ui/controls/LabLabels.h"

#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;
using jovTools::elementreading::firstChild;

jovTools::jovViewable *jovWidget::createWidgetFromXML(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                                      jovXMLElement *element)
{
    // A null element and an element without WidgetType both end in a null result. The word is
    // lowered before it is compared, so "TimeStep" works as well as "timestep".
    jovXMLElement *type = element ? firstChild(element, "WidgetType") : nullptr;
    if (!type)
        return nullptr;
    const jovString word = type->getValue(false).ToLower();
    if (word == "timestep")
        return new TimestepLabel(parent, tool, element);
    if (word == "statusmessage")
        return new StatusMessageLabel(parent, tool, element);
    return nullptr;
}

// ---------------------------------------------------------------------------
// timestep label

TimestepLabel::TimestepLabel(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovXMLElement *element)
    : jovView(parent, tool, true), jovDataHolder(jovString(), jovString(), false), ModelUser(nullptr),
      DoStepper(this)
{
    addContextMenuOption("Copy View", this);
    addContextMenuOption("Print", this);
    if (element) {
        jovView::configureWithXML(element);
        ModelUser::configureWithXML(element);
        // The view's own configuration comes first, because getViewId() is used here and for the
        // data holder below. Without a ViewId no data holder is registered.
        DoStepper::configureWithXML(getViewId(), element);
        if (!getViewId().IsEmpty())
            registerDataHolder(getViewId(), jovString());
    }
    // Comes after ModelUser has been configured from the element, so that getModelId() gives the
    // model named there.
    registerAsListener("SimulationReset", getModelId());
    readSettings(element);
}

TimestepLabel::~TimestepLabel() = default;

void TimestepLabel::readSettings(jovXMLElement *element)
{
    // Without an element the defaults of the members stay. The same holds for each setting whose
    // child element is missing.
    if (!element)
        return;
    if (jovXMLElement *e = firstChild(element, "TimeUnits"))
        mTimeUnits = e->getValue(false);
    if (jovXMLElement *e = firstChild(element, "Font"))
        mFontName = e->getValue(false);
    if (jovXMLElement *e = firstChild(element, "Offset"))
        mOffset = float(e->getValue(false).ToDouble());
    if (jovXMLElement *e = firstChild(element, "StepsPerTimeUnit"))
        mStepsPerUnit = float(e->getValue(false).ToDouble());
    // No finite time comes of dividing by 0 (or by nothing).
    if (!(std::fabs(mStepsPerUnit) > 0.0f) || !std::isfinite(mStepsPerUnit))
        mStepsPerUnit = 1.0f;
    if (jovXMLElement *e = firstChild(element, "HAlign")) {
        const char letter = jovTools::elementreading::firstLetter(e);
        // Letters other than r and l, such as the c of "center", give centred text.
        mHAlign = letter == 'r' ? jovTools::jovAlignRight : (letter == 'l' ? jovTools::jovAlignLeft : jovTools::jovAlignCenter);
    }
    if (jovXMLElement *e = firstChild(element, "VAlign")) {
        const char letter = jovTools::elementreading::firstLetter(e);
        mVAlign = letter == 'b' ? jovTools::jovAlignBottom : (letter == 't' ? jovTools::jovAlignTop : jovTools::jovAlignCenter);
    }
    for (jovXMLElement *entry : element->getChildren(jovString("StepString"))) {
        mHasStepStrings = true;
        // The step is cut to a whole number, as stepStringFor cuts the time it looks up. When two
        // entries name the same step, the later one replaces the earlier.
        const int step = int(entry->getChildValue("Step").ToDouble());
        mStepStrings[step] = entry->getChildValue("String");
    }
    if (jovXMLElement *e = firstChild(element, "MaxValue"))
        mMaxValue = int(e->getValue(false).ToLong());
}

jovString TimestepLabel::stepStringFor(int timestep) const
{
    // With 24 steps per unit and no offset, timestep 60 gives 2.5, which is cut to 2 further down;
    // with the unit "days" the text is "2 days". An offset of 1 would make it "1 days".
    double value = double(timestep) / double(mStepsPerUnit) - double(mOffset);
    // A value equal to the maximum is kept and larger ones start again from 0: with a maximum of
    // 7, 7 stays 7, 9.5 becomes 2 and 14 becomes 0. Negative values are not wrapped.
    if (mMaxValue > 0 && value > mMaxValue)
        value = std::floor(std::fmod(value, double(mMaxValue)));
    // The cast cuts towards zero, so -0.5 becomes 0, not -1.
    const long number = long(value);
    if (mHasStepStrings) {
        auto it = mStepStrings.find(int(number));
        // A chosen text replaces the number and the unit. Times without an entry fall through to
        // the number.
        if (it != mStepStrings.end())
            return it->second;
    }
    jovString text = jovString::stringFromInt(int(number));
    if (!mTimeUnits.IsEmpty())
        text += jovString(" ") + mTimeUnits;
    return text;
}

jovString TimestepLabel::getStepString()
{
    ZylModel::VisibleModel *model = ModelUser::getModel();
    // Without a model the -1 goes through the same conversion as a real timestep, so the offset
    // and the units apply to it as well.
    return stepStringFor(model ? model->getGlobalTimestep() : -1);
}

void TimestepLabel::updateDoStepper()
{
    ZylModel::VisibleModel *model = ModelUser::getModel();
    // Keeps the last text while a step is being worked out, so the label does not take a time from
    // a step that is not finished.
    if (model && model->isProcessingStep())
        return;
    mCurrentText = getStepString();
}

void TimestepLabel::redrawDoStepper()
{
    update();
}

void TimestepLabel::listen(ListenerEvent event, void *source)
{
    jovView::listen(event, source);
    if (event.isEvent("simulationreset"))
        update();
}

void TimestepLabel::draw()
{
    jovView::draw();
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool)
        return;
    const jovTools::jovRect client = getClientRect();
    // Half the size in whole pixels: a width of 101 gives 50. Text set to an edge stands two
    // pixels inside it.
    jovTools::jovPosition anchor(float(int(client.width()) / 2), float(int(client.height()) / 2));
    if (mHAlign == jovTools::jovAlignRight)
        anchor.x = client.width() - 2.0f;
    else if (mHAlign == jovTools::jovAlignLeft)
        anchor.x = 2.0f;
    if (mVAlign == jovTools::jovAlignTop)
        anchor.y = 2.0f;
    else if (mVAlign == jovTools::jovAlignBottom)
        anchor.y = client.height() - 2.0f;
    tool->drawText(mCurrentText, anchor, mFontName, mHAlign, mVAlign, false, nullptr);
}

jovString TimestepLabel::getData()
{
    return getStepString();
}

void TimestepLabel::setData(jovString) {}

// ---------------------------------------------------------------------------
// status-message label

jovString StatusMessageLabel::sStatusMessage;

StatusMessageLabel::StatusMessageLabel(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                       jovXMLElement *element)
    : jovView(parent, tool, true)
{
    // Adds the type name by which this view can be told apart, before the element's settings are
    // read.
    addViewableType("StatusMessageLabel");
    if (element)
        jovView::configureWithXML(element);
}

namespace {

// Drops the last character (both halves of a surrogate pair).
void chopCharacter(QString &text)
{
    // An empty text is no problem: the length test stops at() from being reached, and chop(1)
    // leaves an empty string empty.
    const int n = text.size();
    text.chop(n >= 2 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate() ? 2 : 1);
}

// The lines a text takes in the width: broken between words, a word longer
// than a line broken where the line ends; at most `most` lines, the last one
// ending in "…" when the text goes on. The work stays within what is shown.
std::vector<QString> wrappedLines(jovTools::jovGraphicsTool *tool, const jovString &font, const QString &text,
                                  float width, int most)
{
    auto fits = [&](const QString &line) { return tool->getTextSize(jovString(line), font).x <= width; };
    std::vector<QString> lines;
    QString current;
    bool more = false;
    // simplified() turns line breaks and runs of spaces into single spaces, so breaks in the
    // message do not force new lines here.
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        // The lines are used up and a word is still waiting, so the text goes on. This test also
        // keeps the push below from going past `most`.
        if (int(lines.size()) >= most) {
            more = true;
            break;
        }
        const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (fits(joined)) {
            current = joined;
            continue;
        }
        if (!current.isEmpty())
            lines.push_back(current);
        current = word;
        // A word wider than a line: as much of it as fits on each line (at
        // least one character, and no more characters than pixels).
        while (!fits(current) && int(lines.size()) < most) {
            // Binary search for the longest beginning that fits. For ten characters of which four
            // fit, in a wide enough label, the range goes from 1..9 to 1..4, 3..4 and 4..4. The
            // middle is rounded up because with 3..4 a middle of 3 would leave the range as it is
            // and the loop would not end.
            int low = 1;
            int high = std::min(int(current.size()) - 1, std::max(1, int(width)));
            while (low < high) {
                const int middle = (low + high + 1) / 2;
                if (fits(current.left(middle)))
                    low = middle;
                else
                    high = middle - 1;
            }
            // The cut would fall inside a surrogate pair, so one more unit is taken and the
            // character stays whole, even if the line gets slightly too wide.
            if (low < current.size() && current.at(low).isLowSurrogate())
                ++low;
            lines.push_back(current.left(low));
            current = current.mid(low);
        }
    }
    // The rest that has not been put on a line yet becomes the last line, or, when there is no
    // line left for it, the reason for the ellipsis.
    if (!current.isEmpty()) {
        if (int(lines.size()) < most)
            lines.push_back(current);
        else
            more = true;
    }
    if (more && !lines.empty()) {
        // Cut at its end, with a mark that the text goes on.
        const QString ellipsis(QChar(0x2026));
        QString &last = lines.back();
        // Measured together with the ellipsis, since that is what is drawn. If nothing else fits,
        // the ellipsis stands alone.
        while (!last.isEmpty() && !fits(last + ellipsis))
            chopCharacter(last);
        while (last.endsWith(QLatin1Char(' ')))
            last.chop(1);
        last += ellipsis;
    }
    return lines;
}

} // namespace

void StatusMessageLabel::draw()
{
    jovView::draw();
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool || sStatusMessage.IsEmpty())
        return;
    const jovTools::jovRect client = getClientRect();
    const jovTools::jovPosition centre(float(int(client.width()) / 2), float(int(client.height()) / 2));
    // Two pixels kept free at each side.
    const float width = std::max(1.0f, client.width() - 4.0f);
    // A message that fits is drawn as it is, without the joining of spaces that wrapping brings.
    if (tool->getTextSize(sStatusMessage, getFontName()).x <= width) {
        tool->drawText(sStatusMessage, centre, getFontName(), jovTools::jovAlignCenter, jovTools::jovAlignCenter,
                       false, nullptr);
        return;
    }
    // A text wider than the label is wrapped, each line centred, and cut at
    // its end when more lines than fit would be needed.
    const float lineHeight = std::max(1.0f, tool->getTextSize(jovString("Ag"), getFontName()).y);
    const int most = std::max(1, int(client.height() / lineHeight));
    const std::vector<QString> lines =
        wrappedLines(tool, getFontName(), sStatusMessage.toQString(), width, most);
    // Centres the block of lines: in a height of 50, two lines of 16 start at 9, and their middles
    // lie at 17 and 33.
    const float top = std::floor((client.height() - lineHeight * float(lines.size())) / 2.0f);
    for (size_t i = 0; i < lines.size(); ++i)
        tool->drawText(jovString(lines[i]), jovTools::jovPosition(centre.x, top + lineHeight * (float(i) + 0.5f)),
                       getFontName(), jovTools::jovAlignCenter, jovTools::jovAlignCenter, false, nullptr);
}

void StatusMessageLabel::setStatusMessage(const jovString &message)
{
    // Stored before the test for an application, so the text is kept even when there are no
    // widgets to repaint; labels read it when they next draw.
    sStatusMessage = message;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *label = dynamic_cast<StatusMessageLabel *>(widget))
            label->update();
    }
}

} // namespace vornik
