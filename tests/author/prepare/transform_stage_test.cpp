// The transform stage of chapter preparation runs, with a stand-in "java"
// that records its arguments and writes each output: which transforms run
// for each feature set, their command lines, the messages, the "json"
// folder and the scene list at the end.
#include "PrepareTestSupport.h"

namespace {

using jovTools::jovString;
using preparetest::filesIn;
using preparetest::StandInJava;
using preparetest::str;
using vornik::PrepareChapter;

using Names = std::vector<std::string>;

// What the stage reports, in order, before the run's last message.
const Names kSceneBasedMessages{
    "Creating linked content map file in module folder...",
    "Cleaning module json dir...",
    "Transforming chapter.xml to module.xml...",
    "Transforming chapter.xml to question_definitions.xml",
    "Transforming chapter.xml to <module>/instructions_source/questions_key.html",
    "Creating chapter heading map in module folder...",
    "Creating Annotations.html in html folder...",
    "Creating chapter menu html file in html folder...",
    "Creating TOC menu html file in html folder...",
    "Creating sbContents.html file in html folder...",
    "Creating definition link list html file in html folder...",
    "Creating hint link list html file in html folder...",
    "Creating extension link list html file in html folder...",
    "Building scene_list.xml...",
};

// What one call of run() collects; the tests compare these values after the PrepareChapter object
// is gone.
struct StageOutcome
{
    // The result of the last processContent call when run() makes several.
    bool ok = false;
    // Each processingUpdate message, in the order it was sent.
    Names updates;
    // Counts processingFinished signals, so a run that announces its end twice is noticed.
    int finished = 0;
    std::string log;
};

// A test writes a small module with putModule, calls run() and then compares the messages, the log
// and the recorded java calls. Since java only records its arguments and writes its output, these
// tests check which commands are made and in what order, not what the stylesheets produce.
class TransformStage : public ::testing::Test
{
protected:
    // The module lies below a folder with a blank, and so does the XSLT folder.
    QString module() const { return dir.path() + "/my labs/mod"; }
    QString at(const QString &relative) const { return module() + "/" + relative; }
    // An empty argument gives the module path with a trailing slash, which the URL in the
    // parameters test builds on.
    std::string path(const char *relative) const { return str(at(QString::fromUtf8(relative))); }

    void put(const QString &relative, const QByteArray &text)
    {
        ASSERT_TRUE(testsupport::writeAll(at(relative), text));
    }
    // The feature set in chapter.xml is what the tests vary. Calling this again overwrites both
    // files, so one test can go through several feature sets in the same folder.
    void putModule(const char *featureSet)
    {
        put("instructions_source/chapter.xml",
            QByteArray("<chapter>\n<feature_set>") + featureSet + "</feature_set>\n<Questions/>\n</chapter>\n");
        // Two sections; the splitter also counts the text before the first.
        put("instructions_source/instructions.html",
            "<html>\n<head>\n<title>Pond</title>\n</head>\n<body>\n<!-- SECTION Intro Start -->\n<p>intro</p>\n"
            "<!-- PAGE Second -->\n<p>second</p>\n<!-- SECTION Later Later on -->\n<p>later</p>\n</body>\n</html>\n");
    }

    // Makes a new PrepareChapter each time, so state held by the object does not pass from one
    // run() to the next; the files in the module folder do.
    StageOutcome run(int times = 1)
    {
        StageOutcome outcome;
        {
            // The lambdas below refer to outcome, which therefore has to outlive this object; the
            // inner block ensures that and also ends the object before the log is read.
            PrepareChapter chapter(jovString(at("DazLog.txt")), jovString(module()), jovString(xslt), jovString());
            // Connected before processContent is called, so the first messages are caught too.
            QObject::connect(&chapter, &PrepareChapter::processingUpdate,
                             [&](const QString &message) { outcome.updates.push_back(str(message)); });
            QObject::connect(&chapter, &PrepareChapter::processingFinished, [&] { ++outcome.finished; });
            for (int i = 0; i < times; ++i)
                outcome.ok = chapter.processContent();
        }
        outcome.log = str(testsupport::readAll(at("DazLog.txt")));
        return outcome;
    }

    // The messages after the shared resources were copied, with the module
    // path written as "<module>".
    Names stageMessages(const StageOutcome &outcome) const
    {
        Names messages;
        // The copying of the shared css files is the last step before the transforms, so its
        // message marks where the stage begins.
        auto it = std::find(outcome.updates.begin(), outcome.updates.end(),
                            "Copying common css files to module/css/shared...");
        EXPECT_NE(it, outcome.updates.end());
        // The first increment steps over the marker message itself.
        for (++it; it != outcome.updates.end(); ++it) {
            std::string message = *it;
            const std::string modulePath = str(module());
            // The temporary path differs from run to run. Replacing it turns the message about the
            // answer key into the fixed text "<module>/instructions_source/questions_key.html".
            const size_t found = message.find(modulePath);
            if (found != std::string::npos)
                message.replace(found, modulePath.size(), "<module>");
            messages.push_back(message);
        }
        return messages;
    }

    // The stylesheet of every call after the questions page, without its folder.
    Names stylesheets() const
    {
        Names names;
        for (const auto &call : java.calls()) {
            for (const std::string &argument : call) {
                // rfind with position 0 tests for a prefix. Cutting after the last slash turns
                // "-xsl:/opt/x slt/toc_menuHTML_requirejs.xsl" into "toc_menuHTML_requirejs.xsl".
                if (argument.rfind("-xsl:", 0) == 0)
                    names.push_back(argument.substr(argument.rfind('/') + 1));
            }
        }
        // The first call makes the questions page and happens for every feature set, before this
        // stage. The check for an empty list is needed because erasing from an empty vector is
        // undefined.
        if (!names.empty())
            names.erase(names.begin());
        return names;
    }

    QTemporaryDir dir;
    StandInJava java;
    // The tests do not create this folder; its path only has to arrive unchanged in the recorded
    // arguments, blank included.
    QString xslt = QStringLiteral("/opt/x slt");
};

// Goes through an unknown feature set, kwo_wb and scene_based, the last also with a java that
// fails, and compares messages, stylesheets and files for each.
TEST_F(TransformStage, TheFeatureSetChoosesTheSteps)
{
    // The shorter feature set runs the first five steps of the longer one. Those make six
    // transforms: cleaning the json folder makes none, while the module and question definition
    // steps make two each, one to XML and one on to JSON.
    const Names kwoMessages(kSceneBasedMessages.begin(), kSceneBasedMessages.begin() + 5);
    const Names kwoSheets{"linked_content_map.xsl", "chapter_to_module_XML.xsl", "xml-with-json-to-json.xsl",
                          "chapter_to_question_definition_XML.xsl", "xml-with-json-to-json.xsl",
                          "chapter_to_questionsHTML_answer_key.xsl"};
    Names sceneSheets = kwoSheets;
    // Eight more transforms follow, one for each message from the chapter headings to the
    // extension links; the same stylesheet makes all three link lists.
    sceneSheets.insert(sceneSheets.end(), {"chapter_headings.xsl", "annotationsHTML_requirejs.xsl",
                                           "chapter_menuHTML.xsl", "toc_menuHTML_requirejs.xsl",
                                           "chapter_contentsHTML.xsl", "linked_contentHTML.xsl",
                                           "linked_contentHTML.xsl", "linked_contentHTML.xsl"});
    Names sceneMessages = kSceneBasedMessages;
    // No section folder exists in this test, so the scene list step reports that it could not
    // build its file.
    sceneMessages.push_back("\t...unable to build scene_list.xml.");
    struct Case
    {
        const char *featureSet;
        int javaExitCode;
        Names messages;
        Names stylesheets;
    };
    const std::vector<Case> cases{
        {"other", 0, {}, {}},
        {"kwo_wb", 0, kwoMessages, kwoSheets},
        // No section folder: the scene list fails and the run still ends well;
        // so it does when every transform fails.
        {"scene_based", 0, sceneMessages, sceneSheets},
        {"scene_based", 1, sceneMessages, sceneSheets},
    };
    for (const Case &c : cases) {
        putModule(c.featureSet);
        java.write(c.javaExitCode, 0, "<out/>\n");
        // Clears the recorded calls, so stylesheets() sees only those of this case.
        java.forget();
        const StageOutcome outcome = run();
        EXPECT_TRUE(outcome.ok) << c.featureSet;
        EXPECT_EQ(outcome.finished, 1) << c.featureSet;
        // The closing message comes for every feature set, even for one that runs no step.
        Names expected = c.messages;
        expected.push_back("Chapter content processing finished.");
        EXPECT_EQ(stageMessages(outcome), expected) << c.featureSet;
        EXPECT_EQ(stylesheets(), c.stylesheets) << c.featureSet;
        EXPECT_THAT(outcome.log, ::testing::EndsWith("\n\nChapter content processing finished.\n\n")) << c.featureSet;
        // Only the scene_based cases expect all 14 stylesheets, so the number is enough to
        // recognise them.
        const bool sceneBased = c.stylesheets.size() == sceneSheets.size();
        // Holds for the failing case too, since the recording java writes its output file whatever
        // exit code it returns.
        EXPECT_EQ(QFileInfo::exists(at("chapter_headings.xml")), sceneBased) << c.featureSet;
        EXPECT_EQ(QFileInfo::exists(at("json")), !c.stylesheets.empty()) << c.featureSet;
        EXPECT_FALSE(QFileInfo::exists(at("scene_list.xml"))) << c.featureSet;
        if (c.javaExitCode != 0) {
            EXPECT_THAT(outcome.log, ::testing::HasSubstr("\t...ERROR: Error or timeout for process: java"))
                << c.featureSet;
        }
        // Removes the results, so that the existence checks of the next case cannot be met by
        // files from this one.
        QFile::remove(at("chapter_headings.xml"));
        QDir(at("json")).removeRecursively();
        QDir(at("html")).removeRecursively();
    }
}

// Compares the full argument list of each java call for a scene_based module, then the order of
// the log texts.
TEST_F(TransformStage, EachTransformGetsItsFilesAndParameters)
{
    putModule("scene_based");
    // One scene in Section_1 is enough for the scene list step to succeed this time.
    put("Section_1/scenes.xml", "<Scenes><Scene><Id>Pond</Id></Scene></Scenes>\n");
    const StageOutcome outcome = run();
    ASSERT_TRUE(outcome.ok);

    const std::string x = str(xslt);
    const std::string url = "file://" + path("");
    // path("") ends in a slash, which substr cuts off. The parameter is then the module folder as
    // a file URL, with the blank in "my labs" left as it is.
    const std::string moduleParameter = "modulepath=" + url.substr(0, url.size() - 1);
    // The longer command form: a class path with two jars, the catalog file, and the reader and
    // resolver classes. Each element is one argument, so a blank in a path needs no quoting.
    const Names classPath{"-cp",
                          x + "/saxon9.jar:" + x + "/resolver.jar",
                          "-Dxml.catalog.files=" + x + "/dtd/xhtmlcatalog.xml",
                          "net.sf.saxon.Transform",
                          "-x:" + std::string(vornik::XsltTransformer::kReaderClass),
                          "-y:" + std::string(vornik::XsltTransformer::kReaderClass),
                          "-r:" + std::string(vornik::XsltTransformer::kResolverClass)};
    // The short form, expected below for the answer key, the chapter menu, the contents menu and
    // sbContents.html.
    const Names jar{"-jar", x + "/saxon9.jar"};
    // A call: what comes before the files, the files, then the parameters.
    auto call = [&](const Names &front, const char *input, const char *sheet, const char *output,
                    const Names &parameters) {
        // Prefix, source, stylesheet, output and then the parameters; the comparison is exact, so
        // this order matters.
        Names arguments = front;
        arguments.push_back("-s:" + path(input));
        arguments.push_back("-xsl:" + x + "/" + sheet);
        arguments.push_back("-o:" + path(output));
        arguments.insert(arguments.end(), parameters.begin(), parameters.end());
        return arguments;
    };
    const Names json{"keep-json-in-elements=true", "skip-root=true"};
    // The questions page and the fourteen transforms of the stage, in the order they must run:
    // linked_content_map.xml, module.xml, question_definitions.xml and chapter_headings.xml are
    // each written before a later call reads them. The sectioncount is 3 because the two SECTION
    // markers are counted together with the text before the first, and "mod" is the name of the
    // module's folder.
    const std::vector<Names> expected{
        call(classPath, "instructions_source/chapter.xml", "chapter_to_questiongroup_HTML.xsl",
             "instructions_source/questions.html", {}),
        call(classPath, "tag-filename_map.xml", "linked_content_map.xsl", "linked_content_map.xml",
             {moduleParameter}),
        call(classPath, "instructions_source/chapter.xml", "chapter_to_module_XML.xsl",
             "instructions_source/module.xml", {moduleParameter}),
        call(classPath, "instructions_source/module.xml", "xml-with-json-to-json.xsl", "json/modules-mod.json", json),
        call(classPath, "instructions_source/chapter.xml", "chapter_to_question_definition_XML.xsl",
             "instructions_source/question_definitions.xml", {}),
        call(classPath, "instructions_source/question_definitions.xml", "xml-with-json-to-json.xsl",
             "json/modules-mod-questions.json", json),
        call(jar, "instructions_source/chapter.xml", "chapter_to_questionsHTML_answer_key.xsl",
             "instructions_source/questions_key.html", {}),
        call(classPath, "tag-filename_map.xml", "chapter_headings.xsl", "chapter_headings.xml",
             {moduleParameter, "sectioncount=3"}),
        call(classPath, "chapter_headings.xml", "annotationsHTML_requirejs.xsl", "html/Annotations.html", {}),
        call(jar, "chapter_headings.xml", "chapter_menuHTML.xsl", "html/chapterMenu.html", {}),
        call(jar, "chapter_headings.xml", "toc_menuHTML_requirejs.xsl", "html/tocMenu.html", {"modulename=mod"}),
        call(jar, "chapter_headings.xml", "chapter_contentsHTML.xsl", "html/sbContents.html", {"modulename=mod"}),
        call(classPath, "linked_content_map.xml", "linked_contentHTML.xsl", "html/definitionLinks.html",
             {"LinkType=DEFINITION", moduleParameter, "modulename=mod"}),
        call(classPath, "linked_content_map.xml", "linked_contentHTML.xsl", "html/hintLinks.html",
             {"LinkType=HINT", moduleParameter, "modulename=mod"}),
        call(classPath, "linked_content_map.xml", "linked_contentHTML.xsl", "html/extensionLinks.html",
             {"LinkType=POPUP", moduleParameter, "modulename=mod"}),
    };
    const auto calls = java.calls();
    // ASSERT, because the loop indexes both lists by the same number.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(calls[i], expected[i]) << "call " << i;

    // The scene list closes the stage; the log shows the steps' texts in order.
    EXPECT_THAT(str(testsupport::readAll(at("scene_list.xml"))), ::testing::HasSubstr("<Id>Pond</Id>"));
    EXPECT_EQ(std::count(outcome.updates.begin(), outcome.updates.end(), "\t...unable to build scene_list.xml."), 0);
    // The blank lines are part of what is checked: most titles follow an empty line, but those for
    // Annotations.html and the chapter menu come directly after "...success". Cleaning the json
    // folder has no success line of its own.
    std::vector<std::string> logTexts{
        "\nCreating linked content map file in module folder...\n",
        "\t...success\n\nCleaning module json dir...\n\nTransforming chapter.xml to module.xml...\n",
        "\t...success\n\nTransforming chapter.xml to question_definitions.xml\n",
        "\t...success\n\nTransforming chapter.xml to " + path("instructions_source/questions_key.html") + "\n",
        "\t...success\n\nCreating chapter heading map in module folder...\n",
        "\t...success\nCreating Annotations.html in html folder...\n",
        "\t...success\nCreating chapter menu html file in html folder...\n",
        "\t...success\n\nCreating TOC menu html file in html folder...\n",
        "\t...success\n\nCreating sbContents.html file in html folder...\n",
        "\t...success\n\nCreating definition link list html file in html folder...\n",
        "\t...success\n\nCreating hint link list html file in html folder...\n",
        "\t...success\n\nCreating extension link list html file in html folder...\n",
        "\t...success\n\nBuilding scene_list.xml...\n\n\nChapter content processing finished.\n\n",
    };
    // Each search starts where the last match ended, so the texts must appear in this order
    // without overlapping, though other text may stand between them.
    size_t from = 0;
    for (const std::string &text : logTexts) {
        const size_t found = outcome.log.find(text, from);
        // ASSERT, because the next start could not be worked out from a text that was not found.
        ASSERT_NE(found, std::string::npos) << text;
        from = found + text.size();
    }
}

// Runs twice in the same module, each time with leftover files in the json folder, and expects
// exactly the two files of the latest run.
TEST_F(TransformStage, TheJsonFolderHoldsOnlyTheLastRunsFiles)
{
    putModule("kwo_wb");
    put("json/old.json", "{}");
    // A file in a subfolder shows that the cleaning goes below the top level.
    put("json/deep/older.json", "{}");
    java.write(0, 0, "first");
    ASSERT_TRUE(run().ok);
    // The expected names are in character order, where "-" comes before ".", so the questions file
    // stands first.
    EXPECT_EQ(preparetest::treeOf(at("json")), (Names{"modules-mod-questions.json", "modules-mod.json"}));

    put("json/stale.json", "{}");
    // Different text in the second run shows that the files were written again and not merely
    // kept.
    java.write(0, 0, "second");
    ASSERT_TRUE(run().ok);
    EXPECT_EQ(preparetest::treeOf(at("json")), (Names{"modules-mod-questions.json", "modules-mod.json"}));
    for (const char *file : {"json/modules-mod.json", "json/modules-mod-questions.json"})
        EXPECT_EQ(str(testsupport::readAll(at(file))), "second") << file;
}

} // namespace
