#pragma once
// Receives the messages of the XSLT processor, passes them to the debug hook
// and keeps the first error with the place it names.

#include <QAbstractMessageHandler>

namespace jovTools {

class XsltMessageHandler : public QAbstractMessageHandler
{
public:
    explicit XsltMessageHandler(QObject *parent = nullptr) : QAbstractMessageHandler(parent) {}

    // The text handed to the debug hook for one message.
    static QString formatMessage(const QString &description, const QUrl &identifier,
                                 const QSourceLocation &sourceLocation);
    // One line for a user: "<file>, line <l>, column <c>: <text>", the
    // description's markup removed; the file is left out unless it is a
    // local file.
    static QString errorLine(const QString &description, const QSourceLocation &sourceLocation);

    // The first error or warning received, as errorLine gives it; empty when none.
    const QString &firstError() const { return mFirstError; }

protected:
    void handleMessage(QtMsgType type, const QString &description, const QUrl &identifier,
                       const QSourceLocation &sourceLocation) override;

private:
    QString mFirstError;
};

} // namespace jovTools
