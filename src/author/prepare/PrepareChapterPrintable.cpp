// The printable instructions of a prepared module: five transforms of its
// linked content map, each one java process started with a list of
// arguments.
#include "author/prepare/PrepareChapter.h"

#include "app/launcher/LauncherFileTools.h"
#include "author/split/ChapterToolFiles.h"
#include "jovTools/files/jovOutputStreamHub.h"
#include "jovTools/text/jovNumerics.h"

#include <QProcess>

using jovTools::jovString;

namespace vornik {

namespace {

// How long a killed process is given to go.
const int kPrintableKillWaitMs = 5000;

} // namespace

// Builds each command in two forms that have to be kept in step: a text for the log and the
// argument list that java really receives.
std::vector<PrepareChapter::PrintableCommand> PrepareChapter::printableCommands()
{
    using namespace chapterfiles;
    struct Row
    {
        const char *message;
        const char *stylesheet;
        const char *folder; // below the module, or null for the module folder
        const char *output;
        // Null leaves the linktype parameter out. The three rows that share a stylesheet differ in
        // this value and in their output file.
        const char *linkType;
    };
    static const Row kRows[] = {
        {"Creating printable instructions in instructions folder...", "/printed_instructionsHTML.xsl",
         kInstructionsFolder, kPrintChapter, nullptr},
        {"Creating printable Glossary in instructions folder...", "/printed_linkedcontentHTML.xsl",
         kInstructionsFolder, kPrintGlossary, "DEFINITION"},
        {"Creating printable Extensions in instructions folder...", "/printed_linkedcontentHTML.xsl",
         kInstructionsFolder, kPrintExtensions, "POPUP"},
        {"Creating printable Hints in instructions folder...", "/printed_linkedcontentHTML.xsl",
         kInstructionsFolder, kPrintHints, "HINT"},
        {"Creating media snapshots module folder...", "/save_media_snapshots_script.xsl", nullptr,
         "save_media_snapshots_script.xml", nullptr},
    };

    const jovString base = getMakePrintableBaseString();
    const QStringList baseArguments = getMakePrintableBaseArguments();
    std::vector<PrintableCommand> commands;
    for (const Row &row : kRows) {
        PrintableCommand command;
        command.message = row.message;
        const jovString stylesheet = xsltDir + row.stylesheet;
        // For a module "/m", a row with a folder gives "/m/<folder>/<output>"; the last row has
        // none and gives "/m/save_media_snapshots_script.xml".
        const jovString output =
            modulePath + "/" + (row.folder ? jovString(row.folder) + "/" : jovString()) + row.output;
        command.stylesheet = stylesheet;
        command.output = output;
        command.command = base + " -xsl:" + stylesheet + " -o:" + output + " modulepath=" + modulePath;
        command.arguments = baseArguments;
        // Each option is one list entry, so a path with blanks reaches java whole, without
        // quoting.
        command.arguments << QStringLiteral("-xsl:") + stylesheet.toQString()
                          << QStringLiteral("-o:") + output.toQString()
                          << QStringLiteral("modulepath=") + modulePath.toQString();
        // Only the logged text has quotes around the value. No shell reads the argument list, so
        // quotes there would become part of the parameter's value.
        if (row.linkType) {
            command.command += jovString(" linktype=\"") + row.linkType + "\"";
            command.arguments << QStringLiteral("linktype=") + QLatin1String(row.linkType);
        }
        commands.push_back(command);
    }
    return commands;
}

bool PrepareChapter::makePrintableInstrux()
{
    const std::vector<PrintableCommand> commands = printableCommands();
    // All five outputs and the log are listed before the first command starts, so while an early
    // command is noted, what an earlier run left for the later ones is still left out of its
    // sources.
    unwritten.clear();
    for (const PrintableCommand &command : commands)
        unwritten.push_back(command.output);
    if (!logPath.IsEmpty())
        unwritten.push_back(logPath);
    bool allSucceeded = true;
    for (const PrintableCommand &command : commands) {
        // Has to be a named object at the top of the loop body: it lasts for the whole pass, early
        // return included, so this output is still listed when noteTransformedFile runs below.
        const UnwrittenUntilTried tried(&unwritten, command.output);
        outputHub->writeString("\n" + command.message + "\n\n");
        Q_EMIT processingUpdate(command.message.toQString());

        QProcess process;
        // Connected before the start, so that the log can take the process's output from its first
        // moment.
        outputHub->listenToProcess(&process);
        process.start(QStringLiteral("java"), command.arguments, QIODevice::ReadWrite);
        outputHub->writeString(command.command + " ...\n");

        bool stopped = false;
        // A failed start, for instance when no java is found, sets a flag instead of returning at
        // once, so that the log is still detached from the process below.
        if (!process.waitForStarted(XsltTransformer::startLimitMs())) {
            outputHub->writeString("Error: Unable to start process: " + command.command);
            stopped = true;
        } else {
            // Nothing is fed to the processor.
            process.closeWriteChannel();
            // False on a timeout as well as on an error, hence the wording of the message.
            if (!process.waitForFinished(XsltTransformer::finishLimitMs())) {
                outputHub->writeString("Error or timeout for process: " + command.command);
                process.kill();
                // kill() only asks for the end and returns at once. This wait gives the process
                // time to go, and its limit keeps the run from hanging on one that doesn't.
                process.waitForFinished(kPrintableKillWaitMs);
                // Ends the whole run after the clean-up below, unlike a non-zero exit code, which
                // only spoils the result.
                stopped = true;
            } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
                // The exit status is tested as well, because the exit code means nothing after a
                // crash.
                outputHub->writeString("Error: process ended with exit code " + jovTools::sfi(process.exitCode())
                                       + ": " + command.command);
                allSucceeded = false;
            } else {
                // Reached only after exit code 0, so an output whose command failed gets no new
                // note here.
                noteTransformedFile(command.output, modulePath + "/linked_content_map.xml", command.stylesheet,
                                    QStringList{QStringLiteral("modulepath=") + modulePath.toQString()}, unwritten);
            }
        }
        // The log stops listening before the process object goes.
        outputHub->listenToProcess(nullptr);
        if (stopped) {
            // The log is noted on this path too, since a stopped run has written to it, and before
            // runEnded, so that a directly connected slot finds the note made.
            noteLog({});
            Q_EMIT runEnded();
            return false;
        }
    }

    // Also reached when some commands ended with a non-zero exit code: the finish message and
    // processingFinished tell that the run got to its end, and only the return value tells whether
    // all five succeeded.
    noteLog({});
    outputHub->writeString("\n\nPrintable instructions processing finished.\n\n");
    Q_EMIT processingUpdate(QStringLiteral("Printable instructions processing finished."));
    Q_EMIT processingFinished();
    Q_EMIT runEnded();
    return allSucceeded;
}

} // namespace vornik
