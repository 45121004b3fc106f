#pragma once
// Mix-in of every element bound to one model by its id. A model found in the
// registry by id is followed by that id: when another model takes its place
// under the id (a model file loaded into it), the user is bound to the new
// one. A model given as such stays bound as it is.

#include "data/ModelDirectory.h"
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

    // Stores the id and binds to the registry's model of that id (null when
    // unknown), following the id.
    void setModel(const jovTools::jovString &id);
    // Binds to the model and stores its name, or "NULL_MODEL" for null.
    void setModel(ZylModel::VisibleModel *model);
    // Binds to the registry's model of the description's id, following the
    // id; unbound with "NULL_MODEL" when there is none.
    void configureWithXML(jovTools::jovXMLElement *element);
    // The model id a description names: its ModelId, else its Model.
    static jovTools::jovString modelIdOf(const jovTools::jovXMLElement *element);

    // The bound model: the one now registered under the id when the bound
    // one was replaced there.
    ZylModel::VisibleModel *getModel() const
    {
        if (mFollowsId && mSeenGeneration != ModelDirectory::generation())
            followId();
        return mModel;
    }
    const jovTools::jovString &getModelId() const { return mModelId; }
    // The bound model's global timestep, -1 when unbound or without a run.
    int getModelTimestep() const;

private:
    void bindFound(ZylModel::VisibleModel *model);
    void followId() const;

    mutable ZylModel::VisibleModel *mModel = nullptr;
    jovTools::jovString mModelId;
    // Found in the registry by id: looked up again when the registry changed.
    bool mFollowsId = false;
    mutable unsigned mSeenGeneration = 0;
};

} // namespace vornik
