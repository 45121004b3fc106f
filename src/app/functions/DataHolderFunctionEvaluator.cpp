#include "app/functions/DataHolderFunctionEvaluator.h"

#include "app/functions/ActiveTabView.h"
#include "app/runtime/AppServices.h"
#include "app/functions/BoxArrowDiagramConnections.h"
#include "app/functions/CensusForClickedIndividual.h"
#include "app/functions/DataSetRendererSlope.h"
#include "app/functions/DataSetRendererValue.h"
#include "app/functions/EnvVarValue.h"
#include "app/functions/ImagePathForClickedIndividual.h"
#include "app/functions/JoinStrings.h"
#include "app/functions/LandscapeHasSelections.h"
#include "app/functions/NetworkIsAvailable.h"
#include "app/functions/SpeciesNameForClickedIndividual.h"
#include "app/functions/TextFile.h"
#include "app/functions/TraitValueForClickedIndividual.h"
#include "app/functions/ViewGeometry.h"
#include "jovTools/text/jovStringParser.h"

#include <QChar>

namespace vornik {

using jovTools::jovString;

namespace {

// ASCII letters and digits, and the Latin-1 letters and digits above them.
bool isLetterOrDigit(char byte)
{
    const QChar c = QChar::fromLatin1(byte);
    return c.isLetter() || c.isDigit();
}

} // namespace

DataHolderFunctionEvaluator::DataHolderFunctionEvaluator() : jovDataHolder(jovString(), jovString(), false)
{
    mFunctions["LandscapeHasSelections"] = new LandscapeHasSelections();
    mFunctions["ActiveTabView"] = new ActiveTabView();
    mFunctions["NetworkIsAvailable"] = new NetworkIsAvailable();
    mFunctions["ImagePathForClickedIndividual"] = new ImagePathForClickedIndividual();
    mFunctions["TraitValueForClickedIndividual"] = new TraitValueForClickedIndividual();
    mFunctions["SpeciesNameForClickedIndividual"] = new SpeciesNameForClickedIndividual();
    mFunctions["CensusForClickedIndividual"] = new CensusForClickedIndividual();
    mFunctions["DataSetRendererValue"] = new DataSetRendererValue();
    mFunctions["DataSetRendererSlope"] = new DataSetRendererSlope();
    mFunctions["EnvVarValue"] = new EnvVarValue();
    mFunctions["JoinStrings"] = new JoinStrings();
    mFunctions["TextFile"] = new TextFile();
    mFunctions["BoxArrowDiagramConnections"] = new BoxArrowDiagramConnections();
    mFunctions["ViewGeometry"] = new ViewGeometry();
}

DataHolderFunctionEvaluator::~DataHolderFunctionEvaluator()
{
    for (auto &entry : mFunctions)
        delete entry.second;
}

void DataHolderFunctionEvaluator::setData(jovString data)
{
    mExpression = data;
}

jovString DataHolderFunctionEvaluator::getData()
{
    // A copy: a function may evaluate other expressions meanwhile.
    const jovString expression = mExpression;
    jovString name;
    jovString argText;
    if (expression.Contains("{") && expression.Last() == '}') {
        name = expression.BeforeLast('{');
        argText = expression.BeforeLast('}').AfterFirst('{');
    }
    auto found = mFunctions.find(name);
    if (found == mFunctions.end())
        return jovString();

    if (!argText.IsEmpty() && !isLetterOrDigit(argText.GetChar(0)))
        argText = argText.Sub(1);

    DataHolderFunction::ArgMap args;
    for (const jovString &piece : jovTools::jovStringParser(argText, ',').toStringVector()) {
        const int equals = piece.Find('=');
        if (equals < 0)
            args[jovString()] = piece;
        else
            args[piece.Left(equals).ToLower()] = piece.Sub(equals + 1);
    }

    const jovString result = found->second->evaluate(args);
    const jovString holder = DataHolderFunction::getArgValue("dh", args);
    if (!holder.IsEmpty())
        jovTools::jovDataHolder::setDataHolderValue(holder, result, jovString());
    return result;
}

void DataHolderFunctionEvaluator::installInApplication()
{
    appServices().createDataHolderFunctionEvaluator = []() -> jovTools::jovDataHolder * {
        return new DataHolderFunctionEvaluator();
    };
}

namespace {
[[maybe_unused]] const bool sInstalled = (DataHolderFunctionEvaluator::installInApplication(), true);
} // namespace

} // namespace vornik
