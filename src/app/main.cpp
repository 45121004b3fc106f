// Entry point of the lab program and of the command-line tools.
#include "app/AppLauncher.h"
#include "app/DataHolderFunctionEvaluator.h"
#include "app/LabLoading.h"
#include "data/TableDataFormatter.h"
#include "jovTools/calc/jovFunction.h"
#include "jovTools/ui/jovPrompt.h"
#include "model/core/EngineAlert.h"
#include "model/core/EngineRegistration.h"

int main(int argc, char **argv)
{
    // The layers are static libraries: subsystems that plug into seams are
    // installed here explicitly, before anything is built.
    jovTools::jovFunction::installFunctionMaker();
    ZylModel::registerEngine();
    ZylModel::setEngineAlertHandler(&jovTools::jovPrompt::alert);
    vornik::DataHolderFunctionEvaluator::installInApplication();
    vornik::TableDataFormatter::installInApplication();
    vornik::installLabLoading();
    return vornik::AppLauncher::launchApp(argc, argv);
}
