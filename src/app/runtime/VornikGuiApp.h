#pragma once
// The toolkit's application object of the window program. An exception that
// leaves the delivery of an event is logged and ends the program at once.

#include <QApplication>

#include <functional>

namespace vornik {

class VornikGuiApp : public QApplication
{
    Q_OBJECT
public:
    VornikGuiApp(int &argc, char **argv);
    ~VornikGuiApp() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Runs `deliver`; an exception of any type that leaves it is logged with
    // the receiver and the event type, and the program ends through the fatal
    // message "Exiting due to exception caught".
    static bool deliverGuarded(QObject *receiver, QEvent *event, const std::function<bool()> &deliver);
};

} // namespace vornik
