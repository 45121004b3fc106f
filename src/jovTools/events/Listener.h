#pragma once
// Receiver of named events. A listener registers for event names with one
// model (shared by all its names); a broadcast reaches every listener
// registered for its name whose model matches. A listener configured from XML
// also carries action strings per event name, performed when the event arrives
// with the event's arguments substituted into them.

#include "jovTools/events/ListenerEvent.h"
#include "jovTools/text/jovString.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace jovTools {

class jovXMLElement;
class Listener;

// Registry of listeners by lower-cased event name, in registration order.
using ListenerRegistry = std::map<jovString, std::vector<Listener *>>;

class Listener
{
public:
    // Model "ALL_MODELS", then configured from the element (which may be null).
    explicit Listener(jovXMLElement *element = nullptr);
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;
    // Unregisters the listener from every name it registered for.
    virtual ~Listener();

    // The subclass's reaction; source is the broadcaster that delivers the event.
    virtual void listen(ListenerEvent event, void *source) = 0;
    // Hook for subclasses; does nothing here.
    virtual void enableListener(bool enable);

    // Reads a "Listener" element (or the "Listener" child of the element):
    // "ListenerModel" and any number of "ListenerEvent" entries.
    void configureListenerWithXML(jovXMLElement *element);

    void registerAsListener(const jovString &name, const jovString &model);
    static void registerListener(const jovString &name, Listener *listener, const jovString &model);
    // Removes the listener from the given name, or from every name it
    // registered for when the name is empty.
    static void unregisterListener(Listener *listener, const jovString &name);

    // Performs the action strings kept for the event name, with the
    // argument placeholders replaced by the values of args, in keys as in
    // values. Each value stays within the one key or argument value its
    // placeholder stands in, as the action string is read (with the quote
    // mark it names), and never forms another placeholder; in a key, what
    // would end the key or its word is written as an escape word
    // (ActionText::encodeKey). The values of `pageTextArgs` hold a page's text:
    // they go in as tags that read them back as the page's, kept in the
    // action's own table (PageTextTable), handed over with the text to the
    // performer (jovDataHolder::PageTextsHandover), so what the
    // action makes of them is the page's (into a text with double quotes,
    // which keep tags as written, they go in as values and the action is
    // performed as the page's, as every action is while a page's scope is
    // open; so is an action that takes one in as a key, which reads no tag).
    void performListenerActions(const jovString &name, ListenerEventArgs args,
                                const ListenerEventKeys &pageTextArgs = ListenerEventKeys());

    const jovString &getListenerModel() const { return mModel; }
    const std::vector<jovString> &getRegisteredEventNames() const { return mRegisteredNames; }
    // The action strings kept for a (lower-cased) event name; empty when none.
    std::vector<jovString> getListenerActions(const jovString &name) const;

    // The process-wide registry from lower-cased event name to listeners.
    static ListenerRegistry &eventListenersMap();
    // The listeners registered for a name (lower-cased here), in order.
    static std::vector<Listener *> getListenersForEvent(const jovString &name);

    // Delivery guard: true while the listener object exists. A listener
    // destroyed during a delivery pass is skipped by the rest of the pass.
    static bool isListenerAlive(const Listener *listener, quint64 serial);
    // The serial of the listener object at that address, 0 when none exists.
    static quint64 liveSerial(const Listener *listener);
    quint64 getListenerSerial() const { return mSerial; }

    // Seam to the action manager: listener actions are handed to this
    // performer (the action text alone: no model, no character replacement).
    // The application installs the action manager's entry at start-up; until
    // then listener actions are dropped.
    using ActionPerformer = std::function<void(const jovString &actionText)>;
    static void setActionPerformer(ActionPerformer performer);

protected:
    // What performs this listener's action strings, asked once per event
    // before any of them runs: the performer installed above. A listener
    // that came from outside the program gives one that performs them as a
    // page's.
    virtual ActionPerformer listenerActionPerformer() const;

    // Lower-cased event name to the action strings performed on it.
    std::map<jovString, std::vector<jovString>> mListenerActions;

private:
    // How an action string reads as the lab wrote it.
    struct ActionReading;
    static std::shared_ptr<const ActionReading> readAction(const jovString &action);

    // The readings of the action strings configured from XML, read once
    // there; any other action string is read at each event.
    std::map<jovString, std::shared_ptr<const ActionReading>> mActionReadings;
    std::vector<jovString> mRegisteredNames;
    jovString mModel;
    quint64 mSerial;
};

} // namespace jovTools
