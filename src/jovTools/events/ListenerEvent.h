#pragma once
// One named event as a listener receives it: a map from argument name to
// value. The argument "eventid" holds the event name; every other entry is an
// argument of the event.

#include "jovTools/text/jovString.h"

#include <map>
#include <set>

// Arguments of an event, ordered by the byte order of their names.
using ListenerEventArgs = std::map<jovTools::jovString, jovTools::jovString>;
// The names of the arguments whose values hold a page's text.
using ListenerEventKeys = std::set<jovTools::jovString>;

class ListenerEvent
{
public:
    // The map holds only "eventid" with the name as given (not lower-cased).
    explicit ListenerEvent(const jovTools::jovString &name = jovTools::jovString());

    jovTools::jovString getEventId() const;

    // The argument's value; empty when absent. The key is matched exactly.
    jovTools::jovString getArgumentValueForKey(const jovTools::jovString &key) const;

    // True when the event name equals the given name, both lower-cased.
    bool isEvent(const jovTools::jovString &name) const;

    // Copies every pair of the map into the event, replacing entries of the
    // same name.
    void addArgs(const ListenerEventArgs &args);

    void setArgumentValueForKey(const jovTools::jovString &key, const jovTools::jovString &value);
    bool hasArgument(const jovTools::jovString &key) const;
    void removeArgument(const jovTools::jovString &key);
    const ListenerEventArgs &getArgs() const { return mArgs; }

    // Arguments whose values hold a page's text: they stay the page's in
    // the listeners' actions (see Listener::performListenerActions).
    void markPageText(const ListenerEventKeys &keys);
    bool isPageText(const jovTools::jovString &key) const { return mPageTextKeys.count(key) != 0; }
    const ListenerEventKeys &getPageTextKeys() const { return mPageTextKeys; }

    // An event kept before delivery (BroadcastCollector) whose name is the
    // event's name whole (Broadcaster::broadcastWholeName): its "::" give no
    // arguments when it is delivered.
    void setNameWhole(bool whole) { mNameWhole = whole; }
    bool isNameWhole() const { return mNameWhole; }

private:
    ListenerEventArgs mArgs;
    ListenerEventKeys mPageTextKeys;
    bool mNameWhole = false;
};
