#pragma once
// The registry of named calculators run by the "docalc" command. It owns the
// calculators; the application releases it when it quits. Main thread only.

#include "jovTools/text/jovString.h"

#include <map>

namespace jovTools {

class jovCalculator;

class jovCalculatorManager
{
public:
    // On the first call: creates the registry and the built-in calculators.
    static void initializeCalculators();
    // Files the calculator under the name, deleting one already filed there.
    static void registerCalculator(const jovString &name, jovCalculator *calculator);
    // Null for an empty name, before the registry exists, or when none is filed.
    static jovCalculator *getCalculator(const jovString &name);
    // Runs the named calculator; false when there is none or it wrote nothing.
    static bool doCalc(const jovString &name);
    // Deletes the registry and every calculator in it.
    static void releaseCalculators();

    ~jovCalculatorManager();

private:
    jovCalculatorManager() = default;
    jovCalculatorManager(const jovCalculatorManager &) = delete;
    jovCalculatorManager &operator=(const jovCalculatorManager &) = delete;

    static jovCalculatorManager *sManager;

    std::map<jovString, jovCalculator *> mCalculators;
    bool mBuiltInsCreated = false;
};

} // namespace jovTools
