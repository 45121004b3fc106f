#pragma once
// The simulation model object: loaded from a model file, stepped, reset.

#include "model/core/ConstructableModel.h"

#include <vector>

namespace ZylModel {

class Model : public ConstructableModel
{
public:
    Model();
    ~Model() override;

    // The experiment folder, where the model looks for its lab files.
    void setExpDir(const jovTools::jovString &dir) { mExpDir = dir; }
    const jovTools::jovString &getExpDir() const { return mExpDir; }

    // Reads the model file; false with a message appended when it cannot be read.
    bool loadModel(const jovTools::jovString &path, std::vector<jovTools::jovString> *errors) override;
    using ConstructableModel::loadModel;

private:
    jovTools::jovString mExpDir;
};

} // namespace ZylModel
