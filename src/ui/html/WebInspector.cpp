/*
 * Keeps one inspector window at a time through a static pointer: Open sets it, and closing or
 * destroying the window clears it if it still points there. The constructor sizes the window for
 * the primary screen, loads the front page and shows itself, so Open has nothing more to do for a
 * new one.
 */
#include "ui/html/WebInspector.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>

namespace vornik {

WebInspector *WebInspector::sSingleton = nullptr;

WebInspector *WebInspector::Open(QWidget *parent)
{
    if (sSingleton) {
        sSingleton->show();
        sSingleton->raise();
        return sSingleton;
    }
    sSingleton = new WebInspector(parent);
    return sSingleton;
}

WebInspector::WebInspector(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("Folivant Web Inspector"));
    mLayout = new QVBoxLayout(this);
    const QScreen *screen = QGuiApplication::primaryScreen();
    setGeometry(geometryForScreen(screen ? screen->geometry().size() : QSize(1024, 768)));
    mWebView = new QWebEngineView(this);
    mWebView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mLayout->addWidget(mWebView);
    mLayout->setContentsMargins(0, 0, 0, 0);
    mWebView->load(QUrl(QString::fromLatin1(frontPageAddress())));
    setMaximumSize(9999, 9999);
    show();
}

WebInspector::~WebInspector()
{
    // A closed window is destroyed later, when Open may already have stored a newer one; the
    // comparison keeps that pointer.
    if (sSingleton == this)
        sSingleton = nullptr;
}

const char *WebInspector::frontPageAddress()
{
    return "http://127.0.0.1:9797";
}

QRect WebInspector::geometryForScreen(const QSize &screen)
{
    const int width = std::min(screen.width(), 1024);
    const int height = std::min(screen.height(), 768);
    // A 1920 by 1080 screen gives 1024 by 768 at (448, 156).
    return QRect(screen.width() / 2 - width / 2, screen.height() / 2 - height / 2, width, height);
}

void WebInspector::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Closed for good: the next Open builds a new window.
    if (sSingleton == this)
        sSingleton = nullptr;
    // Deferred, because this handler still runs on the object.
    deleteLater();
}

} // namespace vornik
