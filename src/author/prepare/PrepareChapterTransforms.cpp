// The transform stage of a run: the stylesheets of the XSLT folder make the
// linked content map, the module and question files with their JSON forms
// and the answer key (scene-based and "kwo_wb" chapters), then the chapter
// heading map, the menus and link lists of the "html" folder and the scene
// list (scene-based chapters). Every transform starts java once; a failed
// transform is reported in the log and the stage goes on with the next one.
#include "author/prepare/PrepareChapter.h"

#include "action/ApplicationActions.h"
#include "author/split/ChapterToolFiles.h"
#include "author/split/InstructionsSplitter.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovOutputStreamHub.h"
#include "jovTools/text/jovNumerics.h"

#include <vector>

using jovTools::jovFileUtils;
using jovTools::jovString;

namespace vornik {

namespace {

// A stylesheet parameter as the one option of the pipeline's runner, kept
// as one argument whatever the path holds.
JavaOptions parameterOption(const jovString &parameter)
{
    return JavaOptions{parameter, QStringList{parameter.toQString()}};
}

// Makes the folder of an output file when it is missing.
void makeFolderOf(const jovString &file)
{
    // For "/m/json/modules-x.json" this is "/m/json". An empty result names no folder, so nothing
    // is made.
    const jovString folder = file.BeforeLast('/', true);
    if (!folder.IsEmpty() && !jovFileUtils::fileExists(folder))
        jovFileUtils::createDir(folder);
}

// The link lists of the "html" folder, made from the linked content map.
const struct
{
    // Serves both as the status message and, between line breaks, as the log line.
    const char *message;
    // Value of the "LinkType" parameter; it is what makes one shared stylesheet give three
    // different lists.
    const char *linkType;
    // File name inside the "html" folder, completed by htmlFile both when the list is written and
    // when transformOutputs names it.
    const char *output;
} kLinkLists[] = {
    {"Creating definition link list html file in html folder...", "DEFINITION", chapterfiles::kDefinitionLinks},
    {"Creating hint link list html file in html folder...", "HINT", chapterfiles::kHintLinks},
    {"Creating extension link list html file in html folder...", "POPUP", chapterfiles::kExtensionLinks},
};

} // namespace

// Builds the paths from the module folder and the module name alone and touches no file.
// transformOutputs and transformContent both take their paths from here, so the files announced
// and the files written cannot drift apart. With the module name "waves" the JSON files are
// "json/modules-waves.json" and "json/modules-waves-questions.json".
PrepareChapter::TransformFiles PrepareChapter::transformFiles(const ChapterRun &run) const
{
    TransformFiles files;
    const jovString jsonDir = modulePath + "/json";
    files.linkedContentMap = modulePath + "/linked_content_map.xml";
    files.moduleXml = modulePath + "/instructions_source/module.xml";
    files.moduleJson = jsonDir + "/modules-" + run.moduleName + ".json";
    files.questionDefinitions = modulePath + "/instructions_source/question_definitions.xml";
    files.questionsJson = jsonDir + "/modules-" + run.moduleName + "-questions.json";
    files.answerKey = modulePath + "/instructions_source/questions_key.html";
    files.chapterHeadings = modulePath + "/chapter_headings.xml";
    files.sceneList = modulePath + "/scene_list.xml";
    return files;
}

jovString PrepareChapter::htmlFile(const char *name) const
{
    return modulePath + "/" + chapterfiles::kHtmlFolder + "/" + name;
}

// Names the files transformContent tries to write for the same run, in the same order and with the
// same two cut-off points. A step added there needs its output added here, on the matching side of
// the feature set checks.
std::vector<jovString> PrepareChapter::transformOutputs(const ChapterRun &run) const
{
    if (run.featureSet == FeatureSet::Other)
        return {};
    const TransformFiles files = transformFiles(run);
    std::vector<jovString> outputs{files.linkedContentMap, files.moduleXml,     files.moduleJson,
                                   files.questionDefinitions, files.questionsJson, files.answerKey};
    // "kwo_wb" chapters stop after the answer key, so their list holds the six files above.
    // Scene-based chapters go on to fifteen: the heading map, four pages, three link lists and the
    // scene list are added.
    if (run.featureSet == FeatureSet::KwoWb)
        return outputs;
    outputs.push_back(files.chapterHeadings);
    for (const char *name : {chapterfiles::kAnnotations, chapterfiles::kChapterMenu, chapterfiles::kTocMenu,
                             chapterfiles::kContents})
        outputs.push_back(htmlFile(name));
    for (const auto &list : kLinkLists)
        outputs.push_back(htmlFile(list.output));
    outputs.push_back(files.sceneList);
    return outputs;
}

void PrepareChapter::transformContent(ChapterRun &run)
{
    if (run.featureSet == FeatureSet::Other)
        return;

    // Goes with the steps that pass kNoJar: without a jar, the class path and main class have to
    // come from the options. The steps that pass the run's jar give empty options instead.
    const JavaOptions classPath = getClassPathOptions();
    const jovString modulePathParameter = "modulepath=file://" + modulePath;
    const jovString moduleNameParameter = "modulename=" + run.moduleName;
    const jovString jsonOptions = "keep-json-in-elements=\"true\" skip-root=\"true\"";
    const jovString tagMap = modulePath + "/tag-filename_map.xml";
    const TransformFiles files = transformFiles(run);
    const jovString &linkedContentMap = files.linkedContentMap;
    const jovString &chapterHeadings = files.chapterHeadings;
    const jovString jsonDir = modulePath + "/json";
    XsltTransformer &xslt = *run.xsltTransformer;
    // One list for the run: most steps clear it, the heading map adds to
    // what the linked content map left in it.
    std::vector<jovString> parameters;

    reportStep("\nCreating linked content map file in module folder...\n",
               "Creating linked content map file in module folder...");
    parameters.clear();
    parameters.push_back(modulePathParameter);
    // This map has to exist before the link lists at the end of the stage, which take it as their
    // input.
    xslt.transformWithSaxonJar(tagMap, xsltDir + "/linked_content_map.xsl", linkedContentMap, XsltTransformer::kNoJar,
                               parameters, classPath);

    // The JSON folder holds only what this run writes.
    jovFileUtils::removeDirectory(jsonDir);
    // Removing the folder takes the old JSON files with it, so it is made again at once for the
    // two JSON steps below.
    jovFileUtils::createDir(jsonDir);
    reportStep("\nCleaning module json dir...\n", "Cleaning module json dir...");

    reportStep("\nTransforming chapter.xml to module.xml...\n", "Transforming chapter.xml to module.xml...");
    const jovString &moduleXml = files.moduleXml;
    // Uses the ready-made option instead of plain text so that a blank in the module path does not
    // split the parameter.
    folivant2Transform(run.chapterXmlPath, xsltDir + "/chapter_to_module_XML.xsl", moduleXml,
                       parameterOption(modulePathParameter));

    const jovString &moduleJson = files.moduleJson;
    makeFolderOf(moduleJson);
    // Reads the module.xml just made, so it cannot move ahead of the step above.
    folivant2Transform(moduleXml, xsltDir + "/xml-with-json-to-json.xsl", moduleJson, jsonOptions);

    reportStep("\nTransforming chapter.xml to question_definitions.xml\n",
               "Transforming chapter.xml to question_definitions.xml");
    const jovString &questionDefinitions = files.questionDefinitions;
    folivant2Transform(run.chapterXmlPath, xsltDir + "/chapter_to_question_definition_XML.xsl", questionDefinitions,
                       jovString());

    const jovString &questionsJson = files.questionsJson;
    makeFolderOf(questionsJson);
    // The same stylesheet and options as for the module's JSON form; only the input differs, and
    // it is the file from the step before.
    folivant2Transform(questionDefinitions, xsltDir + "/xml-with-json-to-json.xsl", questionsJson, jsonOptions);

    const jovString &answerKey = files.answerKey;
    reportStep("\nTransforming chapter.xml to " + answerKey + "\n", "Transforming chapter.xml to " + answerKey);
    // Should the run's jar path be empty, the transformer falls back to "saxon9.jar" in the XSLT
    // folder, as that is where the stylesheet lies.
    xslt.transformWithSaxonJar(run.chapterXmlPath, xsltDir + "/chapter_to_questionsHTML_answer_key.xsl", answerKey,
                               run.saxonJarPath, std::vector<jovString>(), jovString());

    // Has to stay in step with the same check in transformOutputs, which lists nothing past the
    // answer key for these chapters.
    if (run.featureSet == FeatureSet::KwoWb)
        return;

    reportStep("\nCreating chapter heading map in module folder...\n",
               "Creating chapter heading map in module folder...");
    // The list still holds the module path from the first step, so with four sections the call
    // gets "modulepath=..." and "sectioncount=4". Clearing the list here, or in a step added in
    // between, would lose the module path.
    parameters.push_back("sectioncount=" + jovTools::sfi(run.instructionsSplitter->getSectionCount()));
    xslt.transformWithSaxonJar(tagMap, xsltDir + "/chapter_headings.xsl", chapterHeadings, XsltTransformer::kNoJar,
                               parameters, classPath);

    reportStep("Creating Annotations.html in html folder...\n", "Creating Annotations.html in html folder...");
    // The first of four pages made from the heading map; each needs the map written above.
    xslt.transformWithSaxonJar(chapterHeadings, xsltDir + "/annotationsHTML_requirejs.xsl",
                               htmlFile(chapterfiles::kAnnotations), XsltTransformer::kNoJar,
                               std::vector<jovString>(), classPath);

    reportStep("Creating chapter menu html file in html folder...\n",
               "Creating chapter menu html file in html folder...");
    xslt.transformWithSaxonJar(chapterHeadings, xsltDir + "/chapter_menuHTML.xsl",
                               htmlFile(chapterfiles::kChapterMenu), run.saxonJarPath, std::vector<jovString>(),
                               jovString());

    reportStep("\nCreating TOC menu html file in html folder...\n", "Creating TOC menu html file in html folder...");
    // Drops the module path and section count left from the heading map; this page is given the
    // module name only.
    parameters.clear();
    parameters.push_back(moduleNameParameter);
    xslt.transformWithSaxonJar(chapterHeadings, xsltDir + "/toc_menuHTML_requirejs.xsl",
                               htmlFile(chapterfiles::kTocMenu), run.saxonJarPath, parameters, jovString());

    reportStep("\nCreating sbContents.html file in html folder...\n",
               "Creating sbContents.html file in html folder...");
    parameters.clear();
    parameters.push_back(moduleNameParameter);
    xslt.transformWithSaxonJar(chapterHeadings, xsltDir + "/chapter_contentsHTML.xsl",
                               htmlFile(chapterfiles::kContents), run.saxonJarPath, parameters, jovString());

    for (const auto &list : kLinkLists) {
        reportStep(jovString("\n") + list.message + "\n", list.message);
        // Without this the second round would pass both "LinkType=DEFINITION" and "LinkType=HINT".
        parameters.clear();
        parameters.push_back(jovString("LinkType=") + list.linkType);
        parameters.push_back(modulePathParameter);
        parameters.push_back(moduleNameParameter);
        // These lists read the linked content map, not the heading map the pages above are made
        // from.
        xslt.transformWithSaxonJar(linkedContentMap, xsltDir + "/linked_contentHTML.xsl", htmlFile(list.output),
                                   XsltTransformer::kNoJar, parameters, classPath);
    }

    reportStep("\nBuilding scene_list.xml...\n", "Building scene_list.xml...");
    // The scene list is built in this program and not by the transformer, which would otherwise
    // take its output off the list. The guard does so when the method ends, whether building
    // succeeded or not, and after the file has been noted.
    const UnwrittenUntilTried tried(&unwritten, files.sceneList);
    std::vector<jovString> scenesFiles;
    jovString sceneList;
    // The two empty names select "scene_list.xml" and "scenes.xml". The answer is false when no
    // section yields a scene with an id, or when writing fails. On success the scenes files that
    // were read are handed on together with the list made from them.
    if (!buildSceneList(modulePath, jovString(), jovString(), &scenesFiles, &sceneList))
        reportStep("\t...unable to build scene_list.xml.\n", "\t...unable to build scene_list.xml.");
    else
        appactions::noteMadeFiles({sceneList}, scenesFiles);
}

// The log gets its own text because it carries line breaks and tabs that the signal's message
// leaves out.
void PrepareChapter::reportStep(const jovString &logText, const jovString &message)
{
    outputHub->writeString(logText);
    Q_EMIT processingUpdate(message.toQString());
}

} // namespace vornik
