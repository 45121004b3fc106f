/*
 * Keeps calculators by name in one registry that is created on demand and deletes what it holds.
 * Calculators enter through their own constructors, and doCalc makes sure the built-in ones exist
 * before it looks a name up.
 */
#include "jovTools/calc/jovCalculatorManager.h"

#include "jovTools/calc/jovCalculator.h"
#include "jovTools/calc/jovChiSquareCalculator_2var3obs.h"
#include "jovTools/calc/jovDivisionCalculator.h"
#include "jovTools/calc/jovFTestCalculator.h"
#include "jovTools/calc/jovMultiplicationCalculator.h"
#include "jovTools/calc/jovTTestCalculator.h"

namespace jovTools {

jovCalculatorManager *jovCalculatorManager::sManager = nullptr;

jovCalculatorManager::~jovCalculatorManager()
{
    for (auto &entry : mCalculators)
        delete entry.second;
    mCalculators.clear();
}

void jovCalculatorManager::initializeCalculators()
{
    if (!sManager)
        sManager = new jovCalculatorManager();
    // The flag is separate from the pointer because registering a calculator can create the
    // registry before the built-in ones have been made.
    if (sManager->mBuiltInsCreated)
        return;
    sManager->mBuiltInsCreated = true;
    // Each registers itself under its name.
    new jovChiSquareCalculator_2var3obs();
    // The pointers are not kept here, since the base constructor has already handed each object to
    // the registry.
    new jovTTestCalculator();
    new jovFTestCalculator();
    new jovMultiplicationCalculator();
    new jovDivisionCalculator();
}

void jovCalculatorManager::registerCalculator(const jovString &name, jovCalculator *calculator)
{
    if (!calculator)
        return;
    if (!sManager)
        sManager = new jovCalculatorManager();
    auto found = sManager->mCalculators.find(name);
    if (found != sManager->mCalculators.end()) {
        // Filing the same object again must stop here; otherwise the delete below would destroy
        // the calculator that stays in the map.
        if (found->second == calculator)
            return;
        delete found->second;
        found->second = calculator;
        return;
    }
    sManager->mCalculators[name] = calculator;
}

jovCalculator *jovCalculatorManager::getCalculator(const jovString &name)
{
    if (name.IsEmpty() || !sManager)
        return nullptr;
    auto found = sManager->mCalculators.find(name);
    return found == sManager->mCalculators.end() ? nullptr : found->second;
}

bool jovCalculatorManager::doCalc(const jovString &name)
{
    initializeCalculators();
    jovCalculator *calculator = getCalculator(name);
    return calculator ? calculator->doCalc() : false;
}

void jovCalculatorManager::releaseCalculators()
{
    delete sManager;
    // Clearing the pointer lets a later registration or doCalc start a fresh registry, built-in
    // calculators included.
    sManager = nullptr;
}

} // namespace jovTools
