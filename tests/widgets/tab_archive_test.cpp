// Tab pages saved to an archive and read back: the archive's entries and
// "tabs.xml", labels, notes and pictures on the pages, the active tab,
// archives written elsewhere, damaged and hostile archives, what pages from
// outside leave behind, and saves that fail.
#include "marks_test_support.h"
#include "SaveNeighbours.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/ui/jovLabel.h"
#include "jovTools/ui/jovNoteView.h"
#include "jovTools/ui/jovTabView.h"
#include "jovTools/ui/jovWidgetToolkit.h"
#include "jovTools/values/jovProperty.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

namespace tabarchivetest {

using jovTools::jovLabel;
using jovTools::jovNoteView;
using jovTools::jovRect;
using jovTools::jovTabView;
using jovTools::jovXMLElement;
using viewhosttest::ActionLog;
using viewhosttest::jovGraphicsTool;
using viewhosttest::jovPosition;
using viewhosttest::jovString;
using viewhosttest::jovView;
using viewhosttest::jovViewable;
using viewtest::str;

// A tab view whose pages are plain views described by "View" elements.
class PageTabView : public jovTabView
{
public:
    // The area must hold the points that the tests paint and click, the farthest being (250, 150)
    // in the smart image and (200, 150) in the pixel check.
    explicit PageTabView(jovGraphicsTool *tool) : jovTabView(nullptr, tool, nullptr)
    {
        setRect(jovRect(0, 400, 0, 300));
        showViewable(true);
    }
    // Loading calls this for the page elements, and a null result means the element is skipped:
    // the "Mystery" element below yields neither a page nor a label. The page is configured before
    // it is handed back, so its children already exist when it becomes a tab.
    jovViewable *createViewFromXml(jovXMLElement *element) override
    {
        if (!element || element->getName() != "View")
            return nullptr;
        auto *page = new jovView(this, getDrawTool(), true);
        page->configureWithXML(element);
        return page;
    }
    // The index is not checked, so callers first make sure that the pages exist. A page of another
    // type gives null.
    jovView *page(int index) const { return dynamic_cast<jovView *>(getPages()[size_t(index)]); }
    std::vector<std::string> labels() const
    {
        std::vector<std::string> texts;
        // Hidden buttons are left out, so a button kept for reuse after its page has gone would
        // not count as a label.
        for (auto *button : getTabButtons())
            if (!button->isHidden())
                texts.push_back(str(button->getLabel()));
        return texts;
    }
};

// Builds the page directly rather than through createViewFromXml(), as a program would build its
// own pages. The children are wrapped in a "View" root because configureWithXML() takes one
// element. The check is an EXPECT because ASSERT returns without a value, which does not compile
// in a function that returns a page.
jovView *addPage(PageTabView &tabs, const std::string &children, const char *label)
{
    auto *page = new jovView(&tabs, tabs.getDrawTool(), true);
    auto element = viewtest::xml("<View>" + children + "</View>");
    page->configureWithXML(element.get());
    EXPECT_TRUE(tabs.addTab(page, label));
    return page;
}

// An archive holding the entries in the order given; a name ending in "/"
// is a folder.
void writeArchive(const QString &path, const std::vector<std::pair<QString, QByteArray>> &entries)
{
    // The ASSERTs here leave only this function, not the test that called it. An archive that
    // could not be written therefore shows up again in the caller, as a failed load.
    QuaZip archive(path);
    ASSERT_TRUE(archive.open(QuaZip::mdCreate));
    for (const auto &entry : entries) {
        QuaZipFile file(&archive);
        // The name goes in as given, which lets the tests store entries such as "../escaped.txt".
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)));
        file.write(entry.second);
        // A zip archive takes one open entry at a time, so each is closed before the next one is
        // opened.
        file.close();
    }
    // Closing writes the central directory, without which the entries cannot be found again.
    archive.close();
}

// Gives the names in the order the archive lists them, which the tests compare too. An archive
// that does not open gives an empty list.
std::vector<std::string> entryNames(const QString &path)
{
    QuaZip archive(path);
    std::vector<std::string> names;
    if (!archive.open(QuaZip::mdUnzip))
        return names;
    for (const QString &name : archive.getFileNameList())
        names.push_back(name.toStdString());
    return names;
}

QByteArray entryBytes(const QString &path, const QString &name)
{
    QuaZip archive(path);
    // setCurrentFile() picks the entry that the QuaZipFile below then reads. An archive that does
    // not open and an entry that is not there both give empty bytes, the same as an empty entry.
    if (!archive.open(QuaZip::mdUnzip) || !archive.setCurrentFile(name))
        return QByteArray();
    QuaZipFile file(&archive);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// JPEG is lossy, so a colour painted from these bytes may be slightly off and is compared with
// near().
QByteArray jpeg(QColor colour)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    graphicstest::solid(24, 16, colour).save(&buffer, "JPG");
    return bytes;
}

// Each channel may differ by up to 29, and alpha is ignored. Red as (254, 0, 0) matches Qt::red,
// while blue is off by 255 in two channels.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 30 && std::abs(a.green() - b.green()) < 30 && std::abs(a.blue() - b.blue()) < 30;
}

std::vector<jovViewable *> shownPages(const PageTabView &tabs)
{
    std::vector<jovViewable *> shown;
    // isHidden() asks for the page's own state. isVisible() would also be false for the active
    // page whenever a parent is not on the screen.
    for (jovViewable *page : tabs.getPages())
        if (!page->getWidget()->isHidden())
            shown.push_back(page);
    return shown;
}

// Saves three pages, checks the raw archive, then loads it into a second tab view. Both views
// share one graphics tool, so a picture that either of them left registered there would be found
// at the end.
TEST(TabArchiveTest, PagesWithLabelsNotesAndPicturesRoundTrip)
{
    ActionLog log;
    jovTools::jovWidgetToolkit::install();
    QTemporaryDir dir;
    jovGraphicsTool tool;
    PageTabView tabs(&tool);
    addPage(tabs, "<ViewId>first</ViewId><FlexLabel><Text>a &amp; b &lt; c</Text></FlexLabel>", "One & <1>");
    jovView *second = addPage(tabs, "<ViewId>second</ViewId><Note><Text>remember</Text></Note>", "Two \"quoted\"");
    auto *picture = new jovLabel(second, &tool, jovString(), "normal", jovTools::jovLabelAnchorCentre);
    picture->setImage(new QImage(graphicstest::solid(40, 30, Qt::red)));
    // The pixel check after loading samples this same point.
    picture->moveTo(jovPosition(200, 150), true);
    addPage(tabs, "<ViewId>third</ViewId>", "Three");
    // Index 1 shows that the active tab is really stored: an archive without one opens at index 0,
    // as the next test has it.
    ASSERT_TRUE(tabs.activateTab(1));

    const QString path = dir.path() + "/notes.tabs";
    ASSERT_TRUE(tabs.saveTabs(jovString(path)));

    // The folder entry and one picture besides the pages.
    const std::vector<std::string> names = entryNames(path);
    // An ASSERT, because the lines below index all three names.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "images/");
    // rfind() with position 0 can only match at the start, so this tests for a prefix without
    // searching the whole name.
    EXPECT_EQ(names[1].rfind("images/im_", 0), 0u);
    EXPECT_EQ(names[1].substr(names[1].size() - 4), ".jpg");
    EXPECT_EQ(names[2], "tabs.xml");
    const QByteArray xmlText = entryBytes(path, "tabs.xml");
    EXPECT_TRUE(xmlText.startsWith("<TabViews"));
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(jovString(xmlText)));
    ASSERT_NE(root, nullptr);
    const std::vector<jovXMLElement *> children = root->getAllChildren();
    // One "ActiveTab" element, then one "View" for each of the three pages.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(str(children[0]->getName()), "ActiveTab");
    EXPECT_EQ(str(children[0]->getValue(false)), "1");
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(str(children[size_t(i)]->getName()), "View");
    // The attribute is read here in its escaped form: the label "One & <1>" is stored as "One
    // &amp; &lt;1&gt;". Loading has to decode it, which the labels of the second view show below.
    EXPECT_EQ(str(children[1]->getAttributeValue("tabLabel")), "One &amp; &lt;1&gt;");
    // Drops "images/" (7 characters) and ".jpg" (4), 11 in all. For "images/im_1.jpg", 15
    // characters long, that leaves 4 characters from position 7: "im_1".
    const std::string key = names[1].substr(7, names[1].size() - 11);

    // Into another tab view: its pages are replaced without a question.
    viewtest::PromptScope prompts;
    PageTabView other(&tool);
    // The QPointer turns null when the page is destroyed, so the test can see that the replaced
    // page was deleted and not just taken out of the tabs.
    QPointer<jovView> old(addPage(other, "<ViewId>old</ViewId>", "Old"));
    ASSERT_TRUE(other.loadTabs(jovString(path)));
    // A page given up with deleteLater() is only destroyed here, so this has to come before the
    // check of the old page.
    markstest::runDeferredDeletes();
    EXPECT_FALSE(old);
    EXPECT_TRUE(prompts.prompt.asked.empty());
    EXPECT_EQ(other.labels(), (std::vector<std::string>{"One & <1>", "Two \"quoted\"", "Three"}));
    EXPECT_EQ(other.getActiveIndex(), 1);
    EXPECT_EQ(shownPages(other), std::vector<jovViewable *>{other.getPages()[1]});

    std::vector<jovViewable *> labels = other.page(0)->getViewableChildren("jovLabel");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(str(dynamic_cast<jovLabel *>(labels[0])->getText()), "a & b < c");
    labels = other.page(1)->getViewableChildren("jovLabel");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(dynamic_cast<jovLabel *>(labels[0])->hasPicture());
    EXPECT_TRUE(near(viewhosttest::paint(other.page(1)).pixelColor(200, 150), Qt::red));
    const std::vector<jovViewable *> notes = other.page(1)->getViewableChildren("NoteType");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(dynamic_cast<jovNoteView *>(notes[0])->toPlainText().toStdString(), "remember");
    // The picture was only lent to the pages by the store.
    EXPECT_EQ(tool.getImage(jovString(key.c_str())), nullptr);
    // The mark is set on the page and on the label inside it. It tells loaded content from pages
    // the program built itself.
    EXPECT_TRUE(other.page(1)->isFromOutside());
    EXPECT_TRUE(labels[0]->isFromOutside());
}

TEST(TabArchiveTest, ArchivesWithoutPicturesActiveTabsAndFromElsewhere)
{
    ActionLog log;
    jovTools::jovWidgetToolkit::install();
    QTemporaryDir dir;
    jovGraphicsTool tool;

    // Without pictures the folder entry is still there, and it loads.
    PageTabView tabs(&tool);
    addPage(tabs, "<ViewId>only</ViewId>", "Only");
    const QString plain = dir.path() + "/plain.tabs";
    // The temporary a save of the file killed before its rename left goes at
    // the next save; the user's files of like names stay, and a link of the
    // temporary's shape is neither followed nor removed.
    QTemporaryDir outside;
    const testsupport::SaveNeighbours neighbours(dir.path(), "plain.tabs", outside.path());
    ASSERT_TRUE(neighbours.make());
    // The path already holds a file that is not an archive, so the save has to replace it whole.
    ASSERT_TRUE(testsupport::writeAll(plain, "old"));
    ASSERT_TRUE(tabs.saveTabs(jovString(plain)));
    // Compared with an empty list instead of testing empty(), so that a failure prints the faults
    // themselves.
    EXPECT_EQ(neighbours.faults(), std::vector<std::string>{});
    EXPECT_EQ(entryNames(plain), (std::vector<std::string>{"images/", "tabs.xml"}));
    PageTabView reader(&tool);
    ASSERT_TRUE(reader.loadTabs(jovString(plain)));
    EXPECT_EQ(reader.labels(), std::vector<std::string>{"Only"});

    // Written elsewhere: another order, no folder entry, a page this tab
    // view cannot make, and the active tab given or not.
    struct Case
    {
        const char *name;
        const char *active;
        // Indices of the pages expected to be shown; empty means that none is.
        std::vector<int> shown;
    };
    // Indices count the pages made, not the elements: with "Mystery" skipped, "A & B" is 0 and "C"
    // is 1, so an active tab of 1 shows "C". Without the element the first page is shown, and 7,
    // with only two pages, shows none.
    const Case cases[] = {
        {"no active tab", "", {0}},
        {"the last", "<ActiveTab>1</ActiveTab>", {1}},
        {"beyond the last", "<ActiveTab>7</ActiveTab>", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + "/elsewhere.tabs";
        QFile::remove(path);
        // The XML comment comes first among the children and must not be taken for a page. The
        // label names its picture "pic", the entry "images/pic.jpg" without folder and extension.
        const std::string xml = std::string("<TabViews><!-- pages -->") + c.active
                                + "<View tabLabel=\"A &amp; B\"><ViewId>pa</ViewId><FlexLabel><Image>pic</Image>"
                                  "<Position><X>50</X><Y>40</Y></Position></FlexLabel></View>"
                                  "<Mystery tabLabel=\"skipped\"/>"
                                  "<View tabLabel=\"C\"><ViewId>pc</ViewId></View></TabViews>";
        // The XML comes before the picture here, while a saved archive has it last, so loading may
        // not rely on the order.
        writeArchive(path, {{"tabs.xml", QByteArray(xml.c_str())}, {"images/pic.jpg", jpeg(Qt::blue)}});
        PageTabView loaded(&tool);
        ASSERT_TRUE(loaded.loadTabs(jovString(path)));
        EXPECT_EQ(loaded.labels(), (std::vector<std::string>{"A & B", "C"}));
        std::vector<jovViewable *> expected;
        for (int index : c.shown)
            expected.push_back(loaded.getPages()[size_t(index)]);
        EXPECT_EQ(shownPages(loaded), expected);
        // Page 0 is painted even where it is not the shown one, so its picture must be there
        // whichever tab is active.
        EXPECT_TRUE(near(viewhosttest::paint(loaded.page(0)).pixelColor(50, 40), Qt::blue));
    }
}

// One tab view goes through all the cases, so every failed load must leave it fit for the next.
TEST(TabArchiveTest, DamagedAndHostileArchivesLeaveThePages)
{
    ActionLog log;
    jovTools::jovWidgetToolkit::install();
    QTemporaryDir dir;
    QTemporaryDir outside;
    jovGraphicsTool tool;
    // These tabs are valid by themselves, so a case that uses them can fail only because of its
    // other entry.
    const QByteArray page = "<TabViews><View tabLabel=\"X\"/></TabViews>";
    const QString escaped = outside.path() + "/escaped.txt";

    struct Case
    {
        const char *name;
        std::vector<std::pair<QString, QByteArray>> entries; // empty: garbage bytes
        // How the one expected alert begins; empty means that the load fails without any alert.
        const char *alert;
    };
    // "far up" puts steps to the parent before the full path of the file, so that from a folder no
    // deeper than those steps it names the same file as "absolute" does.
    const Case cases[] = {
        {"not an archive", {}, ""},
        {"no tabs", {{"readme.txt", "hello"}}, "Error loading XML from: "},
        {"tabs unreadable", {{"tabs.xml", "<TabViews><View>"}}, "Error loading XML from: "},
        {"another root", {{"tabs.xml", "<Pages><View tabLabel=\"X\"/></Pages>"}}, ""},
        {"a broken picture", {{"tabs.xml", page}, {"images/bad.jpg", "not a picture"}}, "Error loading images from: "},
        {"a step up", {{"tabs.xml", page}, {"../" + QFileInfo(escaped).fileName(), "out"}}, ""},
        {"far up", {{"tabs.xml", page}, {QString("../../../../../../..") + escaped, "out"}}, ""},
        {"absolute", {{"tabs.xml", page}, {escaped, "out"}}, ""},
    };
    PageTabView tabs(&tool);
    addPage(tabs, "<ViewId>kept1</ViewId>", "Kept 1");
    addPage(tabs, "<ViewId>kept2</ViewId>", "Kept 2");
    // A copy of the page pointers: comparing with it also catches pages that were rebuilt under
    // the same labels.
    const std::vector<jovViewable *> pages = tabs.getPages();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the alerts counted below belong to that case alone.
        viewtest::PromptScope prompts;
        const QString path = dir.path() + "/damaged.tabs";
        QFile::remove(path);
        if (c.entries.empty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Starts with the signature of a zip entry, so looking at the first bytes is not
            // enough to tell that this is no archive.
            file.write("PK\x03\x04 this is no archive at all");
        } else {
            writeArchive(path, c.entries);
        }
        EXPECT_FALSE(tabs.loadTabs(jovString(path)));
        markstest::runDeferredDeletes();
        EXPECT_EQ(tabs.getPages(), pages);
        EXPECT_EQ(tabs.labels(), (std::vector<std::string>{"Kept 1", "Kept 2"}));
        EXPECT_FALSE(QFileInfo::exists(escaped));
        if (std::string(c.alert).empty()) {
            EXPECT_TRUE(prompts.prompt.alerts.empty());
        } else {
            ASSERT_EQ(prompts.prompt.alerts.size(), 1u);
            EXPECT_EQ(prompts.prompt.alerts[0].rfind(c.alert, 0), 0u) << prompts.prompt.alerts[0];
        }
    }
    EXPECT_FALSE(tabs.loadTabs(jovString(dir.path() + "/missing.tabs")));
    EXPECT_EQ(tabs.getPages(), pages);
}

TEST(TabArchiveTest, PagesFromOutsideLeaveBehindWhatActsWithoutAClick)
{
    ActionLog log;
    jovTools::jovWidgetToolkit::install();
    std::vector<std::string> outsideActions;
    // Actions of pages from outside arrive here, apart from those that the log records. The end of
    // the test needs both: the log stays empty and this list holds the mouse actions.
    jovViewable::services().performOutsideAction = [&](const jovString &action, vornik::ActionQueueKey *) {
        outsideActions.push_back(str(action));
        return 0;
    };
    QTemporaryDir dir;
    viewhosttest::PictureLab lab;
    // The picture exists, so a missing smart image below means that it was dropped and not that
    // its picture was not found.
    lab.add("stamp.png", 10, 10, Qt::blue);
    jovGraphicsTool tool;
    // The region covers the whole page, so the click at (20, 20) would run its action if it had
    // been kept.
    const std::string xml =
        "<TabViews><ActiveTab>0</ActiveTab><View tabLabel=\"Hostile\"><ViewId>hostile</ViewId>"
        "<ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>300</Width><Height>200</Height></ScreenRect>"
        "<jovProperties><Property><Name>archive.test.switch</Name><Value>true</Value></Property></jovProperties>"
        "<Listener><ListenerEvent><EventName>ArchiveBoom</EventName><Action>listened</Action></ListenerEvent>"
        "</Listener><ListenerEvent><EventName>ArchiveBang</EventName><Action>banged</Action></ListenerEvent>"
        "<Region><Rect><MinX>0</MinX><MinY>0</MinY><Width>300</Width><Height>200</Height></Rect>"
        "<Action>region</Action></Region>"
        "<SmartImage><Position><X>250</X><Y>150</Y></Position><Image><Name>stamp.png</Name></Image>"
        "<Timer>10</Timer><SequenceAction>sequence</SequenceAction></SmartImage>"
        "<ShowAction>shown</ShowAction><ResizeAction>resized</ResizeAction><KeyPressAction>key</KeyPressAction>"
        "<MouseDownAction>down</MouseDownAction><MouseUpAction>up</MouseUpAction>"
        "<FlexLabel><Text>note</Text><MouseDownAction>label down</MouseDownAction>"
        "<ShowAction>label shown</ShowAction></FlexLabel>"
        "</View></TabViews>";
    const QString path = dir.path() + "/hostile.tabs";
    writeArchive(path, {{"tabs.xml", QByteArray(xml.c_str())}});

    PageTabView tabs(&tool);
    ASSERT_TRUE(tabs.loadTabs(jovString(path)));
    jovView *page = tabs.page(0);
    page->show();
    // Lets the event loop run after the page is shown, so that show actions and the smart image's
    // timer would have had their chance to act.
    viewhosttest::spin(20);
    EXPECT_FALSE(jovTools::jovProperty::getPropertyValueAsBool("archive.test.switch"));
    // The XML spells the events "ArchiveBoom" and "ArchiveBang"; the check relies on names being
    // registered in lower case.
    for (const jovString &name : page->getRegisteredEventNames()) {
        EXPECT_NE(str(name), "archiveboom");
        EXPECT_NE(str(name), "archivebang");
    }
    EXPECT_TRUE(page->getRegions().empty());
    EXPECT_TRUE(page->getSmartImages().empty());
    EXPECT_TRUE(page->getEventActions(jovView::ShowList).empty());

    // What is kept runs as a page's actions would.
    viewhosttest::click(page, QPoint(20, 20));
    const std::vector<jovViewable *> labels = page->getViewableChildren("jovLabel");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(labels[0]->isFromOutside());
    // The label's own show action is gone too, so the rule reaches the children of a page.
    EXPECT_TRUE(dynamic_cast<jovView *>(labels[0])->getEventActions(jovView::ShowList).empty());
    EXPECT_TRUE(log.take().empty());
    // Just the press and the release of the one click, in that order; nothing from the region, the
    // resize or the show actions.
    EXPECT_EQ(outsideActions, (std::vector<std::string>{"down", "up"}));
}

TEST(TabArchiveTest, FailedSavesKeepWhatWasThere)
{
    ActionLog log;
    jovTools::jovWidgetToolkit::install();
    QTemporaryDir dir;
    jovGraphicsTool tool;
    PageTabView tabs(&tool);

    // No pages: nothing is written.
    const QString path = dir.path() + "/kept.tabs";
    EXPECT_FALSE(tabs.saveTabs(jovString(path)));
    EXPECT_FALSE(QFileInfo::exists(path));

    jovView *page = addPage(tabs, "<ViewId>saved</ViewId>", "Saved");
    ASSERT_TRUE(tabs.saveTabs(jovString(path)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes of a good archive, against which the file is compared after the failed save.
    const QByteArray before = file.readAll();
    file.close();

    // A picture that cannot be written fails the save; the old archive stays.
    auto *broken = new jovLabel(page, &tool, jovString(), "normal", jovTools::jovLabelAnchorCentre);
    // A null image cannot be encoded, so writing this picture fails.
    broken->setImage(new QImage());
    EXPECT_FALSE(tabs.saveTabs(jovString(path)));
    // Opening by path again reads whatever file is there now, even if a save had put a new one in
    // its place.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    // With the label gone the page can be saved again, so the failures below come from the paths
    // and not from the picture.
    delete broken;

    // A folder at the path is never replaced; a missing folder fails.
    const QString folder = dir.path() + "/folder.tabs";
    ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
    EXPECT_FALSE(tabs.saveTabs(jovString(folder)));
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
    EXPECT_FALSE(tabs.saveTabs(jovString(dir.path() + "/no/such/folder.tabs")));
    // Looks for the first missing folder of the path: the save must not create folders on its way
    // to failing.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/no"));
    // Hidden entries are listed as well, so a temporary file left by one of the failed saves would
    // show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"folder.tabs", "kept.tabs"}));
}

} // namespace tabarchivetest
