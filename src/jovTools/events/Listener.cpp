#include "jovTools/events/Listener.h"

#include "jovTools/events/ActionText.h"
#include "jovTools/text/jovActionWords.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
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

namespace {

// One placeholder an action string may hold, and the value written for it.
struct Placeholder
{
    jovString text;
    const jovString *value;
    const jovString *argument; // the key of the event's argument it stands for
};

// The placeholders of the arguments, in the order they are tried at a place
// of the text: by key, then ValueForKey, VALUE_FOR_KEY, ARG_VALUE.
std::vector<Placeholder> placeholdersOf(const std::map<jovString, jovString> &written)
{
    std::vector<Placeholder> placeholders;
    for (const auto &entry : written) {
        placeholders.push_back({jovString("ValueForKey(") + entry.first + ")", &entry.second, &entry.first});
        placeholders.push_back({jovString("VALUE_FOR_KEY(") + entry.first + ")", &entry.second, &entry.first});
        placeholders.push_back({jovString("ARG_VALUE[") + entry.first + "]", &entry.second, &entry.first});
    }
    return placeholders;
}

// The text with each placeholder replaced by its value in one pass: what a
// value brings in is never read for placeholders again. `used`: the keys of
// the arguments put in.
jovString putValues(const jovString &text, const std::vector<Placeholder> &placeholders, bool *replaced = nullptr,
                    std::set<jovString> *used = nullptr)
{
    if (placeholders.empty())
        return text;
    const QByteArray &bytes = text.toByteArray();
    QByteArray out;
    int at = 0;
    while (at < bytes.size()) {
        const char c = bytes.at(at);
        const Placeholder *found = nullptr;
        if (c == 'V' || c == 'A') {
            for (const Placeholder &placeholder : placeholders) {
                const QByteArray &form = placeholder.text.toByteArray();
                if (bytes.size() - at >= form.size() && bytes.mid(at, form.size()) == form) {
                    found = &placeholder;
                    break;
                }
            }
        }
        if (!found) {
            out.append(c);
            ++at;
            continue;
        }
        out.append(found->value->toByteArray());
        at += found->text.Length();
        if (replaced)
            *replaced = true;
        if (used)
            used->insert(*found->argument);
    }
    return jovString(out);
}

bool sameArguments(const std::vector<actionwords::Argument> &a, const std::vector<actionwords::Argument> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].key == b[i].key) || !(a[i].value == b[i].value))
            return false;
    }
    return true;
}

// Words that only say how the text is read: a text written anew is read
// with a mark of its own.
bool isReadingWord(const jovString &key)
{
    return key == "usequotes" || key == "quotestring" || key == "replacechars";
}

// The arguments written anew, each value between a quote mark that none of
// them holds, so that each reads back exactly; empty when every mark tried
// is taken.
jovString writeQuoted(const std::vector<actionwords::Argument> &arguments)
{
    static const char kMarks[] = "~|^`#!@;,:$%'()/<>[]{}\x01\x02\x03\x04\x05\x06\x07\x08";
    char mark = 0;
    for (const char *candidate = kMarks; *candidate && !mark; ++candidate) {
        mark = *candidate;
        for (const actionwords::Argument &argument : arguments) {
            if (argument.key.Find(*candidate) >= 0 || argument.value.Find(*candidate) >= 0) {
                mark = 0;
                break;
            }
        }
    }
    if (!mark)
        return jovString();
    const jovString quote(QByteArray(1, mark));
    jovString text = jovString("quotestring=") + quote;
    for (const actionwords::Argument &argument : arguments) {
        if (argument.key.IsEmpty() || isReadingWord(argument.key))
            continue;
        text += jovString("*") + argument.key + "=" + quote + argument.value + quote;
    }
    return text;
}

} // namespace

struct Listener::ActionReading
{
    actionwords::Reading reading;
    bool holdsEvent = false; // it holds a "listenerevent" of its own
};

std::shared_ptr<const Listener::ActionReading> Listener::readAction(const jovString &action)
{
    auto read = std::make_shared<ActionReading>();
    read->reading = actionwords::read(action, true);
    for (const actionwords::Argument &argument : read->reading.arguments)
        read->holdsEvent = read->holdsEvent || argument.key == "listenerevent";
    return read;
}

void Listener::performListenerActions(const jovString &name, ListenerEventArgs args,
                                      const ListenerEventKeys &pageTextArgs)
{
    const jovString lowerName = name.ToLower();
    auto entry = mListenerActions.find(lowerName);
    if (entry == mListenerActions.end())
        return;
    // Copied: a performed action may reconfigure this listener, or delete it.
    const std::vector<jovString> actions = entry->second;
    const ActionPerformer perform = listenerActionPerformer();
    const bool pageScope = pageaccess::inPageScope();
    const jovString eventWord = vornik::ActionText::encode(lowerName);
    // Taken before any action runs, for the same reason.
    std::vector<std::shared_ptr<const ActionReading>> readings;
    readings.reserve(actions.size());
    for (const jovString &action : actions) {
        const auto known = mActionReadings.find(action);
        readings.push_back(known != mActionReadings.end() ? known->second : readAction(action));
    }
    for (size_t index = 0; index < actions.size(); ++index) {
        const jovString &action = actions[index];
        // Each value as it goes into the text: the lab's values written as
        // escape words, decoded again when the argument is read; a page's
        // value as a tag naming it in the action's own page's texts, which
        // reads it back as the page's text. Quotes keep a value's tags as
        // written, so where the text holds a double quote a page's value goes
        // in as a lab's value does, and the whole action is performed as the
        // page's.
        const bool quotesKeepTags = action.Find('"') >= 0;
        bool asThePages = false;
        std::shared_ptr<PageTextTable> pageTexts;
        std::map<jovString, jovString> written;
        // Each value as it goes into a key, which is read as it stands.
        std::map<jovString, jovString> writtenKeys;
        for (const auto &arg : args) {
            const jovString &key = arg.first;
            if (!action.Contains(jovString("ValueForKey(") + key + ")")
                && !action.Contains(jovString("VALUE_FOR_KEY(") + key + ")")
                && !action.Contains(jovString("ARG_VALUE[") + key + "]"))
                continue;
            // In a page's scope the action is the page's whatever it takes in.
            const bool pages = !pageScope && pageTextArgs.count(key) != 0;
            if (pages && !quotesKeepTags) {
                if (!pageTexts)
                    pageTexts = std::make_shared<PageTextTable>();
                written[key] = pageTexts->keep(arg.second);
            } else {
                written[key] = vornik::ActionText::encode(arg.second);
                asThePages = asThePages || pages;
            }
            writtenKeys[key] = vornik::ActionText::encodeKey(arg.second);
        }
        const std::vector<Placeholder> placeholders = placeholdersOf(written);
        const std::vector<Placeholder> keyPlaceholders = placeholdersOf(writtenKeys);
        const actionwords::Reading &reading = readings[index]->reading;
        // The keys the values go into. A key reads no tag: a page's value
        // goes into one as the lab's values do, and the whole action is
        // performed as the page's.
        std::vector<jovString> filledKeys;
        filledKeys.reserve(reading.arguments.size());
        {
            std::set<jovString> inKeys;
            for (const actionwords::Argument &argument : reading.arguments) {
                filledKeys.push_back(putValues(argument.key, keyPlaceholders, nullptr, &inKeys));
                filledKeys.back().TrimSurroundingWhitespace();
            }
            for (const jovString &key : inKeys)
                asThePages = asThePages || (!pageScope && pageTextArgs.count(key) != 0);
        }
        bool replaced = false;
        jovString text = putValues(action, placeholders, &replaced);

        // The text is read as the lab wrote it; put in, the values must leave
        // that reading as it is (a value holding the quote mark the text names
        // would end the lab's quotes, a value in a key is written as a key):
        // otherwise the arguments read are written anew with a mark of their own.
        const bool holdsEvent = readings[index]->holdsEvent;
        if (!replaced) {
            if (!holdsEvent)
                text += jovString("*listenerevent=") + eventWord;
        } else if (!reading.refusal.IsEmpty()) {
            text = vornik::ActionText::given(text).argUnlessHeld("listenerevent", lowerName).text();
        } else {
            std::vector<actionwords::Argument> expected;
            for (size_t at = 0; at < reading.arguments.size(); ++at) {
                const actionwords::Argument &argument = reading.arguments[at];
                actionwords::Argument filledArgument{filledKeys[at], putValues(argument.value, placeholders)};
                filledArgument.value.TrimSurroundingWhitespace();
                expected.push_back(filledArgument);
            }
            if (!holdsEvent) {
                text += jovString("*listenerevent=") + eventWord;
                expected.push_back({jovString("listenerevent"), eventWord});
            }
            const actionwords::Reading check = actionwords::read(text, true);
            if (!check.refusal.IsEmpty() || check.linkForm != reading.linkForm
                || !sameArguments(check.arguments, expected)) {
                const jovString quoted = writeQuoted(expected);
                // No mark is left to quote them with: the action is not performed.
                if (quoted.IsEmpty())
                    continue;
                text = quoted;
            }
        }
        if (!perform)
            continue;
        // The page's texts go with the text to the action made of it.
        const jovDataHolder::PageTextsHandover handover(text, pageTexts);
        if (asThePages) {
            const pageaccess::PageScope page;
            perform(text);
        } else {
            perform(text);
        }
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
    mActionReadings.clear();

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
                if (child->getName() != "Action")
                    continue;
                actions.push_back(child->getValue(false));
                if (!mActionReadings.count(actions.back()))
                    mActionReadings[actions.back()] = readAction(actions.back());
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
