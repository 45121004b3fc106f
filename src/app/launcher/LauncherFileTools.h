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

// Copies request.source to request.destination as the request says. Refuses a
// source that is no folder, and a destination inside the source or the other
// way round. Goes on past single files that fail; false when anything failed.
// Each failure is written to the stream. Links are never followed: a link in
// the source is skipped with a note on the stream, a link inside the
// destination where a folder is to go is a failure, and one where a file is to
// go is kept or (when files are overwritten) replaced by the file itself.
bool copyFolderFiltered(const FolderCopyRequest &request, jovTools::jovOutputStream *stream);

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

// Runs a program with its arguments, each handed over as one argument and
// never through a shell, and waits for it. Start, output and end are
// reported to the stream (may be null). True when it ran and ended normally
// with exit code 0.
bool runExternalProgram(const QString &program, const QStringList &arguments, jovTools::jovOutputStream *stream);

} // namespace vornik
