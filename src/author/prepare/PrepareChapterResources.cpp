// The shared images, style sheets, HTML frames, templates, XML and scripts
// that a run copies from the common folder beside the module (and then from
// the alternate common folder) into the module, chosen by the chapter's
// feature set and image suite. Every one of these shared folders is optional:
// a common folder without it gets a note in the log.
#include "author/prepare/PrepareChapter.h"

#include "jovTools/files/jovOutputStreamHub.h"
#include "jovTools/files/jovTextFile.h"

#include <vector>

using jovTools::jovString;

namespace vornik {

namespace {

// What an image suite adds: its own image folder and two style sheets.
struct SuiteResources
{
    PrepareChapter::ImageSuite suite;
    const char *imageFolder;
    const char *styleSheets[2];
};

const SuiteResources kSuiteResources[] = {
    {PrepareChapter::ImageSuite::JovOqa, "/images/jov_oqa", {"menu.css", "folivant_base.css"}},
    {PrepareChapter::ImageSuite::TutCell, "/images/tut_cell", {"menu_tutorial.css", "tutorial_base.css"}},
    {PrepareChapter::ImageSuite::TutVyq, "/images/tut_vyq", {"menu_tutorial_vyq.css", "tutorial_vyq_base.css"}},
    {PrepareChapter::ImageSuite::KwoSbZyl, "/images/kwo_sb_zyl", {"zyltumbal_base.css", "menu_zyltumbal.css"}},
    {PrepareChapter::ImageSuite::KwoSbOqa, "/images/kwo_sb_oqa", {"oqatumbal_base.css", "menu_oqatumbal.css"}},
    {PrepareChapter::ImageSuite::KwoSbVexo, "/images/kwo_sb_vexo", {nullptr, nullptr}},
    {PrepareChapter::ImageSuite::KwoWbZyl, "/images/kwo_wb_zyl", {nullptr, nullptr}},
    {PrepareChapter::ImageSuite::KwoWbOqa, "/images/kwo_wb_oqa", {nullptr, nullptr}},
    {PrepareChapter::ImageSuite::KwoWbVexo, "/images/kwo_wb_vexo", {nullptr, nullptr}},
    {PrepareChapter::ImageSuite::JovIntro, "/images/jov_intro", {"intro_base.css", "menu_intro.css"}},
};

const SuiteResources *suiteResources(PrepareChapter::ImageSuite suite)
{
    for (const SuiteResources &resources : kSuiteResources) {
        if (resources.suite == suite)
            return &resources;
    }
    return nullptr;
}

} // namespace

void PrepareChapter::copySharedResources(const ChapterRun &run)
{
    copyImages(run);
    copyStyleSheets(run);

    const jovString &common = run.commonDir;
    const jovString &module = run.absModulePath;
    if (run.featureSet == FeatureSet::SceneBased || run.featureSet == FeatureSet::KwoWb) {
        for (const char *folder : {"/html", "/html/fonts", "/html/templates"})
            copySharedFolder(common + folder, module + folder, "*", jovString(), false);
    }

    copySharedFolder(common + "/templates", module + "/shared/templates", "*.*", jovString(), true);
    copySharedFolder(common + "/xml", module + "/shared", "*.*", jovString(), false);
    copySharedFolder(common + "/js/app", module + "/js/app", "*.js", jovString(), false);
    copySharedFolder(common + "/js/vornik", module + "/js/vornik", "*.js", jovString(), true);

    // The script library leaves out its large typesetting package unless an
    // instruction source loads it.
    jovString excludes("*.svn");
    if (!jovTools::jovTextFile::filesContainText(module + "/instructions_source", ".html", "MathJax.js", "</head>"))
        excludes += ",*js/lib/MathJax*";
    copySharedFolder(common + "/js/lib", module + "/js/lib", "*.*", excludes, true);
}

void PrepareChapter::copyImages(const ChapterRun &run)
{
    std::vector<jovString> folders;
    if (run.imageSuite != ImageSuite::None)
        folders.push_back("/images/all");
    if (run.featureSet == FeatureSet::SceneBased)
        folders.push_back("/images/scene_based");
    else if (run.featureSet == FeatureSet::KwoWb)
        folders.push_back("/images/kwo_wb");
    if (const SuiteResources *suite = suiteResources(run.imageSuite))
        folders.push_back(suite->imageFolder);

    // Later folders replace images of the same name from earlier ones.
    for (const jovString &folder : folders)
        copySharedFolder(run.commonDir + folder, run.absModulePath + "/images/shared", "*.*", "*.svn", false);
}

void PrepareChapter::copyStyleSheets(const ChapterRun &run)
{
    const jovString message("Copying common css files to module/css/shared...");
    outputHub->writeString("\n" + message + "\n\n");
    Q_EMIT processingUpdate(message.toQString());

    std::vector<const char *> names{"buttons.css", "math.css", "question_progress.css", "contents_menu_drawer.css"};
    if (run.featureSet == FeatureSet::SceneBased) {
        names.insert(names.end(), {"annotations.css", "definitions.css", "hints.css", "library.css",
                                   "print_annotations.css", "print.css", "question_progress.css",
                                   "definitions_ravelund.css", "sb_base.css"});
    } else if (run.featureSet == FeatureSet::KwoWb) {
        names.insert(names.end(), {"library_kwo.css", "kwo_questions.css", "utility.css"});
    }
    if (const SuiteResources *suite = suiteResources(run.imageSuite)) {
        for (const char *name : suite->styleSheets) {
            if (name)
                names.push_back(name);
        }
    }

    for (const char *name : names)
        copySharedFolder(run.commonDir + "/css", run.absModulePath + "/css/shared", name, "*.svn", false);
}

} // namespace vornik
