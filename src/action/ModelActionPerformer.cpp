/*
 * Stands between the action manager and the base performer for actions on a simulation model.
 * performAction tests the model first, lets the base class carry the action out and turns the
 * exceptions it knows into a result code. getModelForAction uses the same lookup but falls back on
 * the caller's model where performAction would give up.
 */
#include "action/ModelActionPerformer.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelException.h"

#include <cstdio>
#include <exception>

namespace vornik {

namespace {

// Null both without a host and when the host has no such model, so one test covers both. The
// action is used unchecked: callers test it first.
ZylModel::VisibleModel *modelNamedBy(Action *action)
{
    ActionHost *host = ActionManager::host();
    return host ? host->getModel(action->getArgumentValue("model", true)) : nullptr;
}

} // namespace

ModelActionPerformer::ModelActionPerformer() = default;

ModelActionPerformer::~ModelActionPerformer() = default;

int ModelActionPerformer::performAction(Action *action)
{
    if (!action)
        return 1;
    // Looked up only to be tested; the base class receives the action alone.
    ZylModel::VisibleModel *model = modelNamedBy(action);
    if (!model)
        return 1;
    // A code of its own lets a caller tell a busy model from a failed action.
    if (model->isProcessingStep())
        return 2;
    // What a handler changed before it threw is not undone here. Exceptions of other types than
    // these two pass on to the caller.
    try {
        return ActionPerformer::performAction(action);
    } catch (const ZylModel::ZylModelException &e) {
        std::fprintf(stderr, "Model action %s not carried out: %s\n",
                     action->getArgumentValue("action", true).toCString(), e.message.toCString());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Model action %s not carried out: %s\n",
                     action->getArgumentValue("action", true).toCString(), e.what());
    }
    return 1;
}

ZylModel::VisibleModel *ModelActionPerformer::getModelForAction(Action *action, ZylModel::VisibleModel *callerModel)
{
    if (!action)
        return callerModel;
    const jovTools::jovString id = action->getArgumentValue("model", true);
    // An action without a model id stays with the caller's model instead of asking the host:
    // called with model B and no id, this returns B, while performAction tests whatever the host
    // gives for the empty id.
    if (!id.IsEmpty()) {
        if (ZylModel::VisibleModel *model = modelNamedBy(action))
            return model;
    }
    return callerModel;
}

const std::vector<const char *> &ModelActionPerformer::getActionNames() const
{
    static const std::vector<const char *> names = {
        "enableimmigrationrules",
        "exterminateregion",
        "populateregion",
        "populationevent",
        "modelevent",
        "setparameter",
        "setparametertodefault",
        "setsuccessionprobabilities",
        "setsitetrait",
        "addmodelrule",
        "removemodelrule",
        "changemodelruleindex",
        "removemodeltrait",
        "addmodeltrait",
        "changemodeltraitindex",
        "changesitename",
        "changesiteindex",
        "removesite",
        "addsite",
        "removesiterule",
        "addsiterule",
        "changesiteruleindex",
        "removesitetrait",
        "addsitetrait",
        "changesitetraitindex",
        "changespeciesname",
        "removespecies",
        "addspecies",
        "changespeciesindex",
        "removepopulationrule",
        "addpopulationrule",
        "changepopulationruleindex",
        "removeimmigrationrule",
        "addimmigrationrule",
        "changeimmigrationruleindex",
        "removebehaviorrule",
        "removespeciestrait",
        "addspeciestrait",
        "changespeciestraitindex",
        "changeenvironmentname",
        "removeenvironment",
        "addenvironment",
        "changeenvironmentindex",
        "setmodeltimestep",
        "setmodelresetmode",
        "setselectedsite",
        "movespatialobject",
        "setindividualtrait",
        "savemodelxml",
        "loadmodelxml",
        "savesimfile",
        "loadsimfile",
        "storesimdata",
        "restoresimdata",
    };
    return names;
}

} // namespace vornik
