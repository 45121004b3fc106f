#pragma once
// Makes the data packet sources of a table formatter from the children of
// its "DataSources" element: "Stat"/"SimStat", "Parameter", "IndividualTrait",
// "SiteTrait", "RunCount", "Timestep" and "DataHolder". Other children make
// nothing. Kinds that read the model make nothing without one.

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovDataPacketSource;
class jovXMLElement;
}
namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class DataSource
{
public:
    // Statistics and data holders are not the caller's to delete (they are
    // data holders); every other source is.
    static std::vector<jovTools::jovDataPacketSource *> createDataSources(ZylModel::VisibleModel *model,
                                                                          jovTools::jovXMLElement *element);
    static jovTools::jovDataPacketSource *createDataSource(ZylModel::VisibleModel *model,
                                                           jovTools::jovXMLElement *element);
};

} // namespace vornik
