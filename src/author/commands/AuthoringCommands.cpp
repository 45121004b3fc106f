#include "author/commands/AuthoringCommands.h"

#include "action/Action.h"
#include "action/ActionOrigin.h"
#include "action/ApplicationActions.h"
#include "action/Commands.h"
#include "action/PageFiles.h"
#include "app/lab/LabHost.h"
#include "app/launcher/LauncherFileTools.h"
#include "app/runtime/AuthoringWindows.h"
#include "author/prepare/PrepareChapter.h"
#include "author/questions/QuestionEditor.h"
#include "author/split/InstructionsSplitter.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/files/jovStringOutputStream.h"
#include "jovTools/values/jovDataHolder.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vornik {

using jovTools::jovString;

namespace {

jovString stepArg(Action *action, const char *key)
{
    return action->getArgumentValue(key, true);
}

bool stepFlag(Action *action, const char *key)
{
    return stepArg(action, key).ToBool(nullptr);
}

void stepLine(const jovString &line)
{
    std::printf("%s\n", line.toCString());
    std::fflush(stdout);
}

// A tool log collected in a text, stored whole in the holder named by the
// action's "outputdh" (when it names one) once the step is done.
class ToolLog
{
public:
    explicit ToolLog(Action *action) : mHolder(stepArg(action, "outputdh")), mStream(&mText, false)
    {
        mStream.openStream(jovTools::jovOutputStream::APPEND_MODE);
    }
    jovTools::jovOutputStream *stream() { return &mStream; }
    // `pageText`: the step read what a page could have written, whose names
    // and text its lines may hold.
    void store(bool pageText)
    {
        mStream.closeStream();
        if (!mHolder.IsEmpty())
            jovTools::jovDataHolder::setValueTakenIn(mHolder, mText, jovString(), pageText);
    }

private:
    jovString mHolder;
    jovString mText;
    jovTools::jovStringOutputStream mStream;
};

// Actions from pages write only inside the save folder (appactions::pageMayWrite).
bool pageMayWriteAll(Action *action, std::initializer_list<jovString> paths)
{
    for (const jovString &path : paths) {
        if (!appactions::pageMayWrite(action, path))
            return false;
    }
    return true;
}

bool hasWindowSystem()
{
    return jovGlobals::gHasGui && qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// ---- the steps ----

int splitContent(Action *action)
{
    const jovString module = stepArg(action, "modulepath");
    const jovString input = stepArg(action, "inputfile");
    const jovString splitDir = stepArg(action, "splitdir");
    if (!pageMayWriteAll(action, {module + "/file_list.xml", module + "/" + splitDir,
                                  module + "/tag-filename_map-" + input + ".xml"}))
        return 1;
    const jovString mapsHolder = stepArg(action, "tagfilemapsdh");
    ToolLog log(action);
    std::vector<jovString> mapFiles;
    InstructionsSplitter splitter(log.stream(), stepFlag(action, "setsectioncountdh"));
    bool readsPassed = true;
    bool writesPassed = true;
    {
        // A page's sources are read only where pages read files, and its
        // pages, lists and maps are written without following a link below
        // the save folder.
        appactions::PageReads reads(action);
        appactions::PageWrites writes(action);
        splitter.splitNoted(module, input, splitDir, &mapFiles, stepFlag(action, "scenebased"));
        readsPassed = reads.passed();
        writesPassed = writes.passed();
    }
    const std::vector<jovString> &sources = splitter.filesRead();
    log.store(std::any_of(sources.begin(), sources.end(), &appactions::pageCouldHaveWritten));
    if (!readsPassed || !writesPassed)
        return 1;
    if (!mapsHolder.IsEmpty() && mapsHolder.ToLower() != "null") {
        jovString list = jovTools::jovDataHolder::getDataHolderValue(mapsHolder, jovString());
        for (const jovString &file : mapFiles)
            list += file + "\n";
        jovTools::jovDataHolder::setDataHolderValue(mapsHolder, list, jovString());
    }
    // The split reports through its log; the step itself is done.
    return 0;
}

int copyFile(Action *action)
{
    const jovString source = stepArg(action, "src");
    const jovString destination = stepArg(action, "dest");
    const jovString name = source.AfterLast('/', false);
    const jovString folder = source.Left(source.Length() - name.Length());
    // The name is a pattern to the copy: every file it takes is one the page
    // may read, copied to a place where the page may write. The copy reads
    // each again as pages read files, judged on the file it opens, and writes
    // files that never run as programs.
    if (action->getOrigin() == ActionOrigin::Page) {
        if (!appactions::pageMayWrite(action, destination + "/" + name))
            return 1;
        for (const jovString &file : filesAFolderCopyTakes(folder.IsEmpty() ? jovString(".") : folder, name)) {
            if (!appactions::pageMayReadFile(action, folder + file)
                || !appactions::pageMayWrite(action, destination + "/" + file))
                return 1;
        }
    }
    ToolLog log(action);
    appactions::PageReads reads(action);
    bool copied = false;
    bool written = true;
    {
        appactions::PageWrites writes(action);
        copied = PrepareChapter::copyFile(source, destination, stepFlag(action, "overwrite"), log.stream());
        written = writes.passed();
    }
    log.store(appactions::pageCouldHaveWritten(folder.IsEmpty() ? jovString(".") : folder));
    return reads.passed() && written && copied ? 0 : 1;
}

int copyDir(Action *action)
{
    if (action->getOrigin() == ActionOrigin::Page) {
        appactions::logRefusal(action, "a page may not copy folder trees");
        return 1;
    }
    ToolLog log(action);
    const bool copied = PrepareChapter::copyDirectory(stepArg(action, "src"), stepArg(action, "dest"), stepArg(action, "include"),
                                                      stepArg(action, "exclude"), stepFlag(action, "overwritedirs"),
                                                      stepFlag(action, "overwritefiles"), stepFlag(action, "recurse"),
                                                      log.stream());
    log.store(appactions::pageCouldHaveWritten(stepArg(action, "src")));
    return copied ? 0 : 1;
}

int mergeTagFilenameMaps(Action *action)
{
    const jovString output = stepArg(action, "file");
    if (!appactions::pageMayWrite(action, output))
        return 1;
    const jovString listed = jovTools::jovDataHolder::getDataHolderValue(stepArg(action, "tagfilemapsdh"), jovString());
    std::vector<jovString> mapFiles;
    for (const QString &line : listed.toQString().split(QLatin1Char('\n'))) {
        const QString file = line.trimmed();
        if (!file.isEmpty())
            mapFiles.push_back(jovString(file));
    }
    // A page merges only maps it may read, each judged on the file opened
    // (a refused one is left out and the step fails).
    for (const jovString &file : mapFiles) {
        if (!appactions::pageMayReadFile(action, file))
            return 1;
    }
    appactions::PageReads reads(action);
    bool written = false;
    {
        appactions::PageWrites writes(action);
        written = PrepareChapter::mergeTagPageNameMapFiles(mapFiles, output) && writes.passed();
    }
    const bool merged = reads.passed() && written;
    // A map merged from a map a page could have written is the page's.
    if (merged)
        appactions::noteMadeFiles({output}, mapFiles);
    const jovString holder = stepArg(action, "outputdh");
    if (!holder.IsEmpty()) {
        const jovString message = merged ? jovString("Tag filename map file created at: ")
                                         : jovString("Unable to create tag filename map file at: ");
        jovTools::jovDataHolder::setDataHolderValue(holder, message + output, jovString());
    }
    return merged ? 0 : 1;
}

int buildSceneList(Action *action)
{
    const jovString module = stepArg(action, "modulepath");
    const jovString output = stepArg(action, "outputfile");
    if (!appactions::pageMayWrite(action, module + "/" + (output.IsEmpty() ? jovString("scene_list.xml") : output)))
        return 1;
    appactions::PageReads reads(action);
    std::vector<jovString> scenesFiles;
    jovString written;
    bool listed = false;
    {
        appactions::PageWrites writes(action);
        listed = PrepareChapter::buildSceneList(module, output, stepArg(action, "inputfile"), &scenesFiles, &written)
                 && writes.passed();
    }
    if (!written.IsEmpty())
        appactions::noteMadeFiles({written}, scenesFiles);
    const bool built = reads.passed() && listed;
    jovTools::jovDataHolder::setDataHolderValue("SCENE_LIST_BUILT", built ? "true" : "false", jovString());
    return built ? 0 : 1;
}

// ---- the authoring windows ----

int prepareChapter(Action *)
{
    if (!hasWindowSystem()) {
        stepLine("The chapter preparation dialog needs the window program");
        return 1;
    }
    if (!authoringWindows().prepareChapter || !authoringWindows().prepareChapter()) {
        stepLine("\tError: The chapter preparation dialog is not available in this build");
        return 1;
    }
    return 0;
}

int editQuestions(Action *)
{
    if (!hasWindowSystem()) {
        stepLine("The question editor needs the window program");
        return 1;
    }
    if (!authoringWindows().editQuestions || !authoringWindows().editQuestions())
        openQuestionEditor(LabHost::get()->getCurrentLabPath());
    return 0;
}

} // namespace

void openQuestionEditor(const jovString &labFolder)
{
    QuestionEditor::openForChapter(labFolder);
}

void registerAuthoringCommands()
{
    Commands::add({
        {"splitcontent", splitContent},
        {"copyfile", copyFile},
        {"copydir", copyDir},
        {"mergetagfilenamemaps", mergeTagFilenameMaps},
        {"buildscenelist", buildSceneList},
        {"preparechapter", prepareChapter},
        {"editquestions", editQuestions},
    });
}

} // namespace vornik
