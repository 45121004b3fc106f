/*
 * Provides three commands that send, clear and decompress instrumentation data. Sending asks the
 * event log for a block of events that have not yet gone out, compresses its text unless
 * "dev.mode" is set, and passes it to a cloud upload or a local file, depending on whether a
 * container is configured. The events are marked only after the upload or the write has succeeded,
 * so a failed attempt leaves them for the next one. Decompressing works on files alone and writes
 * readable copies under new names. The handlers return 0 for success and 1 for failure.
 */
#include "online/instrumentation/InstrumentationCommands.h"

#include "action/Action.h"
#include "action/ActionOrigin.h"
#include "action/ApplicationActions.h"
#include "action/PageFiles.h"
#include "action/Commands.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovCrypto.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"
#include "online/cloud/RackspaceWorker.h"
#include "online/course/Student.h"
#include "online/instrumentation/EventLog.h"
#include "online/net/jovNetworkUtils.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace vornik {

using jovTools::jovString;

namespace {

jovString instrumentationArg(Action *action, const char *key)
{
    return action->getArgumentValue(key, true);
}

// Flushed at once so that the line shows up without delay even when standard output is buffered,
// as it usually is when sent to a pipe or file.
void instrumentationLine(const jovString &line)
{
    std::printf("%s\n", line.toCString());
    std::fflush(stdout);
}

// Either of the two flags is enough to switch sending off. Clearing and decompressing do not ask
// for them.
bool instrumentationDisabled()
{
    return jovTools::programkeys::flag("instrumentation.disabled")
           || jovTools::programkeys::flag("disable.instrumentation");
}

// ---- sendinstrumentationdata ----

// Hands the text to a cloud worker; the events of the block are marked sent
// once the store has taken it.
int uploadBlock(const jovString &container, const jovString &name, const jovString &text, quint64 lastSerial)
{
    // Without a network or an application object nothing is started, and the events stay unsent
    // for a later command.
    jovTools::jovNetworkUtils *network = jovTools::jovNetUtils();
    if (!network || !network->isNetworkAvailable())
        return 1;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return 1;
    auto *worker = new RackspaceWorker();
    worker->configureForPut(container, name, text, jovTools::jovCrypto::TE_NONE);
    // Delivered on the main thread, where the log lives.
    QObject::connect(worker, &RackspaceWorker::putFinished, application, [lastSerial](bool success, QString) {
        // A failed upload changes nothing, so its events are selected again next time. The serial
        // was captured when the block was built, which keeps later events out of the marking.
        if (success)
            jovTools::jovEventLogger::markEventsAsSentToServer(true, lastSerial);
    });
    // Started only after the signal is connected; otherwise a quick upload could finish with
    // nobody listening and its events would stay unsent. The 0 returned below means started, not
    // stored.
    worker->startInNewThread();
    return 0;
}

// Writes the text beside any earlier file of the name: "X.xml" exists, so
// "X.1<ext>", then "X.1.comp.2<ext>" and so on are tried.
int writeBlock(const jovString &userId, const jovString &name, const jovString &extension, jovString text,
               quint64 lastSerial)
{
    const jovString root = VornikApp::getSaveDir() + "/instrumentation";
    const jovString folder = root + "/" + userId;
    jovString path = folder + "/" + name;
    // The user id comes from the course server and the name from the lab:
    // neither may lead the file out of the instrumentation folder.
    if (VornikApp::getSaveDir().IsEmpty() || !appactions::pathInsideFolders(path, {root})) {
        instrumentationLine(jovString("Instrumentation data not written: not a path inside ") + root + ": " + path);
        return 1;
    }
    // Comes after the path check, so a refused path does not leave a folder behind.
    QDir().mkpath(folder.toQString());
    for (int attempt = 1; jovTools::jovFileUtils::fileExists(path); ++attempt)
        path = path.BeforeLast('.', false) + "." + jovString::stringFromInt(attempt) + extension;
    // Marking waits for this result: if the write fails, the events remain unwritten and the next
    // command takes them again.
    if (!jovTools::jovTextFile::writeTextToFile(path, text, false, jovString(), jovString()))
        return 1;
    jovTools::jovEventLogger::markEventsAsWrittenToFile(true, lastSerial);
    return 0;
}

int sendInstrumentationData(Action *)
{
    if (instrumentationDisabled())
        return 1;
    // Without a primary student the user id is empty and the block carries no identity attributes,
    // but the events are still sent or written.
    Student *student = Student::getPrimaryStudent();
    const jovString userId = student ? student->userId : jovString();
    const jovString container = jovTools::programkeys::text("instrumentation.container");
    // The container decides the way out, and with it which flag selects the events and is set
    // later. An event already written to a file can still be sent, and the other way round.
    const bool toCloud = !container.IsEmpty();

    quint64 lastSerial = 0;
    std::unique_ptr<jovTools::jovXMLElement> block(EventLogger::createEventDataBlockElement(
        toCloud ? jovTools::ELS_NOT_SENT : jovTools::ELS_NOT_WRITTEN, &lastSerial));
    // No scene, or no event left to hand over, counts as success.
    if (!block)
        return 0;

    const jovString name =
        jovTools::jovDataHolder::replaceDataTagsWithData(jovTools::programkeys::text("instrumentation.filename"));

    jovString text = block->toJovString();
    // The text is complete, so the element tree is freed before compression needs memory of its
    // own.
    block.reset();
    jovString extension(".xml");
    if (!jovTools::programkeys::flag("dev.mode")) {
        jovString compressed;
        // Leaves with nothing marked, so the events are not lost when compression fails.
        if (!jovTools::jovCrypto::compressText(text, compressed))
            return 1;
        text = compressed;
        extension = ".comp.xml";
    }
    // The user id and the extension matter only for files; an upload uses the name as it is.
    return toCloud ? uploadBlock(container, name, text, lastSerial)
                   : writeBlock(userId, name, extension, text, lastSerial);
}

// Drops events that were neither sent nor written as well. No scene is started, so nothing is
// recorded until the next one is entered.
int clearInstrumentationData(Action *)
{
    jovTools::jovEventLogger::clear(jovString());
    return 0;
}

// ---- decompressinstrumentationdata ----

// The text of an instrumentation file, plain; false (after its line) when it
// cannot be read or uncompressed.
bool plainTextOfFile(jovString path, jovString *plain)
{
    // Catches a missing path and a folder alike, before the reader is tried.
    if (!QFileInfo(path.toQString()).isFile()) {
        instrumentationLine(jovString("Unable to read text file: ") + path);
        return false;
    }
    jovString text;
    jovTools::jovTextFile::TextState state = jovTools::jovTextFile::TS_ERROR;
    const jovString shown = path;
    if (!jovTools::jovTextFile::readTextFromFile(path, &text, jovString(), &state)) {
        // An error on a file that has content is reported as failed uncompressing; an empty file,
        // or another state, as failed reading.
        if (state == jovTools::jovTextFile::TS_ERROR && QFileInfo(path.toQString()).size() > 0)
            instrumentationLine(jovString("Unable to uncompress text from file: ") + shown);
        else
            instrumentationLine(jovString("Unable to read text file: ") + shown);
        return false;
    }
    // "<EventDataBlock" passes, while "<CompressedEncrypted>" does not, because it is still a
    // wrapper. Text with anything before the first "<" fails as well.
    auto isPlainXml = [](const jovString &t) { return t.StartsWith("<") && !t.StartsWith("<Compressed"); };
    if (state == jovTools::jovTextFile::TS_PLAIN) {
        if (isPlainXml(text)) {
            *plain = text;
            return true;
        }
        jovString decoded;
        // Plain text may be URL-encoded, so "%3CEventDataBlock" becomes "<EventDataBlock" here and
        // passes. If the decoded text is still a wrapper, the original text goes on to the steps
        // below.
        if (jovTools::jovCrypto::decode(text, decoded, jovTools::jovCrypto::TE_URL) && isPlainXml(decoded)) {
            *plain = decoded;
            return true;
        }
    } else if (isPlainXml(text)) {
        // uncompressed while read
        *plain = text;
        return true;
    }
    // Still wrapped, or not XML. The enciphered form has no key here: what it
    // would give without one is not its text.
    jovString uncompressed;
    const bool enciphered =
        text.StartsWith("<CompressedEncrypted>") || text.StartsWith("%3CCompressedEncrypted%3E");
    // Enciphered text is turned away before uncompressText is called. A result that still starts
    // with "<Compressed" has another layer around it and counts as failure too.
    if (enciphered || !jovTools::jovCrypto::uncompressText(text, uncompressed) || uncompressed.IsEmpty()
        || uncompressed.StartsWith("<Compressed")) {
        instrumentationLine(jovString("Unable to uncompress text from file: ") + shown);
        return false;
    }
    *plain = uncompressed;
    return true;
}

// The argument "file" is a path or a comma-separated list of files and folders; left empty it asks
// for a file, and "choosedir" asks for a folder. Cancelling a prompt returns 1 before any file is
// touched.
int decompressInstrumentationData(Action *action)
{
    const jovString file = instrumentationArg(action, "file");
    jovString outputDir = instrumentationArg(action, "outputdir");
    const bool chooseFolder = file == "choosedir";
    jovString input = file;
    if (file.IsEmpty() || chooseFolder) {
        input = jovTools::jovPrompt::askForFile(false, "Select compressed file", VornikApp::getSaveDir(), "*.xml",
                                                chooseFolder, !chooseFolder);
        if (input.IsEmpty())
            return 1;
    }
    // Only the folder choice asks where to write. Otherwise an empty output folder puts each copy
    // beside its source.
    if (chooseFolder && outputDir.IsEmpty()) {
        outputDir = jovTools::jovPrompt::askForFile(false, "Selected Output Directory", input.BeforeFirst(',', false),
                                                    "*", true, false);
        if (outputDir.IsEmpty())
            return 1;
    }

    // Turns to 0 with the first file that works, so one success is enough and failures among the
    // others do not change the result.
    int result = 1;
    for (const jovString &path : jovTools::jovFileUtils::getAllFilesPathsFromCommaSeparatedDirAndFilePaths(input)) {
        // "in/b.comp.xml" becomes "in/b.comp.decomp.xml", so the source is not overwritten. With
        // the output folder "out" just the file name is kept: "out/b.comp.decomp.xml".
        jovString outputPath = path.BeforeLast(".xml", false) + ".decomp.xml";
        if (!outputDir.IsEmpty())
            outputPath = outputDir + "/" + outputPath.AfterLast('/', false);
        // A plain copy of a secret file would be a secret no longer.
        if (!appactions::pageMayReadFile(action, path) || !appactions::pageMayWrite(action, outputPath))
            continue;
        jovString text;
        // Made before the read and asked after it, so the order of these lines matters. If it has
        // not passed, the text is dropped even though the file was read.
        appactions::PageReads reads(action);
        const bool read = plainTextOfFile(path, &text);
        if (!reads.passed() || !read)
            continue;
        // The same pattern around the write. A write that has not passed is reported like a failed
        // one, and its copy is not noted as made.
        appactions::PageWrites writes(action);
        if (!jovTools::jovTextFile::writeTextToFile(outputPath, text, false, jovString(), jovString())
            || !writes.passed()) {
            instrumentationLine(jovString("Unable to write text file: ") + outputPath);
            continue;
        }
        // The plain copy of a file a page could have written is the page's
        // wherever it lands; of the program's own file, the program's.
        appactions::noteMadeFiles({outputPath}, {path});
        instrumentationLine(jovString("File decompressed: ") + path + "\n\t-> " + outputPath);
        result = 0;
    }
    return result;
}

} // namespace

void registerInstrumentationCommands()
{
    // Ties each command name to its handler. The handlers are local to this file, so the names
    // added here are how the rest of the program reaches them.
    Commands::add({
        {"sendinstrumentationdata", sendInstrumentationData},
        {"clearinstrumentationdata", clearInstrumentationData},
        {"decompressinstrumentationdata", decompressInstrumentationData},
    });
}

} // namespace vornik
