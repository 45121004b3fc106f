#pragma once
// The text of one model value (a parameter), with the source's significant
// figures.

#include "jovTools/packets/jovDataPacketSource.h"

namespace jovTools {
class jovValue;
}

namespace vornik {

class ParameterDataSource : public jovTools::jovDataPacketSource
{
public:
    // The value is the model's; not owned.
    explicit ParameterDataSource(jovTools::jovValue *value);
    ~ParameterDataSource() override;

    void getCurrentDataValues(jovTools::jovDataPacket &packet) override;
    void getSuggestedDataLabels(jovTools::jovDataPacket &packet) override;

private:
    jovTools::jovValue *mValue;
};

} // namespace vornik
