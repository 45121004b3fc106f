// Folder copies under include and exclude patterns, single-file copies, the
// copy from the common folder and its alternate, and the tag map merge.
#include "PrepareTestSupport.h"

#include "jovTools/xml/jovXMLElement.h"

namespace {

using jovTools::jovString;
using preparetest::CollectedLog;
using preparetest::str;
using preparetest::treeOf;
using vornik::PrepareChapter;

// Fixture with a source tree in which every file contains its own path relative to "src". Reading
// a copied file therefore tells which source it came from, and any other text means that an older
// file was kept.
class CopyDirectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The names cover the pattern rules: a leading blank, upper and lower case, no extension,
        // a hidden file and a file in a hidden folder. "other" holds just a .dat file and "empty"
        // just a name without a dot, so most patterns find nothing there.
        for (const char *file : {"a.txt", "B.TXT", "blank.txt", " blank.txt", "noext", "x.svn", "X.SVN", ".hidden",
                                 ".hiddendir/f.txt", "sub/c.txt", "sub/deep/d.txt", "other/only.dat", "empty/noext2"})
            put(QStringLiteral("src/") + file, file);
    }

    // The assertion ends this helper alone, not the calling test. It relies on writeAll making
    // missing parent folders, since nothing else creates "src".
    void put(const QString &relative, const QByteArray &text)
    {
        ASSERT_TRUE(testsupport::writeAll(path(relative), text));
    }
    QString path(const QString &relative) const { return dir.path() + "/" + relative; }
    jovString src() const { return jovString(path("src")); }
    // SetUp does not create this folder, so a copy into it also shows whether the destination is
    // made, or left out when the copy is refused.
    jovString dest() const { return jovString(path("dest")); }

    // The last three flags are overwrite folders, overwrite files and recurse, in that order; all
    // are plain bools, so a swapped pair would compile without notice.
    bool copy(const char *includes, const char *excludes, bool overwriteDirs, bool overwriteFiles, bool recurse)
    {
        return PrepareChapter::copyDirectory(src(), dest(), includes, excludes, overwriteDirs, overwriteFiles, recurse,
                                             log.get());
    }

    // Builds the opening block that the copy logs for a folder. With recursion every folder
    // entered logs such a block with its own two paths, while the patterns and flags stay the
    // same.
    static std::string header(const QString &source, const QString &destination, const char *includes,
                              const char *excludes, bool overwriteDirs, bool overwriteFiles, bool recurse)
    {
        return "Copying files/directories:\n\tsource path: " + str(source) + "\n\tdest path: " + str(destination)
               + "\n\tinclude list: " + includes + "\n\texclude list: " + excludes
               + "\n\toverwrite dirs: " + (overwriteDirs ? "YES" : "NO")
               + "\n\toverwrite files: " + (overwriteFiles ? "YES" : "NO") + "\n\trecurse: " + (recurse ? "YES" : "NO")
               + "\n\n";
    }

    QTemporaryDir dir;
    // Text gathers here until taken() returns and clears it. A step that compares the log exactly
    // needs the text of earlier steps taken out first.
    CollectedLog log;
};

TEST_F(CopyDirectory, PatternsAndRecursionSelectWhatIsCopied)
{
    struct Case
    {
        const char *what;
        const char *includes;
        const char *excludes;
        bool recurse;
        // Written as treeOf returns it: folders end in "/", and the sorting is by character code,
        // so " blank.txt" comes before "B.TXT" and that before "a.txt".
        std::vector<std::string> copied;
    };
    // Excludes behave as if matched against the full path: "*sub" catches the folder, while a bare
    // "a.txt" catches nothing. In "*sub,,*.svn" the empty pattern between the commas excludes
    // nothing. "*.svn" as an exclude drops "x.svn" but keeps "X.SVN", which the include "*.svn"
    // had let in.
    const std::vector<Case> cases{
        {"an empty include list copies every file, never a hidden one", "", "", false,
         {" blank.txt", "B.TXT", "X.SVN", "a.txt", "blank.txt", "noext", "x.svn"}},
        {"\"*.*\" copies only names with a dot", "*.*", "", false,
         {" blank.txt", "B.TXT", "X.SVN", "a.txt", "blank.txt", "x.svn"}},
        {"a blank after a comma belongs to the next pattern", "a.txt, blank.txt", "", false,
         {" blank.txt", "a.txt"}},
        {"includes ignore letter case, excludes respect it", "*.txt,*.svn", "*.svn", false,
         {" blank.txt", "B.TXT", "X.SVN", "a.txt", "blank.txt"}},
        {"an exclude pattern without a leading star matches nothing below", "*.txt", "a.txt", false,
         {" blank.txt", "B.TXT", "a.txt", "blank.txt"}},
        {"with recurse every folder is made, also without matching files", "*.dat", "", true,
         {"empty/", "other/", "other/only.dat", "sub/", "sub/deep/"}},
        {"an excluded folder is neither made nor entered", "*.txt", "*sub,,*.svn", true,
         {" blank.txt", "B.TXT", "a.txt", "blank.txt", "empty/", "other/"}},
    };
    for (const Case &c : cases) {
        // Folders are not emptied by these copies, so files left by one case would show up in the
        // tree of the next.
        QDir(path("dest")).removeRecursively();
        EXPECT_TRUE(copy(c.includes, c.excludes, false, false, c.recurse)) << c.what;
        // treeOf lists hidden entries too, so a hidden file copied by mistake would break the
        // comparison.
        EXPECT_EQ(treeOf(path("dest")), c.copied) << c.what;
        log.taken();
    }
}

TEST_F(CopyDirectory, LogsTheHeaderAndEachFileCopiedPerFolder)
{
    ASSERT_TRUE(copy("*.dat,c.txt", "", false, true, true));
    const QString s = path("src");
    const QString d = path("dest");
    const char *in = "*.dat,c.txt";
    // The expected text follows the recursion. A folder logs its header, then its files, then its
    // sub-folders in order of name, and closes with an empty line. So "sub" lists c.txt before the
    // header of "sub/deep", and the three line ends after that header close "sub/deep", "sub" and
    // "src".
    EXPECT_EQ(log.taken(), header(s, d, in, "", false, true, true)                                    //
                               + header(s + "/empty", d + "/empty", in, "", false, true, true) + "\n" //
                               + header(s + "/other", d + "/other", in, "", false, true, true) + "\tonly.dat\n\n"
                               + header(s + "/sub", d + "/sub", in, "", false, true, true) + "\tc.txt\n"
                               + header(s + "/sub/deep", d + "/sub/deep", in, "", false, true, true) + "\n" + "\n"
                               + "\n");
}

TEST_F(CopyDirectory, ExistingFilesAreKeptOrReplacedAndFoldersEmptied)
{
    // The old texts differ from what the source files contain, so the checks can tell a kept file
    // from a replaced one.
    put("dest/a.txt", "old");
    put("dest/sub/stale.txt", "stale");
    put("dest/sub/c.txt", "old c");

    // Overwrite files off: the existing file stays and is not mentioned.
    ASSERT_TRUE(copy("a.txt", "", false, false, false));
    EXPECT_EQ(str(testsupport::readAll(path("dest/a.txt"))), "old");
    // The exact comparison shows that the kept file has no line of its own; a copied one would
    // appear as a tab and its name.
    EXPECT_EQ(log.taken(), header(path("src"), path("dest"), "a.txt", "", false, false, false) + "\n");

    // Overwrite files on: it is replaced; other files stay.
    ASSERT_TRUE(copy("a.txt,c.txt", "", false, true, true));
    // A copied file holds its path relative to "src", so the text "a.txt" proves that "old" was
    // replaced.
    EXPECT_EQ(str(testsupport::readAll(path("dest/a.txt"))), "a.txt");
    EXPECT_EQ(str(testsupport::readAll(path("dest/sub/c.txt"))), "sub/c.txt");
    EXPECT_TRUE(QFileInfo::exists(path("dest/sub/stale.txt")));

    // Overwrite folders: the destination and each folder reached start empty.
    put("dest/stale.txt", "stale");
    // Overwriting files is off here, yet c.txt arrives: its folder was emptied first, so no
    // existing file stands in the way.
    ASSERT_TRUE(copy("c.txt", "", true, false, true));
    // The earlier a.txt and both stale files are gone, and folders without a matching file are
    // made again, empty.
    EXPECT_EQ(treeOf(path("dest")), (std::vector<std::string>{"empty/", "other/", "sub/", "sub/c.txt", "sub/deep/"}));
}

TEST_F(CopyDirectory, MissingOrExcludedSourceIsAFailure)
{
    const jovString missing(path("nothing"));
    EXPECT_FALSE(PrepareChapter::copyDirectory(missing, dest(), "", "", false, false, true, log.get()));
    // The header is logged before the source is checked, so even a failed copy tells which paths
    // and patterns it was given.
    EXPECT_EQ(log.taken(), header(path("nothing"), path("dest"), "", "", false, false, true)
                               + "ERROR: Source directory does not exist: " + str(path("nothing")) + "\n");
    // The source is checked before the destination is made, so a failure leaves no empty folder
    // behind.
    EXPECT_FALSE(QFileInfo::exists(path("dest")));

    // A source that is a file is no folder either.
    EXPECT_FALSE(PrepareChapter::copyDirectory(jovString(path("src/a.txt")), dest(), "", "", false, false, false,
                                               log.get()));
    log.taken();

    // An excluded source ends the copy silently after the header.
    EXPECT_FALSE(copy("", "*src", true, true, true));
    // Compared in full: there is no error line, so a caller learns of an excluded source just from
    // the false result. Both overwrite flags were on, and still the destination was not touched.
    EXPECT_EQ(log.taken(), header(path("src"), path("dest"), "", "*src", true, true, true));
    EXPECT_FALSE(QFileInfo::exists(path("dest")));
}

TEST_F(CopyDirectory, CopyFileCopiesThroughItsFolderWithTheNameAsPattern)
{
    // A missing file in an existing folder: true, only the header and the closing line.
    EXPECT_TRUE(PrepareChapter::copyFile(jovString(path("src/none.txt")), dest(), true, log.get()));
    // The header shows how the path is split: its folder becomes the source and its name
    // "none.txt" the include pattern, without recursion. The result is that of the folder copy, so
    // true does not mean that a file was copied.
    EXPECT_EQ(log.taken(), header(path("src"), path("dest"), "none.txt", "", false, true, false) + "\n");
    // The second argument is a folder and not a file name, and it is made even when nothing
    // matches.
    EXPECT_TRUE(QFileInfo(path("dest")).isDir());

    // The name is a pattern that ignores letter case.
    EXPECT_TRUE(PrepareChapter::copyFile(jovString(path("src/b.txt")), dest(), false, log.get()));
    // The pattern "b.txt" finds "B.TXT", and the copy keeps the spelling of the source file.
    EXPECT_EQ(treeOf(path("dest")), (std::vector<std::string>{"B.TXT"}));

    // A missing folder is the copy's failure.
    EXPECT_FALSE(PrepareChapter::copyFile(jovString(path("none/a.txt")), dest(), false, log.get()));
}

TEST_F(CopyDirectory, LinksAreNeitherFollowedNorWrittenThrough)
{
    put("outside/secret.txt", "secret");
    // In the source: a link back to the top of the tree, one to the
    // destination and one to a file outside.
    ASSERT_TRUE(QFile::link(path("src"), path("src/sub/loop")));
    // The destination has to exist before the link to it is made; otherwise the link would dangle
    // and not count as a folder.
    QDir().mkpath(path("dest"));
    ASSERT_TRUE(QFile::link(path("dest"), path("src/todest")));
    ASSERT_TRUE(QFile::link(path("outside/secret.txt"), path("src/linked.txt")));
    // Links in the source are left out without making the copy a failure, unlike a link in the
    // destination further down.
    EXPECT_TRUE(copy("*.txt", "", false, true, true));
    // The listing does not descend into links either, so it ends even if one had been copied. A
    // link to a folder would be listed with a closing "/", which is why two of the names below
    // have one.
    const std::vector<std::string> tree = treeOf(path("dest"));
    EXPECT_THAT(tree, ::testing::Contains("sub/c.txt"));
    EXPECT_THAT(tree, ::testing::Contains("sub/deep/d.txt"));
    for (const char *linked : {"sub/loop/", "todest/", "linked.txt"})
        EXPECT_THAT(tree, ::testing::Not(::testing::Contains(linked)));
    // Taken once into a variable because taking empties the log, while the loop below searches the
    // same text three times.
    const std::string skipped = log.taken();
    for (const char *linked : {"src/sub/loop", "src/todest", "src/linked.txt"})
        EXPECT_THAT(skipped, ::testing::HasSubstr("\tSkipped " + str(path(linked)) + ": links are not copied\n"));
    // Removing a link deletes the link and not its target. With the source links gone, the failure
    // expected below can come just from the links in the destination.
    for (const char *linked : {"src/sub/loop", "src/todest", "src/linked.txt"})
        QFile::remove(path(linked));

    // In the destination: a link where a folder goes is refused and fails the
    // copy, the rest is still copied; a link where a file goes is replaced
    // itself when files are overwritten.
    QDir(path("dest")).removeRecursively();
    QDir().mkpath(path("dest"));
    ASSERT_TRUE(QFile::link(path("outside"), path("dest/sub")));
    ASSERT_TRUE(QFile::link(path("outside/secret.txt"), path("dest/a.txt")));
    // The result is false because of "dest/sub" alone; the checks below show that a.txt was still
    // copied.
    EXPECT_FALSE(copy("*.txt", "", false, true, true));
    EXPECT_THAT(log.taken(), ::testing::HasSubstr("ERROR: Destination directory is a link, nothing is written "
                                                  "through it: "
                                                  + str(path("dest/sub")) + "\n"));
    // Had the copy gone through the link, c.txt would now lie beside secret.txt.
    EXPECT_EQ(preparetest::filesIn(path("outside")), (std::vector<std::string>{"secret.txt"}));
    EXPECT_EQ(str(testsupport::readAll(path("outside/secret.txt"))), "secret");
    // The link is gone and an ordinary file stands in its place. Opening the link for writing
    // would have changed secret.txt, whose text was compared above.
    EXPECT_FALSE(QFileInfo(path("dest/a.txt")).isSymLink());
    EXPECT_EQ(str(testsupport::readAll(path("dest/a.txt"))), "a.txt");
    EXPECT_TRUE(QFileInfo::exists(path("dest/other")));
}

TEST_F(CopyDirectory, CopiesIntoThemselvesAreRefused)
{
    // A destination inside the source (or the source itself) is refused.
    for (const char *inside : {"src/sub/copy", "src"}) {
        // Copying a folder into its own sub-folder could feed the recursion with its own output.
        // The source itself as destination gets the same message as a folder further down.
        EXPECT_FALSE(PrepareChapter::copyDirectory(src(), jovString(path(inside)), "", "", false, true, true,
                                                   log.get()))
            << inside;
        EXPECT_THAT(log.taken(), ::testing::HasSubstr("ERROR: Destination directory lies inside the source directory: "
                                                      + str(path(inside))));
    }
    // The refusal comes before anything is created, so the source tree stays as it was.
    EXPECT_FALSE(QFileInfo::exists(path("src/sub/copy")));

    // Emptying a destination that holds the source would destroy it.
    EXPECT_FALSE(PrepareChapter::copyDirectory(jovString(path("src/sub")), src(), "", "", true, true, true, log.get()));
    // Just the start of the message is compared here; what counts is that the files checked below
    // survive, although overwriting folders was asked for.
    EXPECT_THAT(log.taken(), ::testing::HasSubstr("ERROR: "));
    EXPECT_TRUE(QFileInfo::exists(path("src/sub/deep/d.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("src/a.txt")));
}

TEST_F(CopyDirectory, AFolderTheCopyMadeIsNotEnteredAsASource)
{
    // The source lies inside the destination: its folder "x" is copied onto
    // the source itself, which makes the source's folder "y" before the copy
    // reaches it.
    put("holder/x/x/y/f.txt", "f");
    // The copy of "holder/x/x" lands on "holder/x", so f.txt arrives in "holder/x/y" next to this
    // g.txt. Entering "holder/x/y" as a source afterwards would pass on a file that the copy
    // itself had put there.
    put("holder/x/y/g.txt", "g");
    // Overwriting folders is off, so a source inside the destination is allowed; with it on,
    // emptying the destination would delete the source.
    EXPECT_TRUE(PrepareChapter::copyDirectory(jovString(path("holder/x")), jovString(path("holder")), "", "", false,
                                              true, true, log.get()));
    EXPECT_THAT(log.taken(),
                ::testing::HasSubstr("\tNot entered again (already copied): " + str(path("holder/x/y")) + "\n\n"));
    // There is no "y/" at the top level, which shows that "holder/x/y" was not copied on, while
    // g.txt remains where it was.
    EXPECT_EQ(treeOf(path("holder")),
              (std::vector<std::string>{"x/", "x/x/", "x/x/y/", "x/x/y/f.txt", "x/y/", "x/y/f.txt", "x/y/g.txt"}));
}

TEST_F(CopyDirectory, AlternateCommonFolderIsCopiedAfterTheCommonOne)
{
    // menu.css exists in both common folders and base.css in one, so the result shows which copy
    // came last and whether the first one's files survived.
    put("labs/common/css/menu.css", "common menu");
    put("labs/common/css/base.css", "common base");
    put("labs/common-iOS/css/menu.css", "alternate menu");
    put("labs/other/css/menu.css", "other menu");
    const jovString module(path("labs/mod"));
    const jovString target(path("labs/mod/css/shared"));

    // The last argument names the alternate folder. In the source path it takes the place of
    // "common", so "labs/common/css" is followed by "labs/common-iOS/css".
    PrepareChapter withAlternate(jovString(), module, jovString(), "common-iOS");
    // Overwriting files has to be on for the alternate menu.css to replace the one copied just
    // before it.
    EXPECT_TRUE(withAlternate.copyFromCommonAndCommonAlt(jovString(path("labs/common/css")), target, "*.css", "*.svn",
                                                         false, true, false, log.get(), 0));
    EXPECT_EQ(str(testsupport::readAll(path("labs/mod/css/shared/menu.css"))), "alternate menu");
    EXPECT_EQ(str(testsupport::readAll(path("labs/mod/css/shared/base.css"))), "common base");

    // With overwrite folders only the alternate folder's files remain.
    EXPECT_TRUE(withAlternate.copyFromCommonAndCommonAlt(jovString(path("labs/common/css")), target, "*.css", "", true,
                                                         true, false, log.get(), 0));
    // The overwrite flag holds for both copies, so the second one empties the target again and
    // base.css from the first is lost.
    EXPECT_EQ(preparetest::filesIn(path("labs/mod/css/shared")), (std::vector<std::string>{"menu.css"}));

    // A source without "/common" is copied once; the result is that copy's.
    EXPECT_TRUE(withAlternate.copyFromCommonAndCommonAlt(jovString(path("labs/other/css")), target, "*.css", "", true,
                                                         true, false, log.get(), 0));
    // The alternate folder has a menu.css too, so finding the text of "other" shows that no second
    // copy followed.
    EXPECT_EQ(str(testsupport::readAll(path("labs/mod/css/shared/menu.css"))), "other menu");

    // The alternate folder missing: the result is the second copy's.
    PrepareChapter missingAlternate(jovString(), module, jovString(), "common-none");
    // The first copy succeeds here, but its result is not passed on. A false result therefore does
    // not mean that the target is untouched.
    EXPECT_FALSE(missingAlternate.copyFromCommonAndCommonAlt(jovString(path("labs/common/css")), target, "*.css", "",
                                                             false, true, false, log.get(), 0));
    // An empty alternate name means that there is no second copy, so the result is that of the
    // common folder.
    PrepareChapter noAlternate(jovString(), module, jovString(), jovString());
    EXPECT_TRUE(noAlternate.copyFromCommonAndCommonAlt(jovString(path("labs/common/css")), target, "*.css", "", false,
                                                       true, false, log.get(), 0));
}

TEST(TagMapMerge, JoinsTheEntriesOfEveryMapInOrder)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(testsupport::writeAll(folder + "/tag-filename_map-instructions.xml",
                                      "<Tag-FilenameMap>\n"
                                      "\t<TagFile> <Tag>Intro</Tag> <File>Intro.html</File> </TagFile>\n"
                                      "\t<TagFile> <Tag>Pond</Tag> <File>Pond.html</File> </TagFile>\n"
                                      "</Tag-FilenameMap>\n"));
    // Well-formed XML with a TagFile entry but another root element. Its entry must not reach the
    // merged map, so the root's name decides and not the entries.
    ASSERT_TRUE(testsupport::writeAll(folder + "/other.xml",
                                      "<Other><TagFile><Tag>No</Tag><File>No.html</File></TagFile></Other>\n"));
    // Starts with a comment before the root and repeats the tag "Intro" with another file, to show
    // that neither disturbs the merge.
    ASSERT_TRUE(testsupport::writeAll(folder + "/tag-filename_map-extensions.xml",
                                      "<!-- extensions -->\n<Tag-FilenameMap>\n"
                                      "\t<TagFile> <Tag>Intro</Tag> <File>Ext.html</File> </TagFile>\n"
                                      "</Tag-FilenameMap>\n"));
    // The order of this list is the order of the merged entries. The third path does not exist and
    // is passed over, like the file with the foreign root.
    std::vector<jovString> maps{jovString(folder + "/tag-filename_map-instructions.xml"), jovString(folder + "/other.xml"),
                                jovString(folder + "/missing.xml"),
                                jovString(folder + "/tag-filename_map-extensions.xml")};
    ASSERT_TRUE(PrepareChapter::mergeTagPageNameMapFiles(maps, jovString(folder + "/tag-filename_map.xml")));
    // The reader hands over a tree that the caller has to delete, hence the unique_ptr; the
    // assertion below stops the test before a null result is used.
    std::unique_ptr<jovTools::jovXMLElement> merged(
        jovTools::jovXMLElement::readFromFile(jovString(folder + "/tag-filename_map.xml")));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->getName(), "Tag-FilenameMap");
    // Each entry is flattened to "name tag file", so one comparison covers order, content and
    // repeats.
    std::vector<std::string> entries;
    for (const jovTools::jovXMLElement *entry : merged->getAllChildren())
        entries.push_back(str(entry->getName()) + " " + str(entry->getChildValue("Tag")) + " "
                          + str(entry->getChildValue("File")));
    // "Intro" appears twice, with Intro.html and later Ext.html: entries are joined and not
    // replaced by tag.
    EXPECT_EQ(entries, (std::vector<std::string>{"TagFile Intro Intro.html", "TagFile Pond Pond.html",
                                                  "TagFile Intro Ext.html"}));

    // No input: an empty map is written.
    std::vector<jovString> none;
    ASSERT_TRUE(PrepareChapter::mergeTagPageNameMapFiles(none, jovString(folder + "/empty.xml")));
    // reset() deletes the first tree, which is fine because its entries were already copied into
    // strings.
    merged.reset(jovTools::jovXMLElement::readFromFile(jovString(folder + "/empty.xml")));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->getName(), "Tag-FilenameMap");
    EXPECT_TRUE(merged->getAllChildren().empty());

    // An output that cannot be written is the only failure.
    EXPECT_FALSE(PrepareChapter::mergeTagPageNameMapFiles(maps, jovString(folder + "/missing/dir/map.xml")));
}

} // namespace
