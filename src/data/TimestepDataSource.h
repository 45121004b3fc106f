#pragma once
// The global timestep of a model's run (-1 without a run); label "Timestep".

#include "jovTools/packets/jovDataPacketSource.h"

namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class TimestepDataSource : public jovTools::jovDataPacketSource
{
public:
    explicit TimestepDataSource(ZylModel::VisibleModel *model);
    ~TimestepDataSource() override;

    void getCurrentDataValues(jovTools::jovDataPacket &packet) override;
    void getSuggestedDataLabels(jovTools::jovDataPacket &packet) override;

private:
    ZylModel::VisibleModel *mModel;
};

} // namespace vornik
