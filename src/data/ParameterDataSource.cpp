/*
 * Publishes one model value as text, read anew for each packet; without a value neither data nor a
 * label is added.
 */
#include "data/ParameterDataSource.h"

#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/values/jovValue.h"

namespace vornik {

using jovTools::jovString;

ParameterDataSource::ParameterDataSource(jovTools::jovValue *value) : mValue(value) {}

ParameterDataSource::~ParameterDataSource() = default;

void ParameterDataSource::getCurrentDataValues(jovTools::jovDataPacket &packet)
{
    if (!mValue)
        return;
    jovString text;
    // The value does the formatting itself, so the significant figures must be passed here; the
    // packet only receives finished text.
    mValue->getValue(&text, "string", getSigFigs());
    packet.addData(text, jovTools::jovDataPacket::kDefaultKey);
}

void ParameterDataSource::getSuggestedDataLabels(jovTools::jovDataPacket &packet)
{
    if (mValue)
        packet.addData(mValue->getName(), jovTools::jovDataPacket::kDefaultKey);
}

} // namespace vornik
