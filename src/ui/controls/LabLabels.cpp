#include "ui/controls/LabLabels.h"

#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"

#include <QApplication>
#include <QWidget>

#include <cmath>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;
using jovTools::elementreading::firstChild;

jovTools::jovViewable *jovWidget::createWidgetFromXML(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                                      jovXMLElement *element)
{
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
        DoStepper::configureWithXML(getViewId(), element);
        if (!getViewId().IsEmpty())
            registerDataHolder(getViewId(), jovString());
    }
    registerAsListener("SimulationReset", getModelId());
    readSettings(element);
}

TimestepLabel::~TimestepLabel() = default;

void TimestepLabel::readSettings(jovXMLElement *element)
{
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
        mHAlign = letter == 'r' ? jovTools::jovAlignRight : (letter == 'l' ? jovTools::jovAlignLeft : jovTools::jovAlignCenter);
    }
    if (jovXMLElement *e = firstChild(element, "VAlign")) {
        const char letter = jovTools::elementreading::firstLetter(e);
        mVAlign = letter == 'b' ? jovTools::jovAlignBottom : (letter == 't' ? jovTools::jovAlignTop : jovTools::jovAlignCenter);
    }
    for (jovXMLElement *entry : element->getChildren(jovString("StepString"))) {
        mHasStepStrings = true;
        const int step = int(entry->getChildValue("Step").ToDouble());
        mStepStrings[step] = entry->getChildValue("String");
    }
    if (jovXMLElement *e = firstChild(element, "MaxValue"))
        mMaxValue = int(e->getValue(false).ToLong());
}

jovString TimestepLabel::stepStringFor(int timestep) const
{
    double value = double(timestep) / double(mStepsPerUnit) - double(mOffset);
    if (mMaxValue > 0 && value > mMaxValue)
        value = std::floor(std::fmod(value, double(mMaxValue)));
    const long number = long(value);
    if (mHasStepStrings) {
        auto it = mStepStrings.find(int(number));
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
    return stepStringFor(model ? model->getGlobalTimestep() : -1);
}

void TimestepLabel::updateDoStepper()
{
    ZylModel::VisibleModel *model = ModelUser::getModel();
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
    addViewableType("StatusMessageLabel");
    if (element)
        jovView::configureWithXML(element);
}

void StatusMessageLabel::draw()
{
    jovView::draw();
    if (!getDrawTool())
        return;
    const jovTools::jovRect client = getClientRect();
    getDrawTool()->drawText(sStatusMessage, jovTools::jovPosition(float(int(client.width()) / 2), float(int(client.height()) / 2)),
             getFontName(), jovTools::jovAlignCenter, jovTools::jovAlignCenter, false, nullptr);
}

void StatusMessageLabel::setStatusMessage(const jovString &message)
{
    sStatusMessage = message;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *label = dynamic_cast<StatusMessageLabel *>(widget))
            label->update();
    }
}

} // namespace vornik
