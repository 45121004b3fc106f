#pragma once
// The number of simulation resets seen since the source was made, of any
// model; label "RunCount".

#include "jovTools/events/Listener.h"
#include "jovTools/packets/jovDataPacketSource.h"

namespace vornik {

class RunCounterDataSource : public jovTools::jovDataPacketSource, public jovTools::Listener
{
public:
    RunCounterDataSource();
    ~RunCounterDataSource() override;

    void getCurrentDataValues(jovTools::jovDataPacket &packet) override;
    void getSuggestedDataLabels(jovTools::jovDataPacket &packet) override;
    void listen(ListenerEvent event, void *source) override;

    int getRunCount() const { return mRunCount; }

private:
    int mRunCount = 0;
};

} // namespace vornik
