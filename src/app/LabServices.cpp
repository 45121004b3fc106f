/*
 * Hands every caller the same LabServices object, made on the first call.
 */
#include "app/LabServices.h"

namespace vornik {

LabServices &labServices()
{
    static LabServices services;
    return services;
}

} // namespace vornik
