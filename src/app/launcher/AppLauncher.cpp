#include "app/launcher/AppLauncher.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ActionOrigin.h"
#include "action/ApplicationActions.h"
#include "app/launcher/LauncherServices.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/files/jovConsoleOutputStream.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/files/jovCrypto.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

using jovTools::jovFileUtils;
using jovTools::jovString;
using jovTools::jovStringParser;
using jovTools::jovTextFile;

namespace vornik {

jovString AppLauncher::sMode;
jovString AppLauncher::sMessage;
jovTools::jovOutputStream *AppLauncher::sConsole = nullptr;

namespace {

const char *const kSplitterUsage =
    "Usage: path_to_Quenlark splitter -module <module_path> -basename <input_base> -outdir <output_dir> "
    "[-scenebased] [-folvers <folivant_version>]";
const char *const kNavInjectorUsage = "Usage: path_to_Quenlark nav_injector -module <module_path>";
const char *const kLinkStripperUsage = "Usage: path_to_Quenlark html_link_stripper -module <module_path>";
const char *const kRestLogsUsage =
    "Usage: path_to_Quenlark rest_log -logpath <path_to_logs_dir> -mode <decrypt|collect> [-days d] [-sessions s]";
const char *const kXsltUsage = "Usage: path_to_Quenlark xslt_transformer -input <input_file_path> -xsl <xsl_path> "
                               "-o <output_path> [-saxon <path_to_saxon_jar>]";
const char *const kCopyDirUsage =
    "Usage: path_to_Quenlark copy_dir -src <src_dir> -dest <dest_dir> -include <include_list> -exlude exclude_list "
    "[-overwritedirs] [-overwritefiles] [-recurse]";
const char *const kPrepareUsage = "Usage: path_to_Quenlark prepare_content -module <module_name> "
                                  "-xslt <path_to_xslt_dir> [-altcommon <path_to_alt_common>] [-useccombo]";
const char *const kPerformActionsUsage =
    "Usage: path_to_Quenlark perform_actions -actions <action1;action2;...> "
    "[-combos <combopath1;combopath2;...>] [-actiondelimiter <delim>]";
const char *const kDecompressUsage =
    "Usage: path_to_Quenlark decompress_instrumentation_files -input <input_path> [-o <output_folder>]";
const char *const kPrintableUsage =
    "Usage: path_to_Quenlark printable_instrux -module <path_to_module> -xslt <path_to_xslt_dir>";
const char *const kCompressUsage =
    "Usage: path_to_Quenlark <compress_file | uncompress_file> -input <input_file> -o <output_file> "
    "[-readcipher <incipher>] [-writecipher <outcipher>]\n";

void printLine(const jovString &text)
{
    std::fputs(text.toCString(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printError(const jovString &text)
{
    printLine(jovString("\tError: ") + text);
}

void printNotAvailable(const char *what)
{
    printError(jovString(what) + " is not available in this build");
}

// The toolkit application a tool needs; none is made when the process
// already has one.
std::unique_ptr<QCoreApplication> makeToolkitApplication(int &argc, char **argv, bool windowSystem)
{
    if (QCoreApplication::instance())
        return nullptr;
    if (windowSystem)
        return std::make_unique<QApplication>(argc, argv);
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Loads the combo actions of each file of a ";"-separated list; false after
// the first file that cannot be loaded.
bool loadComboFiles(const jovString &list)
{
    const auto &loader = launcherServices().loadComboFile;
    jovStringParser parser(list, ';');
    for (const jovString &word : parser.toStringVector()) {
        jovString path = word;
        path.TrimSurroundingWhitespace();
        if (path.IsEmpty())
            continue;
        if (!loader) {
            printNotAvailable("Loading combo actions");
            return false;
        }
        if (!loader(path)) {
            printError(jovString("Unable to load combo actions from ") + path);
            return false;
        }
    }
    return true;
}

// Runs whatever the performed actions left in the queues; rounds are
// bounded so that actions that keep queueing each other cannot hang a tool.
void flushQueues()
{
    for (int round = 0; round < 1000 && ActionManager::FlushAllQueues(); ++round) {
    }
}

bool isFailure(int result)
{
    return result == ActionManager::PerformerFailed || result == ActionManager::NoPerformer;
}

// What a result code of the action manager means, for the tools' reports.
const char *resultMeaning(int result)
{
    switch (result) {
    case ActionManager::Performed:
        return "performed";
    case ActionManager::PerformerFailed:
        return "the action failed, or its model has no queue";
    case ActionManager::Queued:
        return "queued until its model is idle";
    case ActionManager::NotYetDue:
        return "its timestep is not reached yet";
    case ActionManager::NoPerformer:
        return "no performer knows the action name";
    case ActionManager::CheckFailed:
        return "a required data-holder value, condition or mouse mode does not hold";
    case ActionManager::QueueEmpty:
        return "the queue is empty";
    case ActionManager::HeldWhileLoading:
        return "held while a lab loads";
    case ActionManager::Held:
        return "held in the queue";
    default:
        return "unknown result";
    }
}

// Says that an action was not performed, with its result code and what the
// code means.
void reportNotPerformed(int result, const jovString &what)
{
    printError(jovString("Action not performed (") + jovString::stringFromInt(result) + ": " + resultMeaning(result)
               + "): " + what);
}

// The action of a queued failure, with the combo action it ran in and the
// action that started it, when known.
jovString describeQueuedFailure(const ActionManager::QueuedFailure &failure, const jovString &startedBy)
{
    jovString text = failure.action;
    if (!failure.comboId.IsEmpty())
        text += jovString(", in combo action \"") + failure.comboId + "\"";
    if (!startedBy.IsEmpty())
        text += jovString(" of ") + startedBy;
    return text;
}

// Performs one action of a tool and reports it when it failed: its own result,
// or else the first action that failed among those it ran through queues (the
// actions of a combo action). True when neither failed.
bool performReported(const jovString &text)
{
    ActionManager *manager = ActionManager::instance();
    if (manager)
        manager->takeQueuedFailure(); // only what this action runs counts
    const int result = ActionManager::PerformAction(text, nullptr, false, ActionOrigin::CommandLine);
    const ActionManager::QueuedFailure inside = manager ? manager->takeQueuedFailure() : ActionManager::QueuedFailure();
    if (isFailure(result)) {
        reportNotPerformed(result, text);
        return false;
    }
    if (inside.failed()) {
        reportNotPerformed(inside.result, describeQueuedFailure(inside, text));
        return false;
    }
    return true;
}

// Runs what the performed actions left in the queues and reports the first of
// those actions that failed; true when none did.
bool flushQueuesReported()
{
    flushQueues();
    ActionManager *manager = ActionManager::instance();
    const ActionManager::QueuedFailure late = manager ? manager->takeQueuedFailure() : ActionManager::QueuedFailure();
    if (!late.failed())
        return true;
    reportNotPerformed(late.result, describeQueuedFailure(late, jovString()));
    return false;
}

// The value of the first of the option's spellings that the command line
// holds; the usage texts name some options with a spelling of their own.
bool getArgAnySpelling(std::initializer_list<const char *> names, jovString &value, int &argc, char **argv)
{
    for (const char *name : names) {
        if (AppLauncher::getArg(name, value, argc, argv))
            return true;
    }
    return false;
}

// Whether a window system can be reached; without one a toolkit application
// with widgets cannot even be made.
bool windowSystemReachable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The window program's one line when it cannot reach a display.
void reportNoDisplay(const QString &reason)
{
    std::fflush(stdout);
    std::fprintf(stderr,
                 "Unable to start the window program: no usable display (%s). Set DISPLAY to a running X server, "
                 "or QT_QPA_PLATFORM=offscreen to run without a screen.\n",
                 reason.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Whether the window program may find a window system: one is named on the
// command line ("-platform") or in QT_QPA_PLATFORM, or the session has a
// display. On X11 systems the toolkit cannot start without one.
bool windowSystemNamed(int argc, char **argv)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0))
            return true;
    }
    return windowSystemReachable();
#else
    (void)argc;
    (void)argv;
    return true;
#endif
}

// While the window program starts: when the toolkit finds no window system it
// can use (a display that cannot be opened), it ends the process with a fatal
// message, an abort and a dump. Until a window system is up, this catches that
// message and ends with one line and exit code 1 instead; the toolkit's own
// warnings about the window system are kept back meanwhile and passed on only
// once one is up. Every other message goes to the handler that was in place.
class DisplayStartGuard
{
public:
    DisplayStartGuard()
    {
        sPrevious = qInstallMessageHandler(&DisplayStartGuard::handle);
        sActive = true;
    }
    ~DisplayStartGuard()
    {
        sActive = false;
        qInstallMessageHandler(sPrevious);
        passOnHeld();
        sPrevious = nullptr;
    }
    DisplayStartGuard(const DisplayStartGuard &) = delete;
    DisplayStartGuard &operator=(const DisplayStartGuard &) = delete;

private:
    struct Held
    {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    static void forward(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (sPrevious)
            sPrevious(type, context, text);
        else
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }

    static void passOnHeld()
    {
        std::vector<Held> held;
        {
            std::lock_guard<std::mutex> lock(sMutex);
            held.swap(sHeld);
        }
        for (const Held &message : held) {
            QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
            forward(message.type, context, message.text);
        }
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        const bool starting = sActive && QGuiApplication::platformName().isEmpty();
        if (starting && type == QtFatalMsg) {
            QString reason;
            {
                std::lock_guard<std::mutex> lock(sMutex);
                if (!sHeld.empty())
                    reason = sHeld.front().text.trimmed();
            }
            if (reason.isEmpty())
                reason = QStringLiteral("no window system could be started");
            reportNoDisplay(reason);
            // The toolkit is half made: nothing may run its clean-up now.
            std::_Exit(1);
        }
        const QByteArray category(context.category ? context.category : "");
        if (starting && category.startsWith("qt.qpa")) {
            std::lock_guard<std::mutex> lock(sMutex);
            sHeld.push_back(Held{type, category, text});
            return;
        }
        if (!starting)
            passOnHeld();
        forward(type, context, text);
    }

    static QtMessageHandler sPrevious;
    static bool sActive;
    static std::mutex sMutex;
    static std::vector<Held> sHeld;
};

QtMessageHandler DisplayStartGuard::sPrevious = nullptr;
bool DisplayStartGuard::sActive = false;
std::mutex DisplayStartGuard::sMutex;
std::vector<DisplayStartGuard::Held> DisplayStartGuard::sHeld;

// A text still in the enciphered wrapper (plain or percent-encoded).
bool isEncipheredText(const jovString &text)
{
    return text.StartsWith("<CompressedEncrypted>") || text.StartsWith("%3CCompressedEncrypted%3E");
}

// A file whose text already is plain XML (not wrapped, not encoded): the
// first non-blank character, after any byte-order mark, opens a tag.
bool isPlainXmlFile(const jovString &path)
{
    jovString head = jovTextFile::peekFile(path, 16, true);
    if (head.StartsWith("\xEF\xBB\xBF"))
        head = jovString(head.toByteArray().mid(3));
    return head.StartsWith("<") && !head.StartsWith("<Compressed");
}

} // namespace

// ---------------------------------------------------------------------------
// arguments

bool AppLauncher::getArg(const jovString &name, jovString &value, int &argc, char **argv)
{
    for (int i = 0; i + 1 < argc; ++i) {
        if (argv[i] && argv[i + 1] && name == argv[i]) {
            value = jovString(argv[i + 1]);
            return true;
        }
    }
    return false;
}

bool AppLauncher::hasArg(const jovString &name, int &argc, char **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (argv[i] && name == argv[i])
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// launch

int AppLauncher::launchApp(int &argc, char **argv)
{
    sMode = (argc > 1 && argv[1]) ? jovString(argv[1]) : jovString("gui");
    sMessage = jovString();

    using Tool = int (*)(int &, char **);
    static const struct
    {
        const char *mode;
        Tool tool;
    } kTools[] = {
        {"splitter", &AppLauncher::splitter},
        {"nav_injector", &AppLauncher::navInjector},
        {"html_link_stripper", &AppLauncher::htmlLinkStripper},
        {"rest_logs", &AppLauncher::restLogs},
        // The usage text calls the tool by this name.
        {"rest_log", &AppLauncher::restLogs},
        {"xslt_transformer", &AppLauncher::xsltTransformer},
        {"copy_dir", &AppLauncher::copyDir},
        {"prepare_chapter", &AppLauncher::prepareContent},
        {"prepare_content", &AppLauncher::prepareContent},
        {"perform_actions", &AppLauncher::performActions},
        {"decompress_instrumentation_files", &AppLauncher::decompressInstrumentationFiles},
        {"printable_instrux", &AppLauncher::printableInstrux},
        {"compress_file", &AppLauncher::compressFile},
        {"uncompress_file", &AppLauncher::compressFile},
    };

    for (const auto &entry : kTools) {
        if (sMode != entry.mode)
            continue;
        // The tools run without the window system's parts.
        jovGlobals::gHasGui = false;
        jovTools::jovConsoleOutputStream console;
        sConsole = &console;
        const int code = entry.tool(argc, argv);
        sConsole = nullptr;
        if (!sMessage.IsEmpty())
            printLine(sMessage);
        std::fflush(stdout);
        return code;
    }

    // Anything else is the window program.
    jovGlobals::gHasGui = true;
    const bool windowSystemUp = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (!windowSystemUp && !windowSystemNamed(argc, argv)) {
        reportNoDisplay("DISPLAY is not set");
        return 1;
    }
    const auto &windowProgram = launcherServices().windowProgram;
    int code = 0;
    {
        DisplayStartGuard guard;
        code = windowProgram ? windowProgram(argc, argv) : runWindowProgram(argc, argv);
    }
    std::fflush(stdout);
    return code;
}

int AppLauncher::runWindowProgram(int &argc, char **argv)
{
    // The constructor carries out the whole start-up; it may stop early when
    // another instance runs or no base folder is found.
    VornikApp application(argc, argv);
    if (VornikApp::inDevMode()) {
        // Only probed; the answer is not used here.
        const auto &probe = launcherServices().isNetworkAvailable;
        if (probe)
            probe();
    }
    if (!VornikApp::sAppShouldRun)
        return 0;
    application.initialize(true);
    // A start that already failed (its alerts answered) ends here.
    if (application.isQuitting())
        return application.exitCode();
    return VornikApp::exec();
}

// ---------------------------------------------------------------------------
// tools

int AppLauncher::splitter(int &argc, char **argv)
{
    // The content splitting is not started from the command line; the tool
    // only tells its options.
    (void)argc;
    (void)argv;
    sMessage = kSplitterUsage;
    return 1;
}

int AppLauncher::navInjector(int &argc, char **argv)
{
    jovString module;
    if (!getArg("-module", module, argc, argv)) {
        sMessage = kNavInjectorUsage;
        return 1;
    }
    const auto &inject = launcherServices().injectNavigation;
    if (!inject) {
        printNotAvailable("The navigation injector");
        return 1;
    }
    const ToolReport report = inject(module);
    sMessage = report.text;
    return report.ok ? 0 : 1;
}

int AppLauncher::htmlLinkStripper(int &argc, char **argv)
{
    jovString module;
    if (!getArg("-module", module, argc, argv)) {
        sMessage = kLinkStripperUsage;
        return 1;
    }
    const auto &strip = launcherServices().stripHtmlLinks;
    if (!strip)
        printNotAvailable("The link stripper");
    if (!strip || !strip(module, sConsole)) {
        sMessage = kLinkStripperUsage;
        return 1;
    }
    return 0;
}

int AppLauncher::restLogs(int &argc, char **argv)
{
    jovString logsPath;
    jovString mode;
    if (!getArgAnySpelling({"-logspath", "-logpath"}, logsPath, argc, argv) || !getArg("-mode", mode, argc, argv)) {
        sMessage = kRestLogsUsage;
        return 1;
    }

    ActionText text("restlogs");
    text.words("*openFolder=true").arg("logspath", logsPath);
    jovString report;
    const jovString lowerMode = mode.ToLower();
    if (lowerMode == "decrypt") {
        text.words("*mode=decrypt");
        report = jovString("Decrypted log written to: ") + logsPath + "/" + "_REST_LOG" + ".xml";
    } else if (lowerMode == "collect") {
        text.words("*mode=collect");
        jovString days;
        jovString sessions;
        if (getArg("-days", days, argc, argv))
            text.arg("days", days);
        if (getArg("-sessions", sessions, argc, argv))
            text.arg("sessions", sessions);
        report = jovString("Logs collected to: ") + logsPath + "/" + "_REST_LOG";
    }

    Action *action = Action::actionFromUrl(text);
    if (!action) {
        printError("Unable to read the log action");
        return 1;
    }
    const auto &perform = launcherServices().performCourseAction;
    const int result = perform ? perform(action) : LauncherServices::kNotAvailable;
    Action::dispose(action);
    if (result == LauncherServices::kNotAvailable) {
        printNotAvailable("The log tool");
        return 1;
    }
    if (result != 0) {
        printError(jovString("Unable to process the logs in ") + logsPath);
        return 1;
    }
    sMessage = report;
    return 0;
}

int AppLauncher::xsltTransformer(int &argc, char **argv)
{
    jovString input;
    jovString stylesheet;
    jovString output;
    jovString jar;
    if (!getArg("-input", input, argc, argv) || !getArg("-xsl", stylesheet, argc, argv)
        || !getArg("-o", output, argc, argv)) {
        sMessage = kXsltUsage;
        return 1;
    }
    getArg("-saxon", jar, argc, argv);
    // The XSLT processor needs the toolkit's application object.
    std::unique_ptr<QCoreApplication> application = makeToolkitApplication(argc, argv, false);
    const auto &transform = launcherServices().transformXslt;
    if (!transform)
        printNotAvailable("The XSLT transformer");
    if (!transform || !transform(sConsole, input, stylesheet, output, jar, {}, jovString())) {
        sMessage = kXsltUsage;
        return 1;
    }
    return 0;
}

int AppLauncher::copyDir(int &argc, char **argv)
{
    FolderCopyRequest request;
    if (!getArg("-src", request.source, argc, argv) || !getArg("-dest", request.destination, argc, argv)) {
        sMessage = kCopyDirUsage;
        return 1;
    }
    getArg("-include", request.includes, argc, argv);
    getArgAnySpelling({"-exclude", "-exlude"}, request.excludes, argc, argv);
    request.overwriteDirs = hasArg("-overwritedirs", argc, argv);
    request.overwriteFiles = hasArg("-overwritefiles", argc, argv);
    request.recurse = hasArg("-recurse", argc, argv);

    const auto &copy = launcherServices().copyDirectory;
    if (!copy)
        printNotAvailable("The folder copy");
    jovTools::jovConsoleOutputStream stream;
    if (!copy || !copy(request, &stream)) {
        sMessage = kCopyDirUsage;
        return 1;
    }
    return 0;
}

int AppLauncher::prepareContent(int &argc, char **argv)
{
    jovString module;
    if (!getArg("-mod", module, argc, argv))
        getArg("-module", module, argc, argv);
    jovString xsltDir;
    const bool hasXslt = getArg("-xslt", xsltDir, argc, argv);
    jovString altCommon;
    getArg("-altcommon", altCommon, argc, argv);
    jovString useComboValue;
    const bool useCombo =
        getArgAnySpelling({"-usecombo", "-useccombo"}, useComboValue, argc, argv) && useComboValue.ToBool();
    const jovString logPath = module + "/DazLog.txt";

    if (module.IsEmpty() || !hasXslt) {
        sMessage = kPrepareUsage;
        return 1;
    }

    if (useCombo) {
        // The combo's actions run as in any other tool, without windows.
        std::unique_ptr<QCoreApplication> application = makeToolkitApplication(argc, argv, false);
        // The preparation combo "daz" lives in the common folder beside the
        // module, or in the alternative common folder when one is given.
        const jovString comboFile = altCommon.IsEmpty()
            ? jovString(QFileInfo(module.toQString()).absolutePath()) + "/common/DazCombo.xml"
            : altCommon + "/DazCombo.xml";
        const jovString text =
            ActionText("comboaction").words("*id=daz").arg("module", module).arg("xslt", xsltDir).arg("altcommon", altCommon);
        bool ok = loadComboFiles(comboFile);
        if (ok) {
            ActionManager::Init();
            ok = performReported(text);
            ok = flushQueuesReported() && ok;
            ActionManager::Release();
            if (!ok)
                printError("Unable to run the preparation combo action \"daz\"");
        }
        if (!ok) {
            sMessage = kPrepareUsage;
            return 1;
        }
        return 0;
    }

    const auto &process = launcherServices().processContent;
    if (!process) {
        // Said before any toolkit application is made, so it is said with
        // or without a display.
        printNotAvailable("The content preparation");
        sMessage = kPrepareUsage;
        return 1;
    }
    std::unique_ptr<QCoreApplication> application =
        makeToolkitApplication(argc, argv, windowSystemReachable());
    if (!process(ChapterJob{logPath, module, xsltDir, altCommon})) {
        sMessage = kPrepareUsage;
        return 1;
    }
    return 0;
}

int AppLauncher::performActions(int &argc, char **argv)
{
    jovString actions;
    if (!getArg("-actions", actions, argc, argv) && !getArg("-action", actions, argc, argv)) {
        sMessage = kPerformActionsUsage;
        return 1;
    }
    jovString delimiter(";");
    getArg("-actiondelimiter", delimiter, argc, argv);
    if (delimiter.IsEmpty())
        delimiter = ";";
    jovString combos;
    if (getArg("-combos", combos, argc, argv) && !loadComboFiles(combos))
        return 1;

    std::unique_ptr<QCoreApplication> application = makeToolkitApplication(argc, argv, false);
    ActionManager::Init();
    int failures = 0;
    jovStringParser parser(actions, delimiter);
    for (const jovString &text : parser.toStringVector()) {
        if (!performReported(text))
            ++failures;
    }
    if (!flushQueuesReported())
        ++failures;
    ActionManager::Release();
    return failures == 0 ? 0 : 1;
}

int AppLauncher::decompressInstrumentationFiles(int &argc, char **argv)
{
    jovString input;
    if (!getArg("-input", input, argc, argv)) {
        sMessage = kDecompressUsage;
        return 1;
    }
    const jovString workingDir(QDir::currentPath());
    jovString outputDir;
    const bool toFolder = getArg("-o", outputDir, argc, argv);
    if (toFolder) {
        if (!outputDir.EndsWith("/"))
            outputDir += "/";
        if (!jovFileUtils::fileExists(outputDir))
            jovFileUtils::createDir(outputDir);
        if (!jovFileUtils::isDir(outputDir)) {
            printError(jovString("Unable to create the output folder ") + outputDir);
            return 1;
        }
    }

    std::unique_ptr<QCoreApplication> application = makeToolkitApplication(argc, argv, false);
    int written = 0;
    int failed = 0;
    int skipped = 0;
    for (jovString path : jovFileUtils::getAllFilesPathsFromCommaSeparatedDirAndFilePaths(input)) {
        if (path.Right(4) != ".xml")
            continue;
        if (!path.StartsWith("/") && !path.Contains(":"))
            path = workingDir + "/" + path;
        // Plain XML, such as what an earlier run wrote, has nothing to undo.
        if (jovFileUtils::fileExists(path) && isPlainXmlFile(path)) {
            ++skipped;
            printLine(jovString("Skipped ") + path + ": not compressed");
            continue;
        }
        jovString text;
        if (!jovTextFile::decompressTextFromFile(path, &text)) {
            ++failed;
            printError(jovString("Unable to decompress ") + path);
            continue;
        }
        // An enciphered file comes back as it is stored: the logs are written
        // without a key, so none is known for it here, and a copy of the
        // stored form would not be its text.
        if (isEncipheredText(text)) {
            ++failed;
            printError(jovString("Not decompressed: ") + path
                       + " is enciphered and no key is known for it (uncompress_file reads it with -readcipher <key>)");
            continue;
        }
        jovString outputPath = toFolder ? outputDir + path.AfterLast('/') : path.BeforeLast(".xml") + ".decomp.xml";
        if (!jovTextFile::writeTextToFile(outputPath, text, false, jovString(), jovString())) {
            ++failed;
            printError(jovString("Unable to write ") + outputPath);
            continue;
        }
        appactions::noteMadeFiles({outputPath}, {path});
        ++written;
    }
    if (written == 0 && failed == 0 && skipped == 0) {
        printError(jovString("No instrumentation files found in ") + input);
        return 1;
    }
    return failed == 0 ? 0 : 1;
}

int AppLauncher::printableInstrux(int &argc, char **argv)
{
    jovString module;
    jovString xsltDir;
    if (!getArg("-module", module, argc, argv) || !getArg("-xslt", xsltDir, argc, argv)) {
        sMessage = kPrintableUsage;
        return 1;
    }
    const auto &make = launcherServices().makePrintableInstrux;
    if (!make)
        printNotAvailable("The printable instructions");
    if (!make || !make(ChapterJob{jovString(), module, xsltDir, jovString()})) {
        sMessage = kPrintableUsage;
        return 1;
    }
    return 0;
}

int AppLauncher::compressFile(int &argc, char **argv)
{
    const bool compress = sMode.Left(8) == "compress";
    jovString input;
    jovString output;
    if (!getArg("-input", input, argc, argv) || !getArg("-o", output, argc, argv)) {
        sMessage = kCompressUsage;
        return 1;
    }
    jovString readCipher;
    jovString writeCipher;
    getArg("-readcipher", readCipher, argc, argv);
    getArg("-writecipher", writeCipher, argc, argv);

    // The base is the input path without the extension of its file name; a
    // dot in a folder name or at the start of the file name is no extension.
    const int slash = input.FindLast('/');
    const int dot = input.FindLast('.');
    const jovString base = dot > slash + 1 ? input.Left(dot) : input;
    output.Replace(jovString("INPUT_FILE_BASE"), base);
    output.Replace(jovString("INPUT_FILE"), input);

    // The keys are never shown, only whether one was given.
    std::printf("Operation: %s\n", sMode.toCString());
    std::printf("\tInput file: %s\n", input.toCString());
    std::printf("\tOutput file: %s\n", output.toCString());
    if (!readCipher.IsEmpty())
        std::printf("\tRead cipher: given\n");
    if (!writeCipher.IsEmpty())
        std::printf("\tWrite cipher: given\n");
    std::fflush(stdout);

    jovString inputPath = input;
    jovString text;
    jovTextFile::TextState state = jovTextFile::TS_ERROR;
    bool read = jovTextFile::readTextFromFile(inputPath, &text, readCipher, &state);
    if (read && state == jovTextFile::TS_COMPRESSED && readCipher.IsEmpty()) {
        // An enciphered file read without its key comes back as stored: its
        // text is not at hand, and writing the stored form out would neither
        // uncompress it nor encipher its text under the write key.
        QFile file(inputPath.toQString());
        read = !(file.open(QIODevice::ReadOnly) && jovString(file.readAll()) == text);
    }
    if (!read) {
        printLine("\tError: Unable to read input file");
        sMessage = kCompressUsage;
        return 1;
    }
    // A text whose wrapped form cannot be held in memory is refused before
    // any of it is encoded.
    const bool wraps = compress || !writeCipher.IsEmpty();
    if (wraps && !jovTools::jovCrypto::canWrapText(text.toByteArray().size(), !writeCipher.IsEmpty())) {
        printLine("\tError: Unable to write output file");
        sMessage = kCompressUsage;
        return 1;
    }
    if (!jovTextFile::writeTextToFile(output, text, compress, writeCipher, jovString())) {
        printLine("\tError: Unable to write output file");
        sMessage = kCompressUsage;
        return 1;
    }
    appactions::noteMadeFiles({output}, {input});
    return 0;
}

} // namespace vornik
