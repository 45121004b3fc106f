#pragma once
// The one window that shows the web engine's page inspector, for authors to
// inspect and debug the lab's page views while the lab runs. The inspector
// is the engine's remote-debugging front end, which the engine serves on the
// loopback address, port 9797, when the program set it up at start-up
// (development mode only); the window is a web view pointed at it. Without
// it the view shows the engine's page for an address that cannot be reached.
// Closing the window deletes it; the next Open builds a new one.
// Main thread only.

#include <QRect>
#include <QWidget>

class QVBoxLayout;
class QWebEngineView;

namespace vornik {

class WebInspector : public QWidget
{
    Q_OBJECT

public:
    // Shows and raises the window there is, else builds one with the parent.
    static WebInspector *Open(QWidget *parent);
    // The window now open; null when none.
    static WebInspector *current() { return sSingleton; }

    // A titled window (maximise and close buttons) on the default screen,
    // its web view loading the inspector's front page, shown.
    explicit WebInspector(QWidget *parent);
    ~WebInspector() override;

    QWebEngineView *getWebView() const { return mWebView; }

    // The address of the inspector's front page.
    static const char *frontPageAddress();
    // On a screen of that size: at most 1024 by 768, centred (integer
    // halves, from the screen's origin).
    static QRect geometryForScreen(const QSize &screen);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QVBoxLayout *mLayout = nullptr;
    QWebEngineView *mWebView = nullptr;

    static WebInspector *sSingleton;
};

} // namespace vornik
