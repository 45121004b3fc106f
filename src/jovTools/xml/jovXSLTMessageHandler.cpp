#include "jovTools/xml/jovXSLTMessageHandler.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/text/jovString.h"

#include <QSourceLocation>
#include <QUrl>

namespace jovTools {

QString XsltMessageHandler::formatMessage(const QString &description, const QUrl &identifier,
                                          const QSourceLocation &sourceLocation)
{
    return QStringLiteral("Handled message:\n\tDescription: ") + description + QStringLiteral("\n\tURL: ")
        + identifier.toString() + QStringLiteral("\n\tSource: ") + sourceLocation.uri().toString();
}

void XsltMessageHandler::handleMessage(QtMsgType, const QString &description, const QUrl &identifier,
                                       const QSourceLocation &sourceLocation)
{
    jovDebugPrint(jovString(formatMessage(description, identifier, sourceLocation)));
}

} // namespace jovTools
