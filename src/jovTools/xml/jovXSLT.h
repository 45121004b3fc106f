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
    // With `refuse`, the program's secret files (see
    // pageaccess::isSecretFile) are not read by the stylesheet (doc(),
    // unparsed-text() and the like): the transformation fails instead, and the
    // files are listed for the caller.
    void setRefuseSecretFiles(bool refuse) { mRefuseSecretFiles = refuse; }
    const std::vector<jovString> &getRefusedFiles() const { return mRefusedFiles; }

private:
    jovString mXmlPath;
    jovString mStylesheetPath;
    jovString mLastError;
    bool mRefuseSecretFiles = false;
    std::vector<jovString> mRefusedFiles;
};

} // namespace jovTools
