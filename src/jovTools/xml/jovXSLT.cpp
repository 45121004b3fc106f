#include "jovTools/xml/jovXSLT.h"

#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXSLTMessageHandler.h"

#include <QDebug>
#include <QRegularExpression>
#include <QVariant>
#include <QXmlNamePool>
#include <QXmlQuery>

namespace jovTools {

namespace {

bool isXmlName(const QString &key)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9._-]*$"));
    return name.match(key).hasMatch();
}

// A value that reads as a plain number becomes a number in the stylesheet,
// as it would have been written there; anything else stays a string.
QVariant parameterValue(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^-?(0|[1-9][0-9]{0,17})$"));
    static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9][0-9]{0,14})\\.[0-9]{1,14}$"));
    if (integer.match(text).hasMatch())
        return QVariant(text.toLongLong());
    if (decimal.match(text).hasMatch())
        return QVariant(text.toDouble());
    return QVariant(text);
}

} // namespace

jovString jovXMLUtils::performXslt(jovString &xml, jovString &stylesheet, jovString holderId,
                                   std::map<jovString, jovString> parameters)
{
    QXmlNamePool pool;
    QXmlQuery query(QXmlQuery::XSLT20, pool);
    XsltMessageHandler handler;
    query.setMessageHandler(&handler);

    for (const auto &parameter : parameters) {
        const QString key = parameter.first.toQString();
        if (!isXmlName(key)) {
            qDebug().noquote() << "XSLT parameter left out, not a valid name:" << key;
            continue;
        }
        query.bindVariable(key, parameterValue(parameter.second.toQString()));
    }

    mLastError = jovString();
    const QUrl stylesheetUri =
        mStylesheetPath.IsEmpty() ? QUrl() : QUrl::fromLocalFile(mStylesheetPath.toQString());
    QString output;
    bool ok = query.setFocus(xml.toQString());
    if (!ok) {
        // The XML text itself is malformed; its messages name no file.
        mLastError = jovString(handler.firstError());
        if (!mXmlPath.IsEmpty())
            mLastError = mXmlPath + (mLastError.StartsWith("line ") ? ", " : ": ") + mLastError;
    } else {
        query.setQuery(stylesheet.toQString(), stylesheetUri);
        ok = query.isValid() && query.evaluateTo(&output);
        if (!ok)
            mLastError = jovString(handler.firstError());
    }
    if (!ok) {
        output.clear();
        if (mLastError.IsEmpty())
            mLastError = "the transformation failed without a message";
    }

    if (!holderId.IsEmpty())
        jovDataHolder::setDataHolderValue(holderId, jovString(output), jovString());
    return ok ? jovString(output) : jovString();
}

void jovXMLUtils::setSourcePaths(const jovString &xmlPath, const jovString &stylesheetPath)
{
    mXmlPath = xmlPath;
    mStylesheetPath = stylesheetPath;
}

} // namespace jovTools
