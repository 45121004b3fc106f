#pragma once
// Takes the hyperlinks out of one HTML file in place: every anchor written
// as "<a href=...>text</a>" on one line is replaced by its text (markup inside
// the text is kept). The file's bytes are kept as they are; only the anchors'
// own tags go, and line ends come out as line feeds.
//
// The new text is written to the path + ".tmp"; the file as it was is copied
// to the path + ".bak", and the ".tmp" file is then renamed over the file, so
// a complete copy of the content (old or new) exists at every moment. The
// backup of a file a page could have written is a page's file, and so is the
// file rewritten, also where it was a link to a page's file.

#include "jovTools/text/jovString.h"

namespace jovTools {
class jovOutputStream;
}

namespace vornik {

class HtmlLinkStripper
{
public:
    HtmlLinkStripper() = default;
    virtual ~HtmlLinkStripper() = default;

    // Rewrites the file without its links, writing progress to the log
    // (which may be null). False when the file cannot be read, the temporary
    // file not written, or the backup or the exchange of files fails; the
    // file is unchanged then.
    bool stripHtmlLinks(jovTools::jovString path, jovTools::jovOutputStream *log);

    // One line without its links: while the line holds "<a href=", the first
    // whole anchor is found (minimal matching) and every copy of it on the
    // line replaced by its text. A line on which no whole anchor is found (an
    // end tag on a later line) stays as it is.
    static QString stripLine(QString line);
};

} // namespace vornik
