/*
 * Supplies a model's global timestep as a single value under the packet's default key, with a
 * label set once at construction.
 */
#include "data/TimestepDataSource.h"

#include "jovTools/packets/jovDataPacket.h"
#include "model/core/VisibleModel.h"

namespace vornik {

TimestepDataSource::TimestepDataSource(ZylModel::VisibleModel *model) : mModel(model)
{
    setLabel("Timestep");
}

TimestepDataSource::~TimestepDataSource() = default;

void TimestepDataSource::getCurrentDataValues(jovTools::jovDataPacket &packet)
{
    // A null model gives -1, so the packet still gets an entry.
    const int timestep = mModel ? mModel->getGlobalTimestep() : -1;
    packet.addData(timestep, jovTools::jovDataPacket::kDefaultKey);
}

void TimestepDataSource::getSuggestedDataLabels(jovTools::jovDataPacket &packet)
{
    packet.addData(true, jovTools::jovDataPacket::kDefaultKey);
}

} // namespace vornik
