#pragma once
// Makes the data packet sources of a table formatter from the children of
// its "DataSources" element: "Stat"/"SimStat", "Parameter", "IndividualTrait",
// "SiteTrait", "RunCount", "Timestep" and "DataHolder". Other children make
// nothing. Kinds that read the model make nothing without one. An alert of a
// source that cannot be made, or cannot read the model, names the place the
// caller gives (the log it is a column of), after its own words.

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
    // One source for each child that makes one, in order; `madeFrom`, when
    // given, gets the child each source was made from.
    static std::vector<jovTools::jovDataPacketSource *>
    createDataSources(ZylModel::VisibleModel *model, jovTools::jovXMLElement *element,
                      const jovTools::jovString &place = jovTools::jovString(),
                      std::vector<jovTools::jovXMLElement *> *madeFrom = nullptr);
    static jovTools::jovDataPacketSource *createDataSource(ZylModel::VisibleModel *model,
                                                           jovTools::jovXMLElement *element,
                                                           const jovTools::jovString &place = jovTools::jovString());
    // Whether the kind of source the element makes reads the model.
    static bool readsModel(const jovTools::jovXMLElement *element);
    // The alert text with the place after it, when there is one.
    static jovTools::jovString withPlace(const jovTools::jovString &text, const jovTools::jovString &place);
};

} // namespace vornik
