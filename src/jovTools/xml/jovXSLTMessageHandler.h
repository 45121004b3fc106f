#pragma once
// Receives the messages of the XSLT processor and passes them to the debug hook.

#include <QAbstractMessageHandler>

namespace jovTools {

class XsltMessageHandler : public QAbstractMessageHandler
{
public:
    explicit XsltMessageHandler(QObject *parent = nullptr) : QAbstractMessageHandler(parent) {}

    // The text handed to the debug hook for one message.
    static QString formatMessage(const QString &description, const QUrl &identifier,
                                 const QSourceLocation &sourceLocation);

protected:
    void handleMessage(QtMsgType type, const QString &description, const QUrl &identifier,
                       const QSourceLocation &sourceLocation) override;
};

} // namespace jovTools
