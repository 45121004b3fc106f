/*
 * Turns the current values of up to three statistics into a position and a frame for one image.
 * Configuring fills each info with text maps or numerical ranges; a static evaluation reads an
 * info's statistic and answers with result bits, which the do-stepper update combines. Because the
 * bits are combined before anything is applied, one value outside its configuration hides the
 * image whatever the other infos found. The base settings are read before the infos, which need
 * the model and the image's id.
 */
#include "ui/shell/StatConfiguredSmartImage.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/stat/jovStat.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"

#include <initializer_list>

namespace vornik {

using jovTools::jovDataPacket;
using jovTools::jovString;
using jovTools::jovXMLElement;
using jovTools::elementreading::firstChild;

namespace {

// Whether the element has every child named; otherwise one alert naming the
// part and the image.
bool complete(const jovXMLElement *element, std::initializer_list<const char *> children, const jovString &imageId)
{
    // Stops at the first gap, so an entry lacking two children is reported for the one earlier in
    // the list only.
    for (const char *child : children) {
        if (!firstChild(element, child)) {
            jovTools::jovPrompt::alert(jovString("StatConfiguredSmartImage \"") + imageId + "\": <"
                                           + element->getName() + "> without <" + child + "> is ignored",
                                       jovString());
            return false;
        }
    }
    return true;
}

// The child must exist, as the lookup is dereferenced directly; callers run complete() on the
// element first.
float floatOf(const jovXMLElement *element, const char *child)
{
    return float(firstChild(element, child)->getFloatValue(false));
}

} // namespace

// ---------------------------------------------------------------------------
// one info

StatConfiguredSmartImageInfo::StatConfiguredSmartImageInfo(jovXMLElement *element, ZylModel::VisibleModel *model,
                                                           const jovString &imageId)
{
    if (!element)
        return;
    if (jovXMLElement *stat = firstChild(element, "Stat")) {
        std::vector<jovString> messages;
        // Without a model mStat stays null and every evaluation of this info returns 0, though the
        // entries below are still read.
        mStat = model ? model->loadStatistic(stat, &messages) : nullptr;
        if (!mStat)
            jovTools::jovPrompt::alert(jovString("Stat not found:") + stat->getChildValue("StatisticID"), jovString());
    } else {
        jovTools::jovPrompt::alert(jovString("StatConfiguredSmartImage \"") + imageId + "\": <" + element->getName()
                                       + "> without <Stat> configures nothing",
                                   jovString());
    }

    // The "Value" text is the map key, so of two entries with the same text the later one wins:
    // "a" -> 10 followed by "a" -> 20 leaves 20.
    for (jovXMLElement *entry : element->getChildren(jovString("DiscretePosition"))) {
        if (complete(entry, {"Value", "Position"}, imageId))
            mDiscretePositions[entry->getChildValue("Value")] =
                int(firstChild(entry, "Position")->getIntValue(false));
    }
    for (jovXMLElement *entry : element->getChildren(jovString("DiscreteImage"))) {
        if (complete(entry, {"Value", "Image"}, imageId))
            mDiscreteImages[entry->getChildValue("Value")] = entry->getChildValue("Image");
    }
    if (jovXMLElement *numeric = firstChild(element, "NumericalPosition")) {
        // The four limits are set together or not at all. Left at their defaults, the maximum (-2)
        // lies below the minimum (-1), which is how the evaluation knows that no numerical mapping
        // was given.
        if (complete(numeric, {"MinStatValue", "MaxStatValue", "MinPosition", "MaxPosition"}, imageId)) {
            mMinStatValue = floatOf(numeric, "MinStatValue");
            mMaxStatValue = floatOf(numeric, "MaxStatValue");
            mMinPosition = floatOf(numeric, "MinPosition");
            mMaxPosition = floatOf(numeric, "MaxPosition");
        }
    }
    for (jovXMLElement *range : element->getChildren(jovString("NumericalImage"))) {
        if (complete(range, {"MinStatValue", "MaxStatValue", "Image"}, imageId)) {
            // The three vectors run in parallel: index i is one range in all of them, so they must
            // grow together. They keep the order of the description, which decides between
            // overlapping ranges.
            mRangeLows.push_back(floatOf(range, "MinStatValue"));
            mRangeHighs.push_back(floatOf(range, "MaxStatValue"));
            mRangeImages.push_back(range->getChildValue("Image"));
        }
    }
}

StatConfiguredSmartImageInfo::~StatConfiguredSmartImageInfo()
{
    // The info owns its statistic, and getStat() only lends it. Copying is deleted so that the
    // pointer is freed once.
    delete mStat;
}

// ---------------------------------------------------------------------------
// the image

StatConfiguredSmartImage::StatConfiguredSmartImage(jovTools::jovView *view, jovXMLElement *element)
    : jovSmartImage(view, jovString(), false), ModelUser(nullptr), DoStepper(this)
{
    // Without a "ModelId" the image follows the default model.
    if (element && !firstChild(element, "ModelId"))
        element->addElement(new jovXMLElement(jovString("ModelId"), jovString()));
    // The added "ModelId" has to be in the element by now, since this call passes the same element
    // on to ModelUser.
    configureWithXML(element);
}

StatConfiguredSmartImage::~StatConfiguredSmartImage()
{
    mXInfo.reset();
    mYInfo.reset();
    mImageInfo.reset();
}

void StatConfiguredSmartImage::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    // The bases come first because getId() and getModel() are used for each info below.
    jovSmartImage::configureWithXML(element);
    ModelUser::configureWithXML(element);
    DoStepper::configureWithXML(getId(), element);
    // Configuring again replaces only the infos present in the new element; one left out keeps its
    // earlier configuration.
    if (jovXMLElement *info = firstChild(element, "XPositionInfo"))
        mXInfo = std::make_unique<StatConfiguredSmartImageInfo>(info, getModel(), getId());
    if (jovXMLElement *info = firstChild(element, "YPositionInfo"))
        mYInfo = std::make_unique<StatConfiguredSmartImageInfo>(info, getModel(), getId());
    if (jovXMLElement *info = firstChild(element, "ImageInfo"))
        mImageInfo = std::make_unique<StatConfiguredSmartImageInfo>(info, getModel(), getId());
}

// Position and name are evaluated independently, each only when its pointer is given. A result of
// 0 means nothing applied, and an output without a match keeps the value the caller put in, so
// callers can pass in the current state.
int StatConfiguredSmartImage::getConfigForCurrentValue(StatConfiguredSmartImageInfo *info, bool isX,
                                                       float *position, jovString *name)
{
    // An info whose statistic was not made configures nothing.
    if (!info || !info->mStat)
        return 0;
    jovDataPacket packet;
    info->mStat->getCurrentDataValues(packet);
    const jovString key(jovDataPacket::kDefaultKey);

    int result = 0;
    if (position) {
        if (!info->mDiscretePositions.empty()) {
            auto it = info->mDiscretePositions.find(packet.getStringData(key));
            if (it != info->mDiscretePositions.end()) {
                *position = float(it->second);
                result = StatConfiguredSmartImageInfo::FoundPosition;
            } else {
                // A text missing from the map does not fall back to the numerical mapping.
                result = StatConfiguredSmartImageInfo::NoMatch;
            }
        } else if (info->mMaxStatValue > info->mMinStatValue) {
            // The integer reading is tried first; kBadInt sends the evaluation to the float
            // reading instead.
            const int whole = packet.getIntData(key);
            const float value = whole == jovDataPacket::kBadInt ? packet.getFloatData(key) : float(whole);
            const float d = (value - info->mMinStatValue) / (info->mMaxStatValue - info->mMinStatValue);
            // Both ends belong to the range: d is exactly 0 at the minimum and 1 at the maximum.
            if (d < 0.0f || d > 1.0f) {
                result = StatConfiguredSmartImageInfo::NoMatch;
            } else {
                // With statistic limits 0..10 and positions 100..300, the value 2.5 gives d =
                // 0.25: x becomes 150, while y uses 0.75 and becomes 250.
                const float e = isX ? d : 1.0f - d;
                *position = info->mMinPosition + (info->mMaxPosition - info->mMinPosition) * e;
                result = StatConfiguredSmartImageInfo::FoundPosition;
            }
        }
    }
    if (name) {
        if (!info->mDiscreteImages.empty()) {
            auto it = info->mDiscreteImages.find(packet.getStringData(key));
            if (it != info->mDiscreteImages.end()) {
                *name = it->second;
                // Combined with |= so that a position bit set above survives when both outputs are
                // asked for.
                result |= StatConfiguredSmartImageInfo::FoundImage;
            } else {
                result |= StatConfiguredSmartImageInfo::NoMatch;
            }
        } else {
            bool ok = false;
            const float value = packet.getFloatData(key, &ok);
            // A value that cannot be read as a float skips the ranges and counts as found, with a
            // default-constructed name.
            if (!ok) {
                *name = jovString();
                result |= StatConfiguredSmartImageInfo::FoundImage;
            } else {
                bool matched = false;
                for (size_t i = 0; i < info->mRangeImages.size(); ++i) {
                    // Both bounds are included: with 0..5 listed before 5..10, the value 5 takes
                    // the first image.
                    if (info->mRangeLows[i] <= value && value <= info->mRangeHighs[i]) {
                        *name = info->mRangeImages[i];
                        result |= StatConfiguredSmartImageInfo::FoundImage;
                        matched = true;
                        break;
                    }
                }
                // An info without any image entries sets no bit here, so it neither switches the
                // frame nor hides the image.
                if (!matched && !info->mRangeImages.empty())
                    result |= StatConfiguredSmartImageInfo::NoMatch;
            }
        }
    }
    return result;
}

void StatConfiguredSmartImage::updateDoStepper()
{
    ZylModel::VisibleModel *model = getDoStepperModel();
    if (model && model->isProcessingStep())
        return;
    // Starting from the current state lets an axis without an info, or without a result, keep its
    // coordinate.
    jovTools::jovPosition p = getPosition();
    jovString name = getCurrentImageName();
    const int rx = mXInfo ? getConfigForCurrentValue(mXInfo.get(), true, &p.x, nullptr) : 0;
    const int ry = mYInfo ? getConfigForCurrentValue(mYInfo.get(), false, &p.y, nullptr) : 0;
    const int ri = mImageInfo ? getConfigForCurrentValue(mImageInfo.get(), false, nullptr, &name) : 0;
    // If x is found (1), y has no match (4) and the frame is found (2), the sum is 7: the NoMatch
    // bit is in it, so the image is disabled and neither moved nor switched.
    const int all = rx | ry | ri;
    const bool hidden = (all & StatConfiguredSmartImageInfo::NoMatch) != 0;
    // Set on each update, so the image returns as soon as no info reports NoMatch.
    setEnabled(!hidden);
    if (!hidden && (all & StatConfiguredSmartImageInfo::FoundPosition))
        setPosition(p, false, false, false);
    if (!hidden && (all & StatConfiguredSmartImageInfo::FoundImage))
        advanceImage(name, true);
    if (jovTools::jovView *view = getOwnerView())
        view->updateViewable();
}

// Empty because updateDoStepper already asks the owner view to update.
void StatConfiguredSmartImage::redrawDoStepper() {}

} // namespace vornik
