#pragma once
// XSLT 2.0 transformation of an XML text held in memory, with the result
// returned and optionally stored in a data holder of the default group.

#include "jovTools/text/jovString.h"

#include <map>
#include <vector>

namespace jovTools {

class jovXMLUtils
{
public:
    jovXMLUtils() = default;
    virtual ~jovXMLUtils() = default;

    // Runs the stylesheet on the XML text. Each parameter reaches the
    // stylesheet as the variable $key, bound by the processor, never pasted
    // into the stylesheet text: a value that is a plain number is bound as a
    // number (so $count * 2 works), any other value as a string, so quotes and
    // markup in a value stay data. A key that is not a valid XML name is left
    // out. With a holder id the output (empty on failure) is stored in that
    // data holder. Returns the output, or the empty string when the stylesheet
    // does not compile or the transformation fails.
    jovString performXslt(jovString &xml, jovString &stylesheet, jovString holderId,
                          std::map<jovString, jovString> parameters);

    // The files the texts were read from, named in the processor's messages.
    void setSourcePaths(const jovString &xmlPath, const jovString &stylesheetPath);
    // Why the last transformation failed: the processor's first message with
    // its file, line and column; empty after a success.
    const jovString &getLastError() const { return mLastError; }
    // While a page reads (pagefiles::readScope), the stylesheet (doc(),
    // unparsed-text(), includes and the like) reads only the files the page
    // may read, each judged on the file that was opened; a refused file
    // makes the transformation fail, and the read scope keeps the refusal.
    // The output is a page's text (jovDataHolder::notePageTextRead, and so in
    // the holder) when the stylesheet read a file a page could have written
    // (pagefiles::pageCouldHaveWritten).

    // The local files the last transformation's stylesheet read (doc(),
    // document(), unparsed-text() and the like), as it named them.
    const std::vector<jovString> &filesRead() const { return mFilesRead; }

private:
    jovString mXmlPath;
    jovString mStylesheetPath;
    jovString mLastError;
    std::vector<jovString> mFilesRead;
};

} // namespace jovTools
