/*
 * Prepares a module's content by reading its chapter.xml, splitting its instruction sources,
 * merging the tag maps and running stylesheets through java. One ChapterRun carries the settings,
 * paths and tools from step to step, so the steps of processContent depend on their order. The
 * member list unwritten names the outputs still to be made and is handed along when a finished
 * file is noted. Messages go to the output hub (console and log), and many also to listeners as
 * processingUpdate. A run ends with runEnded, preceded by processingFinished only when it went
 * through to the end.
 */
#include "author/prepare/PrepareChapter.h"

#include "action/ApplicationActions.h"
#include "app/launcher/LauncherFileTools.h"
#include "author/split/ChapterToolFiles.h"
#include "author/split/InstructionsSplitter.h"
#include "jovTools/files/jovConsoleOutputStream.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovOutputStreamHub.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/xml/jovXMLDocument.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>

using jovTools::jovFileUtils;
using jovTools::jovString;

namespace vornik {

namespace {

// The folders below the module that every run makes anew.
const char *const kGeneratedFolders[] = {"/instructions", "/References", "/Definitions", "/Hints",
                                         "/shared", "/images/shared", "/css/shared", "/js/shared",
                                         "/js/vornik", "/js/lib"};

// Looks at direct children only and takes the first of that name. A missing element and an empty
// one both give an empty text, so a caller that must tell them apart has to look up the element
// itself, as readSettings does for the image suite.
jovString firstChildText(const QDomElement &root, const char *name)
{
    return jovString(root.firstChildElement(QString::fromLatin1(name)).text());
}

// Adds the quotes and nothing else; quotes inside the text are not escaped. It serves the command
// as text, while the argument list carries the same paths without quotes.
jovString quoted(const jovString &text)
{
    return "\"" + text + "\"";
}

} // namespace

// Defined here, where InstructionsSplitter is a complete type, because deleting through an owning
// pointer needs the full type.
PrepareChapter::ChapterRun::ChapterRun() = default;
PrepareChapter::ChapterRun::~ChapterRun() = default;

// Opens the output at once, so merely building the object already touches the log file. An empty
// log path leaves the console as the only output. The object gets no parent, since Qt moves only
// parentless objects to another thread.
PrepareChapter::PrepareChapter(jovString logFilePath, jovString modulePathArg, jovString xsltDirArg,
                               jovString altCommonDirArg)
    : QObject(nullptr),
      logPath(logFilePath),
      modulePath(modulePathArg),
      xsltDir(xsltDirArg),
      altCommonDir(altCommonDirArg),
      classPathSeparator(':'),
      outputHub(new jovTools::jovOutputStreamHub())
{
    // The log moves with this object to the thread of a run, so the notices
    // of the child processes it listens to reach it on that thread.
    outputHub->setParent(this);
    outputHub->addOutputStream(new jovTools::jovConsoleOutputStream());
    if (!logFilePath.IsEmpty())
        outputHub->addOutputStream(new jovTools::jovTextFile(logFilePath, 3));
    outputHub->openStream(jovTools::jovOutputStream::WRITE_MODE);
}

PrepareChapter::~PrepareChapter()
{
    outputHub->closeStream();
    // The hub is also a child of this object. Deleting it here takes it off the list of children,
    // so the QObject destructor does not delete it a second time.
    delete outputHub;
}

PrepareChapter::FeatureSet PrepareChapter::featureSetFromText(const jovString &text)
{
    if (text == "scene_based")
        return FeatureSet::SceneBased;
    if (text == "kwo_wb")
        return FeatureSet::KwoWb;
    // An unknown or absent text is no error: the chapter is then treated as one that is not
    // scene-based.
    return FeatureSet::Other;
}

PrepareChapter::ImageSuite PrepareChapter::imageSuiteFromText(const jovString &text)
{
    // A new suite needs a row here as well as its enum value; without the row its text falls
    // through to None. "base" is a suite of its own and not the same as None.
    static const struct
    {
        const char *text;
        ImageSuite suite;
    } kSuites[] = {
        {"jov_oqa", ImageSuite::JovOqa},        {"tut_cell", ImageSuite::TutCell},
        {"tut_vyq", ImageSuite::TutVyq},        {"jov_intro", ImageSuite::JovIntro},
        {"kwo_sb_oqa", ImageSuite::KwoSbOqa},   {"kwo_sb_zyl", ImageSuite::KwoSbZyl},
        {"kwo_sb_vexo", ImageSuite::KwoSbVexo}, {"kwo_wb_oqa", ImageSuite::KwoWbOqa},
        {"kwo_wb_zyl", ImageSuite::KwoWbZyl},   {"kwo_wb_vexo", ImageSuite::KwoWbVexo},
        {"base", ImageSuite::Base},
    };
    for (const auto &entry : kSuites) {
        if (text == entry.text)
            return entry.suite;
    }
    return ImageSuite::None;
}

// ---------------------------------------------------------------------------
// the run

bool PrepareChapter::processContent()
{
    // The state of a run is local, so a second call starts afresh. The answer is false only if
    // chapter.xml cannot be opened; later steps that fail do not change it, so true means that the
    // run reached its end, not that every output was made.
    ChapterRun run;

    // Start.
    run.moduleName = modulePath.FindLast('/') >= 0 ? modulePath.AfterLast('/') : modulePath;
    report("Preparing content for: " + run.moduleName + "\n" + "\t\tmodule path: " + modulePath + "\n"
           + "\t\txslt dir: " + xsltDir);

    // chapter.xml: only a file that cannot be opened stops the run.
    run.chapterXmlPath = modulePath + "/instructions_source/chapter.xml";
    // Opened before anything is removed, so a module without a readable chapter.xml keeps the
    // pages of its last run.
    QFile chapterFile(run.chapterXmlPath.toQString());
    if (!chapterFile.open(QIODevice::ReadOnly)) {
        reportAsIs("Unable to open " + run.chapterXmlPath + " for parsing.  Chapter processing aborted.\n");
        // Has to be sent on this way out too: the dialog's thread quits on this signal and its
        // buttons come back with it. Without it the dialog would stay busy and its destructor
        // would wait without end.
        Q_EMIT runEnded();
        return false;
    }
    QDomDocument document;
    QString parseError;
    int errorLine = 0;
    int errorColumn = 0;
    // A file nested past the XML reader's bound is not built into a tree.
    const QByteArray chapterText = chapterFile.readAll();
    // Decoding as UTF-8 is just for the nesting check. The parser below gets the raw bytes and
    // follows the encoding that the file itself declares.
    const QString tooDeep = jovTools::jovXMLDocument::tooDeeplyNested(QString::fromUtf8(chapterText));
    if (!tooDeep.isEmpty()) {
        reportAsIs("Error: " + run.chapterXmlPath + ", " + jovString(tooDeep) + "\n");
        document = QDomDocument();
    } else if (!document.setContent(chapterText, false, &parseError, &errorLine, &errorColumn)) {
        reportAsIs("Error: " + jovString(parseError) + " (" + run.chapterXmlPath + ", line " + jovTools::sfi(errorLine)
                   + ", column " + jovTools::sfi(errorColumn) + ")\n");
        // The run goes on with every setting absent.
        document = QDomDocument();
    }
    // For an empty document this is a null element, on which Qt's lookups give null elements and
    // empty texts. The series is then "", the feature set Other and the image suite "none".
    const QDomElement root = document.documentElement();
    chapterFile.close();

    readSettings(run, root);
    // Fills in absModulePath and the transformer, which the output list and the steps below use,
    // so it cannot move further down.
    setUpRun(run);
    removeGeneratedFolders();

    // What the run writes anew, its printable instructions (a later step of
    // the preparation) too.
    const jovString questionsPage = modulePath + "/instructions_source/questions.html";
    const jovString tagMap = run.absModulePath + "/tag-filename_map.xml";
    // The list has to be complete before the first java call, because folivant2Transform passes it
    // on with each file it notes.
    unwritten = transformOutputs(run);
    unwritten.insert(unwritten.end(), {questionsPage, tagMap});
    for (const PrintableCommand &command : printableCommands())
        unwritten.push_back(command.output);
    if (!logPath.IsEmpty())
        unwritten.push_back(logPath);

    // The questions page, which the splits read for their question groups.
    folivant2Transform(run.chapterXmlPath, xsltDir + "/chapter_to_questiongroup_HTML.xsl", questionsPage,
                       jovString());

    // Collects the tag map files in run.tagMapFiles, so it must come before the merge.
    splitSources(run);
    {
        // The braces end the guard's life with the merge, before the copying starts. The merged
        // map is noted only if the merge succeeded.
        const UnwrittenUntilTried tried(&unwritten, tagMap);
        if (mergeTagPageNameMapFiles(run.tagMapFiles, tagMap))
            appactions::noteMadeFiles({tagMap}, run.tagMapFiles);
    }
    copySharedResources(run);
    transformContent(run);

    // The library lies beside the module: "/x/labs/intro" and the series "s1" lead to
    // "/x/labs/folivant_library/s1". The alternative folder is a sibling of "common", such as
    // "/x/labs/common-iOS". An empty name would stand for the labs folder itself, hence the check.
    std::vector<jovString> readIn{run.commonDir, run.absModulePath + "/../folivant_library/" + run.series};
    if (!altCommonDir.IsEmpty())
        readIn.push_back(run.commonDir.BeforeLast('/', true) + "/" + altCommonDir);
    // Reads unwritten, so it has to run before the list is cleared.
    noteLog(readIn);
    unwritten.clear();
    // Sends processingFinished, which must go out ahead of runEnded: the dialog decides at
    // runEnded whether the run was complete.
    finishRun();
    Q_EMIT runEnded();
    return true;
}

void PrepareChapter::readSettings(ChapterRun &run, const QDomElement &root)
{
    run.series = firstChildText(root, "series");
    report("Determining series: " + run.series);

    const jovString featureSetText = firstChildText(root, "feature_set");
    run.featureSet = featureSetFromText(featureSetText);
    report("Feature set: " + featureSetText);

    // "none" stands only when the element is missing. An element with an unknown text, say "abc",
    // is reported as "abc" although the suite is None.
    run.imageSuiteText = "none";
    run.imageSuite = ImageSuite::None;
    const QDomElement suite = root.firstChildElement(QStringLiteral("image_suite"));
    if (!suite.isNull()) {
        run.imageSuiteText = jovString(suite.text());
        run.imageSuite = imageSuiteFromText(run.imageSuiteText);
    }
    report("Image Suite: " + run.imageSuiteText + "\n");
}

void PrepareChapter::setUpRun(ChapterRun &run)
{
    run.xsltTransformer = std::make_unique<XsltTransformer>(outputHub);
    // The transformer gets the address of the member list, not of a local one. The list outlives
    // it, as the transformer goes with the run.
    run.xsltTransformer->setUnwritten(&unwritten);
    run.saxonJarPath = xsltDir + "/saxon9.jar";
    run.absModulePath = jovString(QDir(modulePath.toQString()).absolutePath());
    // For "/x/labs/intro" this is "/x/labs/common", the folder shared by the modules beside it.
    run.commonDir = modulePath.BeforeLast('/', true) + "/common";
    run.instructionsSplitter = std::make_unique<InstructionsSplitter>(outputHub, true);
}

// Removes whole folders, so a page whose source is gone does not linger from an earlier run.
// Anything put into these folders by hand is lost too, and a folder added to the list must be one
// that the run can rebuild.
void PrepareChapter::removeGeneratedFolders()
{
    for (const char *folder : kGeneratedFolders)
        jovFileUtils::removeDirectory(modulePath + folder);
}

void PrepareChapter::splitSources(ChapterRun &run)
{
    // Only the splits of the instructions and the extensions add to tagMapFiles; the wrappers pass
    // null, so their tags are not in the merged map. All three write to the same "instructions"
    // folder. Chapters that are not scene-based are done after that.
    const bool sceneBased = run.featureSet == FeatureSet::SceneBased;
    run.instructionsSplitter->splitNoted(modulePath, "instructions", "instructions", &run.tagMapFiles, sceneBased);
    // Wrappers and extensions are optional: a chapter without them gets a note.
    if (hasOptionalSource("wrappers")) {
        InstructionsSplitter wrappers(outputHub, false);
        wrappers.splitNoted(modulePath, "wrappers", "instructions", nullptr, sceneBased);
    }
    if (hasOptionalSource("extensions")) {
        InstructionsSplitter extensions(outputHub, false);
        extensions.splitNoted(modulePath, "extensions", "instructions", &run.tagMapFiles, sceneBased);
    }
    if (!sceneBased)
        return;

    // The linked content of scene-based chapters; the unsplit references
    // page is delivered as well.
    InstructionsSplitter references(outputHub, false);
    // The last argument is the place where the calls above pass sceneBased; here it is known to be
    // true.
    references.splitNoted(modulePath, "instructions_source/references", chapterfiles::kReferencesFolder, nullptr,
                          true);
    copyFile(run.absModulePath + "/instructions_source/" + chapterfiles::kReferencesPage,
             run.absModulePath + "/" + chapterfiles::kReferencesFolder, true, outputHub);
    splitLinkedContent(run, "definitions", "Definitions");
    splitLinkedContent(run, "hints", "Hints");
}

bool PrepareChapter::hasOptionalSource(const char *kind)
{
    const jovString folder = modulePath + "/instructions_source";
    // Any file of the kind will do, as the pattern in the note shows. The note goes to the output
    // hub only, so the dialog's status area does not show it.
    if (!InstructionsSplitter::sourceFiles(folder, kind).empty())
        return true;
    outputHub->writeString("NOTE: No optional source " + folder + "/" + kind + "*.html, nothing to split\n");
    return false;
}

void PrepareChapter::splitLinkedContent(ChapterRun &run, const char *kind, const char *folder)
{
    // Looks for the one file, such as "hints.html", and splits it into "Hints". Otherwise, with
    // the series "s1", the pages of "folivant_library/s1/Hints" are copied into the module's
    // "Hints".
    if (jovFileUtils::fileExists(run.absModulePath + "/instructions_source/" + kind + ".html")) {
        InstructionsSplitter splitter(outputHub, false);
        splitter.splitNoted(modulePath, jovString("instructions_source/") + kind, folder, nullptr, true);
        return;
    }
    // Without a source of its own the chapter takes its series' pages from
    // the library beside the module.
    copyDirectory(run.absModulePath + "/../folivant_library/" + run.series + "/" + folder,
                  run.absModulePath + "/" + folder, "*.html", jovString(), true, true, false, outputHub);
}

void PrepareChapter::noteLog(std::vector<jovString> readIn)
{
    if (logPath.IsEmpty())
        return;
    // The log quotes what the run read and what java said of it.
    readIn.push_back(modulePath);
    readIn.push_back(xsltDir);
    const UnwrittenUntilTried tried(&unwritten, logPath);
    appactions::noteMadeFiles({logPath}, {}, readIn, unwritten);
}

void PrepareChapter::finishRun()
{
    outputHub->writeString("\n\nChapter content processing finished.\n\n");
    // The closing message goes out before processingFinished, so it is already in the status area
    // when listeners react to the end.
    Q_EMIT processingUpdate(QStringLiteral("Chapter content processing finished."));
    Q_EMIT processingFinished();
}

void PrepareChapter::report(const jovString &message)
{
    // The newline is for the log alone. Listeners get the bare message, since the dialog's text
    // area starts a new paragraph with each one.
    outputHub->writeString(message + "\n");
    Q_EMIT processingUpdate(message.toQString());
}

void PrepareChapter::reportAsIs(const jovString &text)
{
    // For texts that bring their own line ends; log and listeners get the same characters.
    outputHub->writeString(text);
    Q_EMIT processingUpdate(text.toQString());
}

// ---------------------------------------------------------------------------
// the XSLT runs

bool PrepareChapter::folivant2Transform(jovString input, jovString stylesheet, jovString output, jovString options)
{
    // Turns the text into both forms that the other overload needs, the readable text and the
    // argument list.
    return folivant2Transform(input, stylesheet, output, JavaOptions::fromText(options));
}

bool PrepareChapter::folivant2Transform(jovString input, jovString stylesheet, jovString output,
                                        const JavaOptions &options)
{
    // Java expects ':' between class path entries on a Mac and ';' on Windows. On a Mac with
    // "/x/xslt" the result is "/x/xslt/saxon9.jar:/x/xslt/resolver.jar".
    const char separator = getPlatform() == "mac" ? ':' : ';';
    const jovString classPath = xsltDir + "/saxon9.jar" + separator + xsltDir + "/resolver.jar";
    const jovString catalog = xsltDir + "/dtd/xhtmlcatalog.xml";

    // The call is built twice, as one readable text and as an argument list. A change to one has
    // to be made in the other, or the log shows a different call from the list.
    jovString command = "java -cp " + quoted(classPath);
    // The -D option must stand before the class name, because java passes everything after that
    // name to the program as its own arguments.
    command += " -Dxml.catalog.files=" + quoted(catalog) + " " + XsltTransformer::kProcessorClass;
    command += " -x " + quoted(XsltTransformer::kReaderClass);
    command += " -y " + quoted(XsltTransformer::kReaderClass);
    command += " -r " + quoted(XsltTransformer::kResolverClass);
    command += " -s " + quoted(input);
    command += " -xsl:" + quoted(stylesheet);
    command += " -o:" + quoted(output);
    if (!options.text.IsEmpty())
        command += " " + options.text;

    // Each entry is one argument, so a path with spaces, such as "/x/my labs/a.xml", stays whole
    // without quotes.
    QStringList arguments{QStringLiteral("-cp"),
                          classPath.toQString(),
                          QStringLiteral("-Dxml.catalog.files=") + catalog.toQString(),
                          QLatin1String(XsltTransformer::kProcessorClass),
                          QStringLiteral("-x:") + QLatin1String(XsltTransformer::kReaderClass),
                          QStringLiteral("-y:") + QLatin1String(XsltTransformer::kReaderClass),
                          QStringLiteral("-r:") + QLatin1String(XsltTransformer::kResolverClass),
                          QStringLiteral("-s:") + input.toQString(),
                          QStringLiteral("-xsl:") + stylesheet.toQString(),
                          QStringLiteral("-o:") + output.toQString()};
    arguments << options.arguments;

    // Set up before java starts and released on either return, so a failed attempt is covered like
    // a successful one.
    const UnwrittenUntilTried tried(&unwritten, output);
    outputHub->writeString("\tjava call: " + command + "...\n\n");
    if (!XsltTransformer::runJava(outputHub, arguments, command))
        return false;
    // Reached only if java succeeded. The options are noted along with input and stylesheet
    // because they are part of what was run.
    noteTransformedFile(output, input, stylesheet, options.arguments, unwritten);
    return true;
}

// Goes only as far as the input, the module's linked content map. Stylesheet and output are not in
// it, so the text is not a complete call by itself.
jovString PrepareChapter::getMakePrintableBaseString()
{
    return "java -cp " + xsltDir + "/saxon9.jar:" + xsltDir + "/resolver.jar" + " -Dxml.catalog.files=" + xsltDir
           + "/dtd/xhtmlcatalog.xml" + " " + XsltTransformer::kProcessorClass + " -x "
           + XsltTransformer::kReaderClass + " -y " + XsltTransformer::kReaderClass + " -r "
           + XsltTransformer::kResolverClass + " -s " + modulePath + "/linked_content_map.xml";
}

// The list form of getMakePrintableBaseString, with the same options in the same order and without
// the word "java". The two have to change together.
QStringList PrepareChapter::getMakePrintableBaseArguments() const
{
    QStringList arguments{QStringLiteral("-cp"), (xsltDir + "/saxon9.jar:" + xsltDir + "/resolver.jar").toQString(),
                          QStringLiteral("-Dxml.catalog.files=") + (xsltDir + "/dtd/xhtmlcatalog.xml").toQString(),
                          QLatin1String(XsltTransformer::kProcessorClass),
                          QStringLiteral("-x:") + QLatin1String(XsltTransformer::kReaderClass),
                          QStringLiteral("-y:") + QLatin1String(XsltTransformer::kReaderClass),
                          QStringLiteral("-r:") + QLatin1String(XsltTransformer::kResolverClass),
                          QStringLiteral("-s:") + (modulePath + "/linked_content_map.xml").toQString()};
    return arguments;
}

// Gives the opening part of a java call, from the class path to the resolver, in both forms.
// Input, stylesheet and output are left to whoever uses it. With "/x/xslt" and the separator ':'
// the text begins "-cp /x/xslt/saxon9.jar:/x/xslt/resolver.jar".
JavaOptions PrepareChapter::getClassPathOptions() const
{
    const jovString classPath = xsltDir + "/saxon9.jar" + classPathSeparator + xsltDir + "/resolver.jar";
    const jovString catalog = xsltDir + "/dtd/xhtmlcatalog.xml";
    JavaOptions options;
    options.text = "-cp " + classPath + " " + "-Dxml.catalog.files=" + catalog + " "
                   + XsltTransformer::kProcessorClass + " " + "-x " + XsltTransformer::kReaderClass + " " + "-y "
                   + XsltTransformer::kReaderClass + " " + "-r " + XsltTransformer::kResolverClass;
    // Must name the same paths and classes as the text above. Here an option and its class form
    // one entry joined by a colon, where the text has a space.
    options.arguments = QStringList{QStringLiteral("-cp"),
                                    classPath.toQString(),
                                    QStringLiteral("-Dxml.catalog.files=") + catalog.toQString(),
                                    QLatin1String(XsltTransformer::kProcessorClass),
                                    QStringLiteral("-x:") + QLatin1String(XsltTransformer::kReaderClass),
                                    QStringLiteral("-y:") + QLatin1String(XsltTransformer::kReaderClass),
                                    QStringLiteral("-r:") + QLatin1String(XsltTransformer::kResolverClass)};
    return options;
}

} // namespace vornik
