// Entry point of the lab program and of the command-line tools.
#include "app/AppLauncher.h"

int main(int argc, char **argv)
{
    return vornik::AppLauncher::launchApp(argc, argv);
}
