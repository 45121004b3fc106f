#pragma once
// A trait of every individual of one species on one site of a model; the
// trait name is the label.

#include "jovTools/packets/jovDataPacketSource.h"
#include "jovTools/text/jovString.h"

namespace ZylModel {
class ModelSite;
class Species;
class VisibleModel;
}

namespace vornik {

class IndividualTraitDataSource : public jovTools::jovDataPacketSource
{
public:
    // Reads "Site", "Species", "Trait" and "SigFigs"; an undefined site or
    // species is reported in an alert and yields no values later.
    // An alert names the place given (the log the source is a column of).
    IndividualTraitDataSource(ZylModel::VisibleModel *model, jovTools::jovXMLElement *element,
                  const jovTools::jovString &place = jovTools::jovString());
    ~IndividualTraitDataSource() override;

    void getCurrentDataValues(jovTools::jovDataPacket &packet) override;
    void getSuggestedDataLabels(jovTools::jovDataPacket &packet) override;

    ZylModel::ModelSite *getSite() const { return mSite; }
    ZylModel::Species *getSpecies() const { return mSpecies; }
    const jovTools::jovString &getTraitName() const { return mTraitName; }

private:
    ZylModel::ModelSite *mSite = nullptr;
    ZylModel::Species *mSpecies = nullptr;
    jovTools::jovString mTraitName;
};

} // namespace vornik
