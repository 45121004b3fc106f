#include "jovTools/xml/jovXSLT.h"

#include "jovTools/values/jovDataHolder.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXSLTMessageHandler.h"

#include <QAbstractUriResolver>
#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QVariant>
#include <QXmlNamePool>
#include <QXmlQuery>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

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

// Resolves as the processor would and keeps the local file of each address
// the stylesheet reads (doc(), document(), unparsed-text() and the like; this
// processor reads no included stylesheet). While a page reads
// (pagefiles::readScope) it also opens every local file first, through the
// page's grant and judged on the file that was opened, and hands the
// processor the open file's own name (/proc/self/fd/N), which leads to that
// file whatever becomes of its name. A file refused, or one that cannot be
// opened, gets no address. An address without a scheme is a local path too.
class ReadFileResolver : public QAbstractUriResolver
{
public:
    explicit ReadFileResolver(bool pageReads) : mPageReads(pageReads) {}
    QUrl resolve(const QUrl &relative, const QUrl &baseURI) const override
    {
        const QUrl url = baseURI.resolved(relative);
        const QString file = url.isLocalFile() ? url.toLocalFile() : url.scheme().isEmpty() ? url.path() : QString();
        if (file.isEmpty())
            return url;
        mRead.emplace_back(file);
        if (!mPageReads)
            return url;
        auto opened = std::make_unique<QFile>();
        if (!pagefiles::openForReading(opened.get(), file))
            return QUrl(); // a refusal is the read scope's to report
        const QUrl pinned = QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(opened->handle()));
        mOpened.push_back(std::move(opened));
        return pinned;
    }
    const std::vector<jovString> &read() const { return mRead; }

private:
    bool mPageReads;
    mutable std::vector<jovString> mRead;
    // Open until the transformation is done.
    mutable std::vector<std::unique_ptr<QFile>> mOpened;
};

} // namespace

jovString jovXMLUtils::performXslt(jovString &xml, jovString &stylesheet, jovString holderId,
                                   std::map<jovString, jovString> parameters)
{
    QXmlNamePool pool;
    QXmlQuery query(QXmlQuery::XSLT20, pool);
    XsltMessageHandler handler;
    query.setMessageHandler(&handler);
    ReadFileResolver resolver(pagefiles::readScope() != nullptr);
    query.setUriResolver(&resolver);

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
    const QString xmlText = xml.toQString();
    const QString stylesheetText = stylesheet.toQString();
    // A text nested past the reader's bound is refused before the processor
    // walks it.
    QString refused = jovXMLDocument::tooDeeplyNested(xmlText);
    jovString refusedPath = mXmlPath;
    if (refused.isEmpty()) {
        refused = jovXMLDocument::tooDeeplyNested(stylesheetText);
        refusedPath = mStylesheetPath;
    }
    bool ok = false;
    if (!refused.isEmpty()) {
        mLastError = refusedPath.IsEmpty() ? jovString(refused) : refusedPath + ", " + jovString(refused);
    } else if (!query.setFocus(xmlText)) {
        // The XML text itself is malformed; its messages name no file.
        mLastError = jovString(handler.firstError());
        if (!mXmlPath.IsEmpty())
            mLastError = mXmlPath + (mLastError.StartsWith("line ") ? ", " : ": ") + mLastError;
    } else {
        query.setQuery(stylesheetText, stylesheetUri);
        ok = query.isValid() && query.evaluateTo(&output);
        if (!ok)
            mLastError = jovString(handler.firstError());
    }
    if (!ok) {
        output.clear();
        if (mLastError.IsEmpty())
            mLastError = "the transformation failed without a message";
    }

    // What the stylesheet read from a file a page could have written makes
    // the output a page's text, as the read of such a file does elsewhere.
    mFilesRead = resolver.read();
    const pagefiles::WriteRoom room = pagefiles::writeRoom();
    const bool pageFile = std::any_of(mFilesRead.begin(), mFilesRead.end(), [&room](const jovString &file) {
        return pagefiles::pageCouldHaveWritten(file, room);
    });
    if (pageFile)
        jovDataHolder::notePageTextRead();
    if (!holderId.IsEmpty())
        jovDataHolder::setValueTakenIn(holderId, jovString(output), jovString(), pageFile);
    return ok ? jovString(output) : jovString();
}

void jovXMLUtils::setSourcePaths(const jovString &xmlPath, const jovString &stylesheetPath)
{
    mXmlPath = xmlPath;
    mStylesheetPath = stylesheetPath;
}

} // namespace jovTools
