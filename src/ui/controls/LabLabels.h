#pragma once
// Two small labels of a lab, described by a "ZylWidget" element whose
// "WidgetType" names the kind (any letter case):
//  - "timestep": TimestepLabel shows the model's current time in the lab's
//    units ("2 days"), or a text chosen for that time; it refreshes after
//    every model step and is a data holder under its ViewId whose value is
//    that text.
//  - "statusmessage": StatusMessageLabel draws the status text shared by the
//    whole program (the main window's latest status message).
//
// Timestep label description (after the view's common settings and the
// do-stepper's):
//   TimeUnits          word after the number (none)
//   Font               font of the text ("normal")
//   Offset             subtracted from the converted time (0)
//   StepsPerTimeUnit   model steps in one time unit (1; 0 counts as 1)
//   HAlign, VAlign     first letter: r/l right/left, b/t bottom/top; else centred
//   StepString         "Step" and "String": the text shown for that time value
//   MaxValue           when positive, time values above it wrap
// Main thread only.

#include "data/DoStepper.h"
#include "data/ModelUser.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovDataHolder.h"

#include <map>

namespace jovTools {
class jovGraphicsTool;
class jovXMLElement;
} // namespace jovTools

namespace vornik {

class jovWidget
{
public:
    jovWidget() = delete;
    // The label the element's "WidgetType" names; null without one or for
    // any other word.
    static jovTools::jovViewable *createWidgetFromXML(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                                      jovTools::jovXMLElement *element);
};

class TimestepLabel : public jovTools::jovView, public jovTools::jovDataHolder, public ModelUser, public DoStepper
{
public:
    TimestepLabel(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~TimestepLabel() override;

    void draw() override;
    // "SimulationReset" of its model repaints.
    void listen(ListenerEvent event, void *source) override;
    // Takes the text anew unless the model is in the middle of a step.
    void updateDoStepper() override;
    void redrawDoStepper() override;

    // The text for the model's current timestep (-1 without a model).
    jovTools::jovString getStepString();
    // The text for a timestep.
    jovTools::jovString stepStringFor(int timestep) const;
    const jovTools::jovString &getCurrentText() const { return mCurrentText; }

    // The data holder: the text for the current timestep; writing is ignored.
    jovTools::jovString getData() override;
    void setData(jovTools::jovString data) override;

private:
    void readSettings(jovTools::jovXMLElement *element);

    jovTools::jovString mTimeUnits;
    jovTools::jovString mFontName = "normal";
    float mOffset = 0.0f;
    float mStepsPerUnit = 1.0f;
    bool mHasStepStrings = false;
    std::map<int, jovTools::jovString> mStepStrings;
    int mMaxValue = 0;
    jovTools::jovString mCurrentText;
    int mHAlign = jovTools::jovAlignCenter;
    int mVAlign = jovTools::jovAlignCenter;
};

class StatusMessageLabel : public jovTools::jovView
{
public:
    StatusMessageLabel(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                       jovTools::jovXMLElement *element);
    void draw() override;

    // The shared status text; setting it repaints every status-message label.
    static const jovTools::jovString &statusMessage() { return sStatusMessage; }
    static void setStatusMessage(const jovTools::jovString &message);

private:
    static jovTools::jovString sStatusMessage;
};

} // namespace vornik
