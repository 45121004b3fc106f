/*
 * Passes each event delivery through one guard, so an exception from a handler is reported here
 * instead of unwinding into the toolkit's event loop.
 */
#include "app/runtime/VornikGuiApp.h"

#include <QEvent>
#include <QMetaEnum>
#include <QtDebug>

namespace vornik {

namespace {

QByteArray eventTypeName(QEvent *event)
{
    if (!event)
        return QByteArray("(none)");
    const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    const char *name = types.valueToKey(event->type());
    // A value without an enum key gives null, so a custom event type 1001 is logged as "1001".
    return name ? QByteArray(name) : QByteArray::number(int(event->type()));
}

} // namespace

VornikGuiApp::VornikGuiApp(int &argc, char **argv) : QApplication(argc, argv) {}

VornikGuiApp::~VornikGuiApp() = default;

bool VornikGuiApp::notify(QObject *receiver, QEvent *event)
{
    // The qualified call reaches the base delivery; an unqualified one would recurse into this
    // override.
    return deliverGuarded(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

bool VornikGuiApp::deliverGuarded(QObject *receiver, QEvent *event, const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (...) {
        qWarning("VornikGuiApp has caught an exception");
        const QString receiverName = receiver ? receiver->objectName() : QString();
        qDebug() << "VornikGuiApp caught an exception from" << receiverName << "from event type"
                 << eventTypeName(event).constData();
        // Does not return, so the details must be logged before it.
        qFatal("Exiting due to exception caught");
    }
    return false;
}

} // namespace vornik
