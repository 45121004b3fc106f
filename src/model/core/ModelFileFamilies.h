#pragma once
// How the model file reaches the rule families. Each entry makes one kind of
// part from its element; a family installs its own entries from its
// registration at start-up (ZylModel::modelFileFamilies().xxx = ...). An
// entry left empty means the family is not there: the reader then reports
// the element's rule name as not known and reads the rest of the file.
//
// The defaults reach the families through the tables that exist today
// (population, behaviour, site and environment rules).

#include "model/core/ModelTypes.h"
#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovFunction;
class jovXMLElement;
} // namespace jovTools

namespace ZylModel {

class BehaviorRule;
class BehaviorRuleMF;
class Environment;
class EnvironmentRule;
class ImmigrationRule;
class ModelEvent;
class ModelFunction;
class ModelRule;
class ModelSite;
class ParameterOwnerImp;
class PopulationRule;
class SiteRule;
class Species;
class SpeciesImp;
class Succession;
class TempLinkedParamValue;
class VisibleModel;

struct ModelFileFamilies
{
    using Links = std::vector<TempLinkedParamValue>;
    using Errors = std::vector<jovTools::jovString> *;
    using Element = jovTools::jovXMLElement *;

    // Rules of a species, made from their whole element; null when the
    // element's rule cannot be made (the maker reports why).
    PopulationRule *(*makePopulationRule)(Element, SpeciesImp *, VisibleModel *, Links &, Errors) = nullptr;
    ImmigrationRule *(*makeImmigrationRule)(Element, SpeciesImp *, VisibleModel *, Links &, Errors) = nullptr;
    // The number-and-placer immigration rule ("MixMatch" true).
    ImmigrationRule *(*makeMixMatchImmigrationRule)(Element, SpeciesImp *, VisibleModel *, Links &,
                                                    Errors) = nullptr;
    BehaviorRule *(*loadBehaviorRule)(Element, SpeciesImp *, VisibleModel *, Links &, Errors) = nullptr;
    // The species' behaviour model function, its focal values connected.
    BehaviorRuleMF *(*loadBehaviorRuleMF)(Element, VisibleModel *) = nullptr;
    // The salmon parameter set of a species ("SalmonTraitParameters"); the
    // problems of the element go to the errors.
    ParameterOwnerImp *(*makeSalmonParameters)(Element, SpeciesImp *, VisibleModel *, Errors) = nullptr;

    // Event rules and functions.
    SiteRule *(*loadSiteRule)(Element, VisibleModel *, ModelSite *, Links &, Errors) = nullptr;
    EnvironmentRule *(*makeEnvironmentRule)(const jovTools::jovString &kind, const jovTools::jovString &nickname,
                                            VisibleModel *, Environment *) = nullptr;
    // The events around those rules (ModelPopulationEvent and the others,
    // made where their rule class is complete); the event takes the rule.
    ModelEvent *(*makePopulationEvent)(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                       PopulationRule *, VisibleModel *) = nullptr;
    ModelEvent *(*makeImmigrationEvent)(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                        ImmigrationRule *, VisibleModel *) = nullptr;
    ModelEvent *(*makeSiteEvent)(const jovTools::jovString &name, const jovTools::jovString &nickname, SiteRule *,
                                 VisibleModel *) = nullptr;
    ModelEvent *(*makeEnvironmentEvent)(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                        EnvironmentRule *, VisibleModel *) = nullptr;
    jovTools::jovFunction *(*loadBehaviorEventFunction)(Element, VisibleModel *) = nullptr;
    jovTools::jovFunction *(*loadEnvironmentEventFunction)(Element, VisibleModel *) = nullptr;

    // Model-wide rules: a whole "ModelRule" element, or a kind and a name
    // ("ModelRule '<kind>' is not a known rule." in the messages when the
    // kind is unknown). The rules are parameter owners once the family
    // makes them so.
    ModelRule *(*loadModelRule)(Element, VisibleModel *, Links &, Errors) = nullptr;
    ModelRule *(*makeModelRule)(const jovTools::jovString &kind, const jovTools::jovString &name, VisibleModel *,
                                Errors) = nullptr;

    // A model function made while the file loaded takes its values from the
    // model once every part exists.
    void (*resolveModelFunction)(ModelFunction *, VisibleModel *) = nullptr;
    // Then the functions made while the file loaded are checked together: a
    // cycle of calls among them is told once in errors.
    void (*checkModelFunctions)(const std::vector<ModelFunction *> &, Errors) = nullptr;

    // The succession table.
    Succession *(*makeSuccession)(int maxGridSquareDensity, int maxSettlers,
                                  const std::vector<Species *> &densitySpecies) = nullptr;
    bool (*setSettlementProbabilities)(Succession *, std::vector<SpeciesProb> &) = nullptr;
    bool (*setSuccessionProbabilities)(Succession *, Species *, std::vector<SpeciesProb> &) = nullptr;
    std::vector<SpeciesProb> (*getSuccessionProbabilities)(Succession *, Species *) = nullptr;
    jovTools::jovXMLElement *(*writeSuccession)(Succession *) = nullptr;
};

// The one table, its defaults filled on first use.
ModelFileFamilies &modelFileFamilies();

} // namespace ZylModel
