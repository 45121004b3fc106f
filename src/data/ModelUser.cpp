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
}

void ModelUser::setModel(ZylModel::VisibleModel *model)
{
    mModel = model;
    mModelId = model ? model->getModelName() : jovTools::jovString("NULL_MODEL");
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
    setModel(registryModel(modelIdOf(element)));
}

int ModelUser::getModelTimestep() const
{
    return mModel ? mModel->getGlobalTimestep() : -1;
}

} // namespace vornik
