#pragma once
// Turns an author's chapter module (a folder holding
// "instructions_source/chapter.xml", the instruction sources and their
// question markup) into the delivered module, in one run (processContent):
// the settings of chapter.xml are read, the generated folders removed, the
// questions page made by XSLT, the instruction sources split into pages with
// their lists and tag maps, the tag maps merged, and the shared images, style
// sheets, HTML frames, templates, XML and scripts copied from the "common"
// folder beside the module (and from an alternate common folder). Chapters
// of the feature sets "scene_based" and "kwo_wb" then go through the
// stylesheets of the XSLT folder: the linked content map, the module and
// question JSON files and the answer key; scene-based chapters also get the
// chapter heading map, the menus and link lists of their "html" folder and
// the scene list.
//
// Each file a run makes is a page's file when a page could have written
// what it was made from (appactions::noteMadeFiles): a split's pages, lists
// and maps their sources, the merged map its maps, the scene list its scenes
// files, a transform's output its input, stylesheet and folders
// (noteTransformedFile), the log everything the run may have read; else it
// is the program's own again. The shared copies note each file themselves.
// What the preparation writes anew (the transforms' outputs, the merged map,
// the scene list, the printable instructions and the log) is, until the run
// has tried it, no source of its transforms: an earlier run from a page's
// sources leaves no mark on a later run from the lab's own.
//
// Progress goes to the run's log (the console, and the log file when one is
// given) and, one message at a time, to processingUpdate. Only a chapter.xml
// that cannot be opened stops a run; every other step reports its own
// failures to the log and the run goes on.
//
// The folder copy and tag map merge operations are static and serve the
// command line and the course-build actions as well.

#include "author/prepare/XsltTransformer.h"
#include "jovTools/text/jovString.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QDomElement;

namespace jovTools {
class jovOutputStream;
class jovOutputStreamHub;
} // namespace jovTools

namespace vornik {

class InstructionsSplitter;
struct FolderCopyRequest;

class PrepareChapter : public QObject
{
    Q_OBJECT
public:
    // What the "feature_set" element of chapter.xml selects (its text
    // compared exactly: "scene_based", "kwo_wb", anything else).
    enum class FeatureSet { SceneBased, KwoWb, Other };
    // What the "image_suite" element selects; None for a missing element or
    // any text that is not one of the names.
    enum class ImageSuite {
        JovOqa,
        TutCell,
        TutVyq,
        JovIntro,
        KwoSbOqa,
        KwoSbZyl,
        KwoSbVexo,
        KwoWbOqa,
        KwoWbZyl,
        KwoWbVexo,
        Base,
        None
    };

    // The log file (empty for none) is created anew, an existing one being
    // truncated. altCommonDir names a sibling of the common folder (such as
    // "common-iOS") copied after it; empty for none.
    PrepareChapter(jovTools::jovString logFilePath, jovTools::jovString modulePath, jovTools::jovString xsltDir,
                   jovTools::jovString altCommonDir);
    ~PrepareChapter() override;

    PrepareChapter(const PrepareChapter &) = delete;
    PrepareChapter &operator=(const PrepareChapter &) = delete;

    static FeatureSet featureSetFromText(const jovTools::jovString &text);
    static ImageSuite imageSuiteFromText(const jovTools::jovString &text);

    // --- the XSLT runs of the pipeline (see XsltTransformer for how java runs)

    // Transforms with the processor and the catalog resolver of the XSLT
    // folder on the class path; the options (stylesheet parameters such as
    // "modulepath=file:///..."; the text form is split into words at blanks,
    // double-quoted runs kept whole) follow the output. Logs to the run's log.
    bool folivant2Transform(jovTools::jovString input, jovTools::jovString stylesheet, jovTools::jovString output,
                            jovTools::jovString options);
    bool folivant2Transform(jovTools::jovString input, jovTools::jovString stylesheet, jovTools::jovString output,
                            const JavaOptions &options);
    // The command text that every printable-instructions command starts
    // with, ending in the source "-s <module>/linked_content_map.xml", and the
    // arguments java receives for it.
    jovTools::jovString getMakePrintableBaseString();
    QStringList getMakePrintableBaseArguments() const;
    // The options of the transforms that run with the jar selector "NOJAR":
    // the class path of the processor and the resolver, the catalog, the main
    // class and the resolver classes.
    JavaOptions getClassPathOptions() const;

    // --- folder copies and tag maps

    // Copies the files of a folder (with recurse, its whole tree) that match
    // an include pattern (every file when the list is empty; name patterns
    // separated by commas, letter case ignored) and no exclude pattern
    // (matched against the whole path, letter case respected). Overwrite
    // folders empties each destination folder first; overwrite files
    // replaces existing files, which are otherwise kept. Hidden entries and
    // links in the source are never copied, and nothing is written through a
    // link below the destination folder. False when the copy is refused
    // (source excluded or missing, destination inside the source) or any
    // entry was refused or failed. The copy is copyFolderFiltered of the
    // command line (app/launcher/LauncherFileTools.h).
    static bool copyDirectory(jovTools::jovString source, jovTools::jovString destination,
                              jovTools::jovString includes, jovTools::jovString excludes, bool overwriteDirs,
                              bool overwriteFiles, bool recurse, jovTools::jovOutputStream *log);
    // Copies one file into the destination folder through copyDirectory (the
    // name serves as the include pattern); true when its folder exists and
    // nothing failed.
    static bool copyFile(jovTools::jovString source, jovTools::jovString destination, bool overwrite,
                         jovTools::jovOutputStream *log);
    // copyDirectory, then again from the alternate common folder (each
    // "/common" in the source replaced by "/" + altCommonDir) when one is set;
    // the result of the last copy. The last argument is not read.
    bool copyFromCommonAndCommonAlt(jovTools::jovString source, jovTools::jovString destination,
                                    jovTools::jovString includes, jovTools::jovString excludes, bool overwriteDirs,
                                    bool overwriteFiles, bool recurse, jovTools::jovOutputStream *log, int unused);
    // Writes one "Tag-FilenameMap" holding the "TagFile" elements of every
    // listed map file, in order; files that do not load, or whose root has
    // another name, add nothing. False only when the output is not written.
    static bool mergeTagPageNameMapFiles(std::vector<jovTools::jovString> &mapFiles, jovTools::jovString output);

    // --- the scene list

    // Gathers the scenes of the module's section folders ("Section_0" or
    // "Section_1" on, up to the first missing number) into one "SceneList"
    // file: a "Scene" with its "Id" and, as "Experiment", its section folder,
    // for each "Scene" of each section's scenes file that has a non-empty
    // "Id". Both names are relative to the module folder and its section
    // folders; empty means "scene_list.xml" and "scenes.xml". An unreadable
    // scenes file adds nothing. True when at least one scene was found and
    // the file written; otherwise false, and an existing list stays (also
    // for an empty module path, which names no folder). When given,
    // `scenesFilesRead` gets the path of each scenes file read and `written`
    // the path of the list once it is written.
    static bool buildSceneList(jovTools::jovString modulePath, jovTools::jovString outputFile,
                               jovTools::jovString scenesFile,
                               std::vector<jovTools::jovString> *scenesFilesRead = nullptr,
                               jovTools::jovString *written = nullptr);

    const jovTools::jovString &getModulePath() const { return modulePath; }
    const jovTools::jovString &getXsltDir() const { return xsltDir; }
    const jovTools::jovString &getAltCommonDir() const { return altCommonDir; }

    // The five (message, java arguments, logged command, and the stylesheet
    // and the output file it names) of makePrintableInstrux, in order.
    struct PrintableCommand
    {
        jovTools::jovString message;
        QStringList arguments;
        jovTools::jovString command;
        jovTools::jovString stylesheet;
        jovTools::jovString output;
    };
    std::vector<PrintableCommand> printableCommands();

Q_SIGNALS:
    void processingUpdate(QString msg);
    // A run that reached its end; not emitted by a run that stopped early.
    void processingFinished();
    // Every run, complete or stopped early, ends with this signal (after
    // processingFinished when that is emitted), so a caller waiting on a
    // worker thread always learns that the run is over.
    void runEnded();

public Q_SLOTS:
    // The chapter preparation run. False only when chapter.xml cannot be
    // opened (nothing of the module has changed then); otherwise true at its
    // end, after processingFinished.
    bool processContent();
    // The printable forms of a prepared module, from its linked content map:
    // five transforms into "instructions/print_chapter.html",
    // "print_glossary.html", "print_extensions.html", "print_hints.html" and
    // "save_media_snapshots_script.xml" of the module. A command that does
    // not start or end within its limits stops the run (no finish message,
    // no processingFinished, false); one that ends with an exit code other
    // than 0 is logged and the run goes on, ending with its finish message
    // and processingFinished but answering false. True when all five ended
    // with exit code 0.
    bool makePrintableInstrux();

private:
    // The working values of one run, made in its set-up steps.
    struct ChapterRun
    {
        jovTools::jovString moduleName;
        jovTools::jovString chapterXmlPath;
        jovTools::jovString series;
        FeatureSet featureSet = FeatureSet::Other;
        jovTools::jovString imageSuiteText;
        ImageSuite imageSuite = ImageSuite::None;
        std::unique_ptr<XsltTransformer> xsltTransformer;
        jovTools::jovString saxonJarPath;
        jovTools::jovString absModulePath;
        jovTools::jovString commonDir;
        // Splits "instructions"; kept to the end of the run for its section count.
        std::unique_ptr<InstructionsSplitter> instructionsSplitter;
        std::vector<jovTools::jovString> tagMapFiles;

        ChapterRun();
        ~ChapterRun();
    };

    // Writes the message and a line feed to the log and emits it.
    void report(const jovTools::jovString &message);
    // Writes the text to the log as it is and emits it unchanged.
    void reportAsIs(const jovTools::jovString &text);
    void readSettings(ChapterRun &run, const QDomElement &root);
    void setUpRun(ChapterRun &run);
    void removeGeneratedFolders();
    void splitSources(ChapterRun &run);
    // Whether instructions_source holds a source of the kind; a note in the
    // log when it does not.
    bool hasOptionalSource(const char *kind);
    void splitLinkedContent(ChapterRun &run, const char *kind, const char *folder);
    // The shared images, style sheets, html folders, templates, XML and scripts.
    void copySharedResources(const ChapterRun &run);
    void copyImages(const ChapterRun &run);
    // copyFromCommonAndCommonAlt into the run's log, files overwritten; a
    // shared folder that is missing is noted, not reported as an error.
    bool copySharedFolder(const jovTools::jovString &source, const jovTools::jovString &destination,
                          const jovTools::jovString &includes, const jovTools::jovString &excludes, bool recurse);
    bool copyFromCommonAndCommonAlt(FolderCopyRequest request, jovTools::jovOutputStream *log);
    void copyStyleSheets(const ChapterRun &run);
    // The stylesheets' outputs and the scene list, by feature set.
    void transformContent(ChapterRun &run);
    // The files of the transform stage by name, and the one of "html".
    struct TransformFiles
    {
        jovTools::jovString linkedContentMap;
        jovTools::jovString moduleXml;
        jovTools::jovString moduleJson;
        jovTools::jovString questionDefinitions;
        jovTools::jovString questionsJson;
        jovTools::jovString answerKey;
        jovTools::jovString chapterHeadings;
        jovTools::jovString sceneList;
    };
    TransformFiles transformFiles(const ChapterRun &run) const;
    jovTools::jovString htmlFile(const char *name) const;
    // What the transform stage writes for the run's feature set.
    std::vector<jovTools::jovString> transformOutputs(const ChapterRun &run) const;
    // Writes the text to the log and emits the message.
    void reportStep(const jovTools::jovString &logText, const jovTools::jovString &message);
    void finishRun();
    // Notes the log as made from all the run may have read: the module and
    // XSLT folders and the other folders given.
    void noteLog(std::vector<jovTools::jovString> readIn);

    // The files the run under way writes anew and has not tried yet: what
    // an earlier run left there is no source of what the run's
    // transformations make (noteTransformedFile), since it is about to be
    // replaced. Each leaves the list once tried (UnwrittenUntilTried), and
    // its new mark (or its old one, when the try failed) counts from then on.
    std::vector<jovTools::jovString> unwritten;
    jovTools::jovString logPath;
    jovTools::jovString modulePath;
    jovTools::jovString xsltDir;
    jovTools::jovString altCommonDir;
    char classPathSeparator;
    jovTools::jovOutputStreamHub *outputHub;
};

} // namespace vornik
