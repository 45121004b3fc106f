/*
 * Turns a failed load of an XML file into one message naming the file and, where one can be found,
 * the line and column. Sources are tried in turn, the first answer winning: a place already in the
 * reader's message, the place jovXMLDocument kept, then a second parse by Qt.
 */
#include "jovTools/xml/jovXMLFileError.h"

#include "jovTools/xml/jovXMLDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace jovTools {

jovString describeXMLFileError(const jovString &path, const jovString &readerMessage)
{
    const QString file = path.toQString();
    const QString message = readerMessage.toQString().trimmed();
    if (!QFileInfo::exists(file))
        return jovString(file + QStringLiteral(": the file does not exist"));

    static const QRegularExpression placed(QStringLiteral("\\bline \\d+, column \\d+\\b"));
    if (placed.match(message).hasMatch()) {
        if (message.startsWith(file))
            return jovString(message);
        return jovString(file + (message.startsWith(QLatin1String("line ")) ? ", " : ": ") + message);
    }

    // The reader's own place of its error, when it has one for the file;
    // otherwise that of the first error a strict reading finds.
    qint64 line = 0;
    qint64 column = 0;
    if (jovXMLDocument::lastLoadErrorPlace(path, readerMessage, line, column))
        return jovString(QStringLiteral("%1, line %2, column %3: %4").arg(file).arg(line).arg(column).arg(message));

    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return jovString(file + QStringLiteral(": the file cannot be read"));
    QXmlStreamReader reader(&in);
    // atEnd() also turns true on an error, so the position stays at the first one.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError()) {
        // Qt's wording replaces only an empty or kUnclosedMessage text.
        return jovString(QStringLiteral("%1, line %2, column %3: %4")
                             .arg(file)
                             .arg(reader.lineNumber())
                             .arg(reader.columnNumber())
                             .arg(message.isEmpty() || message == QLatin1String(jovXMLDocument::kUnclosedMessage)
                                      ? reader.errorString()
                                      : message));
    }
    // Qt found no error, so no place can be given.
    return jovString(file + ": " + (message.isEmpty() ? QStringLiteral("not a readable XML document") : message));
}

} // namespace jovTools
