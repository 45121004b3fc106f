#pragma once
// Mix-in of every element bound to one model by its id.

#include "jovTools/text/jovString.h"

namespace jovTools {
class jovXMLElement;
}
namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class ModelUser
{
public:
    explicit ModelUser(ZylModel::VisibleModel *model = nullptr);
    virtual ~ModelUser();

    // Stores the id and binds to the registry's model of that id (null when unknown).
    void setModel(const jovTools::jovString &id);
    // Binds to the model and stores its name, or "NULL_MODEL" for null.
    void setModel(ZylModel::VisibleModel *model);
    void configureWithXML(jovTools::jovXMLElement *element);
    // The model id a description names: its ModelId, else its Model.
    static jovTools::jovString modelIdOf(const jovTools::jovXMLElement *element);

    ZylModel::VisibleModel *getModel() const { return mModel; }
    const jovTools::jovString &getModelId() const { return mModelId; }
    // The bound model's global timestep, -1 when unbound or without a run.
    int getModelTimestep() const;

private:
    ZylModel::VisibleModel *mModel = nullptr;
    jovTools::jovString mModelId;
};

} // namespace vornik
