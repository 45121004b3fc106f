#pragma once
// Where an action string came from. Recorded on every action, it travels with
// the action into queues and combo runs, so that what only the program itself
// may do is refused to pages wherever and whenever the action runs. It lives
// in the utility layer so that the view toolkit can keep it with the action
// text it performs later (KeptAction.h).

namespace vornik {

enum class ActionOrigin {
    Program,     // the program itself: loading, scenes, step clock, performers
    View,        // a button, menu, key or other control of the lab window
    Page,        // an HTML instruction page (links and the page bridge), every
                 // action one of its actions sets going (combo actions, scripts,
                 // listeners, fields it writes, queued and timed actions), and
                 // every action of what a page brought into being (its scripts,
                 // its access menus, the actions it gave to buttons and shelves,
                 // the windows and views of what it wrote), whoever starts it
    Script,      // a script or combo action
    Listener,    // an action configured on an event listener
    Model,       // the simulation model
    CommandLine  // the command-line tool "perform_actions"
};

} // namespace vornik
