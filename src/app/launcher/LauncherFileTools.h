#pragma once
// File work of the command-line tools that needs nothing beyond the utility
// library: the built-in folder copy and XSLT transformation, and the external
// processes the tools start.

#include "jovTools/text/jovString.h"

#include <QStringList>

#include <vector>

namespace jovTools {
class jovOutputStream;
}

namespace vornik {

struct FolderCopyRequest;

// The folder copy of the command line and the chapter tools: copies
// request.source to request.destination as the request says, writing to the
// stream a header for each folder, each file copied and each refusal or
// failure, one line each. Refuses a source that is missing or excluded, a
// destination inside the source and, when folders are overwritten, a source
// inside the destination. Links are never followed below the top folders: a
// linked entry of the source is skipped with a note; a link inside the
// destination where a folder goes is refused (replaced by a folder when
// folders are overwritten), and one where a file goes is kept or, when files
// are overwritten, replaced by the file itself. Goes on past entries that
// fail; false when the copy was refused or anything failed. Each exclude
// word tested against a file is echoed on standard output ("*** word path").
bool copyFolderFiltered(const FolderCopyRequest &request, jovTools::jovOutputStream *stream);
// The names of the files at the top of the folder that such a copy with
// these include patterns takes: plain files, neither hidden nor links.
std::vector<jovTools::jovString> filesAFolderCopyTakes(const jovTools::jovString &folder,
                                                       const jovTools::jovString &includes);

// Transforms the XML file `input` with the stylesheet file into `output`.
// With a processor jar the external XSLT processor runs in the Java runtime
// ($JAVA_HOME/bin/java when JAVA_HOME is set, else "java" from the search
// path) as: -jar <jar> -s:<input> -xsl:<stylesheet> -o:<output> [options...]
// [lastText]; it succeeds when the processor ends normally with 0 and the
// output file exists. Without a jar the transformation runs in-process.
bool transformXmlFile(jovTools::jovOutputStream *stream, const jovTools::jovString &input,
                      const jovTools::jovString &stylesheet, const jovTools::jovString &output,
                      const jovTools::jovString &processorJar, const std::vector<jovTools::jovString> &options,
                      const jovTools::jovString &lastText);

// Notes what an XSLT processor run as another program made of the input with
// the stylesheet (appactions::noteMadeFiles): such a program does not tell
// what else it read, so besides the two files the folders it reads in by the
// names it was given are judged whole: the input's, the stylesheet's, and
// each one a parameter ("name=value") names by a file address or an absolute
// path (the folder itself, or the one holding the file). The `unwritten`
// files, which the run of the transformation writes anew later, are none of
// its sources (appactions::noteMadeFiles). Answers whether the output was
// noted as a page's.
bool noteTransformedFile(const jovTools::jovString &output, const jovTools::jovString &input,
                         const jovTools::jovString &stylesheet, const QStringList &parameters,
                         const std::vector<jovTools::jovString> &unwritten = {});

// Runs a program with its arguments, each handed over as one argument and
// never through a shell, and waits for it. Start, output and end are
// reported to the stream (may be null). True when it ran and ended normally
// with exit code 0.
bool runExternalProgram(const QString &program, const QStringList &arguments, jovTools::jovOutputStream *stream);

} // namespace vornik
