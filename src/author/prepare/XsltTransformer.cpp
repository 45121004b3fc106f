/*
 * Builds a java command line for one transform, runs it in a child process and waits for the
 * outcome, blocking the caller meanwhile. A transform first checks the stylesheet's nesting, then
 * picks the jar, then builds two parallel forms of the command: a text for the log and the
 * argument list java receives. Only a successful run is noted as having made its output, but every
 * try, refused ones included, takes the output off the list of unwritten files. The time limits
 * are shared by all transformers of the program, and the log may be null throughout.
 */
#include "author/prepare/XsltTransformer.h"

#include "app/launcher/LauncherFileTools.h"
#include "jovTools/files/jovOutputStream.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/xml/jovXMLDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>

using jovTools::jovOutputStream;
using jovTools::jovString;

namespace vornik {

namespace {

// Atomic because the limits belong to the whole program: one thread may set them while another is
// about to wait on a process.
std::atomic<int> gStartLimitMs{XsltTransformer::kStartLimitMs};
std::atomic<int> gFinishLimitMs{XsltTransformer::kFinishLimitMs};

// How long a killed process is given to go.
const int kKillWaitMs = 5000;

// Lets the callers write without checking for a missing log each time.
void logText(jovOutputStream *log, const jovString &text)
{
    if (log)
        log->writeString(text);
}

} // namespace

UnwrittenUntilTried::~UnwrittenUntilTried()
{
    // Removes every entry equal to the file, so duplicates go too; a file that is not on the list
    // leaves it unchanged.
    if (mUnwritten)
        mUnwritten->erase(std::remove(mUnwritten->begin(), mUnwritten->end(), mFile), mUnwritten->end());
}

JavaOptions JavaOptions::fromText(const jovString &text)
{
    // For example, -cp "a b.jar" -x Reader becomes the three arguments "-cp", "a b.jar" and
    // "-x:Reader", while the text keeps its quotes for the log.
    return JavaOptions{text, XsltTransformer::joinOptionValues(XsltTransformer::commandWords(text))};
}

XsltTransformer::XsltTransformer(jovOutputStream *logStream) : log(logStream) {}

XsltTransformer::~XsltTransformer() = default;

bool XsltTransformer::transformWithSaxonJar(jovString input, jovString stylesheet, jovString output,
                                            jovString saxonJar, std::vector<jovString> parameters,
                                            jovString options)
{
    return transformWithSaxonJar(input, stylesheet, output, saxonJar, parameters, JavaOptions::fromText(options));
}

bool XsltTransformer::transformWithSaxonJar(jovString input, jovString stylesheet, jovString output,
                                            jovString saxonJar, std::vector<jovString> parameters,
                                            const JavaOptions &options)
{
    // Tried, the output is the run's new file or its old one: either counts
    // for the rest of the run.
    const UnwrittenUntilTried tried(unwritten, output);
    logText(log, "\nPerforming Saxon XSLT transform \n");
    logText(log, "\tinput file: " + input + "\n");
    logText(log, "\toutput file: " + output + "\n");
    logText(log, "\tpath to Saxon jar: " + saxonJar + "\n");
    for (const jovString &parameter : parameters)
        logText(log, "\targ: " + parameter + "\n");
    // The pieces are only listed; the options are used whole.
    jovTools::jovStringParser pieces(options.text, jovString(","), jovString());
    for (int i = 0; i < pieces.getWordCount(); ++i) {
        const jovString piece = pieces.getWord(i);
        if (!piece.IsEmpty())
            logText(log, "\toption: " + piece + "\n\n");
    }

    // The processor compiles a stylesheet with a call per level and ends with
    // a stack overflow on one nested past the XML reader's bound. (A deep
    // input it reads, and stops deep template calls with a message of its own.)
    const jovString refused = nestedTooDeep(stylesheet);
    // The guard above still runs on this early return, so a refused transform counts as tried.
    if (!refused.IsEmpty()) {
        logText(log, "\t...ERROR: " + refused + "; the processor is not started\n");
        return false;
    }

    if (saxonJar.IsEmpty()) {
        // "/x/a.xsl" gives "/x/saxon9.jar", and a bare "a.xsl" gives "./saxon9.jar".
        const int slash = stylesheet.FindLast('/');
        saxonJar = (slash >= 0 ? stylesheet.Left(slash) : jovString(".")) + "/saxon9.jar";
    }

    // From here on, each piece added to the text needs its counterpart in the list. The text is
    // for reading only; java is started from the list.
    jovString command("java ");
    QStringList arguments;
    if (saxonJar != kNoJar) {
        command += " -jar " + saxonJar;
        arguments << QStringLiteral("-jar") << saxonJar.toQString();
    }
    if (!options.text.IsEmpty())
        command += " " + options.text;
    // The place matters: after "-jar" these words go to the processor, but without a jar java
    // itself reads them up to the main class, which they must therefore contain.
    arguments << options.arguments;
    command += " -s " + input + " -xsl:" + stylesheet + " -o:" + output;
    arguments << QStringLiteral("-s:") + input.toQString() << QStringLiteral("-xsl:") + stylesheet.toQString()
              << QStringLiteral("-o:") + output.toQString();
    for (const jovString &parameter : parameters) {
        command += " " + parameter;
        arguments << parameter.toQString();
    }

    logText(log, "\tjava call: " + command + "...\n\n");
    // A failed run leaves before the output is noted, so an old file at that path is not recorded
    // as new.
    if (!runJava(log, arguments, command))
        return false;
    QStringList named;
    for (const jovString &parameter : parameters)
        named << parameter.toQString();
    // The guard has not ended yet, so an output that was on the unwritten list is still on the
    // copy passed here.
    noteTransformedFile(output, input, stylesheet, named, unwritten ? *unwritten : std::vector<jovString>());
    return true;
}

jovString XsltTransformer::nestedTooDeep(const jovString &path)
{
    // Only a plain file is read; anything else is left to the processor.
    QFile file(path.toQString());
    // An empty answer means "no objection", so a missing or unreadable stylesheet still goes on to
    // java.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return jovString();
    const QString refused = jovTools::jovXMLDocument::tooDeeplyNested(QString::fromUtf8(file.readAll()));
    return refused.isEmpty() ? jovString() : path + ", " + jovString(refused);
}

bool XsltTransformer::runJava(jovOutputStream *log, const QStringList &arguments, const jovString &command)
{
    QProcess process;
    // With a log, the log takes over the process's output; without one, error output is merged
    // into standard output.
    if (log)
        log->listenToProcess(&process);
    else
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("java"), arguments, QIODevice::ReadWrite);

    bool ok = false;
    if (!process.waitForStarted(startLimitMs())) {
        logText(log, "\t...ERROR: Unable to start process: " + command + "\n");
    } else {
        // Nothing is fed to the processor: a read of its input ends at once.
        process.closeWriteChannel();
        // Starting and ending are timed separately, so a slow start does not shorten the time left
        // for the transform.
        const bool ended = process.waitForFinished(finishLimitMs());
        ok = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (ok) {
            logText(log, "\t...success\n");
        } else {
            logText(log, "\t...ERROR: Error or timeout for process: " + command + "\n");
            // A process that ended by itself with an error code needs no kill; this is for one
            // still running at the limit. The second wait gives it time to go.
            if (!ended && process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(kKillWaitMs);
            }
        }
    }
    // The process is a local object and the log outlives it, so the log must let go before this
    // method returns.
    if (log)
        log->listenToProcess(nullptr);
    return ok;
}

QStringList XsltTransformer::commandWords(const jovString &text)
{
    return QProcess::splitCommand(text.toQString());
}

QStringList XsltTransformer::joinOptionValues(const QStringList &words)
{
    QStringList joined;
    for (int i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        // Whole words are compared, so an option already joined, such as "-s:in.xml", passes
        // through unchanged.
        const bool takesValue = word == QLatin1String("-s") || word == QLatin1String("-x")
                                || word == QLatin1String("-y") || word == QLatin1String("-r");
        // A value-taking option at the very end has nothing to join and stays as it is.
        if (takesValue && i + 1 < words.size()) {
            joined << word + QLatin1Char(':') + words.at(i + 1);
            // Skips the value just used, whatever it looks like: "-x", "-y", "z" becomes "-x:-y"
            // and "z".
            ++i;
        } else {
            joined << word;
        }
    }
    return joined;
}

// Applies to every transformer in the program. A wait already under way keeps its old limit, since
// runJava reads each limit just before it waits.
void XsltTransformer::setProcessLimits(int startMs, int finishMs)
{
    gStartLimitMs = startMs;
    gFinishLimitMs = finishMs;
}

int XsltTransformer::startLimitMs()
{
    return gStartLimitMs;
}

int XsltTransformer::finishLimitMs()
{
    return gFinishLimitMs;
}

} // namespace vornik
