#pragma once
// Runs XSLT transforms in a separate Java process with the XSLT 2.0
// processor's jar; nothing is transformed inside this program.
//
// The program "java" is looked up on the search path and always started with
// a list of arguments, one item per argument and never through a shell or a
// text that is split again, so a path with blanks stays one argument. The
// processor's options that take a value ("-s", "-x", "-y", "-r") reach it
// joined to their value by ":", the only form it accepts; the log shows the
// command in its readable form ("-s <input>").
//
// A transform counts as done only when java ends normally with exit code 0
// within its limits (30 s to start, 60 s to end, adjustable for tests); the
// progress, the process's own report and the outcome go to the log stream.

#include "jovTools/text/jovString.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace jovTools {
class jovOutputStream;
}

namespace vornik {

// Options placed on a java command line before the processor's own
// arguments: the text the log shows and the arguments java receives.
struct JavaOptions
{
    jovTools::jovString text;
    QStringList arguments;

    // The arguments the text stands for: words separated by blanks, a run
    // in double quotes kept in one word without its quotes; a value-taking
    // processor option and the word after it are joined by ":".
    static JavaOptions fromText(const jovTools::jovString &text);
};

// Held around one try of a run to write the file anew: once it ends, the
// file leaves the run's list of files it has not written yet (`unwritten`,
// may be null), whether the try made the file or left the old one.
class UnwrittenUntilTried
{
public:
    UnwrittenUntilTried(std::vector<jovTools::jovString> *unwritten, jovTools::jovString file)
        : mUnwritten(unwritten), mFile(std::move(file))
    {
    }
    ~UnwrittenUntilTried();
    UnwrittenUntilTried(const UnwrittenUntilTried &) = delete;
    UnwrittenUntilTried &operator=(const UnwrittenUntilTried &) = delete;

private:
    std::vector<jovTools::jovString> *mUnwritten;
    jovTools::jovString mFile;
};

class XsltTransformer
{
public:
    // The jar selector that leaves the jar out: the options name the class
    // path and the main class.
    static constexpr const char *kNoJar = "NOJAR";
    // The processor's main class and the catalog resolver's classes.
    static constexpr const char *kProcessorClass = "net.sf.saxon.Transform";
    static constexpr const char *kReaderClass = "org.apache.xml.resolver.tools.ResolvingXMLReader";
    static constexpr const char *kResolverClass = "org.apache.xml.resolver.tools.CatalogResolver";
    // How long a java process may take to start, and then to end.
    static constexpr int kStartLimitMs = 30000;
    static constexpr int kFinishLimitMs = 60000;

    // The log stream is not owned and may be null.
    explicit XsltTransformer(jovTools::jovOutputStream *log);
    virtual ~XsltTransformer();

    XsltTransformer(const XsltTransformer &) = delete;
    XsltTransformer &operator=(const XsltTransformer &) = delete;

    // Transforms the input file with the stylesheet into the output file.
    // saxonJar is the processor's jar; empty means "saxon9.jar" in the
    // stylesheet's folder ("." when the path names no folder), and kNoJar
    // leaves the jar out. Each parameter ("name=value") is one argument after
    // the output. The options come before the processor's arguments; the text
    // form is split into words as JavaOptions::fromText says, and its
    // comma-separated pieces are listed in the log. A stylesheet nested past
    // the XML reader's bound is refused with its place in the log, and java
    // is not started. What java made is noted as the command line's
    // transformations note their output (noteTransformedFile,
    // app/launcher/LauncherFileTools.h).
    bool transformWithSaxonJar(jovTools::jovString input, jovTools::jovString stylesheet,
                               jovTools::jovString output, jovTools::jovString saxonJar,
                               std::vector<jovTools::jovString> parameters, jovTools::jovString options);
    bool transformWithSaxonJar(jovTools::jovString input, jovTools::jovString stylesheet,
                               jovTools::jovString output, jovTools::jovString saxonJar,
                               std::vector<jovTools::jovString> parameters, const JavaOptions &options);

    // The files the run this transformer serves writes anew and has not
    // written yet (not owned; null, the start, for none): what an earlier run
    // left there is no source of what a transformation makes
    // (noteTransformedFile). A transformation takes its output off the list
    // once it ran, whether it made the file or not.
    void setUnwritten(std::vector<jovTools::jovString> *files) { unwritten = files; }

    // Runs java with the arguments and waits for it within the limits; the
    // command is the text the log shows for it. Writes "\t...success\n" and
    // answers true only when java ended normally with exit code 0; otherwise
    // writes the "\t...ERROR: ..." line and answers false. A process that
    // outlives its limit is killed.
    static bool runJava(jovTools::jovOutputStream *log, const QStringList &arguments,
                        const jovTools::jovString &command);

    // "<path>, line L, column C: elements nested more than 1000 levels deep"
    // for an XML file holding an element past the XML reader's bound, which
    // the processor is not given; empty for any other file, and for one that
    // cannot be read (the processor says why).
    static jovTools::jovString nestedTooDeep(const jovTools::jovString &path);

    // The words of a command text as a process starter splits it: blanks
    // separate, a run in double quotes stays in one word, the quotes go.
    static QStringList commandWords(const jovTools::jovString &text);
    // Joins each of "-s", "-x", "-y" and "-r" with the word after it by ":".
    static QStringList joinOptionValues(const QStringList &words);

    // The limits in force; setProcessLimits(kStartLimitMs, kFinishLimitMs)
    // restores the standard ones.
    static void setProcessLimits(int startMs, int finishMs);
    static int startLimitMs();
    static int finishLimitMs();

private:
    jovTools::jovOutputStream *log;
    std::vector<jovTools::jovString> *unwritten = nullptr;
};

} // namespace vornik
