#pragma once
// The model registry: owns every loaded model, finds a model by id, files an
// action queue and a step watcher for each, and deletes models safely. While
// it exists the data sources read its models through the engine
// (EngineModelData). The application object derives from it; there is
// exactly one.

#include "app/models/ModelState.h"
#include "data/ModelDirectory.h"
#include "jovTools/text/jovString.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace jovTools {
class jovXMLElement;
}
namespace ZylModel {
class Model;
class VisibleModel;
}

namespace vornik {

class EngineModelData;
class ModelSlotProxy;

class ModelManager : public ModelDirectory
{
public:
    ModelManager();
    virtual ~ModelManager();

    ModelManager(const ModelManager &) = delete;
    ModelManager &operator=(const ModelManager &) = delete;

    // The one registry, null when there is none.
    static ModelManager *instance() { return sInstance; }

    void addModel(const jovTools::jovString &id, ZylModel::VisibleModel *model, bool makeDefault);
    void deleteModel(const jovTools::jovString &id);
    void releaseDeletedModels();
    // True when a model was added. triedFile (when given) says whether any
    // "Model" named a file that is there, loaded or not.
    bool loadModels(const std::vector<jovTools::jovXMLElement *> &elements, const jovTools::jovString &expDir,
                    bool *triedFile = nullptr);
    bool loadModels(jovTools::jovXMLElement *element, const jovTools::jovString &expDir, bool *triedFile = nullptr);
    // Whether the model for the id is missing because its file was refused
    // at the last load of a lab's models (its messages were shown then): a
    // view bound to it need not say again that it has no model. The default
    // model's id is refused so only when there is no default model and the
    // model the lab made its default (the first "Model", or the last marked
    // "Default") was refused.
    bool isRefusedModel(const jovTools::jovString &id) const;
    // The messages of reading a model file, in one alert naming the file and,
    // with the same text, on standard error.
    static void alertLoadMessages(const jovTools::jovString &file, const std::vector<jovTools::jovString> &messages);

    ZylModel::VisibleModel *getModel(const jovTools::jovString &id) const override;
    std::vector<ZylModel::VisibleModel *> getModels(const jovTools::jovString &id) const;
    ZylModel::VisibleModel *getDefaultModel() const { return mDefaultModel; }
    jovTools::jovString getIdForModel(ZylModel::VisibleModel *model) const;

    ModelState getModelState(ZylModel::VisibleModel *model) const;
    void setModelState(ZylModel::VisibleModel *model, ModelState state);
    ModelSlotProxy *getSlotProxy(ZylModel::VisibleModel *model) const;
    const std::map<jovTools::jovString, ZylModel::VisibleModel *> &getModelMap() const { return mModelsById; }
    const std::vector<ZylModel::VisibleModel *> &getModelsToDelete() const { return mModelsToDelete; }

    // The end of a model's step, delivered on the main thread by its proxy.
    virtual void postModelStep(ZylModel::VisibleModel *model);

protected:
    // Hooks for the application object: the run information of a model.
    virtual void addSupportForModel(ZylModel::VisibleModel *model);
    virtual void removeSupportForModel(ZylModel::VisibleModel *model);
    // The folder of the current lab, where model files are found.
    virtual jovTools::jovString getCurrentLabPath() const;

private:
    void detachModel(ZylModel::VisibleModel *model, const jovTools::jovString &id);

    std::map<jovTools::jovString, ZylModel::VisibleModel *> mModelsById;
    std::map<ZylModel::VisibleModel *, jovTools::jovString> mIdsByModel;
    std::map<ZylModel::VisibleModel *, ModelState> mModelStates;
    std::map<ZylModel::VisibleModel *, ModelSlotProxy *> mSlotProxies;
    ZylModel::VisibleModel *mDefaultModel = nullptr;
    std::vector<ZylModel::VisibleModel *> mModelsToDelete;
    std::set<jovTools::jovString> mRefusedIds;
    jovTools::jovString mIntendedDefaultId; // the model the lab's last load made its default
    std::unique_ptr<EngineModelData> mModelData;

    static ModelManager *sInstance;
};

} // namespace vornik
