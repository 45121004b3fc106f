#pragma once
// A smart image ("StatConfiguredSmartImage" inside a view's description)
// whose horizontal position, vertical position and frame follow the values of
// up to three model statistics. After each model step its timestep filter
// accepts, it reads each statistic's current value, moves itself and switches
// its frame; a value outside what it is configured for hides it until the
// values match again.
//
// The description: the smart image's own settings, "ModelId" (the default
// model when absent), the do-stepper's timestep filter, and the infos
// "XPositionInfo", "YPositionInfo" and "ImageInfo", each holding:
//   Stat                 the statistic (its "StatisticID" names the kind)
//   DiscretePosition     any number: "Value" (text) -> "Position" (integer)
//   DiscreteImage        any number: "Value" (text) -> "Image" (frame name)
//   NumericalPosition    the first: "MinStatValue".."MaxStatValue" mapped
//                        onto "MinPosition".."MaxPosition" (reversed on the
//                        y axis, so larger values rise)
//   NumericalImage       any number: "MinStatValue".."MaxStatValue" ->
//                        "Image"; the first range holding the value wins
// Discrete entries, when there are any, take precedence over the numerical
// ones. A part missing a child is reported once and ignored; an info without
// a statistic configures nothing.
// Main thread only.

#include "data/DoStepper.h"
#include "data/ModelUser.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovSmartImage.h"

#include <map>
#include <memory>
#include <vector>

namespace jovTools {
class jovStat;
}

namespace vornik {

class StatConfiguredSmartImageInfo
{
public:
    // Result bits of an evaluation.
    enum { FoundPosition = 1, FoundImage = 2, NoMatch = 4 };

    // Reads the info element; the statistic is made by the model (none
    // without a model). Problems are reported, naming the image's id.
    StatConfiguredSmartImageInfo(jovTools::jovXMLElement *element, ZylModel::VisibleModel *model,
                                 const jovTools::jovString &imageId);
    virtual ~StatConfiguredSmartImageInfo();

    StatConfiguredSmartImageInfo(const StatConfiguredSmartImageInfo &) = delete;
    StatConfiguredSmartImageInfo &operator=(const StatConfiguredSmartImageInfo &) = delete;

    jovTools::jovStat *getStat() const { return mStat; }

    jovTools::jovStat *mStat = nullptr;
    std::map<jovTools::jovString, int> mDiscretePositions;
    std::map<jovTools::jovString, jovTools::jovString> mDiscreteImages;
    float mMinStatValue = -1.0f;
    float mMaxStatValue = -2.0f;
    float mMinPosition = -1.0f;
    float mMaxPosition = -2.0f;
    std::vector<float> mRangeLows;
    std::vector<float> mRangeHighs;
    std::vector<jovTools::jovString> mRangeImages;
};

class StatConfiguredSmartImage : public jovTools::jovSmartImage, public ModelUser, public DoStepper
{
public:
    // In the view's smart images, configured from the element (a "ModelId"
    // child is added to the element when it has none).
    StatConfiguredSmartImage(jovTools::jovView *view, jovTools::jovXMLElement *element);
    ~StatConfiguredSmartImage() override;

    void configureWithXML(jovTools::jovXMLElement *element);
    // Moves, hides or switches the image from the statistics' values;
    // nothing while the model is processing a step.
    void updateDoStepper() override;
    void redrawDoStepper() override;

    // Evaluates one info: the position (into *position, when given and
    // found) and the frame name (into *name). The result bits.
    static int getConfigForCurrentValue(StatConfiguredSmartImageInfo *info, bool isX, float *position,
                                        jovTools::jovString *name);

    StatConfiguredSmartImageInfo *getXInfo() const { return mXInfo.get(); }
    StatConfiguredSmartImageInfo *getYInfo() const { return mYInfo.get(); }
    StatConfiguredSmartImageInfo *getImageInfo() const { return mImageInfo.get(); }

private:
    std::unique_ptr<StatConfiguredSmartImageInfo> mXInfo;
    std::unique_ptr<StatConfiguredSmartImageInfo> mYInfo;
    std::unique_ptr<StatConfiguredSmartImageInfo> mImageInfo;
};

} // namespace vornik
