#pragma once
// Gives every instruction page of a split module a menu of the pages of its
// section. The page list "file_list.xml" (read as text, one entry per line)
// names each page with its tag and section; each page's heading (its first
// "<h1" or "<h2" line) becomes a menu entry, built from the navigation
// template "common/templates/SectionNavMenu.html" beside the module folder.
// The section's block replaces the SECTIONNAV comment of each of its pages.
//
// The template's parts lie between its marker lines "<!-- INJECT_START -->"
// (the block start, with "$SECTION_INDEX$"), "<!-- MENUENTRY_START -->" (one
// menu entry, with "$SCENE_NAME$" and "$HEADING_TEXT$"), "<!-- MENUENTRY_END -->"
// (the block end) and "<!-- INJECT_END -->"; each part's lines are joined
// without line breaks.
//
// Files are read and written as bytes, so every character of a page comes
// out unchanged; a rewritten page gets line feeds as line ends. A page is
// written through the page path + ".tmp", renamed over the page. Progress
// goes to standard output. The pages rewritten are a page's files when a page
// could have written the list, the template or any listed page, as they were
// before the rewriting; else the program's own.

#include <QList>
#include <QMap>
#include <QString>

namespace vornik {

class NavInjector
{
public:
    NavInjector() = default;
    virtual ~NavInjector() = default;

    // The whole injection for the module folder: an empty text on success,
    // otherwise the error message (also printed). One object serves several
    // runs.
    QString injectNavigationForLab(QString modulePath);
    // Reads the template into templateParts; empty on success, otherwise the
    // error message (also printed).
    QString scanTemplate();
    // The navigation block of a section (1 on), or an empty text when no page
    // of the section has a heading.
    QString generateHtmlForSection(int sectionIndex);
    // Writes the section's block into the page in place of its marker
    // comments; the page name when a block was written, otherwise empty.
    QString injectNavHtml(QString pageFile, int sectionIndex);

    // The heading of a page's text: from 4 characters after the later of
    // "<h1" and "<h2" on the first line holding either, to the first "</h";
    // the first image tag removed and the first span's tags taken off.
    static QString headingOfLine(const QString &line);

    const QList<QString> &getPageFiles() const { return pageFiles; }
    const QList<QString> &getSectionNavBlocks() const { return sectionNavBlocks; }
    const QMap<QString, QString> &getPageHeadings() const { return pageHeadings; }
    const QMap<int, QString> &getTemplateParts() const { return templateParts; }

private:
    QString findHeading(const QString &pagePath) const;

    QString modulePath;
    QList<QString> pageFiles;
    QList<QString> sectionNavBlocks;
    QMap<QString, QString> pageTags;
    QMap<QString, int> pageSectionIndexes;
    QMap<QString, QString> pageHeadings;
    QMap<int, QString> templateParts;
};

} // namespace vornik
