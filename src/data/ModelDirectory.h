#pragma once
// How the data layer finds a model by its id: the model registry of the
// application derives from it and is the one directory while it exists.
// Without a registry no model is found.

#include "jovTools/text/jovString.h"

namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class ModelDirectory
{
public:
    // The model registered under the id (the default model for the empty id),
    // or null.
    virtual ZylModel::VisibleModel *getModel(const jovTools::jovString &id) const = 0;

    // The current directory, null when there is none.
    static ModelDirectory *instance();
    // The model under the id in the current directory, null without one.
    static ZylModel::VisibleModel *find(const jovTools::jovString &id);
    // Changes whenever a model is registered or taken out, so that holders
    // of a model found by id can tell when to look it up again.
    static unsigned generation() { return sGeneration; }

protected:
    // The newest directory becomes the current one until it is destroyed.
    ModelDirectory();
    virtual ~ModelDirectory();

    ModelDirectory(const ModelDirectory &) = delete;
    ModelDirectory &operator=(const ModelDirectory &) = delete;

    // Called by the directory when the models under its ids change.
    static void noteModelsChanged() { ++sGeneration; }

private:
    static ModelDirectory *sCurrent;
    static unsigned sGeneration;
};

} // namespace vornik
