#pragma once
// The signal bridge with the slots for widget signals as well: a change of
// focus (old and new widget) and a triggered menu action (its text becomes
// the event argument "Action").

#include "jovTools/events/jovSignalBroadcaster.h"

class QAction;
class QWidget;

namespace jovTools {

class jovQtEventBroadcaster : public jovSignalBroadcaster
{
    Q_OBJECT
public:
    jovQtEventBroadcaster();
    ~jovQtEventBroadcaster() override;

    QWidget *lastOldWidget = nullptr;
    QWidget *lastNewWidget = nullptr;
    QAction *lastAction = nullptr;
    jovString lastActionText;

    using jovSignalBroadcaster::onQtEvent;

public Q_SLOTS:
    void onQtEvent(QWidget *oldWidget, QWidget *newWidget);
    void onQtEvent(QAction *action);
};

} // namespace jovTools
