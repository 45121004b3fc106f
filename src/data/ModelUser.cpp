/*
 * Binds an object to a model and keeps that binding current. A binding made through the registry
 * remembers the directory generation it was made at; getModel() compares that with the present one
 * and calls followId() on a difference. A binding to a model passed in directly skips this check.
 */
#include "data/ModelUser.h"

#include "data/ModelDirectory.h"
#include "model/core/VisibleModel.h"
#include "jovTools/xml/jovXMLElement.h"

namespace vornik {

namespace {

ZylModel::VisibleModel *registryModel(const jovTools::jovString &id)
{
    return ModelDirectory::find(id);
}

} // namespace

ModelUser::ModelUser(ZylModel::VisibleModel *model)
{
    if (model)
        setModel(model);
    else
        setModel(jovTools::jovString());
}

ModelUser::~ModelUser() = default;

void ModelUser::setModel(const jovTools::jovString &id)
{
    mModelId = id;
    mModel = registryModel(id);
    // An id that finds no model is not followed, so getModel() stays null until the user is bound
    // again.
    mFollowsId = mModel != nullptr;
    mSeenGeneration = ModelDirectory::generation();
}

void ModelUser::setModel(ZylModel::VisibleModel *model)
{
    mModel = model;
    mModelId = model ? model->getModelName() : jovTools::jovString("NULL_MODEL");
    mFollowsId = false;
}

void ModelUser::bindFound(ZylModel::VisibleModel *model)
{
    // This call switches following off and stores the model's own name as the id, so following is
    // switched on after it and later lookups use that name.
    setModel(model);
    mFollowsId = model != nullptr;
    mSeenGeneration = ModelDirectory::generation();
}

void ModelUser::followId() const
{
    // Recorded even if the lookup below finds nothing, so the registry is searched once per change
    // and not on every getModel().
    mSeenGeneration = ModelDirectory::generation();
    // A model taken out with none in its place leaves the binding as it was.
    if (ZylModel::VisibleModel *now = registryModel(mModelId))
        mModel = now;
}

jovTools::jovString ModelUser::modelIdOf(const jovTools::jovXMLElement *element)
{
    if (!element)
        return jovTools::jovString();
    return element->getFirstChild("ModelId", "", "", false, false) ? element->getChildValue("ModelId")
                                                                     : element->getChildValue("Model");
}

void ModelUser::configureWithXML(jovTools::jovXMLElement *element)
{
    bindFound(registryModel(modelIdOf(element)));
}

int ModelUser::getModelTimestep() const
{
    ZylModel::VisibleModel *model = getModel();
    return model ? model->getGlobalTimestep() : -1;
}

} // namespace vornik
