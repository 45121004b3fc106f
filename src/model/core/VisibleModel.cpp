/*
 * Gives the base model its name, processing flag, page-text marks and step record, with do-nothing
 * answers for values, statistics and run data. A step fills the record through stepRecord(), and
 * broadcastCollectedEvents() later empties it. The processing flag has its own mutex, while the
 * page-text marks are plain members without a lock.
 */
#include "model/core/VisibleModel.h"

#include "model/core/SimulationDataInterfaces.h"
#include "model/core/StepContext.h"

#include "jovTools/values/jovValue.h"

namespace ZylModel {

VisibleModel::VisibleModel() : mModelName("ZylTumbal Model"), mStepRecord(new StepRecord) {}

// Defined here, where StepRecord is a complete type; the unique_ptr in the header could not delete
// it from the forward declaration alone.
VisibleModel::~VisibleModel() = default;

jovTools::jovString VisibleModel::getModelName() const
{
    return mModelName;
}

bool VisibleModel::setModelName(const jovTools::jovString &name)
{
    if (name.IsEmpty())
        return false;
    mModelName = name;
    return true;
}

VisibleSimulationData *VisibleModel::getVisibleSimulationData()
{
    return nullptr;
}

VisibleModel *VisibleModel::doStep()
{
    setIsProcessingStep(true);
    setIsProcessingStep(false);
    return this;
}

void VisibleModel::reset() {}

jovTools::jovStat *VisibleModel::loadStatistic(jovTools::jovXMLElement *, std::vector<jovTools::jovString> *)
{
    return nullptr;
}

jovTools::jovValue *VisibleModel::getValueForId(jovTools::jovString)
{
    return nullptr;
}

bool VisibleModel::addValueForId(jovTools::jovString, jovTools::jovValue *)
{
    return false;
}

namespace {

// A text or a list of texts, kept as written.
bool keepsText(jovTools::jovValue *value)
{
    if (!value)
        return false;
    const jovTools::jovString type = value->getNativeType();
    return type == "string" || type == "string vector";
}

} // namespace

void VisibleModel::noteTextWritten(jovTools::jovValue *value, bool pageText)
{
    // The mark is only ever set here, so later writes of other text do not clear it.
    if (pageText && keepsText(value))
        mTookInPageText = true;
}

bool VisibleModel::holdsPageTextIn(jovTools::jovValue *value) const
{
    return mFromPage || (mTookInPageText && keepsText(value));
}

bool VisibleModel::isProcessingStep() const
{
    std::lock_guard<std::mutex> lock(mProcessingMutex);
    return mProcessing;
}

void VisibleModel::setIsProcessingStep(bool processing)
{
    std::lock_guard<std::mutex> lock(mProcessingMutex);
    mProcessing = processing;
}

int VisibleModel::getGlobalTimestep()
{
    VisibleSimulationData *data = getVisibleSimulationData();
    return data ? data->getGlobalTimestep() : -1;
}

// The collector's method is named with its class because the bare name would call this method
// again without end. The collected events go out before the record's deferred broadcasts and
// alerts, and only the former are counted in the answer.
int VisibleModel::broadcastCollectedEvents()
{
    const int collected = BroadcastCollector::broadcastCollectedEvents();
    mStepRecord->replay();
    return collected;
}

} // namespace ZylModel
