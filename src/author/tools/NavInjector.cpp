/*
 * Builds one navigation menu per section from the headings of the listed pages and writes it into
 * the pages that carry a marker. injectNavigationForLab drives the run: it fills maps keyed by
 * page file name, has scanTemplate collect the template parts, turns both into blocks through
 * generateHtmlForSection, and passes each page to injectNavHtml. The steps share their data
 * through the object's fields, so each relies on the ones before it. A list or template that
 * cannot be opened ends the run before a page is touched.
 */
#include "author/tools/NavInjector.h"

#include "action/ApplicationActions.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/text/jovString.h"

#include <QDir>
#include <QFile>
#include <QRegExp>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vornik {

namespace {

void navPrint(const QString &text)
{
    // Page and list text is held as one Latin-1 character per byte, so this conversion gives back
    // the bytes that were read.
    const QByteArray bytes = text.toLatin1();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The lines of a file without their line ends ("\n" or "\r\n"), each byte
// one character. False when the file cannot be opened.
bool navReadLines(const QString &path, QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        // Checked after the line feed is gone, because the carriage return of a "\r\n" pair is
        // last only then: "a\r\n" becomes "a\r" and then "a".
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        lines.append(QString::fromLatin1(bytes));
    }
    return true;
}

// The text between the first start tag and the first end tag after it.
QString navBetween(const QString &line, const QString &start, const QString &end)
{
    const int from = line.indexOf(start);
    if (from < 0)
        return QString();
    const int begin = from + start.size();
    const int to = line.indexOf(end, begin);
    // A missing end tag is tolerated by taking the rest of the line, so "<Tag>intro" still gives
    // "intro".
    return to < 0 ? line.mid(begin) : line.mid(begin, to - begin);
}

// The navigation template, from the module's folder.
const char *const kTemplatePath = "/../common/templates/SectionNavMenu.html";

bool navRenameOver(const QString &from, const QString &to)
{
    // On POSIX systems std::rename replaces an existing target, whereas QFile::rename refuses to.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QString NavInjector::injectNavigationForLab(QString modulePathArg)
{
    // Everything from an earlier run has to go first. scanTemplate appends to templateParts and
    // the blocks are found by position, so leftovers would double the template text and shift the
    // sections.
    modulePath = modulePathArg;
    pageFiles.clear();
    sectionNavBlocks.clear();
    pageTags.clear();
    pageSectionIndexes.clear();
    pageHeadings.clear();
    templateParts.clear();

    navPrint(QStringLiteral("Starting section navigation generation/insertion"));
    const QString listPath = modulePath + QStringLiteral("/file_list.xml");
    QStringList listLines;
    if (!navReadLines(listPath, listLines)) {
        const QString message = QStringLiteral("Unable to open file: %1").arg(listPath);
        navPrint(message);
        return message;
    }

    navPrint(QStringLiteral("\t... collecting data from splitter files and searching for heading tags"));
    int highestSection = 0;
    for (const QString &line : listLines) {
        if (!line.contains(QStringLiteral("<File>")))
            continue;
        const QString file = navBetween(line, QStringLiteral("<File>"), QStringLiteral("</File>"));
        const QString tag = navBetween(line, QStringLiteral("<Tag>"), QStringLiteral("</Tag>"));
        bool number = false;
        int section = navBetween(line, QStringLiteral("<SectionIndex>"), QStringLiteral("</SectionIndex>")).toInt(&number);
        // Section 0 stands for "no menu": blocks are built from section 1 on, and the injection
        // loop passes over pages whose section is 0.
        if (!number)
            section = 0;
        // Raised before the page is tried, so a section whose pages cannot be opened still counts
        // towards the number of blocks.
        highestSection = qMax(highestSection, section);

        const QString pagePath = modulePath + QStringLiteral("/instructions/") + file;
        QFile page(pagePath);
        // Opened only to see that the page can be read. One that cannot is left out of the list
        // and all maps, so it gets neither a menu entry nor a block.
        if (!page.open(QIODevice::ReadOnly))
            continue;
        page.close();
        pageFiles.append(file);
        pageTags.insert(file, tag);
        pageSectionIndexes.insert(file, section);
        pageHeadings.insert(file, findHeading(pagePath));
    }

    navPrint(QStringLiteral("\t... parsing navigation template..."));
    const QString templateError = scanTemplate();
    if (!templateError.isEmpty())
        return templateError;

    navPrint(QStringLiteral("\t... building navigation HTML blocks..."));
    // Sections without entries add an empty text too, which keeps the block of section n at index
    // n - 1, where injectNavHtml looks for it.
    for (int section = 1; section <= highestSection; ++section)
        sectionNavBlocks.append(generateHtmlForSection(section));

    // A page holding another's heading, or the list's or the template's
    // text, is a page's file when a page could have written any of them:
    // judged before the pages are replaced (a page that was a link to a
    // page's file is the page's text, and no link once replaced).
    std::vector<jovTools::jovString> sources{jovTools::jovString(listPath),
                                             jovTools::jovString(modulePath + QLatin1String(kTemplatePath))};
    for (const QString &file : pageFiles)
        sources.emplace_back(modulePath + QStringLiteral("/instructions/") + file);
    const bool fromPage = std::any_of(sources.begin(), sources.end(), &appactions::pageCouldHaveWritten);

    navPrint(QStringLiteral("\t... injecting section navigation HTML"));
    const QDir instructions(modulePath + QStringLiteral("/instructions"));
    const QStringList pages =
        instructions.entryList(QStringList{QStringLiteral("*.html")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &page : pages) {
        // The folder may hold pages the list does not name; they fall back to section 0 and are
        // left alone.
        const int section = pageSectionIndexes.value(page, 0);
        if (section > 0 && !injectNavHtml(page, section).isEmpty())
            jovTools::pagefiles::noteMadeFile(jovTools::jovString(modulePath + QStringLiteral("/instructions/") + page),
                                              fromPage);
    }

    navPrint(QStringLiteral("done\n"));
    return QString();
}

QString NavInjector::headingOfLine(const QString &line)
{
    // A tag that is absent gives -1, so the larger value is the position of whichever tag is
    // there. In "<h1>Intro</h1>" that is 0, the text starts at 4, and cutting at "</h" leaves
    // "Intro".
    const int at = qMax(line.indexOf(QStringLiteral("<h1")), line.indexOf(QStringLiteral("<h2")));
    if (at < 0)
        return QString();
    QString text = line.mid(at + 4);
    const int end = text.indexOf(QStringLiteral("</h"));
    if (end >= 0)
        text = text.left(end);

    if (text.contains(QStringLiteral("<img"), Qt::CaseInsensitive)) {
        QRegExp image(QStringLiteral("(.*)<img.*/>(.*)"), Qt::CaseSensitive, QRegExp::RegExp);
        image.setMinimal(true);
        // With minimal matching the last group takes nothing: what follows
        // the match is the text after the image.
        const int at = image.indexIn(text);
        if (at >= 0)
            text = text.left(at) + image.cap(1) + image.cap(2) + text.mid(at + image.matchedLength());
    }
    if (text.contains(QStringLiteral("<span"), Qt::CaseInsensitive)) {
        // For "A <span class="x">B</span> C" the captures are "A ", "B" and an empty text, and the
        // remainder " C" follows the match, giving "A B C".
        QRegExp span(QStringLiteral("(.*)<span.*>(.*)</span>(.*)"), Qt::CaseSensitive, QRegExp::RegExp);
        span.setMinimal(true);
        const int at = span.indexIn(text);
        if (at >= 0)
            text = text.left(at) + span.cap(1) + span.cap(2) + span.cap(3) + text.mid(at + span.matchedLength());
    }
    return text;
}

QString NavInjector::findHeading(const QString &pagePath) const
{
    QStringList lines;
    // The result can be ignored: a page that fails to open leaves no lines and so ends with an
    // empty heading.
    navReadLines(pagePath, lines);
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("<h1")) || line.contains(QStringLiteral("<h2")))
            return headingOfLine(line);
    }
    return QString();
}

QString NavInjector::scanTemplate()
{
    const QString templatePath = modulePath + QLatin1String(kTemplatePath);
    QStringList lines;
    if (!navReadLines(templatePath, lines)) {
        const QString message = QStringLiteral("Unable able to open navigation template: %1").arg(templatePath);
        navPrint(message);
        return message;
    }
    // -1 before the first marker line, 3 after the end marker.
    int part = -1;
    // Marker lines only switch the part and are not kept themselves. Lines before the first marker
    // or after the end marker belong to no part and are dropped.
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("<!-- INJECT_START -->")))
            part = 0;
        else if (line.contains(QStringLiteral("<!-- MENUENTRY_START -->")))
            part = 1;
        else if (line.contains(QStringLiteral("<!-- MENUENTRY_END -->")))
            part = 2;
        else if (line.contains(QStringLiteral("<!-- INJECT_END -->")))
            part = 3;
        else if (part >= 0 && part <= 2)
            templateParts[part] += line;
    }
    return QString();
}

QString NavInjector::generateHtmlForSection(int sectionIndex)
{
    QString block = templateParts.value(0);
    block.replace(QStringLiteral("$SECTION_INDEX$"), QString::number(sectionIndex));
    bool entries = false;
    // Entries follow the order of the page list. A page without a heading gets no entry, though it
    // can still receive its section's block.
    for (const QString &page : pageFiles) {
        const QString heading = pageHeadings.value(page);
        if (heading.isEmpty() || pageSectionIndexes.value(page) != sectionIndex)
            continue;
        QString entry = templateParts.value(1);
        entry.replace(QStringLiteral("$SCENE_NAME$"), pageTags.value(page));
        entry.replace(QStringLiteral("$HEADING_TEXT$"), heading);
        block += entry;
        entries = true;
    }
    block += templateParts.value(2);
    // The start and end parts alone would make an empty menu, so without an entry the whole block
    // is given up.
    return entries ? block : QString();
}

QString NavInjector::injectNavHtml(QString pageFile, int sectionIndex)
{
    const QString pagePath = modulePath + QStringLiteral("/instructions/") + pageFile;
    const QString tempPath = pagePath + QStringLiteral(".tmp");
    const QString block = sectionNavBlocks.value(sectionIndex - 1);

    bool injected = false;
    bool written = false;
    QFile page(pagePath);
    QFile temp(tempPath);
    if (page.open(QIODevice::ReadOnly) && temp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        written = true;
        // The comment must open and close on one line. The captures keep what surrounds it:
        // "<td><!-- SECTIONNAV --></td>" becomes "<td>", the block and "</td>".
        QRegExp marker(QStringLiteral("(.*)<!--\\s*SECTIONNAV.*-->(.*)"), Qt::CaseSensitive, QRegExp::RegExp);
        while (!page.atEnd()) {
            QByteArray bytes = page.readLine();
            if (bytes.endsWith('\n'))
                bytes.chop(1);
            if (bytes.endsWith('\r'))
                bytes.chop(1);
            const QString line = QString::fromLatin1(bytes);
            // Lines without a marker are passed on as the bytes read, with no conversion.
            QByteArray out = bytes;
            if (line.contains(QStringLiteral("SECTIONNAV")) && marker.indexIn(line) >= 0) {
                out = (marker.cap(1) + block + marker.cap(2)).toLatin1();
                injected = true;
            }
            out.append('\n');
            // The write stands before the flag so that it runs in any case, and one short write
            // keeps the flag false to the end.
            written = temp.write(out) == out.size() && written;
        }
        // Flushed before closing, so that a failure to write out buffered data is still seen
        // before the page is replaced.
        written = temp.flush() && written;
    }
    page.close();
    temp.close();

    // The page is replaced in one step; when anything failed it stays as it was.
    if (injected && written && temp.error() == QFileDevice::NoError && navRenameOver(tempPath, pagePath))
        return pageFile;
    // Also reached by a page without a marker: its copy is discarded, so the page keeps its own
    // line ends.
    if (QFile::exists(tempPath))
        QFile::remove(tempPath);
    return QString();
}

} // namespace vornik
