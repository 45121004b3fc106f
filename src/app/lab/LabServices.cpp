/*
 * Owns the one process-wide service table, built on first use.
 */
#include "app/lab/LabServices.h"

namespace vornik {

LabServices &labServices()
{
    static LabServices services;
    return services;
}

} // namespace vornik
