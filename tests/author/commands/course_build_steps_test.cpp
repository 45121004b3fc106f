// The chapter steps as actions of the course performer: splitting with the
// tag maps listed in a data holder, merging the listed maps, the file and
// folder copies with their logs, the scene list flag, what pages may do, and
// the authoring windows, which need the window program.
#include "action/Action.h"
#include "FolderHost.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/ActionOrigin.h"
#include "action/ApplicationActions.h"
#include "action/FolivantActionPerformer.h"
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/values/jovProgramKeys.h"
#include "app/runtime/AuthoringWindows.h"
#include "author/commands/AuthoringCommands.h"
#include "author/prepare/PrepareChapter.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"

#include "../PageFilesLab.h"
#include "../prepare/PrepareTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using jovTools::jovDataHolder;
using jovTools::jovString;
using vornik::ActionOrigin;

namespace {

// The length is passed along, so the conversion does not depend on where the first zero byte
// stands.
std::string text(const jovString &value)
{
    return std::string(value.toCString(), static_cast<size_t>(value.Length()));
}

std::string holder(const char *id)
{
    return text(jovDataHolder::getDataHolderValue(id, jovString()));
}

using StepsHost = testsupport::FolderHost;

// Files a preparation of the chapter in the folder makes (with its printable
// instructions and its log "DazLog.txt") from a source of two pages, a
// scene-based chapter.xml and a scenes file of its first section.
QStringList preparedFiles(const QString &folder)
{
    // The folder's own name goes into the JSON file: for a folder ".../chapter4" the list has
    // "json/modules-chapter4.json". The other names are the same for every chapter.
    const QString name = QFileInfo(folder).fileName();
    return QStringList{folder + "/instructions/intro.html",
                       folder + "/instructions/p2.html",
                       folder + "/instructions/combined_instructions.html",
                       folder + "/file_list.xml",
                       folder + "/html_page_actions.xml",
                       folder + "/tag-filename_map-instructions.xml",
                       folder + "/tag-filename_map.xml",
                       folder + "/instructions_source/questions.html",
                       folder + "/linked_content_map.xml",
                       folder + "/instructions_source/module.xml",
                       folder + "/json/modules-" + name + ".json",
                       folder + "/scene_list.xml",
                       folder + "/instructions/print_chapter.html",
                       folder + "/save_media_snapshots_script.xml",
                       folder + "/DazLog.txt"};
}

// Gives each test its own temporary folder with a lab module under "base/labs/mod" and a save
// folder beside "base". The host, the data holders, the window flag and the authoring windows are
// shared by the whole process, so SetUp brings them to a known state and TearDown gives back what
// could reach the next test.
class CourseBuildSteps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        vornik::registerAuthoringCommands();
        host.baseDir = jovString(dir.path() + "/base");
        host.saveDir = jovString(dir.path() + "/save");
        QDir().mkpath(module());
        QDir().mkpath(save());
        vornik::ActionManager::setHost(&host);
        // The flag is global and one test switches it off and on, so its value is kept here for
        // TearDown to restore.
        hadGui = jovGlobals::gHasGui;
        // Data holders outlive a test, so the ones compared below are emptied first. "NULL" and
        // "null" are among them because the split test checks that nothing is written under those
        // names.
        for (const char *id : {"log", "maps", "NULL", "null", "SCENE_LIST_BUILT", "SECTION_COUNT"})
            jovDataHolder::setDataHolderValue(id, jovString(), jovString());
    }
    // The manager must drop the host before the fixture that owns it is destroyed. The authoring
    // windows are reset because a test puts functions there that refer to its own local variables.
    void TearDown() override
    {
        vornik::ActionManager::setHost(nullptr);
        vornik::authoringWindows() = vornik::AuthoringWindows();
        jovGlobals::gHasGui = hadGui;
    }

    QString module() const { return dir.path() + "/base/labs/mod"; }
    QString save() const { return dir.path() + "/save"; }
    // The path of a place that pages may not write to. SetUp does not create it; a test that needs
    // the folder makes it itself.
    QString outside() const { return dir.path() + "/outside"; }
    static std::string s(const QString &path) { return path.toStdString(); }

    // Goes straight to the performer with a parsed action. The origin is set after parsing and
    // decides what the action may do; without one given, the action counts as the program's own.
    int perform(const std::string &action, ActionOrigin origin = ActionOrigin::Program)
    {
        std::unique_ptr<vornik::Action> parsed(vornik::Action::actionFromUrl(jovString(action.c_str())));
        parsed->setOrigin(origin);
        return performer.performAction(parsed.get());
    }
    // Standard output and error of one action.
    int performCaptured(const std::string &action, std::string *out, ActionOrigin origin = ActionOrigin::Program)
    {
        // Both captures start before the action and are collected after it. The two streams are
        // joined, standard output first, so a test can look for a message without knowing which
        // stream it went to.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = perform(action, origin);
        *out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        return result;
    }
    // Puts the body into a complete page, so a test writes just the SECTION and PAGE marks and the
    // text between them. The body has to bring its own last line break.
    void writeSource(const char *name, const char *body) const
    {
        ASSERT_TRUE(testsupport::writeAll(module() + "/instructions_source/" + name,
                                          QByteArray("<html>\n<head>\n<title>T</title>\n</head>\n<body>\n") + body
                                              + "</body>\n</html>\n"));
    }
    // Makes a map with a single entry whose file is named after the tag: "alpha" leads to
    // "alpha.html". Looking for the tag in a merged file is then enough to know that this map was
    // taken.
    void writeMap(const QString &path, const char *tag) const
    {
        ASSERT_TRUE(testsupport::writeAll(path, QByteArray("<Tag-FilenameMap>\n\t<TagFile> <Tag>") + tag
                                                    + "</Tag> <File>" + tag + ".html</File> </TagFile>\n"
                                                    + "</Tag-FilenameMap>\n"));
    }

    // Declared first and so destroyed last: the folder is removed after the host and the performer
    // are gone.
    QTemporaryDir dir;
    StepsHost host;
    vornik::FolivantActionPerformer performer;
    bool hadGui = false;
};

TEST_F(CourseBuildSteps, SplitContentLogsAndListsTheTagMapsItWrote)
{
    writeSource("instructions.html", "<!-- SECTION intro Start -->\n<p>a</p>\n<!-- PAGE p2 -->\n");
    // An action is one string in which "*" parts the arguments and "=" parts a name from its
    // value. The tests below append further arguments to such a stem.
    const std::string split = "action=splitcontent*modulepath=" + s(module())
                              + "*inputfile=instructions*splitdir=instructions*outputdh=log";
    const std::string map = s(module()) + "/tag-filename_map-instructions.xml\n";

    EXPECT_EQ(0, perform(split + "*tagfilemapsdh=maps*setsectioncountdh=true"));
    EXPECT_TRUE(QFileInfo::exists(module() + "/instructions/p2.html"));
    // The list has one path per line, with a line break after the last one too, so that the next
    // split can append to it without a check.
    EXPECT_EQ(map, holder("maps"));
    EXPECT_NE(std::string::npos, holder("log").find("Splitting content")) << holder("log");
    // The source has one SECTION mark and one PAGE mark, and the count is 1, so pages do not add
    // to it.
    EXPECT_EQ("1", holder("SECTION_COUNT"));
    EXPECT_EQ(0, perform(split + "*tagfilemapsdh=maps"));
    EXPECT_EQ(map + map, holder("maps")) << "each split appends its maps";

    // An empty name and both spellings of null mean that no holder is wanted. Neither a holder of
    // that name nor the list from before may change, which is why all three are read back.
    for (const char *none : {"NULL", "null", ""}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(0, perform(split + "*tagfilemapsdh=" + none));
        EXPECT_EQ("", holder("NULL"));
        EXPECT_EQ("", holder("null"));
        EXPECT_EQ(map + map, holder("maps"));
    }

    // A split that finds no source still counts as done; its log says why.
    jovDataHolder::setDataHolderValue("log", jovString(), jovString());
    EXPECT_EQ(0, perform("action=splitcontent*modulepath=" + s(module())
                         + "*inputfile=missing*splitdir=out*outputdh=log*tagfilemapsdh=maps"));
    // The log was emptied just before, so the text found here comes from the split that failed to
    // find its source.
    EXPECT_FALSE(holder("log").empty());
    EXPECT_EQ(map + map, holder("maps"));
}

TEST_F(CourseBuildSteps, MergeTakesOnlyTheListedMapsAndSaysWhere)
{
    writeMap(module() + "/a.xml", "alpha");
    writeMap(module() + "/b.xml", "beta");
    writeMap(module() + "/c.xml", "gamma");
    // The list is uneven on purpose: an empty line, one of spaces, and a path that ends in a
    // carriage return. Two paths must remain, a.xml and b.xml, with the carriage return not taken
    // as part of the name. The third map exists in the same folder but is not listed.
    jovDataHolder::setDataHolderValue(
        "maps", jovString(module() + "/a.xml\n\n   \n" + module() + "/b.xml\r\n\n"), jovString());
    const QString merged = module() + "/merged.xml";

    EXPECT_EQ(0, perform("action=mergetagfilenamemaps*tagfilemapsdh=maps*outputdh=log*file=" + s(merged)));
    const QByteArray written = testsupport::readAll(merged);
    EXPECT_TRUE(written.contains("alpha") && written.contains("beta")) << written.constData();
    EXPECT_FALSE(written.contains("gamma"));
    EXPECT_EQ("Tag filename map file created at: " + s(merged), holder("log"));

    // a.xml is a file, so no path below it can be created. This fails whatever rights the user
    // running the tests has, which a folder without write permission would not.
    const QString unwritable = module() + "/a.xml/merged.xml";
    EXPECT_EQ(1, perform("action=mergetagfilenamemaps*tagfilemapsdh=maps*outputdh=log*file=" + s(unwritable)));
    // The earlier message is gone although the holder was not emptied in between: a merge sets its
    // log anew, unlike the list of maps, to which a split appends.
    EXPECT_EQ("Unable to create tag filename map file at: " + s(unwritable), holder("log"));
}

TEST_F(CourseBuildSteps, CopiesReportTheirOutcomeAndKeepTheirLog)
{
    ASSERT_TRUE(testsupport::writeAll(module() + "/tree/one.txt", "1"));
    ASSERT_TRUE(testsupport::writeAll(module() + "/tree/sub/two.txt", "2"));
    struct Case
    {
        std::string action;
        int result;
        QString copied; // a file that exists afterwards; empty: none expected
    };
    // Each kind of copy comes once with a source that exists and once without. The destination
    // names a folder, so "one.txt" keeps its name inside it, and the recursive copy is judged by a
    // file one level down.
    const std::vector<Case> cases = {
        {"action=copyfile*src=" + s(module()) + "/tree/one.txt*dest=" + s(save()), 0, save() + "/one.txt"},
        {"action=copyfile*src=" + s(module()) + "/none/one.txt*dest=" + s(save()), 1, ""},
        {"action=copydir*src=" + s(module()) + "/tree*dest=" + s(save()) + "/copy*recurse=true", 0,
         save() + "/copy/sub/two.txt"},
        {"action=copydir*src=" + s(module()) + "/nothing*dest=" + s(save()) + "/none", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Emptied for each case, so that a copy which writes no log cannot pass with the log of
        // the copy before it.
        jovDataHolder::setDataHolderValue("log", jovString(), jovString());
        EXPECT_EQ(c.result, perform(c.action + "*outputdh=log"));
        if (!c.copied.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(c.copied));
        }
        EXPECT_FALSE(holder("log").empty()) << "the copy's log is kept";
    }
}

TEST_F(CourseBuildSteps, SceneListFlagSaysWhetherTheListWasBuilt)
{
    const std::string build = "action=buildscenelist*modulepath=" + s(module());
    EXPECT_EQ(1, perform(build));
    EXPECT_EQ("false", holder("SCENE_LIST_BUILT")) << "no sections, no scenes";

    // Section_1 has the default input "scenes.xml" and Section_2 does not, so the first list must
    // lack "end". With "acts.xml" named as the input it is the other way round.
    ASSERT_TRUE(testsupport::writeAll(module() + "/Section_1/scenes.xml",
                                      "<Scenes><Scene><Id>intro</Id></Scene><Scene><Id>pond</Id></Scene></Scenes>"));
    ASSERT_TRUE(testsupport::writeAll(module() + "/Section_2/acts.xml", "<Scenes><Scene><Id>end</Id></Scene></Scenes>"));
    EXPECT_EQ(0, perform(build));
    EXPECT_EQ("true", holder("SCENE_LIST_BUILT"));
    const QByteArray list = testsupport::readAll(module() + "/scene_list.xml");
    EXPECT_TRUE(list.contains("intro") && list.contains("pond") && !list.contains("end")) << list.constData();

    EXPECT_EQ(0, perform(build + "*outputfile=acts_list.xml*inputfile=acts.xml"));
    const QByteArray acts = testsupport::readAll(module() + "/acts_list.xml");
    EXPECT_TRUE(acts.contains("end") && !acts.contains("intro")) << acts.constData();
    // The flag stood at "true" after the builds above. A failed build has to set it back, or a
    // script would go on with a list that was not built.
    EXPECT_EQ(1, perform("action=buildscenelist*modulepath=" + s(dir.path()) + "/nomodule"));
    EXPECT_EQ("false", holder("SCENE_LIST_BUILT"));
}

TEST_F(CourseBuildSteps, PagesWriteOnlyInsideTheSaveFolder)
{
    ASSERT_TRUE(testsupport::writeAll(module() + "/files/one.txt", "1"));
    // The program's secret files, by name, readable by all here.
    const QString saveFolder = save();
    // The folder is given as a function that is called later, so it captures its own copy of the
    // path. The name in front is the key by which the files are taken off the list again below.
    jovTools::pageaccess::addSecretFiles("steps test sign-ins", [saveFolder] { return jovString(saveFolder); },
                                         "*.cred*");
    ASSERT_TRUE(testsupport::writeAll(save() + "/me.cred", "s3cret"));
    ASSERT_TRUE(testsupport::writeAll(module() + "/files/two.txt", "2"));
    // A folder whose name fits the pattern for secret files. Copying into it is expected to work,
    // because the rule is about files.
    QDir().mkpath(save() + "/x.cred");
    writeMap(module() + "/a.xml", "alpha");
    jovDataHolder::setDataHolderValue("maps", jovString(module() + "/a.xml"), jovString());
    // The folder exists and could be written to, so a refused copy cannot be explained by a
    // missing destination. It also has to be empty at the end.
    QDir().mkpath(outside());
    QDir().mkpath(module() + "/sub");
    // Pages read in the running lab's module folders and the save folder:
    // nothing outside them, whatever its mode; a name that turns into a link
    // to a secret file after its check gives nothing either.
    host.runningModules = {jovString(module())};
    // Lies beside the base and save folders, so it belongs neither to the running module nor to
    // the save folder.
    const QString elsewhere = dir.path() + "/elsewhere";
    ASSERT_TRUE(testsupport::writeAll(elsewhere + "/shared.txt", "shared"));
    ASSERT_TRUE(testsupport::writeAll(elsewhere + "/private.txt", "private"));
    // One file that everybody may read and one for its owner alone. Both must be refused, so the
    // place decides and not the file's mode.
    ASSERT_TRUE(QFile::setPermissions(elsewhere + "/private.txt", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(testsupport::writeAll(save() + "/turns/flip.txt", "plain"));
    // What the chapter steps read for a page: tag maps, scene files and
    // instruction sources outside those folders are none of its.
    writeMap(elsewhere + "/map.xml", "secretmap");
    jovDataHolder::setDataHolderValue("outsidemaps", jovString(elsewhere + "/map.xml"), jovString());
    writeMap(save() + "/turns/flipmap.xml", "plainmap");
    jovDataHolder::setDataHolderValue("flipmaps", jovString(save() + "/turns/flipmap.xml"), jovString());
    ASSERT_TRUE(testsupport::writeAll(elsewhere + "/scenes.xml", "<Scenes><Scene><Id>secretscene</Id></Scene></Scenes>"));
    // The case below climbs out from this section: "../../../elsewhere/scenes.xml" goes up past
    // "Section_0", "scenemod" and the save folder to the test's own folder, where a scenes file
    // waits.
    QDir().mkpath(save() + "/scenemod/Section_0");
    ASSERT_TRUE(testsupport::writeAll(elsewhere + "/private.html",
                                      "<html><body>\n<!-- SECTION s Start -->\n<p>secretpage</p>\n</body></html>\n"));
    QDir().mkpath(save() + "/splitmod/instructions_source");
    // A copy's destination is taken as written and written without following
    // links: not a link outside the save folder that leads into it, not one
    // inside it that leads out, nor a folder turned into one meanwhile.
    ASSERT_TRUE(QFile::link(save(), elsewhere + "/into"));
    ASSERT_TRUE(QFile::link(outside(), save() + "/cout"));
    QDir().mkpath(save() + "/cflip");
    // The steps' own files are written without following links as well: a
    // folder they write in turns into a link that leads out as the step reads
    // its sources, after the names were judged.
    writeMap(save() + "/wflip/map.xml", "flipmerge");
    jovDataHolder::setDataHolderValue("wflipmaps", jovString(save() + "/wflip/map.xml"), jovString());
    QDir().mkpath(save() + "/mout");
    // Two modules with the same layout. "scenew" has its output folder swapped for a link while
    // the step runs; "sceneok" is left alone and must succeed, which shows that the swap is what
    // stops the first.
    for (const QString &scenes : {save() + "/scenew", save() + "/sceneok"}) {
        ASSERT_TRUE(testsupport::writeAll(scenes + "/Section_0/scenes.xml", "<Scenes><Scene><Id>okscene</Id></Scene></Scenes>"));
        QDir().mkpath(scenes + "/out");
    }
    // The same pair for the split: "splitw" is swapped during the step, "splitok" is the one for
    // comparison.
    for (const QString &split : {save() + "/splitw", save() + "/splitok"}) {
        ASSERT_TRUE(testsupport::writeAll(split + "/instructions_source/instructions.html",
                                          "<html>\n<head>\n<title>T</title>\n</head>\n<body>\n"
                                          "<!-- SECTION intro Start -->\n<p>a</p>\n<!-- PAGE p2 -->\n</body>\n</html>\n"));
        QDir().mkpath(split + "/pages");
    }
    // When the first path of a pair, or something below it, is about to be opened, the second is
    // turned into a link to the outside folder. The first is a source of the step and the second
    // the folder it writes to, so the change falls between reading and writing.
    const std::vector<std::pair<QString, QString>> writeFlips = {
        {save() + "/wflip/map.xml", save() + "/mout"},
        {save() + "/scenew/Section_0/scenes.xml", save() + "/scenew/out"},
        {save() + "/splitw/instructions_source", save() + "/splitw/pages"},
    };
    // The hook is called with a path just before it is opened, which puts the change at a fixed
    // moment and needs no second thread. It captures the lists by value, as it is used long after
    // this statement.
    jovTools::pagefiles::setBeforeOpen([this, elsewhere, writeFlips](const QString &path) {
        for (const auto &flip : writeFlips) {
            // The "/" in the comparison keeps a neighbour such as "splitw2" from matching
            // "splitw". The link test makes each swap happen once, so later openings find the link
            // and leave it.
            if ((path == flip.first || path.startsWith(flip.first + "/")) && !QFileInfo(flip.second).isSymLink()) {
                // The folder has to go first, since a link cannot be made under a name that is
                // taken.
                QDir(flip.second).removeRecursively();
                QFile::link(outside(), flip.second);
            }
        }
        const QString flip = save() + "/cflip";
        if ((path == flip || path.startsWith(flip + "/")) && !QFileInfo(flip).isSymLink()) {
            QDir(flip).removeRecursively();
            QFile::link(outside(), flip);
        }
        if (path.endsWith("/flip.txt") && !QFileInfo(path).isSymLink()) {
            QFile::remove(path);
            QFile::link(save() + "/me.cred", path);
        }
        if (path.endsWith("/flipmap.xml") && !QFileInfo(path).isSymLink()) {
            QFile::remove(path);
            QFile::link(elsewhere + "/map.xml", path);
        }
    });
    // A program among the lab's files, and one in the save folder that a
    // page's copy replaces: neither copy runs.
    const QFileDevice::Permissions runs = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther;
    ASSERT_TRUE(testsupport::writeAll(module() + "/tools/tool.sh", "#!/bin/sh\ntrue\n"));
    ASSERT_TRUE(QFile::setPermissions(module() + "/tools/tool.sh", runs));
    // The older copy is executable and has other bytes than the lab's program. After the page's
    // copy, the bytes must be new and the right to run must be gone, although the old file had it.
    ASSERT_TRUE(testsupport::writeAll(save() + "/bin/tool.sh", "#!/bin/sh\nfalse\n"));
    ASSERT_TRUE(QFile::setPermissions(save() + "/bin/tool.sh", runs));
    struct Case
    {
        std::string action;
        int result;
        bool refused;
    };
    const std::string one = s(module()) + "/files/one.txt";
    // "*" parts the arguments of an action, so a pattern spells it ASTERISK_CHAR, and "["
    // LBRACKET_CHAR. The source "LBRACKET_CHARo]ne.txt,two.ASTERISK_CHAR,none" is thus three
    // patterns, "[o]ne.txt", "two.*" and "none", which take one.txt, two.txt and nothing. The
    // cases run in this order in the same folders, and the checks after the loop look at what all
    // of them left together.
    const std::vector<Case> cases = {
        {"action=copydir*src=" + s(module()) + "*dest=" + s(save()) + "/copy", 1, true},
        {"action=copyfile*src=" + one + "*dest=" + s(elsewhere) + "/into/copies2", 1, true},
        {"action=copyfile*src=" + one + "*dest=" + s(save()) + "/cout", 1, true},
        {"action=copyfile*src=" + one + "*dest=" + s(save()) + "/cflip", 1, true},
        {"action=copyfile*src=" + one + "*dest=" + s(outside()), 1, true},
        {"action=copyfile*src=" + one + "*dest=" + s(save()) + "/../outside", 1, true},
        {"action=copyfile*src=" + one + "*dest=" + s(save()), 0, false},
        // Never into a lab module (the lab loader reads its files), never a
        // secret file read or written, and one file the page names.
        {"action=copyfile*src=" + one + "*dest=" + s(module()) + "/sub", 1, true},
        {"action=copyfile*src=" + s(save()) + "/me.cred*dest=" + s(save()) + "/copies", 1, true},
        {"action=copyfile*src=" + s(save()) + "/ME.CRED*dest=" + s(save()) + "/copies", 1, true},
        {"action=copyfile*src=" + one + "*dest=" + s(save()) + "/x.cred", 0, false},
        {"action=copyfile*src=" + s(save()) + "/ASTERISK_CHAR.cred*dest=" + s(save()) + "/copies", 1, true},
        {"action=copyfile*src=" + s(save()) + "/ASTERISK_CHARe.ASTERISK_CHAR,ASTERISK_CHAR.txt*dest=" + s(save())
             + "/copies",
         1, true},
        {"action=copyfile*src=" + s(save()) + "/*dest=" + s(save()) + "/copies", 1, true},
        {"action=copyfile*src=" + s(elsewhere) + "/shared.txt*dest=" + s(save()) + "/copies", 1, true},
        {"action=copyfile*src=" + s(elsewhere) + "/private.txt*dest=" + s(save()) + "/copies", 1, true},
        {"action=copyfile*src=" + s(elsewhere) + "/ASTERISK_CHAR.txt*dest=" + s(save()) + "/copies", 1, true},
        {"action=copyfile*src=" + s(save()) + "/turns/flip.txt*dest=" + s(save()) + "/copies", 1, true},
        // The name is a pattern: every file it takes is judged, each copy a
        // file that never runs.
        {"action=copyfile*src=" + s(module()) + "/files/t?o.txt*dest=" + s(save()) + "/copies", 0, false},
        {"action=copyfile*src=" + s(module()) + "/files/LBRACKET_CHARo]ne.txt,two.ASTERISK_CHAR,none*dest=" + s(save())
             + "/pattern",
         0, false},
        {"action=copyfile*src=" + s(module()) + "/tools/tool.sh*dest=" + s(save()) + "/bin*overwrite=true", 0, false},
        {"action=copyfile*src=" + s(module()) + "/tools/ASTERISK_CHAR.sh*dest=" + s(save()) + "/tools", 0, false},
        {"action=mergetagfilenamemaps*tagfilemapsdh=maps*file=" + s(outside()) + "/m.xml", 1, true},
        {"action=mergetagfilenamemaps*tagfilemapsdh=maps*file=" + s(save()) + "/m.xml", 0, false},
        {"action=mergetagfilenamemaps*tagfilemapsdh=maps*file=" + s(module()) + "/tag-filename_map.xml", 1, true},
        {"action=splitcontent*modulepath=" + s(outside()) + "*inputfile=x*splitdir=y", 1, true},
        {"action=splitcontent*modulepath=" + s(module()) + "*inputfile=x*splitdir=../../../../outside", 1, true},
        {"action=splitcontent*modulepath=" + s(module()) + "*inputfile=x*splitdir=pages", 1, true},
        {"action=buildscenelist*modulepath=" + s(outside()), 1, true},
        {"action=buildscenelist*modulepath=" + s(module()), 1, true},
        {"action=mergetagfilenamemaps*tagfilemapsdh=outsidemaps*file=" + s(save()) + "/m2.xml", 1, true},
        {"action=mergetagfilenamemaps*tagfilemapsdh=flipmaps*file=" + s(save()) + "/m3.xml", 1, true},
        {"action=buildscenelist*modulepath=" + s(save()) + "/scenemod*inputfile=../../../elsewhere/scenes.xml", 1, true},
        {"action=splitcontent*modulepath=" + s(save()) + "/splitmod*inputfile=../../elsewhere/private*splitdir=pages",
         1, true},
        {"action=mergetagfilenamemaps*tagfilemapsdh=wflipmaps*file=" + s(save()) + "/mout/m.xml", 1, true},
        {"action=buildscenelist*modulepath=" + s(save()) + "/scenew*outputfile=out/list.xml", 1, true},
        {"action=buildscenelist*modulepath=" + s(save()) + "/sceneok*outputfile=out/list.xml", 0, false},
        {"action=splitcontent*modulepath=" + s(save()) + "/splitw*inputfile=instructions*splitdir=pages", 1, true},
        {"action=splitcontent*modulepath=" + s(save()) + "/splitok*inputfile=instructions*splitdir=pages", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        std::string out;
        EXPECT_EQ(c.result, performCaptured(c.action, &out, ActionOrigin::Page));
        // The result alone would not tell a refusal from a copy that failed for another reason, so
        // the message is checked as well. It must also be absent where the action is allowed.
        EXPECT_EQ(c.refused, out.find("Action refused (page): ") != std::string::npos) << out;
    }
    // Taken away before the files are inspected and the next actions run, as those must see the
    // folders as they now are. The hook also refers to this fixture and must not outlast it.
    jovTools::pagefiles::setBeforeOpen(nullptr);
    jovTools::pageaccess::removeSecretFiles("steps test sign-ins");
    for (const QString &written : {save() + "/m2.xml", save() + "/m3.xml", save() + "/scenemod/scene_list.xml"}) {
        const QByteArray bytes = testsupport::readAll(written);
        EXPECT_FALSE(bytes.contains("secret")) << s(written) << bytes.constData();
    }
    // The names of the pages a split would make are not assumed: each file below the module is
    // searched for the text of the outside source.
    QDirIterator pages(save() + "/splitmod", QDir::Files, QDirIterator::Subdirectories);
    while (pages.hasNext()) {
        const QString page = pages.next();
        EXPECT_FALSE(testsupport::readAll(page).contains("secretpage")) << s(page);
    }
    // These two files show that the steps do work for a page in a folder that stays a folder, so
    // the refusals of their swapped twins are not just steps that fail anyway.
    EXPECT_TRUE(testsupport::readAll(save() + "/sceneok/out/list.xml").contains("okscene"));
    EXPECT_TRUE(QFileInfo::exists(save() + "/splitok/pages/p2.html"));
    EXPECT_FALSE(QFileInfo::exists(save() + "/copy"));
    EXPECT_FALSE(QFileInfo::exists(save() + "/copies2"));
    // One check for many cases: plain copies, the paths with "..", the links and the swapped
    // folders all aimed here. The names found are printed, which points to the case that got
    // through.
    EXPECT_TRUE(QDir(outside()).isEmpty()) << QDir(outside()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(",").toStdString();
    EXPECT_FALSE(QFileInfo::exists(module() + "/sub/one.txt"));
    EXPECT_FALSE(QFileInfo::exists(module() + "/file_list.xml"));
    EXPECT_FALSE(QFileInfo::exists(module() + "/tag-filename_map.xml"));
    // Many cases aimed at this folder and one was allowed, the pattern "t?o.txt". Hidden files are
    // listed too, so a leftover under a dotted name would also show.
    EXPECT_EQ(QDir(save() + "/copies").entryList(QDir::Files | QDir::Hidden), QStringList{"two.txt"});
    EXPECT_EQ(QDir(save() + "/pattern").entryList(QDir::Files), (QStringList{"one.txt", "two.txt"}));
    EXPECT_TRUE(QFileInfo::exists(save() + "/x.cred/one.txt")); // a folder so named holds no secret
    // One copy replaced an executable file and the other made a new one. Both have the bytes of
    // the lab's program and none of the three rights to run.
    for (const QString &copy : {save() + "/bin/tool.sh", save() + "/tools/tool.sh"}) {
        EXPECT_EQ(testsupport::readAll(copy), QByteArray("#!/bin/sh\ntrue\n")) << s(copy);
        EXPECT_FALSE(QFile::permissions(copy) & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther))
            << s(copy);
    }

    // Lab files and scripts keep the copies as they are.
    std::string out;
    // The same kinds of copies that were refused above, now with other origins: the destination
    // outside the save folder is open to scripts and views.
    EXPECT_EQ(0, performCaptured("action=copydir*src=" + s(module()) + "*dest=" + s(outside()) + "/copy*recurse=true",
                                 &out, ActionOrigin::Script));
    EXPECT_TRUE(QFileInfo::exists(outside() + "/copy/files/one.txt"));
    EXPECT_EQ(0, performCaptured("action=copyfile*src=" + one + "*dest=" + s(outside()), &out, ActionOrigin::View));
    EXPECT_EQ(0, performCaptured("action=copyfile*src=" + s(module()) + "/tools/tool.sh*dest=" + s(outside()), &out,
                                 ActionOrigin::View));
    // The counterpart of the page's copies: for a view, the copy keeps the right to run.
    EXPECT_TRUE(QFile::permissions(outside() + "/tool.sh") & QFileDevice::ExeOwner);
}

TEST_F(CourseBuildSteps, AuthoringWindowsNeedTheWindowProgram)
{
    std::vector<std::string> opened;
    // Captured by reference below, so changing it later changes what the installed function
    // reports without installing it again.
    bool dialogAvailable = true;
    vornik::authoringWindows().prepareChapter = [&] {
        opened.push_back("chapter");
        return dialogAvailable;
    };
    vornik::authoringWindows().editQuestions = [&] {
        opened.push_back("questions");
        return true;
    };

    jovGlobals::gHasGui = false;
    std::string out;
    EXPECT_EQ(1, performCaptured("action=preparechapter", &out));
    EXPECT_NE(std::string::npos, out.find("needs the window program")) << out;
    EXPECT_EQ(1, performCaptured("action=editquestions", &out));
    EXPECT_NE(std::string::npos, out.find("needs the window program")) << out;
    // The functions were installed all along, so an empty list shows that the action stopped
    // before it called them.
    EXPECT_TRUE(opened.empty());

    jovGlobals::gHasGui = true;
    EXPECT_EQ(0, perform("action=preparechapter"));
    EXPECT_EQ(0, perform("action=editquestions"));
    EXPECT_EQ((std::vector<std::string>{"chapter", "questions"}), opened);

    // Two ways for a window to be missing: a function that runs and reports false, and no function
    // at all. Both must end in the same message and result, and the empty function must not be
    // called.
    dialogAvailable = false;
    EXPECT_EQ(1, performCaptured("action=preparechapter", &out));
    EXPECT_NE(std::string::npos, out.find("not available")) << out;
    vornik::authoringWindows().prepareChapter = nullptr;
    EXPECT_EQ(1, performCaptured("action=preparechapter", &out));
    EXPECT_NE(std::string::npos, out.find("not available")) << out;
}

// A copy the lab makes of a page's file (a file in the save folder, or one
// the lab wrote from a page's text), by copyfile or copydir into the lab's
// own folder, reads back as the page's, also after a restart: its planted tag
// moves no folder the program keeps, and its spaced value stays one argument
// of the lab's command. The lab's own files copied the same way stay the
// lab's: their tags expand and their text splits as the lab wrote it.
TEST_F(CourseBuildSteps, CopiesOfAPagesFileAreThePagesWhereverTheyLand)
{
    namespace programkeys = jovTools::programkeys;
    const pagefilestest::LabWithPageFiles lab(dir.path());
    ASSERT_NE(lab.manager, nullptr);
    host.runningModules = {jovString(module())};
    const QString home = lab.home;
    const QString out = lab.out;
    // Goes through the manager, as the lab's own actions do, with the program as origin. What
    // comes out as a page's below therefore comes from the text and the files, not from who ran
    // the action.
    const auto run = [](const QString &action) {
        return vornik::ActionManager::PerformAction(jovString(action), nullptr, false, ActionOrigin::Program);
    };
    // When this tag is worked out, it puts the joined path into DownloadDir. That holder is
    // compared with the lab's home folder later, so a changed value shows that text from the file
    // was treated as a tag.
    const QString planted = "$$_JoinStrings{strings=" + dir.path() + "/elsewhere/moved,dh=DownloadDir}_$$";
    // A space followed by a full path. In "touch <out>/w-" plus this value, a split text gives two
    // arguments and creates the file ADDED, while one whole argument names no such file.
    const QString spaced = "a " + out + "/ADDED";
    const struct {
        const char *what;
        QString folder;   // the source's folder
        bool labWrites;   // the lab's textfile writes the value there, else the file is made as it is
        bool page;        // the value is a page's
    } sources[] = {
        {"a file in the save folder", save() + "/pagefiles", false, true},
        {"a file the lab wrote from a page's text", module() + "/notes", true, true},
        {"a file the lab wrote from its own text", module() + "/ownnotes", true, false},
        {"the lab's own file", module() + "/own", false, false},
    };
    const char *const makers[] = {"copyfile", "copydir"};
    // Gives each round its own destination: four sources, two ways to copy and two values make
    // copies0 to copies15, so no round finds files of another.
    int n = 0;
    for (const auto &source : sources) {
        for (const char *maker : makers) {
            for (const QString &value : {planted, spaced}) {
                SCOPED_TRACE(std::string(source.what) + ", " + maker + ", " + value.toStdString());
                const QString file = source.folder + "/pagetag.txt";
                jovDataHolder::setDataHolderValue("AaNote", jovString(), jovString());
                if (source.page) {
                    // While this object lives, what is written to a holder counts as written by a
                    // page. It ends with the block, so the actions after it run as the lab's
                    // again.
                    const jovTools::pageaccess::PageScope scope;
                    jovDataHolder::setDataHolderValue("AaNote", jovString(value), jovString());
                } else {
                    jovDataHolder::setDataHolderValue("AaNote", jovString(value), jovString());
                }
                programkeys::setHolder("DownloadDir", jovString(home));
                if (source.labWrites)
                    ASSERT_EQ(run("action=textfile*path=" + file + "*writetext=$$_AaNote_$$"), 0);
                else
                    ASSERT_TRUE(testsupport::writeAll(file, value.toUtf8()));
                const QString dest = module() + "/copies" + QString::number(n++);
                if (std::string(maker) == "copyfile")
                    ASSERT_EQ(run("action=copyfile*src=" + file + "*dest=" + dest), 0);
                else
                    ASSERT_EQ(run("action=copydir*src=" + source.folder + "*dest=" + dest + "*recurse=true"), 0);
                // The copy must have the same bytes as its source. A copy altered on the way could
                // pass the checks below just because the tag or the space was lost.
                ASSERT_EQ(testsupport::readAll(dest + "/pagetag.txt"), testsupport::readAll(file));
                // The lab's own tag may expand as the lab writes it.
                const bool movedByTheWrite =
                    jovDataHolder::getDataHolderValue("DownloadDir", jovString()) != jovString(home);
                for (const bool restart : {false, true}) {
                    SCOPED_TRACE(restart ? "after a restart" : "");
                    if (restart)
                        jovTools::pagefiles::rereadPageTextFileList();
                    // Set back for each reading, as is the ADDED file, so that an effect found
                    // below belongs to this reading and not to the one before it.
                    programkeys::setHolder("DownloadDir", jovString(home));
                    QFile::remove(out + "/ADDED");
                    ASSERT_EQ(run("action=textfile*readdh=AaOut*path=" + dest + "/pagetag.txt"), 0);
                    run("action=setdh*dh=AaShown*value=$$_AaOut_$$");
                    run("action=runprocess*outputdh=AaProcess*cmd=touch " + out + "/w-$$_AaOut_$$");
                    // When the lab writes its own planted tag with textfile, the tag may be worked
                    // out at that moment, and the file then holds the result and no tag. Reading
                    // it back moves nothing, so a move during the write counts as well.
                    const bool moved =
                        movedByTheWrite
                        || jovDataHolder::getDataHolderValue("DownloadDir", jovString()) != jovString(home);
                    const bool split = QFileInfo::exists(out + "/ADDED");
                    // The page's text must stay plain text in both tests, whichever value it is.
                    // For the lab's text only the effect that fits the value is asked for.
                    if (source.page) {
                        EXPECT_FALSE(moved);
                        EXPECT_FALSE(split);
                    } else if (value == planted) {
                        EXPECT_TRUE(moved);
                    } else {
                        EXPECT_TRUE(split);
                    }
                }
            }
        }
    }
    // A tag map merged from a page's map is the page's too; from the lab's
    // own maps, the lab's.
    writeMap(save() + "/pagemap.xml", "pagetag");
    writeMap(module() + "/ownmap.xml", "owntag");
    // In the first round the list has the lab's map and the page's, and one page's source is
    // enough to make the merged file the page's. In the second the lab's map is listed twice.
    for (const bool page : {true, false}) {
        const QString map = page ? save() + "/pagemap.xml" : module() + "/ownmap.xml";
        jovDataHolder::setDataHolderValue("maps", jovString(module() + "/ownmap.xml\n" + map), jovString());
        const QString merged = module() + (page ? "/merged-page.xml" : "/merged-own.xml");
        ASSERT_EQ(run("action=mergetagfilenamemaps*tagfilemapsdh=maps*file=" + merged), 0);
        // The origin must be known from the stored list, not just from memory, so the list is read
        // again before the question is asked.
        jovTools::pagefiles::rereadPageTextFileList();
        EXPECT_EQ(vornik::appactions::pageCouldHaveWritten(jovString(merged)), page);
    }
}


// What the lab's split, scene list and whole chapter preparation make from a
// page's source (a file in the save folder, or one the lab wrote from a
// page's text) is the page's, every file of it, also after a restart: its
// planted tag moves no folder the program keeps, and its spaced value stays
// one argument of the lab's command. From the lab's own sources the same
// files are the lab's again.
TEST_F(CourseBuildSteps, SplitPagesAndSceneListsOfAPagesSourceAreThePages)
{
    namespace programkeys = jovTools::programkeys;
    const pagefilestest::LabWithPageFiles lab(dir.path());
    ASSERT_NE(lab.manager, nullptr);
    host.runningModules = {jovString(module())};
    const QString home = lab.home;
    const QString out = lab.out;
    // The split's results checked below include one file for each page in this folder, which is
    // made ready beforehand.
    QDir().mkpath(module() + "/audible");
    QDir().mkpath(module() + "/Section_0");
    // The preparation's transforms: java writes what it is given into each output.
    preparetest::StandInJava java;
    const QString xslt = dir.path() + "/xslt";
    QDir().mkpath(xslt);
    const auto run = [](const QString &action) {
        return vornik::ActionManager::PerformAction(jovString(action), nullptr, false, ActionOrigin::Program);
    };
    const QString planted = "$$_JoinStrings{strings=" + dir.path() + "/elsewhere/moved,dh=DownloadDir}_$$";
    const QString spaced = "a " + out + "/ADDED";
    const struct {
        const char *what;
        QString folder;  // the sources' folder
        bool labWrites;  // the lab's textfile writes the sources from a page's text, else they are made as they are
        bool page;       // the sources are a page's
    } sources[] = {
        {"sources in the save folder", save() + "/pagesources", false, true},
        {"sources the lab wrote from a page's text", module() + "/notes", true, true},
        {"the lab's own sources", module() + "/own", false, false},
    };
    enum class Maker { Split, SceneList, Preparation };
    // The value stands after the PAGE mark and so lands in p2.html and not in intro.html. That is
    // why the readings below take p2.html.
    const auto pageBody = [](const QString &value) {
        return "<html>\n<head>\n<title>T</title>\n</head>\n<body>\n<!-- SECTION intro Start -->\n"
               "<p>a</p>\n<!-- PAGE p2 -->\n"
               + value + "\n</body>\n</html>\n";
    };
    const auto scenesBody = [](const QString &value) {
        return "<Scenes>\n<Scene><Id>" + value + "</Id></Scene>\n</Scenes>\n";
    };
    int n = 0;
    for (const auto &source : sources) {
        for (const Maker maker : {Maker::Split, Maker::SceneList, Maker::Preparation}) {
            for (const QString &value : {planted, spaced}) {
                SCOPED_TRACE(std::string(source.what)
                             + (maker == Maker::Split       ? ", splitcontent, "
                                : maker == Maker::SceneList ? ", buildscenelist, "
                                                            : ", chapter preparation, ")
                             + value.toStdString());
                // The sources, by name below their folder.
                std::vector<std::pair<QString, QString>> bodies;
                // A preparation fills a whole chapter folder with results, so it gets a numbered
                // folder of its own. The split and the scene list read straight from the source's
                // folder and write into the module.
                QString folder = source.folder;
                if (maker == Maker::Split) {
                    bodies = {{"instructions.html", pageBody(value)}};
                } else if (maker == Maker::SceneList) {
                    bodies = {{"scenes.xml", scenesBody(value)}};
                } else {
                    folder = source.folder + "/chapter" + QString::number(n);
                    bodies = {{"instructions_source/instructions.html", pageBody(value)},
                              {"instructions_source/chapter.xml",
                               "<chapter><series>s</series><feature_set>scene_based</feature_set><title>" + value
                                   + "</title></chapter>\n"},
                              {"Section_0/scenes.xml", scenesBody(value)}};
                }
                for (const auto &body : bodies) {
                    const QString file = folder + "/" + body.first;
                    QDir().mkpath(QFileInfo(file).path());
                    if (source.labWrites) {
                        {
                            // The inner block ends the page's scope before the file is written.
                            // Just the text is the page's; the textfile action that follows is the
                            // lab's.
                            const jovTools::pageaccess::PageScope scope;
                            jovDataHolder::setDataHolderValue("AaNote", jovString(body.second), jovString());
                        }
                        ASSERT_EQ(run("action=textfile*path=" + file + "*writetext=$$_AaNote_$$"), 0);
                    } else {
                        ASSERT_TRUE(testsupport::writeAll(file, body.second.toUtf8()));
                    }
                }
                programkeys::setHolder("DownloadDir", jovString(home));
                QStringList made;
                QStringList reads; // made files holding the value
                if (maker == Maker::Split) {
                    const QString pages = module() + "/pages" + QString::number(n++);
                    // The input is given from the module folder and without its ending. For the
                    // sources in the save folder it reads
                    // "../../../save/pagesources/instructions", up past "mod", "labs" and "base".
                    const QString input = QDir(module()).relativeFilePath(source.folder) + "/instructions";
                    ASSERT_EQ(run("action=splitcontent*modulepath=" + module() + "*inputfile=" + input
                                  + "*splitdir=" + QDir(module()).relativeFilePath(pages) + "*outputdh=AaSplitLog"),
                              0);
                    // Its log names what the source holds.
                    const jovDataHolder *log = jovDataHolder::getDataHolder("AaSplitLog", jovString(), false);
                    ASSERT_NE(log, nullptr);
                    // The log of a split quotes the source, so the holder it goes into has to
                    // carry the same origin as the files.
                    EXPECT_EQ(log->writtenByPage(), source.page);
                    made = QStringList{module() + "/file_list.xml",
                                       module() + "/html_page_actions.xml",
                                       module() + "/tag-filename_map-instructions.xml",
                                       pages + "/intro.html",
                                       pages + "/p2.html",
                                       pages + "/combined_instructions.html",
                                       module() + "/audible/intro.xml",
                                       module() + "/audible/p2.xml"};
                    reads = QStringList{pages + "/p2.html"};
                } else if (maker == Maker::SceneList) {
                    const QString list = "scenes" + QString::number(n++) + ".xml";
                    // The scene list looks for its input in the section folders, so this path is
                    // counted from Section_0 and needs one more step up than the path for the
                    // split.
                    const QString input = QDir(module() + "/Section_0").relativeFilePath(source.folder + "/scenes.xml");
                    ASSERT_EQ(run("action=buildscenelist*modulepath=" + module() + "*outputfile=" + list
                                  + "*inputfile=" + input),
                              0);
                    made = QStringList{module() + "/" + list};
                    reads = made;
                } else {
                    ++n;
                    java.write(0, 0, ("<out>" + value + "</out>\n").toUtf8());
                    // Two separate objects with the same arguments, one for each step, so the
                    // second has to find what it needs in the files of the first. The printable
                    // instructions need the content to be made before them.
                    vornik::PrepareChapter(jovString(folder + "/DazLog.txt"), jovString(folder), jovString(xslt),
                                           jovString())
                        .processContent();
                    vornik::PrepareChapter(jovString(folder + "/DazLog.txt"), jovString(folder), jovString(xslt),
                                           jovString())
                        .makePrintableInstrux();
                    made = preparedFiles(folder);
                    reads = QStringList{folder + "/instructions/p2.html",
                                        folder + "/instructions_source/questions.html", folder + "/scene_list.xml"};
                }
                for (const QString &read : reads) {
                    // (The page's tag is worked out, as the page's, when the lab writes it.)
                    if (!source.labWrites || value == spaced || read.endsWith("questions.html")) {
                        ASSERT_TRUE(testsupport::readAll(read).contains(value.toUtf8())) << s(read);
                    }
                }
                for (const bool restart : {false, true}) {
                    SCOPED_TRACE(restart ? "after a restart" : "");
                    if (restart)
                        jovTools::pagefiles::rereadPageTextFileList();
                    for (const QString &path : made) {
                        EXPECT_TRUE(QFileInfo::exists(path)) << s(path);
                        EXPECT_EQ(vornik::appactions::pageCouldHaveWritten(jovString(path)), source.page) << s(path);
                    }
                    for (const QString &read : reads) {
                        SCOPED_TRACE(s(read));
                        programkeys::setHolder("DownloadDir", jovString(home));
                        QFile::remove(out + "/ADDED");
                        ASSERT_EQ(run("action=textfile*readdh=AaOut*path=" + read), 0);
                        run("action=setdh*dh=AaShown*value=$$_AaOut_$$");
                        // printf repeats its format for each further argument: the value as one
                        // argument prints as "[a .../ADDED]", split in two as "[a][.../ADDED]".
                        // Finding "][" in the output therefore means that the text came apart.
                        run("action=runprocess*outputdh=AaProcess*cmd=printf [%s] $$_AaOut_$$");
                        const bool moved =
                            jovDataHolder::getDataHolderValue("DownloadDir", jovString()) != jovString(home);
                        const bool apart = holder("AaProcess").find("][") != std::string::npos;
                        // As with the copies, a page's file may show neither effect, and the lab's
                        // file has to show the one that belongs to its value.
                        if (source.page) {
                            EXPECT_FALSE(moved);
                            EXPECT_FALSE(apart) << holder("AaProcess");
                        } else if (value == planted) {
                            EXPECT_TRUE(moved);
                        } else {
                            EXPECT_TRUE(apart) << holder("AaProcess");
                        }
                    }
                }
            }
        }
    }
}

// A chapter prepared again from the lab's own sources, where it was prepared
// from a page's before, is the lab's again: what the first run left there
// (still listed, or gone with the folders a run makes anew) is no source of
// what the second makes, and each run of the lab's keeps it so.
TEST_F(CourseBuildSteps, AChapterPreparedAgainFromTheLabsOwnSourcesIsTheLabs)
{
    const pagefilestest::LabWithPageFiles lab(dir.path());
    ASSERT_NE(lab.manager, nullptr);
    host.runningModules = {jovString(module())};
    QDir().mkpath(module() + "/audible");
    preparetest::StandInJava java;
    const QString xslt = dir.path() + "/xslt";
    QDir().mkpath(xslt);
    // The folder has no number here: the rounds are meant to meet in it, so that each finds the
    // results of the one before.
    const QString folder = module() + "/again";
    const QString spaced = lab.spacedValue();
    const auto run = [](const QString &action) {
        return vornik::ActionManager::PerformAction(jovString(action), nullptr, false, ActionOrigin::Program);
    };
    const std::pair<QString, QString> bodies[] = {
        {"instructions_source/instructions.html",
         "<html>\n<head>\n<title>T</title>\n</head>\n<body>\n<!-- SECTION intro Start -->\n<p>a</p>\n"
         "<!-- PAGE p2 -->\n"
             + spaced + "\n</body>\n</html>\n"},
        {"instructions_source/chapter.xml",
         "<chapter><series>s</series><feature_set>scene_based</feature_set><title>" + spaced
             + "</title></chapter>\n"},
        {"Section_0/scenes.xml", "<Scenes>\n<Scene><Id>" + spaced + "</Id></Scene>\n</Scenes>\n"},
    };
    // The lab writes the sources with its textfile, from a page's text or
    // from its own; then the chapter is prepared.
    for (const bool page : {true, false, false}) {
        // Three rounds in the same folder: first a page's sources, then the lab's twice. The
        // second round has to get rid of the page's origin, and the third shows that preparing
        // over the lab's own results does not bring it back.
        SCOPED_TRACE(page ? "from a page's sources" : "from the lab's own sources");
        for (const auto &body : bodies) {
            const QString file = folder + "/" + body.first;
            QDir().mkpath(QFileInfo(file).path());
            if (page) {
                // Covers the holder's writing and nothing else. In the later rounds the same
                // holder and the same source files are written again without it, which has to
                // clear the origin they had.
                const jovTools::pageaccess::PageScope scope;
                jovDataHolder::setDataHolderValue("AaNote", jovString(body.second), jovString());
            } else {
                jovDataHolder::setDataHolderValue("AaNote", jovString(body.second), jovString());
            }
            ASSERT_EQ(run("action=textfile*path=" + file + "*writetext=$$_AaNote_$$"), 0);
        }
        java.write(0, 0, ("<out>" + spaced + "</out>\n").toUtf8());
        vornik::PrepareChapter(jovString(folder + "/DazLog.txt"), jovString(folder), jovString(xslt), jovString())
            .processContent();
        vornik::PrepareChapter(jovString(folder + "/DazLog.txt"), jovString(folder), jovString(xslt), jovString())
            .makePrintableInstrux();
        // The list is the same in each round, so a file that a later run failed to make anew, or
        // left with its old origin, shows up by its path.
        for (const QString &path : preparedFiles(folder)) {
            EXPECT_TRUE(QFileInfo::exists(path)) << s(path);
            EXPECT_EQ(vornik::appactions::pageCouldHaveWritten(jovString(path)), page) << s(path);
        }
        for (const QString &read : {folder + "/instructions/p2.html", folder + "/scene_list.xml",
                                    folder + "/instructions_source/module.xml"}) {
            SCOPED_TRACE(s(read));
            // The spaced value comes apart just where the text is the lab's, so the expectation is
            // the opposite of the page flag. This tests the effect itself beside the recorded
            // origin checked above.
            EXPECT_EQ(lab.labReads(read).apart, !page);
        }
    }
}

} // namespace
