/*
 * Builds samplers from XML and runs them: a getter finds individuals on the running site, and the
 * result goes into one packet that stays until the next sample. makeSampler loads the getters,
 * timer and statistic, passes the collected parameter links to the model and registers the sampler
 * last. From then on doStep asks the timer whether to call sample, which lends the found
 * individuals to the statistic for one computation or, without a statistic, puts the individuals
 * themselves into the packet. The function that asks the getter is a single pointer shared by all
 * samplers.
 */
#include "model/stat/ModelSampler.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/ModelTimer.h"
#include "model/core/SimulationSite.h"
#include "model/core/VisibleModel.h"
#include "model/param/ObjectParameters.h"
#include "model/rule/InfoGetter.h"
#include "model/site/SimulationSiteImp.h"
#include "model/stat/ModelStat.h"

#include "jovTools/spatial/jovCloneableObject.h"
#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovDataPacket;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// The engine's individual getters answer from their search, without
// reference positions or an excluded individual.
void retrieveFromGetter(InfoGetter *getter, SimulationSite *site, std::vector<Individual *> &out)
{
    auto *individuals = dynamic_cast<IndividualGetter *>(getter);
    // Both casts have to succeed: a getter that doesn't search for individuals, or a site that
    // isn't a SimulationSiteImp, adds nobody and raises no error.
    auto *running = dynamic_cast<SimulationSiteImp *>(site);
    if (!individuals || !running)
        return;
    static const ReferencePositions noPositions;
    const std::vector<Individual *> &found = individuals->foundIndividuals(running, noPositions, nullptr);
    // Appends, so whatever the caller already had in the vector stays in front.
    out.insert(out.end(), found.begin(), found.end());
}

// Starts at the engine's search and is never null, because the setter puts this default in place
// of null. A replacement affects every sampler at once.
ModelSampler::IndividualRetriever sRetriever = &retrieveFromGetter;

} // namespace

void ModelSampler::setIndividualRetriever(IndividualRetriever retriever)
{
    sRetriever = retriever ? retriever : &retrieveFromGetter;
}

ModelSampler::ModelSampler(const jovString &id, const jovString &nickname, VisibleModel *model)
    : ParameterOwnerImp(nickname, model), mSamplerId(id)
{
    mSite = addSiteParameter("Site");
}

ModelSampler::~ModelSampler()
{
    unregsiterFromModel();
    // The individual getter is in this list too, so it is freed here and mIndividualGetter must
    // not be deleted separately.
    for (InfoGetter *getter : mGetters)
        delete getter;
    delete mTimer;
    delete mStatistic;
    delete mSite;
}

ModelSampler *ModelSampler::makeSampler(jovXMLElement *element, VisibleModel *model, std::vector<jovString> *errors)
{
    jovXMLElement *idElement = element ? element->getFirstChild("SamplerID") : nullptr;
    if (!idElement)
        return nullptr;
    const jovString id = idElement->getValue(false);
    jovXMLElement *nicknameElement = element->getFirstChild("Nickname");
    // The id serves as nickname when the element has none.
    auto *sampler = new ModelSampler(id, nicknameElement ? nicknameElement->getValue(false) : id, model);
    std::vector<TempLinkedParamValue> links;
    sampler->loadFromXML(element, model, links, errors);
    // Loading only gathers the links to other parameters; they go to the model in one batch once
    // all sub-owners have been read.
    sampler->addTempParameterLinksToModel(links, errors);
    if (model)
        model->registerParameterOwner(sampler);
    // Load errors don't hold the sampler back. One without a getter is still returned and
    // registered, and its samples stay empty.
    return sampler;
}

void ModelSampler::loadFromXML(jovXMLElement *element, VisibleModel *model,
                               std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    auto report = [errors](const jovString &message) {
        if (errors)
            errors->push_back(message);
    };
    // The getter is the one required child. If it is missing or fails to load, the method stops,
    // so the timer, statistic and parameters aren't read either.
    jovXMLElement *getterElement = element ? element->getFirstChild("SamplerIndividualGetter") : nullptr;
    if (!getterElement) {
        report("Sampler construction error: no individual getter specified.");
        return;
    }
    InfoGetter *getter = InfoGetter::loadGetter(getterElement, model, pendingLinks, errors);
    if (!getter) {
        report("Sampler construction error: individual getter not recognized or properly loaded.");
        return;
    }
    mIndividualGetter = getter;
    // Listed with the further getters for ownership, while mIndividualGetter only points at it.
    mGetters.push_back(getter);
    addSubParameterOwner(getter);

    for (jovXMLElement *further : element->getChildren("InfoGetter")) {
        // A further getter that can't be loaded is left out and loading goes on; sampling doesn't
        // depend on it.
        if (InfoGetter *other = InfoGetter::loadGetter(further, model, pendingLinks, errors)) {
            mGetters.push_back(other);
            addSubParameterOwner(other);
        }
    }

    if (jovXMLElement *timerElement = element->getFirstChild("ModelTimer")) {
        jovXMLElement *nameElement = timerElement->getFirstChild("TimerName");
        const jovString name = nameElement ? nameElement->getValue(false) : jovString();
        jovXMLElement *timerNickname = timerElement->getFirstChild("Nickname");
        ModelTimer *timer =
            ModelTimer::createTimer(name, timerNickname ? timerNickname->getValue(false) : name, model);
        if (timer) {
            // A timer whose parameters fail to load is reported but still kept and used.
            if (!timer->loadParameters(timerElement->getChildren("Parameter"), pendingLinks, errors))
                report("Error loading parameters for sampler timer: " + name);
            delete mTimer;
            mTimer = timer;
            addSubParameterOwner(timer);
        } else {
            report("Sampler timer name not recognized: " + name);
        }
    }

    if (jovXMLElement *statElement = element->getFirstChild("Statistic")) {
        // No message is added for null, because loadStatistic already reports an unknown id
        // itself.
        if (ModelStat *stat = ModelStat::loadStatistic(statElement, model, pendingLinks, errors)) {
            delete mStatistic;
            mStatistic = stat;
            addSubParameterOwner(stat);
        }
    }

    const std::vector<jovXMLElement *> parameters = element->getChildren("Parameter");
    if (!parameters.empty())
        ParameterOwnerImp::loadParameters(parameters, pendingLinks, errors);
}

ModelSite *ModelSampler::getSite() const
{
    return mSite->getSite();
}

bool ModelSampler::setSite(ModelSite *site)
{
    if (site == getSite())
        return true;
    // The early return above leaves the statistic alone when the site is unchanged. On a real
    // change both must move together, since the statistic reads its timestep from its own site.
    mSite->setObject(site);
    if (mStatistic)
        mStatistic->setSite(site);
    return true;
}

jovDataPacket ModelSampler::sample()
{
    // Cleared before the checks, so a sampler that lost its site or getter answers an empty packet
    // and not the previous sample.
    mSample.clearData(jovString());
    ModelSite *site = getSite();
    SimulationSite *running = site ? site->getSimulationSite() : nullptr;
    if (!mIndividualGetter || !running)
        return mSample;
    mIndividualGetter->resetGetter();
    std::vector<Individual *> found;
    if (sRetriever)
        sRetriever(mIndividualGetter, running, found);
    if (mStatistic) {
        mStatistic->setIndividualsForCalculation(found);
        mStatistic->getCurrentDataValues(mSample);
        // The individuals may die before the next sample: the statistic
        // must not keep them.
        mStatistic->setIndividualsForCalculation(std::vector<Individual *>());
    } else {
        std::vector<jovTools::jovCloneableObject *> copies;
        for (Individual *individual : found)
            if (auto *cloneable = dynamic_cast<jovTools::jovCloneableObject *>(individual))
                copies.push_back(cloneable);
        // When nobody was found no entry is added, so readers find the default key missing and not
        // an empty list.
        if (!copies.empty())
            mSample.addData(copies, jovDataPacket::kDefaultKey);
    }
    return mSample;
}

void ModelSampler::doStep(unsigned int timestep)
{
    // The returned copy is dropped on purpose: the result also stays in mSample, where packet
    // readers pick it up.
    if (mTimer && mTimer->checkTimer(timestep))
        sample();
}

void ModelSampler::getCurrentDataValues(jovDataPacket &out)
{
    // Reading never samples. After a timer fired at step 10, a read at step 14 still gives the
    // values of step 10.
    out.copyValuesFrom(&mSample);
}

} // namespace ZylModel
