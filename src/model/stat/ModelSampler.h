#pragma once
// A sampler of the individuals on one model site, for the lab tools: an
// individual getter finds them, and either a statistic computes its value on
// exactly those individuals or the sample keeps copies of them. A timer can
// make it sample step by step. It is a packet source holding its last
// sample, and a parameter owner ("Site", and through its sub-owners the
// parameters of its getters, timer and statistic).
//
// The individuals a getter finds come from the engine's individual getters
// unless a test installs its own retriever (setIndividualRetriever; null
// puts the getters back).

#include "model/param/ParameterOwnerImp.h"

#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/packets/jovDataPacketSource.h"
#include "jovTools/spatial/jovXMLSaver.h"

#include <vector>

namespace ZylModel {

class InfoGetter;
class Individual;
class ModelStat;
class ModelTimer;
class SimulationSite;

class ModelSampler : public jovTools::jovDataPacketSource, public ParameterOwnerImp, public jovTools::jovXMLSaver
{
public:
    // The individuals an individual getter finds on a running site, in the
    // getter's order (no reference positions, no excluded individual).
    using IndividualRetriever = void (*)(InfoGetter *getter, SimulationSite *site, std::vector<Individual *> &out);
    static void setIndividualRetriever(IndividualRetriever retriever);

    ModelSampler(const jovTools::jovString &id, const jovTools::jovString &nickname, VisibleModel *model);
    ~ModelSampler() override;

    // The sampler an element describes ("SamplerID", "Nickname",
    // "SamplerIndividualGetter", "InfoGetter", "ModelTimer", "Statistic",
    // "Parameter"), registered with the model; null without "SamplerID".
    // Problems are appended to the errors; the caller owns the sampler.
    static ModelSampler *makeSampler(jovTools::jovXMLElement *element, VisibleModel *model,
                                     std::vector<jovTools::jovString> *errors);
    virtual void loadFromXML(jovTools::jovXMLElement *element, VisibleModel *model,
                             std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors);

    const jovTools::jovString &getSamplerId() const { return mSamplerId; }
    ModelSite *getSite() const;
    // A new site is passed on to the statistic too; always true.
    bool setSite(ModelSite *site);
    InfoGetter *getIndividualGetter() const { return mIndividualGetter; }
    const std::vector<InfoGetter *> &getGetters() const { return mGetters; }
    ModelTimer *getTimer() const { return mTimer; }
    ModelStat *getStatistic() const { return mStatistic; }

    // Samples now and answers a copy of the sample. Without a site or an
    // individual getter the sample is empty.
    jovTools::jovDataPacket sample();
    // Samples when the timer fires at the timestep; never without a timer.
    virtual void doStep(unsigned int timestep);

    // The last sample (empty before the first).
    void getCurrentDataValues(jovTools::jovDataPacket &out) override;
    void getSuggestedDataLabels(jovTools::jovDataPacket &) override {}
    // A sampler is never saved.
    jovTools::jovXMLElement *makeXMLRepresentation() override { return nullptr; }

private:
    jovTools::jovString mSamplerId;
    SiteParameter *mSite = nullptr;
    InfoGetter *mIndividualGetter = nullptr;
    std::vector<InfoGetter *> mGetters;
    ModelTimer *mTimer = nullptr;
    ModelStat *mStatistic = nullptr;
    jovTools::jovDataPacket mSample;
};

} // namespace ZylModel
