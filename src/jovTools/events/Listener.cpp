#include "jovTools/events/Listener.h"

#include "jovTools/events/ActionText.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace jovTools {

namespace {

// Listener objects that exist, each with the serial it was given, so that a
// delivery pass can tell a listener destroyed meanwhile (or a new object at
// the same address) from the one it copied. Listeners may be built on worker
// threads, hence the lock.
struct LiveListeners
{
    std::mutex lock;
    std::unordered_map<const Listener *, quint64> serials;
};

LiveListeners &liveListeners()
{
    // Never destroyed: listeners that are themselves static objects may be
    // destroyed after any other static object.
    static LiveListeners *live = new LiveListeners;
    return *live;
}

std::atomic<quint64> sNextSerial{1};

Listener::ActionPerformer &actionPerformer()
{
    static Listener::ActionPerformer *performer = new Listener::ActionPerformer;
    return *performer;
}

const char *const kListenerAllModels = "ALL_MODELS";

} // namespace

ListenerRegistry &Listener::eventListenersMap()
{
    // Never destroyed, for the same reason as the live table.
    static ListenerRegistry *registry = new ListenerRegistry;
    return *registry;
}

Listener::Listener(jovXMLElement *element)
    : mModel(kListenerAllModels), mSerial(sNextSerial++)
{
    {
        LiveListeners &live = liveListeners();
        std::lock_guard<std::mutex> guard(live.lock);
        live.serials[this] = mSerial;
    }
    configureListenerWithXML(element);
}

Listener::~Listener()
{
    unregisterListener(this, jovString());
    LiveListeners &live = liveListeners();
    std::lock_guard<std::mutex> guard(live.lock);
    live.serials.erase(this);
}

void Listener::enableListener(bool)
{
}

bool Listener::isListenerAlive(const Listener *listener, quint64 serial)
{
    LiveListeners &live = liveListeners();
    std::lock_guard<std::mutex> guard(live.lock);
    auto it = live.serials.find(listener);
    return it != live.serials.end() && it->second == serial;
}

quint64 Listener::liveSerial(const Listener *listener)
{
    LiveListeners &live = liveListeners();
    std::lock_guard<std::mutex> guard(live.lock);
    auto it = live.serials.find(listener);
    return it == live.serials.end() ? 0 : it->second;
}

void Listener::setActionPerformer(ActionPerformer performer)
{
    actionPerformer() = std::move(performer);
}

void Listener::registerAsListener(const jovString &name, const jovString &model)
{
    registerListener(name, this, model);
}

void Listener::registerListener(const jovString &name, Listener *listener, const jovString &model)
{
    if (!listener)
        return;
    const jovString lowerName = name.ToLower();
    listener->mModel = model;
    if (lowerName.IsEmpty())
        return;
    std::vector<Listener *> &list = eventListenersMap()[lowerName];
    if (std::find(list.begin(), list.end(), listener) != list.end())
        return;
    list.push_back(listener);
    listener->mRegisteredNames.push_back(lowerName);
}

void Listener::unregisterListener(Listener *listener, const jovString &name)
{
    if (!listener)
        return;
    const jovString lowerName = name.ToLower();
    ListenerRegistry &registry = eventListenersMap();
    for (const jovString &registered : listener->mRegisteredNames) {
        if (!lowerName.IsEmpty() && registered != lowerName)
            continue;
        auto entry = registry.find(registered);
        if (entry == registry.end())
            continue;
        std::vector<Listener *> &list = entry->second;
        auto it = std::find(list.begin(), list.end(), listener);
        if (it != list.end())
            list.erase(it);
        if (list.empty())
            registry.erase(entry);
    }
}

std::vector<Listener *> Listener::getListenersForEvent(const jovString &name)
{
    ListenerRegistry &registry = eventListenersMap();
    auto it = registry.find(name.ToLower());
    return it == registry.end() ? std::vector<Listener *>() : it->second;
}

std::vector<jovString> Listener::getListenerActions(const jovString &name) const
{
    auto it = mListenerActions.find(name.ToLower());
    return it == mListenerActions.end() ? std::vector<jovString>() : it->second;
}

Listener::ActionPerformer Listener::listenerActionPerformer() const
{
    return actionPerformer();
}

void Listener::performListenerActions(const jovString &name, ListenerEventArgs args)
{
    const jovString lowerName = name.ToLower();
    auto entry = mListenerActions.find(lowerName);
    if (entry == mListenerActions.end())
        return;
    // Copied: a performed action may reconfigure this listener, or delete it.
    const std::vector<jovString> actions = entry->second;
    const ActionPerformer perform = listenerActionPerformer();
    for (const jovString &action : actions) {
        jovString text = vornik::ActionText::given(action).argUnlessHeld("listenerevent", lowerName);
        for (const auto &arg : args) {
            // An event value must stay one argument value, whatever it holds:
            // it is written as escape words, decoded again when read.
            const jovString value = vornik::ActionText::encode(arg.second);
            text.Replace(jovString("ValueForKey(") + arg.first + ")", value);
            text.Replace(jovString("VALUE_FOR_KEY(") + arg.first + ")", value);
            text.Replace(jovString("ARG_VALUE[") + arg.first + "]", value);
        }
        if (perform)
            perform(text);
    }
}

void Listener::configureListenerWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovXMLElement *listenerElement = element;
    if (element->getName() != "Listener") {
        jovXMLElement *child = element->getFirstChild("Listener", "", "", false, false);
        if (child)
            listenerElement = child;
    }

    mListenerActions.clear();

    jovString model(kListenerAllModels);
    if (jovXMLElement *modelElement = listenerElement->getFirstChild("ListenerModel", "", "", false, false))
        model = modelElement->getValue(false);

    for (jovXMLElement *eventElement : listenerElement->getAllChildren()) {
        if (eventElement->getName() != "ListenerEvent")
            continue;
        jovString name;
        std::vector<jovString> actions;
        if (jovXMLElement *nameElement = eventElement->getFirstChild("EventName", "", "", false, false)) {
            name = nameElement->getValue(false);
            for (jovXMLElement *child : eventElement->getAllChildren()) {
                if (child->getName() == "Action")
                    actions.push_back(child->getValue(false));
            }
        } else {
            name = eventElement->getValue(false);
        }
        name = name.ToLower();
        registerListener(name, this, model);
        mListenerActions[name] = actions;
    }
}

} // namespace jovTools
