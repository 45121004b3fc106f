#pragma once
// A trait of one site of a model; the trait name is the label.

#include "jovTools/packets/jovDataPacketSource.h"
#include "jovTools/text/jovString.h"

namespace ZylModel {
class ModelSite;
class VisibleModel;
}

namespace vornik {

class SiteTraitDataSource : public jovTools::jovDataPacketSource
{
public:
    // Reads "Site", "Trait" and "SigFigs"; an undefined site is reported in
    // an alert and yields no values later.
    // An alert names the place given (the log the source is a column of).
    SiteTraitDataSource(ZylModel::VisibleModel *model, jovTools::jovXMLElement *element,
                  const jovTools::jovString &place = jovTools::jovString());
    ~SiteTraitDataSource() override;

    void getCurrentDataValues(jovTools::jovDataPacket &packet) override;
    void getSuggestedDataLabels(jovTools::jovDataPacket &packet) override;

    ZylModel::ModelSite *getSite() const { return mSite; }
    const jovTools::jovString &getTraitName() const { return mTraitName; }

private:
    ZylModel::ModelSite *mSite = nullptr;
    jovTools::jovString mTraitName;
};

} // namespace vornik
