#pragma once
// Loads a lab module and its experiment.

namespace vornik {

class ExperimentLoader
{
public:
    // True while a lab loads; the action manager holds every action performed meanwhile.
    static bool sLoadInProgress;
};

} // namespace vornik
