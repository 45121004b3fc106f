/*
 * Passes each expiry of a Qt timer through an owned signal broadcaster, which hands it to the
 * subscribed listeners under one shared name. The timer can subscribe itself as well, and then its
 * own listen turns "timeout" into a call of the expiry hook.
 */
#include "jovTools/events/jovTimer.h"

namespace jovTools {

jovTimer::jovTimer() : Listener(nullptr)
{
    qtTimer.setInterval(0);
    qtTimer.setSingleShot(false);
}

jovTimer::jovTimer(Listener *listener, const jovString &name) : jovTimer()
{
    connectToListener(this, jovString("timeout"));
    connectToListener(listener, name);
}

jovTimer::~jovTimer()
{
    qtTimer.stop();
}

void jovTimer::connectToListener(Listener *listener, const jovString &name)
{
    // Qt calls a slot once per connection, so connecting again for a second listener would
    // broadcast every expiry twice.
    if (!mConnected) {
        QObject::connect(&qtTimer, &QTimer::timeout, &eventBroadcaster,
                         QOverload<>::of(&jovSignalBroadcaster::onQtEvent));
        mConnected = true;
    }
    eventBroadcaster.connectQtEventToListener(listener, name);
}

void jovTimer::listen(ListenerEvent event, void *)
{
    if (event.isEvent(jovString("timeout")))
        onTimerExpired();
}

void jovTimer::onTimerExpired()
{
}

void jovTimer::setInterval(int ms)
{
    qtTimer.setInterval(ms);
}

void jovTimer::start(int ms, bool singleShot)
{
    // With ms 0 or less the earlier interval holds, which is 0 after construction.
    if (ms > 0)
        qtTimer.setInterval(ms);
    qtTimer.setSingleShot(singleShot);
    qtTimer.start();
}

void jovTimer::stop()
{
    qtTimer.stop();
}

bool jovTimer::isRunning() const
{
    return qtTimer.isActive();
}

} // namespace jovTools
