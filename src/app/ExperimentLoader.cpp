/*
 * Gives the shared load flag its storage, with no load in progress at the start.
 */
#include "ExperimentLoader.h"

namespace vornik {

bool ExperimentLoader::sLoadInProgress = false;

} // namespace vornik
