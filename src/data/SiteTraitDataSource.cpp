/*
 * Turns a description element into a log column with a single trait value of a site. The
 * constructor looks the site up once and keeps the pointer, while the value is requested from
 * ModelDataAccess at each read. After a failed lookup the object still exists with its label, but
 * its reads add nothing.
 */
#include "data/SiteTraitDataSource.h"

#include "data/DataSource.h"
#include "data/ModelDataAccess.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/xml/jovXMLElement.h"

namespace vornik {

using jovTools::jovString;

SiteTraitDataSource::SiteTraitDataSource(ZylModel::VisibleModel *model, jovTools::jovXMLElement *element,
                                                     const jovString &place)
{
    const jovString siteName = element ? element->getChildValue("Site") : jovString();
    // A missing model or element leads to the alert below as well, in the latter case with an
    // empty site name.
    mSite = model ? ModelDataAccess::instance()->getModelSite(model, siteName) : nullptr;
    if (!mSite)
        jovTools::jovPrompt::alert("Undefined Site",
                                   DataSource::withPlace(siteName + " is not defined.  [SiteTraitDataSource]", place));

    mTraitName = element ? element->getChildValue("Trait") : jovString();
    // TableDataFormatter copies the label right after creating its sources, so it has to be set
    // during construction.
    setLabel(mTraitName);
    if (element && element->getFirstChild("SigFigs"))
        setSigFigs(static_cast<int>(element->getFirstChild("SigFigs")->getIntValue(false)));
}

SiteTraitDataSource::~SiteTraitDataSource() = default;

void SiteTraitDataSource::getCurrentDataValues(jovTools::jovDataPacket &packet)
{
    if (!mSite)
        return;
    packet.addData(ModelDataAccess::instance()->siteTraitValue(mSite, mTraitName, getSigFigs()),
                   jovTools::jovDataPacket::kDefaultKey);
}

void SiteTraitDataSource::getSuggestedDataLabels(jovTools::jovDataPacket &packet)
{
    packet.addData(true, jovTools::jovDataPacket::kDefaultKey);
}

} // namespace vornik
