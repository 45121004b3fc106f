/*
 * Chooses and builds the packet source that each XML child describes, going by the element's name.
 * createDataSources walks the children and calls createDataSource, which either constructs a
 * source itself or passes the work to one of the helpers for statistics, parameters and data
 * holders. A null result means the child makes no source, and the walk just goes on to the next
 * one. Failures to load a statistic or find a parameter are also shown to the user, with the place
 * added by withPlace.
 */
#include "data/DataSource.h"

#include "data/IndividualTraitDataSource.h"
#include "data/ParameterDataSource.h"
#include "data/RunCounterDataSource.h"
#include "data/SiteTraitDataSource.h"
#include "data/TimestepDataSource.h"
#include "jovTools/stat/StatTypeException.h"
#include "jovTools/stat/jovStat.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"

namespace vornik {

using jovTools::jovDataPacketSource;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Without a "SigFigs" child the source keeps the setting it already has.
void readSigFigs(jovXMLElement *element, jovDataPacketSource *source)
{
    if (jovXMLElement *sigFigs = element->getFirstChild("SigFigs"))
        source->setSigFigs(static_cast<int>(sigFigs->getIntValue(false)));
}

jovDataPacketSource *makeStatSource(ZylModel::VisibleModel *model, jovXMLElement *element, const jovString &label,
                                    const jovString &place)
{
    std::vector<jovString> messages;
    jovTools::jovStat *stat = model->loadStatistic(element, &messages);
    // Any message counts as failure, even when a statistic came back with it.
    if (!stat || !messages.empty()) {
        // A statistic the model made stays the model's.
        jovTools::jovPrompt::alert("Error",
                                   DataSource::withPlace("Error(s) loading stat :\n" + jovString(messages), place));
        return nullptr;
    }
    // With no label given, the name is built from the statistic's id, and is plain "Stat:" when
    // the id cannot be had.
    jovString statLabel = label;
    if (statLabel.IsEmpty()) {
        jovString id;
        try {
            id = stat->getStatIDString();
        } catch (const jovTools::StatTypeException &) {
            // A statistic without an id of its own is still logged.
        }
        statLabel = "Stat:" + id;
    }
    // The label and significant figures are set on the statistic itself, not on a wrapper around
    // it.
    stat->setLabel(statLabel);
    readSigFigs(element, stat);
    return stat;
}

jovDataPacketSource *makeParameterSource(ZylModel::VisibleModel *model, jovXMLElement *element,
                                         const jovString &label, const jovString &place)
{
    // A missing "Id" gives up silently, while an id the model does not know raises an alert.
    jovXMLElement *idElement = element->getFirstChild("Id");
    if (!idElement)
        return nullptr;
    const jovString id = idElement->getValue(false);
    jovTools::jovValue *value = model->getValueForId(id);
    if (!value) {
        jovTools::jovPrompt::alert("Error", DataSource::withPlace("Error loading parameter: " + id, place));
        return nullptr;
    }
    // Unlike a statistic, this wrapper is new for each call and belongs to the caller; the value
    // inside it comes from the model.
    auto *source = new ParameterDataSource(value);
    source->setLabel(label.IsEmpty() ? "Parameter:" + id : label);
    readSigFigs(element, source);
    return source;
}

jovDataPacketSource *makeDataHolderSource(jovXMLElement *element, const jovString &label)
{
    jovXMLElement *idElement = element->getFirstChild("Id");
    const jovString id = idElement ? idElement->getValue(false) : jovString();
    if (id.IsEmpty())
        return nullptr;
    jovTools::jovDataHolder *holder =
        jovTools::jovDataHolder::getDataHolder(id, element->getChildValue("Group"), true);
    // The label is passed on even when empty; no default is made up from the id here.
    if (holder)
        holder->setLabel(label);
    return holder;
}

} // namespace

std::vector<jovDataPacketSource *> DataSource::createDataSources(ZylModel::VisibleModel *model,
                                                                 jovXMLElement *element, const jovString &place,
                                                                 std::vector<jovXMLElement *> *madeFrom)
{
    std::vector<jovDataPacketSource *> sources;
    if (!element)
        return sources;
    for (jovXMLElement *child : element->getAllChildren()) {
        // Both lists grow only when a source is made, so they stay in step if madeFrom starts
        // empty. With a model and the children "RunCount", an unknown name and "Timestep", there
        // are two sources, and madeFrom holds the first and third child.
        if (jovDataPacketSource *source = createDataSource(model, child, place)) {
            sources.push_back(source);
            if (madeFrom)
                madeFrom->push_back(child);
        }
    }
    return sources;
}

bool DataSource::readsModel(const jovXMLElement *element)
{
    if (!element)
        return false;
    const jovString name = element->getName();
    // These are the names createDataSource handles after its model check. A new kind that needs
    // the model must be added in both places, or callers here are told it does not read one.
    return name == "Stat" || name == "SimStat" || name == "Parameter" || name == "IndividualTrait" ||
           name == "SiteTrait" || name == "Timestep";
}

jovString DataSource::withPlace(const jovString &text, const jovString &place)
{
    // "Error loading parameter: p1" with the place "log" becomes "Error loading parameter: p1
    // (log)".
    return place.IsEmpty() ? text : text + " (" + place + ")";
}

jovDataPacketSource *DataSource::createDataSource(ZylModel::VisibleModel *model, jovXMLElement *element,
                                                  const jovString &place)
{
    if (!element)
        return nullptr;
    const jovString name = element->getName();
    const jovString label = element->getChildValue("Label");

    // Run counts and data holders are handled before the model check, so they can be made with a
    // null model.
    if (name == "RunCount")
        return new RunCounterDataSource();
    if (name == "DataHolder")
        return makeDataHolderSource(element, label);

    // The rest read the model.
    if (!model)
        return nullptr;
    if (name == "Stat" || name == "SimStat")
        return makeStatSource(model, element, label, place);
    if (name == "Parameter")
        return makeParameterSource(model, element, label, place);
    if (name == "IndividualTrait")
        return new IndividualTraitDataSource(model, element, place);
    if (name == "SiteTrait")
        return new SiteTraitDataSource(model, element, place);
    if (name == "Timestep")
        return new TimestepDataSource(model);
    return nullptr;
}

} // namespace vornik
