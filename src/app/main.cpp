// Entry point of the lab program and of the command-line tools.
#include "app/launcher/AppLauncher.h"
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "app/lab/LabLoading.h"
#include "data/TableDataFormatter.h"
#include "jovTools/calc/jovFunction.h"

int main(int argc, char **argv)
{
    // The layers are static libraries: subsystems that plug into seams are
    // installed here explicitly, before anything is built.
    jovTools::jovFunction::installFunctionMaker();
    vornik::DataHolderFunctionEvaluator::installInApplication();
    vornik::TableDataFormatter::installInApplication();
    vornik::installLabLoading();
    return vornik::AppLauncher::launchApp(argc, argv);
}
