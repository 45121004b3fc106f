#pragma once
// Computed data holders. The application object installs one evaluator as
// jovDataHolder::sDataHolderFunctionEvaluator; an id of the form
// Name{argument=value,...} in the empty group is then handed to it with
// setData and its value read with getData. The argument "dh" also stores the
// result in the data holder of that id.

#include "jovTools/values/jovDataHolder.h"
#include "jovTools/text/jovString.h"

#include <map>

namespace vornik {

class DataHolderFunction;

class DataHolderFunctionEvaluator : public jovTools::jovDataHolder
{
public:
    DataHolderFunctionEvaluator();
    ~DataHolderFunctionEvaluator() override;

    DataHolderFunctionEvaluator(const DataHolderFunctionEvaluator &) = delete;
    DataHolderFunctionEvaluator &operator=(const DataHolderFunctionEvaluator &) = delete;

    // Evaluates the stored expression; empty for an unknown function.
    jovTools::jovString getData() override;
    // Stores the expression.
    void setData(jovTools::jovString data) override;

    const std::map<jovTools::jovString, DataHolderFunction *> &getFunctions() const { return mFunctions; }

    // Tells the application object to make its evaluator from this class.
    // Runs by itself before main when this code is linked in; calling it
    // again does no harm.
    static void installInApplication();

private:
    jovTools::jovString mExpression;
    std::map<jovTools::jovString, DataHolderFunction *> mFunctions;
};

} // namespace vornik
