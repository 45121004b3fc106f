#pragma once
// A toolkit timer whose expiry reaches listeners as a named event (for
// "ALL_MODELS", no arguments, to the subscribed listeners only).

#include "jovTools/events/Listener.h"
#include "jovTools/events/jovSignalBroadcaster.h"
#include "jovTools/text/jovString.h"

#include <QTimer>

namespace jovTools {

class jovTimer : public Listener
{
public:
    // A stopped timer, nothing connected.
    jovTimer();
    // Subscribes the timer itself under "timeout", then the listener under the
    // name; the name given last is the one every subscriber receives.
    jovTimer(Listener *listener, const jovString &name);
    ~jovTimer() override;

    // Subscribes the listener and makes the lower-cased name the event name.
    void connectToListener(Listener *listener, const jovString &name);

    // Calls onTimerExpired for the event "timeout"; ignores the rest.
    void listen(ListenerEvent event, void *source) override;
    // Hook for subclasses; does nothing here.
    virtual void onTimerExpired();

    void setInterval(int ms);
    // ms > 0 becomes the interval, otherwise the interval stays.
    void start(int ms, bool singleShot);
    void stop();
    bool isRunning() const;

    QTimer qtTimer;
    jovSignalBroadcaster eventBroadcaster;

private:
    bool mConnected = false;
};

} // namespace jovTools
