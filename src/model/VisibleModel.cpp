#include "VisibleModel.h"

namespace ZylModel {

VisibleModel::VisibleModel() : mModelName("ZylTumbal Model") {}

VisibleModel::~VisibleModel() = default;

bool VisibleModel::setModelName(const jovTools::jovString &name)
{
    if (name.IsEmpty())
        return false;
    mModelName = name;
    return true;
}

VisibleModel *VisibleModel::doStep()
{
    setIsProcessingStep(true);
    setIsProcessingStep(false);
    return this;
}

jovTools::jovStat *VisibleModel::loadStatistic(jovTools::jovXMLElement *, std::vector<jovTools::jovString> *)
{
    return nullptr;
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

} // namespace ZylModel
