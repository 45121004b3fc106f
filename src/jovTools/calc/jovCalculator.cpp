/*
 * Files each calculator in the registry during construction; the registry later deletes it, so
 * create calculators with new.
 */
#include "jovTools/calc/jovCalculator.h"

#include "jovTools/calc/jovCalculatorManager.h"
#include "jovTools/text/jovString.h"

namespace jovTools {

jovCalculator::jovCalculator(const jovString &name)
{
    jovCalculatorManager::registerCalculator(name, this);
}

jovCalculator::~jovCalculator() = default;

} // namespace jovTools
