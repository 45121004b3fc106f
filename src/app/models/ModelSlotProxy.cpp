/*
 * Passes the wrapped model to the model manager's post-step handling when its slot runs, if a
 * manager exists, and deletes only the watcher.
 */
#include "app/models/ModelSlotProxy.h"

#include "app/models/ModelManager.h"

namespace vornik {

ModelSlotProxy::ModelSlotProxy(ZylModel::VisibleModel *model)
    : QObject(nullptr), mWatcher(new QFutureWatcher<ZylModel::VisibleModel *>()), mModel(model)
{
}

ModelSlotProxy::~ModelSlotProxy()
{
    delete mWatcher;
}

void ModelSlotProxy::onModelStepFinished()
{
    if (ModelManager *registry = ModelManager::instance())
        registry->postModelStep(mModel);
}

} // namespace vornik
