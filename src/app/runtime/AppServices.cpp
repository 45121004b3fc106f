/*
 * Keeps the one shared AppServices object, built on first use.
 */
#include "app/runtime/AppServices.h"

namespace vornik {

AppServices &appServices()
{
    static AppServices services;
    return services;
}

} // namespace vornik
