/*
 * Gives each action origin a fixed lower-case word for messages; a value outside the listed cases
 * falls past the switch and reads as "program".
 */
#include "action/ActionOrigin.h"

namespace vornik {

const char *actionOriginName(ActionOrigin origin)
{
    switch (origin) {
    case ActionOrigin::Program: return "program";
    case ActionOrigin::View: return "view";
    case ActionOrigin::Page: return "page";
    case ActionOrigin::Script: return "script";
    case ActionOrigin::Listener: return "listener";
    case ActionOrigin::Model: return "model";
    case ActionOrigin::CommandLine: return "commandline";
    }
    return "program";
}

} // namespace vornik
