#pragma once
// Shared by the view tests that need a running model: loads a model from its
// description and files it in a model registry as that id's active model.

#include "app/models/ModelManager.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/Model.h"

#include <gtest/gtest.h>

#include <vector>

namespace viewtest {

// The loaded model (the registry owns it), or null with a test failure
// naming the first load error.
inline ZylModel::Model *addLoadedModel(vornik::ModelManager &registry, const char *id,
                                       jovTools::jovXMLElement *description)
{
    auto *loaded = new ZylModel::Model();
    std::vector<jovTools::jovString> errors;
    if (!loaded->loadModel(description, &errors)) {
        ADD_FAILURE() << "the model does not load: "
                      << (errors.empty() ? std::string() : errors.front().toQString().toStdString());
        delete loaded;
        return nullptr;
    }
    registry.addModel(id, loaded, true);
    return loaded;
}

} // namespace viewtest
