#include "model/core/EngineRegistration.h"

#include "model/core/ModelTimer.h"
#include "model/core/StepContext.h"
#include "model/core/ZylModelException.h"
#include "model/immigration/ImmRuleParts.h"
#include "model/pack/cell/CellPack.h"
#include "model/population/PopulationRule.h"
#include "model/population/GeneticsPopulationRules.h"
#include "model/population/ReproductionRules.h"
#include "model/function/ModelFunction.h"
#include "model/population/TraitFilter.h"
#include "model/siterule/SiteRuleRegistration.h"
#include "model/organism/AlleleToDiscTraitMap.h"
#include "model/pack/salmon/SalmonLifeCycleRules.h"
#include "model/pack/salmon/SalmonPack.h"
#include "model/pack/collective/CollectivePack.h"
#include "model/param/ParameterKinds.h"
#include "model/rule/BehaviorRule.h"
#include "model/rule/RuleBase.h"
#include "model/stat/StatRegistration.h"
#include "model/site/SimulationData.h"
#include "model/organism/IndividualImp.h"
#include "model/core/Model.h"
#include "model/site/SiteFunction.h"
#include "model/siterule/SiteRuleKinds.h"

#include "jovTools/calc/jovIntegrator.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

namespace {

bool sRegistered = false;

// Hooks of the core itself.
void registerCore()
{
    // Numerical failures inside the engine (an integration that cannot
    // finish) become the engine's own exception.
    jovTools::jovIntegrator::setFailureHandler(&detail::throwEngineException);
    // Data-holder tags expanded by XML elements and text files while a model
    // steps on a worker read the model's snapshot, never the live registry of
    // the main thread; elsewhere expansion is unchanged.
    jovTools::jovXMLElement::setDataTagReplacer([](const jovTools::jovString &text) { return expandDataTags(text); });
    jovTools::jovTextFile::setDataTagReplacer([](const jovTools::jovString &text) { return expandDataTags(text); });
}

} // namespace

void registerEngine()
{
    if (sRegistered)
        return;
    sRegistered = true;
    // One call per family, in dependency order; families built later add
    // their own line here.
    registerCore();
    registerParameterKinds();
    registerGeneticMaps();
    registerModelTimers();
    registerBehaviorRules();
    registerStatistics();
    registerSiteFunctions();
    SimulationData::registerRunDataEditors();
    registerImmigrationRules();
    registerReproductionRules();
    registerModelFunctions();
    registerPopulationRules();
    registerTraitFilters();
    registerSiteRuleFamilies();
    registerGeneticsPopulationRules();
    registerSiteRules();
    registerSalmonLifeCycleRules();
    registerSalmonPack();
    registerCollectivePack();
    registerCellPack();
    // An individual's first copy of a sequence is replaced by the organism.
    Model::setSequenceSetter([](Individual *individual, Sequence *sequence, const std::vector<char> &bases) {
        if (auto *organism = dynamic_cast<IndividualImp *>(individual))
            organism->setSequence1(sequence, bases);
    });
    // A reset of the model puts the rules of its species and sites back to
    // their start: the timers they own, the histories and references they keep.
    Model::setRuleResetter([](ParameterOwnerImp *rule) {
        if (auto *kept = dynamic_cast<RuleBaseOld *>(rule))
            kept->resetRule();
    });
}

bool engineRegistered()
{
    return sRegistered;
}

} // namespace ZylModel
