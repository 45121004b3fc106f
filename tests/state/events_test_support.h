/*
 * Keeps every event a listener hears, with its source, so a test can compare the sequence
 * afterwards. Each delivery goes into received first, then into the shared log, and reaches the
 * hook last, so a hook that inspects received already finds the current event there.
 */
#pragma once
// A listener that records what reaches it, for the event tests.
#include "JovStringPrinting.h"
#include "jovTools/events/Listener.h"

#include <functional>
#include <ostream>
#include <vector>

namespace jovTools {
// Readable failure messages for texts.
} // namespace jovTools

namespace eventstest {

struct Received
{
    ListenerEvent event;
    void *source;
};

class RecordingListener : public jovTools::Listener
{
public:
    explicit RecordingListener(const char *tag = "") : tag(tag) {}

    void listen(ListenerEvent event, void *source) override
    {
        received.push_back({event, source});
        if (log)
            log->push_back(tag);
        if (onListen)
            onListen(event);
    }

    std::vector<jovTools::jovString> names() const
    {
        std::vector<jovTools::jovString> out;
        for (const Received &r : received)
            out.push_back(r.event.getEventId());
        return out;
    }

    const char *tag;
    std::vector<Received> received;
    // Borrowed and optional: listeners pointing at one vector leave their tags in delivery order.
    std::vector<const char *> *log = nullptr;
    std::function<void(const ListenerEvent &)> onListen;
};

} // namespace eventstest
