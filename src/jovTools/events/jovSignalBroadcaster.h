#pragma once
// Bridge from toolkit signals to named events: connect a signal to one of the
// onQtEvent slots and each time it fires the bridge broadcasts its one event
// name (for "ALL_MODELS") to its subscribers, with the signal's argument as an
// event argument. Listeners receive the bridge as the source and may read the
// last values below. This part needs no widgets; jovQtEventBroadcaster adds
// the slots for widget and menu-action signals.

#include "jovTools/events/Broadcaster.h"
#include "jovTools/text/jovString.h"

#include <QObject>

namespace jovTools {

class Listener;

class jovSignalBroadcaster : public QObject, public Broadcaster
{
    Q_OBJECT
public:
    jovSignalBroadcaster();
    ~jovSignalBroadcaster() override;

    // Subscribes the listener and makes the lower-cased name the event name
    // of the bridge (replacing the previous one). Connects nothing.
    void connectQtEventToListener(Listener *listener, const jovString &name);

    int lastInt = 0;
    bool lastBool = false;
    QObject *lastObject = nullptr;
    jovString eventName;

public Q_SLOTS:
    void onQtEvent();
    void onQtEvent(int value);
    void onQtEvent(bool value);
    void onQtEvent(QObject *object);
};

} // namespace jovTools
