/*
 * Turns a description element into a log column of one trait across the individuals of a species
 * on a site. The constructor resolves the site and species names once through ModelDataAccess and
 * keeps the pointers. Each later read passes them to whichever access is installed at that moment,
 * so values are fetched afresh and not cached here.
 */
#include "data/IndividualTraitDataSource.h"

#include "data/DataSource.h"
#include "data/ModelDataAccess.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/xml/jovXMLElement.h"

namespace vornik {

using jovTools::jovString;

IndividualTraitDataSource::IndividualTraitDataSource(ZylModel::VisibleModel *model, jovTools::jovXMLElement *element,
                                                     const jovString &place)
{
    const jovString siteName = element ? element->getChildValue("Site") : jovString();
    const jovString speciesName = element ? element->getChildValue("Species") : jovString();
    ModelDataAccess *access = ModelDataAccess::instance();

    // A null model skips the lookup and ends in the same alert as an unknown name.
    mSite = model ? access->getModelSite(model, siteName) : nullptr;
    if (!mSite)
        jovTools::jovPrompt::alert("Undefined Site", DataSource::withPlace(
                                                         siteName + " is not defined.  [IndividualTraitDataSource]", place));
    mSpecies = model ? access->getSpecies(model, speciesName) : nullptr;
    if (!mSpecies)
        jovTools::jovPrompt::alert(
            "Undefined Species",
            DataSource::withPlace(speciesName + " is not defined.  [IndividualTraitDataSource]", place));

    mTraitName = element ? element->getChildValue("Trait") : jovString();
    setLabel(mTraitName);
    // Without a SigFigs child the base class's setting stays in force.
    if (element && element->getFirstChild("SigFigs"))
        setSigFigs(static_cast<int>(element->getFirstChild("SigFigs")->getIntValue(false)));
}

IndividualTraitDataSource::~IndividualTraitDataSource() = default;

void IndividualTraitDataSource::getCurrentDataValues(jovTools::jovDataPacket &packet)
{
    // Both pointers are needed to select individuals, so one failed lookup is enough to leave the
    // packet untouched.
    if (!mSite || !mSpecies)
        return;
    packet.addData(ModelDataAccess::instance()->individualTraitValues(mSite, mSpecies, mTraitName, getSigFigs()),
                   jovTools::jovDataPacket::kDefaultKey);
}

void IndividualTraitDataSource::getSuggestedDataLabels(jovTools::jovDataPacket &packet)
{
    packet.addData(true, jovTools::jovDataPacket::kDefaultKey);
}

} // namespace vornik
