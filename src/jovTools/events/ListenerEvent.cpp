/*
 * Keeps an event's name and arguments in one map, so the name is read by the same lookup as an
 * argument, and writing or removing its key changes the event's identity.
 */
#include "jovTools/events/ListenerEvent.h"

using jovTools::jovString;

static const char *const kEventIdKey = "eventid";

ListenerEvent::ListenerEvent(const jovString &name)
{
    mArgs[jovString(kEventIdKey)] = name;
}

jovString ListenerEvent::getEventId() const
{
    return getArgumentValueForKey(jovString(kEventIdKey));
}

jovString ListenerEvent::getArgumentValueForKey(const jovString &key) const
{
    auto it = mArgs.find(key);
    // An absent key and an empty value look alike here; hasArgument tells them apart.
    return it == mArgs.end() ? jovString() : it->second;
}

bool ListenerEvent::isEvent(const jovString &name) const
{
    return getEventId().ToLower() == name.ToLower();
}

void ListenerEvent::addArgs(const ListenerEventArgs &args)
{
    for (const auto &pair : args)
        mArgs[pair.first] = pair.second;
}

void ListenerEvent::setArgumentValueForKey(const jovString &key, const jovString &value)
{
    mArgs[key] = value;
}

bool ListenerEvent::hasArgument(const jovString &key) const
{
    return mArgs.find(key) != mArgs.end();
}

void ListenerEvent::removeArgument(const jovString &key)
{
    mArgs.erase(key);
    // The mark goes with the value, so a value set later under this key starts unmarked.
    mPageTextKeys.erase(key);
}

void ListenerEvent::markPageText(const ListenerEventKeys &keys)
{
    // Marks add up over calls, and a key may be marked before its argument exists.
    mPageTextKeys.insert(keys.begin(), keys.end());
}
