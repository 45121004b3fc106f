/*
 * Counts reset events and reports the running total, which reading does not change.
 */
#include "data/RunCounterDataSource.h"

#include "jovTools/packets/jovDataPacket.h"

namespace vornik {

RunCounterDataSource::RunCounterDataSource()
{
    setLabel("RunCount");
    registerAsListener("SimulationReset", "ALL_MODELS");
}

RunCounterDataSource::~RunCounterDataSource() = default;

void RunCounterDataSource::getCurrentDataValues(jovTools::jovDataPacket &packet)
{
    packet.addData(mRunCount, jovTools::jovDataPacket::kDefaultKey);
}

void RunCounterDataSource::getSuggestedDataLabels(jovTools::jovDataPacket &packet)
{
    packet.addData(true, jovTools::jovDataPacket::kDefaultKey);
}

void RunCounterDataSource::listen(ListenerEvent event, void *)
{
    // The name is compared in lower case although it is registered as "SimulationReset"; an event
    // of another name leaves the count alone.
    if (event.isEvent("simulationreset"))
        ++mRunCount;
}

} // namespace vornik
