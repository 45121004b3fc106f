#pragma once
// A species as rules, sites and views see it: its traits, genetic
// architecture, behaviour rules, immigration and population rules per site,
// and the individuals it makes by copying, crossing and gametes. Operations an
// implementer does not provide throw "Illegal call of interface method".

#include "model/core/TraitOwner.h"

#include "jovTools/spatial/jovXMLSaver.h"
#include "jovTools/text/jovString.h"

#include <vector>

namespace ZylModel {

class BehaviorRule;
class BehaviorRuleMF;
class Chromosome;
class Individual;
class Locus;
class ModelSite;
class ParameterOwnerImp;
class PopulationRule;
class Sequence;
class SimulationSite;
class VisibleModel;

class Species : public TraitOwner, public jovTools::jovXMLSaver
{
public:
    ~Species() override;

    bool isTraitEditable(const jovTools::jovString &name) override;

    virtual jovTools::jovString getName();
    virtual Sequence *getSequence(const jovTools::jovString &name);
    virtual std::vector<Sequence *> getAllSequences();
    virtual Locus *getLocus(const jovTools::jovString &name);
    virtual std::vector<Locus *> getAllLoci();
    virtual Chromosome *getChromosome(const jovTools::jovString &name);
    virtual std::vector<Chromosome *> getAllChromosomes();
    // 2 for a diploid species, 1 for a haploid one.
    virtual int getGeneticMultiplicity();
    virtual BehaviorRule *getInitBehaviorRule();
    virtual BehaviorRule *getSimBehaviorRule();
    // Takes the step behaviour rule off the species and the model's registry.
    virtual void removeBehaviorRule(bool deleteRule);
    virtual BehaviorRuleMF *getBehaviorRuleMF();

    virtual std::vector<ParameterOwnerImp *> getAllInitImmRules();
    virtual int getNumberOfInitImmRules(ModelSite *site);
    virtual std::vector<ParameterOwnerImp *> getInitImmRules(ModelSite *site);
    virtual bool changeInitImmRuleIndex(ModelSite *site, int from, int to);
    virtual void removeInitImmRule(ModelSite *site, const jovTools::jovString &ruleName);
    virtual void removeInitImmRule(ModelSite *site, int index);
    virtual void removeAllInitImmRules(ModelSite *site);

    virtual std::vector<ParameterOwnerImp *> getAllSimImmRules();
    virtual int getNumberOfSimImmRules(ModelSite *site);
    virtual std::vector<ParameterOwnerImp *> getSimImmRules(ModelSite *site);
    virtual bool changeSimImmRuleIndex(ModelSite *site, int from, int to);
    virtual void removeSimImmRule(ModelSite *site, const jovTools::jovString &ruleName);
    virtual void removeSimImmRule(ModelSite *site, int index);
    virtual void removeAllSimImmRules(ModelSite *site);

    virtual bool getImmigrate();
    virtual void setImmigrate(bool immigrate);
    virtual std::vector<ModelSite *> getSitesForImmRule(ParameterOwnerImp *rule);

    virtual std::vector<ParameterOwnerImp *> getAllInitPopRules();
    virtual int getNumberOfInitPopRules(ModelSite *site);
    virtual std::vector<ParameterOwnerImp *> getInitPopRules(ModelSite *site);
    virtual bool changeInitPopRuleIndex(ModelSite *site, int from, int to);
    virtual void removeInitPopRule(ModelSite *site, const jovTools::jovString &ruleName);
    virtual void removeInitPopRule(ModelSite *site, int index);
    virtual void removeAllInitPopRules(ModelSite *site);

    virtual std::vector<ParameterOwnerImp *> getAllSimPopRules();
    virtual int getNumberOfSimPopRules(ModelSite *site);
    virtual std::vector<ParameterOwnerImp *> getSimPopRules(ModelSite *site);
    // Made by name; null when no population rule kind has that name.
    virtual PopulationRule *addSimPopRule(const jovTools::jovString &ruleName, VisibleModel *model, ModelSite *site,
                                          int index, const jovTools::jovString &nickname);
    virtual bool changeSimPopRuleIndex(ModelSite *site, int from, int to);
    virtual void removeSimPopRule(ModelSite *site, const jovTools::jovString &ruleName);
    virtual void removeSimPopRule(ModelSite *site, int index);
    virtual void removeAllSimPopRules(ModelSite *site);
    virtual std::vector<ModelSite *> getSitesForPopRule(ParameterOwnerImp *rule);

    // New individuals, not yet placed on a site.
    virtual Individual *copyIndividual(Individual *source, bool mutate, bool flag, SimulationSite *site);
    virtual std::vector<Individual *> crossIndividuals(Individual *first, Individual *second);
    virtual std::vector<Individual *> crossIndividuals(Individual *first, Individual *second, int count);
    virtual std::vector<Individual *> makeGametes(Individual *individual, int count);
    virtual Individual *fuseGametes(Individual *first, Individual *second);

    // A new element owned by the caller.
    jovTools::jovXMLElement *makeXMLRepresentation() override;
};

} // namespace ZylModel
