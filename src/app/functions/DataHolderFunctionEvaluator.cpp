#include "app/functions/DataHolderFunctionEvaluator.h"

#include "app/functions/DataHolderFunction.h"
#include "app/runtime/AppServices.h"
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
    for (const auto &entry : DataHolderFunctions::list()) {
        if (entry.second)
            mFunctions[entry.first] = entry.second();
    }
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

    // What the function made of a page's text (a holder a page wrote, a
    // file a page could have written) is the page's text in the holder too.
    const jovTools::jovDataHolder::PageTextWatch watch;
    const jovString result = found->second->evaluate(args);
    const jovString holder = DataHolderFunction::getArgValue("dh", args);
    if (!holder.IsEmpty())
        jovTools::jovDataHolder::setValueTakenIn(holder, result, jovString(), watch.tookIn());
    return result;
}

void DataHolderFunctionEvaluator::installInApplication()
{
    appServices().createDataHolderFunctionEvaluator = []() -> jovTools::jovDataHolder * {
        return new DataHolderFunctionEvaluator();
    };
}

namespace {
[[maybe_unused]] const bool sEvaluatorInstalled = (DataHolderFunctionEvaluator::installInApplication(), true);
} // namespace

} // namespace vornik
