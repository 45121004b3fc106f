// The scene list: the scenes of a module's section folders gathered into one
// file, each with the folder it came from.
#include "PrepareTestSupport.h"

#include "jovTools/xml/jovXMLElement.h"

#include <memory>
#include <utility>

namespace {

using jovTools::jovString;
using preparetest::str;
using vornik::PrepareChapter;

using Scenes = std::vector<std::pair<std::string, std::string>>;

// The macro must expand to a string literal, since it is joined here to "/labs".
const QString kDemoLabs = QStringLiteral(VORNIK_SOURCE_DIR "/labs");

// A scenes file holding a "Scene" per id.
QByteArray scenesFile(std::initializer_list<const char *> ids)
{
    // The ids go into the text unescaped, so callers must pass ids without markup characters. An
    // empty list gives a file with no scenes.
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scenes>\n";
    for (const char *id : ids)
        text += QByteArray("\t<Scene>\n\t\t<Id>") + id + "</Id>\n\t\t<Template>T</Template>\n\t</Scene>\n";
    return text + "</Scenes>\n";
}

// The (Id, Experiment) pairs of a written list, in order; empty when it
// does not load.
Scenes readSceneList(const QString &path)
{
    Scenes scenes;
    // The unique_ptr frees the element that readFromFile returns; the children are used only while
    // it lives, and their texts are copied into the pairs.
    std::unique_ptr<jovTools::jovXMLElement> list(jovTools::jovXMLElement::readFromFile(jovString(path)));
    if (!list)
        return scenes;
    // EXPECT reports an unexpected element name but lets the function go on and return what it has
    // read.
    EXPECT_EQ(str(list->getName()), "SceneList");
    for (const jovTools::jovXMLElement *scene : list->getAllChildren()) {
        EXPECT_EQ(str(scene->getName()), "Scene");
        scenes.emplace_back(str(scene->getChildValue("Id")), str(scene->getChildValue("Experiment")));
    }
    return scenes;
}

// Each case builds its own module folder, runs buildSceneList with the default names and reads the
// written list back. Folders are taken by rising number, and the first missing one after Section_0
// ends the search.
TEST(SceneList, GathersTheScenesOfTheSectionFoldersInOrder)
{
    struct Case
    {
        // Printed with a failure, to tell which case it was.
        const char *name;
        // Section folder and the text of its scenes file (null: no file).
        std::vector<std::pair<const char *, const char *>> sections;
        Scenes expected;
    };
    // The table below stores plain char pointers into these arrays, so they must outlive it.
    const QByteArray one = scenesFile({"A1", "A2"});
    const QByteArray two = scenesFile({"B1"});
    const QByteArray four = scenesFile({"D1"});
    // In the first case Section_3 is missing, so D1 from Section_4 is not listed; in the second
    // Section_1 is missing, so Section_2 is not reached. In the last case a scene whose Id_Mac
    // comes before its Id is listed under the Id_Mac text, with "&amp;" decoded, while the scene
    // with an empty Id and the Actor are dropped.
    const std::vector<Case> cases{
        {"a gap ends the search", {{"Section_1", one}, {"Section_2", two}, {"Section_4", four}},
         {{"A1", "Section_1"}, {"A2", "Section_1"}, {"B1", "Section_2"}}},
        {"only a missing Section_0 is skipped", {{"Section_0", one}, {"Section_2", two}},
         {{"A1", "Section_0"}, {"A2", "Section_0"}}},
        {"an unreadable scenes file adds nothing",
         {{"Section_0", nullptr}, {"Section_1", two}, {"Section_2", "<Scenes><Scene><Id>x</Id>"}},
         {{"B1", "Section_1"}}},
        {"scenes without an id and other children are left out",
         {{"Section_1",
           "<Scenes>\n<Scene><Template>T</Template></Scene>\n<Scene><Id></Id></Scene>\n<Actor><Id>a</Id></Actor>\n"
           "<Scene><Id_Mac>Mac &amp; more</Id_Mac><Id>later</Id></Scene>\n<Scene><Id>Last</Id></Scene>\n</Scenes>\n"}},
         {{"Mac & more", "Section_1"}, {"Last", "Section_1"}}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        for (const auto &section : c.sections) {
            // The folder is made even when the text is null. That keeps two situations apart: a
            // section without a scenes file, after which the search goes on, and a missing
            // section, which ends it.
            ASSERT_TRUE(QDir(dir.path()).mkpath(section.first));
            if (section.second) {
                ASSERT_TRUE(testsupport::writeAll(dir.path() + "/" + section.first + "/scenes.xml", section.second));
            }
        }
        EXPECT_TRUE(PrepareChapter::buildSceneList(jovString(dir.path()), jovString(), jovString())) << c.name;
        EXPECT_EQ(readSceneList(dir.path() + "/scene_list.xml"), c.expected) << c.name;
    }
}

// Calls buildSceneList with empty and with given names for the list and the scenes files, and
// checks where the result lands.
TEST(SceneList, WritesTheListWhereItsNamesSay)
{
    QTemporaryDir dir;
    const QString module = dir.path() + "/mod";
    ASSERT_TRUE(testsupport::writeAll(module + "/Section_1/scenes.xml", scenesFile({"A1"})));
    // Only Section_1 has this file, so when it is asked for by name Section_2 adds nothing, though
    // the folder exists.
    ASSERT_TRUE(testsupport::writeAll(module + "/Section_1/other.xml", scenesFile({"O1", "O2"})));
    ASSERT_TRUE(testsupport::writeAll(module + "/Section_2/scenes.xml", scenesFile({"B1"})));

    // A module path ending in "/" names the same files.
    ASSERT_TRUE(PrepareChapter::buildSceneList(jovString(module + "/"), jovString(), jovString()));
    // Compared character for character: tabs for indentation, no XML declaration and a line end
    // after the last tag.
    EXPECT_EQ(str(testsupport::readAll(module + "/scene_list.xml")),
              "<SceneList>\n\t<Scene>\n\t\t<Id>A1</Id>\n\t\t<Experiment>Section_1</Experiment>\n\t</Scene>\n"
              "\t<Scene>\n\t\t<Id>B1</Id>\n\t\t<Experiment>Section_2</Experiment>\n\t</Scene>\n</SceneList>\n");

    // Other names for the list and the scenes files; a missing folder of the
    // list is not made.
    EXPECT_FALSE(PrepareChapter::buildSceneList(jovString(module), jovString("lists/all.xml"), jovString()));
    EXPECT_FALSE(QFileInfo::exists(module + "/lists"));
    ASSERT_TRUE(QDir(module).mkdir("lists"));
    // Both names are relative, the list's to the module and the scenes file's to each section
    // folder.
    EXPECT_TRUE(PrepareChapter::buildSceneList(jovString(module), jovString("lists/all.xml"), jovString("other.xml")));
    EXPECT_EQ(readSceneList(module + "/lists/all.xml"), (Scenes{{"O1", "Section_1"}, {"O2", "Section_1"}}));
}

// The list already present must keep its text "old" through the failing calls, so a failure
// neither empties nor replaces it.
TEST(SceneList, WithoutScenesNothingIsWritten)
{
    QTemporaryDir dir;
    const QString module = dir.path() + "/mod";
    ASSERT_TRUE(testsupport::writeAll(module + "/scene_list.xml", "old"));
    // Sections 0, 1 and 2 are missing, so the search ends before it gets to this one.
    ASSERT_TRUE(testsupport::writeAll(module + "/Section_3/scenes.xml", scenesFile({"C1"})));
    // The folder's lower-case name does not count as Section_1; this needs a file system that
    // tells the cases apart.
    ASSERT_TRUE(testsupport::writeAll(module + "/section_1/scenes.xml", scenesFile({"c1"})));
    EXPECT_FALSE(PrepareChapter::buildSceneList(jovString(module), jovString(), jovString()));

    // Now Section_1 exists but holds no scenes, which must fail just like finding no section.
    ASSERT_TRUE(testsupport::writeAll(module + "/Section_1/scenes.xml", "<Scenes>\n</Scenes>\n"));
    EXPECT_FALSE(PrepareChapter::buildSceneList(jovString(module), jovString(), jovString()));
    EXPECT_EQ(str(testsupport::readAll(module + "/scene_list.xml")), "old");

    // An empty module path fails as well.
    EXPECT_FALSE(PrepareChapter::buildSceneList(jovString(), jovString(), jovString()));
}

TEST(SceneList, RebuildsTheScenesOfTheDemoLab)
{
    const QString lab = kDemoLabs + "/duckweed_pond";
    QTemporaryDir dir;
    // Only the scenes files of these two sections are copied, so the rebuilt list can draw on
    // nothing else.
    for (const char *section : {"Section_0", "Section_1"}) {
        ASSERT_TRUE(testsupport::writeAll(dir.path() + "/" + section + "/scenes.xml",
                                          testsupport::readAll(lab + "/" + section + "/scenes.xml")));
    }
    ASSERT_TRUE(PrepareChapter::buildSceneList(jovString(dir.path()), jovString(), jovString()));

    const Scenes committed = readSceneList(lab + "/scene_list.xml");
    // A list that does not load reads as empty, and two empty lists would be equal, so the size is
    // checked first.
    EXPECT_EQ(committed.size(), 5u);
    EXPECT_EQ(readSceneList(dir.path() + "/scene_list.xml"), committed);
}

} // namespace
