#include "jovTools/xml/jovXSLTMessageHandler.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/text/jovString.h"

#include <QRegularExpression>
#include <QSourceLocation>
#include <QUrl>

namespace jovTools {

QString XsltMessageHandler::formatMessage(const QString &description, const QUrl &identifier,
                                          const QSourceLocation &sourceLocation)
{
    return QStringLiteral("Handled message:\n\tDescription: ") + description + QStringLiteral("\n\tURL: ")
        + identifier.toString() + QStringLiteral("\n\tSource: ") + sourceLocation.uri().toString();
}

QString XsltMessageHandler::errorLine(const QString &description, const QSourceLocation &sourceLocation)
{
    QString text = description;
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text = text.simplified();

    const QUrl uri = sourceLocation.uri();
    // Texts given in memory carry names of the processor's own making.
    QString place = uri.isLocalFile() ? uri.toLocalFile() : QString();
    if (sourceLocation.line() > 0) {
        if (!place.isEmpty())
            place += QStringLiteral(", ");
        place += QStringLiteral("line %1").arg(sourceLocation.line());
        if (sourceLocation.column() > 0)
            place += QStringLiteral(", column %1").arg(sourceLocation.column());
    }
    return place.isEmpty() ? text : place + QStringLiteral(": ") + text;
}

void XsltMessageHandler::handleMessage(QtMsgType type, const QString &description, const QUrl &identifier,
                                       const QSourceLocation &sourceLocation)
{
    jovDebugPrint(jovString(formatMessage(description, identifier, sourceLocation)));
    if (type != QtDebugMsg && type != QtInfoMsg && mFirstError.isEmpty())
        mFirstError = errorLine(description, sourceLocation);
}

} // namespace jovTools
