#pragma once
// Where an action string came from. Recorded on every action so that the page
// bridge can later refuse to pages what only the program itself may do.

namespace vornik {

enum class ActionOrigin {
    Program,     // the program itself: loading, scenes, step clock, performers
    View,        // a button, menu, key or other control of the lab window
    Page,        // an HTML instruction page (links and the page bridge), and every
                 // action one of its actions sets going (combo actions, scripts,
                 // listeners, fields it writes, queued and timed actions)
    Script,      // a script or combo action
    Listener,    // an action configured on an event listener
    Model,       // the simulation model
    CommandLine  // the command-line tool "perform_actions"
};

const char *actionOriginName(ActionOrigin origin);

} // namespace vornik
