/*
 * Keeps models from loading to deletion, in maps that change together: id to model, model to id,
 * run state and step proxy. loadModels reads each file into a fresh model and hands it to
 * addModel, or notes the id as refused for isRefusedModel. deleteModel takes a model out of the
 * lookups, has detachModel wait for its running step, and parks it in mModelsToDelete.
 * releaseDeletedModels frees the parked models and must be called when nothing holds their
 * pointers any more.
 */
#include "app/models/ModelManager.h"

#include "app/models/EngineModelData.h"
#include "app/models/ModelSlotProxy.h"
#include "model/core/EngineAlert.h"
#include "model/core/Model.h"
#include "model/core/VisibleModel.h"
#include "action/ActionManager.h"
#include "action/ActionQueue.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QFileInfo>

#include <cstdio>

using jovTools::jovString;

namespace vornik {

ModelManager *ModelManager::sInstance = nullptr;

namespace {

// Only the first seven letters count, in either case: "Default" and "default2" both pass, and so
// does an empty id. getModels compares the whole word instead.
bool isDefaultId(const jovString &id)
{
    return id.IsEmpty() || id.Left(7).ToLower() == "default";
}

void broadcastModelDeleted(const jovString &id)
{
    jovTools::Broadcaster broadcaster(jovTools::BroadcastTarget(3));
    broadcaster.broadcast("ModelDeleted", "ALL_MODELS", {{"model", id}}, jovTools::BroadcastTarget(0));
}

// Notes on a model file (standard error has them always) are shown to the
// author in development mode.
void alertModelNoteInDevelopmentMode(const jovString &message)
{
    if (jovTools::programkeys::flag("dev.mode"))
        jovTools::jovPrompt::alert("Note on the model file", message);
}

// Blocks until a running step has ended, so that neither the proxy nor the model, which the caller
// may free next, goes away under it.
void destroyProxy(ModelSlotProxy *proxy)
{
    if (!proxy)
        return;
    if (proxy->watcher()->isRunning())
        proxy->watcher()->waitForFinished();
    delete proxy;
}

} // namespace

ModelManager::ModelManager() : mModelData(std::make_unique<EngineModelData>())
{
    sInstance = this;
    ZylModel::setEngineNoteHandler(&alertModelNoteInDevelopmentMode);
    // The data sources (a lab's output log columns) read its models' sites,
    // species and individuals through the engine.
    ModelDataAccess::install(mModelData.get());
}

ModelManager::~ModelManager()
{
    // Waiting for the steps comes before any model is deleted below. The support hook is left out:
    // from this destructor a virtual call would reach only the empty version in this class.
    for (auto &entry : mSlotProxies)
        destroyProxy(entry.second);
    mSlotProxies.clear();
    for (auto &entry : mModelsById) {
        ActionManager::RetireQueueWithKey(entry.second);
        delete entry.second;
    }
    mModelsById.clear();
    mIdsByModel.clear();
    mModelStates.clear();
    mDefaultModel = nullptr;
    releaseDeletedModels();
    if (sInstance == this) {
        sInstance = nullptr;
        ZylModel::setEngineNoteHandler(nullptr);
    }
    // mModelData is destroyed after this body ends, so the shared pointer to it must go first,
    // unless another object was installed since.
    if (ModelDataAccess::instance() == mModelData.get())
        ModelDataAccess::install(nullptr);
}

void ModelManager::addModel(const jovString &id, ZylModel::VisibleModel *model, bool makeDefault)
{
    if (!model)
        return;
    if (!model->setModelName(id))
        jovTools::jovPrompt::alert(jovString("Invalid model name: ") + id, jovString());
    // A model already under the id leaves first. If it was the default, mDefaultModel is null from
    // here on, so the new model becomes the default below even when makeDefault is false.
    deleteModel(id);
    mRefusedIds.erase(id);

    mModelsById[id] = model;
    mIdsByModel[model] = id;
    mModelStates[model] = ModelState::Idle;
    addSupportForModel(model);
    if (ActionManager::instance())
        ActionManager::AddActionQueue(new ActionQueue(model, model));

    auto *proxy = new ModelSlotProxy(model);
    mSlotProxies[model] = proxy;
    QObject::connect(proxy->watcher(), &QFutureWatcherBase::finished, proxy, &ModelSlotProxy::onModelStepFinished);

    if (makeDefault || !mDefaultModel) {
        mDefaultModel = model;
        jovTools::Broadcaster::setDefaultModel(id);
    }
    // Those bound to the id now follow it to this model.
    noteModelsChanged();
}

// Stops what works on the model, but leaves the id maps and the action queue to deleteModel. The
// support hook runs first, while the state and the proxy can still be looked up.
void ModelManager::detachModel(ZylModel::VisibleModel *model, const jovString &id)
{
    removeSupportForModel(model);
    ActionManager::KillActiveScript(id);
    auto proxy = mSlotProxies.find(model);
    if (proxy != mSlotProxies.end()) {
        destroyProxy(proxy->second);
        mSlotProxies.erase(proxy);
    }
    mModelStates.erase(model);
}

void ModelManager::deleteModel(const jovString &id)
{
    if (id == "ALL_MODELS") {
        // The loop walks a copy because the hook and the broadcast run other code, which may
        // change mModelsById.
        const auto models = mModelsById;
        for (const auto &entry : models) {
            detachModel(entry.second, entry.first);
            ActionManager::RetireQueueWithKey(entry.second);
            mModelsToDelete.push_back(entry.second);
            broadcastModelDeleted(entry.first);
        }
        mModelsById.clear();
        mIdsByModel.clear();
        mDefaultModel = nullptr;
        noteModelsChanged();
        return;
    }

    auto it = mModelsById.find(id);
    if (it == mModelsById.end())
        return;
    ZylModel::VisibleModel *model = it->second;
    if (model == mDefaultModel)
        mDefaultModel = nullptr;
    // The id is free before the hook, the script stop and the broadcast run, so code they call
    // finds no model under it.
    mModelsById.erase(it);
    mIdsByModel.erase(model);
    noteModelsChanged();
    detachModel(model, id);
    broadcastModelDeleted(id);
    ActionManager::RetireQueueWithKey(model);
    mModelsToDelete.push_back(model);
}

void ModelManager::releaseDeletedModels()
{
    std::vector<ZylModel::VisibleModel *> models;
    // After the swap, a model deleted while these destructors run lands in the emptied member list
    // and waits for the next call, without disturbing the loop.
    models.swap(mModelsToDelete);
    for (ZylModel::VisibleModel *model : models)
        delete model;
}

bool ModelManager::loadModels(const std::vector<jovTools::jovXMLElement *> &elements, const jovString &expDir,
                              bool *triedFile)
{
    // A new lab's models: none was refused yet.
    mRefusedIds.clear();
    // Reset here and not in the overload for one element, so that refusals add up over all
    // elements of a lab.
    mIntendedDefaultId = jovString();
    bool any = false;
    for (jovTools::jovXMLElement *element : elements) {
        if (loadModels(element, expDir, triedFile))
            any = true;
    }
    return any;
}

// With models "a" (first) and "b", a refused "a" leaves "b" as the default, so an empty id counts
// as not refused. If "b" fails too, there is no default model and the empty id is refused through
// "a".
bool ModelManager::isRefusedModel(const jovString &id) const
{
    if (mRefusedIds.count(id))
        return true;
    // The default model is missing for its file's refusal only when the lab
    // made that model its default; another one's refusal says nothing of it.
    return isDefaultId(id) && !mDefaultModel && !mIntendedDefaultId.IsEmpty() && mRefusedIds.count(mIntendedDefaultId);
}

void ModelManager::alertLoadMessages(const jovString &file, const std::vector<jovString> &messages)
{
    if (messages.empty())
        return;
    const jovString text = "Error(s) loading model " + file + ":\n" + jovString::fromStringVect(messages, '\n');
    // Standard error has them as it has the notes on the file.
    std::fputs((text + "\n").toCString(), stderr);
    std::fflush(stderr);
    jovTools::jovPrompt::alert("Error", text);
}

bool ModelManager::loadModels(jovTools::jovXMLElement *element, const jovString &expDir, bool *triedFile)
{
    if (!element)
        return false;
    const jovString folder = getCurrentLabPath() + "/";
    bool any = false;
    int index = 0;
    for (jovTools::jovXMLElement *child : element->getAllChildren()) {
        if (!(child->getName() == "Model"))
            continue;
        // The position counts each "Model" child, even one without an id or file. It starts at 0
        // again for each element, so the first "Model" of a later element also asks to be the
        // default.
        const int i = index++;
        const jovString id = child->getChildValue("Id");
        const jovString path = child->getChildValue("Path");
        jovTools::jovXMLElement *defaultElement = child->getFirstChild("Default", "", "", false, false);
        if (id.IsEmpty())
            continue;
        const bool makeDefault = i == 0 || (defaultElement && defaultElement->getBoolValue(true));
        if (makeDefault)
            mIntendedDefaultId = id;
        const jovString file = folder + path;
        if (path.IsEmpty() || !QFileInfo(file.toQString()).isFile())
            continue;

        // Only ever set to true, so the caller presets it to false.
        if (triedFile)
            *triedFile = true;
        auto *model = new ZylModel::Model();
        model->setExpDir(expDir);
        std::vector<jovString> errors;
        if (model->loadModel(file, &errors)) {
            addModel(id, model, makeDefault);
            any = true;
        } else {
            delete model;
            mRefusedIds.insert(id);
        }
        alertLoadMessages(file, errors);
    }
    return any;
}

ZylModel::VisibleModel *ModelManager::getModel(const jovString &id) const
{
    auto it = mModelsById.find(id);
    if (it != mModelsById.end())
        return it->second;
    return isDefaultId(id) ? mDefaultModel : nullptr;
}

std::vector<ZylModel::VisibleModel *> ModelManager::getModels(const jovString &id) const
{
    std::vector<ZylModel::VisibleModel *> models;
    if (id == "ALL_MODELS") {
        for (const auto &entry : mModelsById)
            models.push_back(entry.second);
    } else {
        auto it = mModelsById.find(id);
        if (it != mModelsById.end())
            models.push_back(it->second);
    }
    // An unknown id gives an empty list, and so does "ALL_MODELS" when nothing is loaded.
    if (models.empty() && mDefaultModel && (id.IsEmpty() || id.ToLower() == "default"))
        models.push_back(mDefaultModel);
    return models;
}

jovString ModelManager::getIdForModel(ZylModel::VisibleModel *model) const
{
    auto it = mIdsByModel.find(model);
    return it == mIdsByModel.end() ? jovString() : it->second;
}

ModelState ModelManager::getModelState(ZylModel::VisibleModel *model) const
{
    auto it = mModelStates.find(model);
    return it == mModelStates.end() ? ModelState::Idle : it->second;
}

// A model no longer registered is ignored; otherwise a late report would file a state under a
// pointer about to be freed.
void ModelManager::setModelState(ZylModel::VisibleModel *model, ModelState state)
{
    if (mModelStates.count(model))
        mModelStates[model] = state;
}

ModelSlotProxy *ModelManager::getSlotProxy(ZylModel::VisibleModel *model) const
{
    auto it = mSlotProxies.find(model);
    return it == mSlotProxies.end() ? nullptr : it->second;
}

void ModelManager::postModelStep(ZylModel::VisibleModel *) {}

void ModelManager::addSupportForModel(ZylModel::VisibleModel *) {}

void ModelManager::removeSupportForModel(ZylModel::VisibleModel *) {}

jovString ModelManager::getCurrentLabPath() const
{
    // Without an override, loadModels looks for its files from "/" on.
    return jovString();
}

} // namespace vornik
