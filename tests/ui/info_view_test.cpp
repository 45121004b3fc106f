// Info-view templates without the web engine: filing by TemplateId, the
// prepared copy (generated ids, INFO_VIEW_ID, escaped data-holder values,
// HTML from a lab file), the placement rule, and the "createinfoview"
// refusals. Info views themselves are web pages: tests/web makes them.
#include "LabWindowTestSupport.h"

#include "FolderHost.h"
#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "app/lab/LabHost.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/ui/jovView.h"
#include "ui/commands/TabCommands.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InfoView.h"
#include "ui/shell/InfoViewParent.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace labwindowtest;
using jovTools::jovPosition;
using jovTools::jovRect;
using vornik::InfoView;
using vornik::InfoViewParent;

namespace {

// Tests read getNextInfoViewNumber first and pass that number here, because the counter is shared
// by the whole process and its start depends on which tests ran before.
std::string idOf(int number)
{
    return "GEN_INFO_VIEW_ID_" + std::to_string(number);
}

// The prepared copy's value of a child.
std::string child(const std::unique_ptr<jovXMLElement> &element, const char *name)
{
    return str(jovXMLElement::getFirstChildValueFromPath(element.get(), name));
}

// Points the current lab at an empty temporary folder, so that relative paths such as
// html/bubble.html resolve there, and gives each test its own InfoViewParent to file templates in.
class InfoViewTemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // LabHost is one shared object, so its path is kept here and put back in TearDown;
        // otherwise later tests would look for files in a folder that is deleted with this
        // fixture.
        previousLab = vornik::LabHost::get()->getCurrentLabPath();
        vornik::LabHost::get()->setCurrentLabPath(jovString(folder.path()));
    }
    void TearDown() override
    {
        vornik::LabHost::get()->setCurrentLabPath(previousLab);
        // Data holder values are static and outlive the fixture. Left in place, a Name or Note
        // from one test would be filled into the templates of the next.
        jovTools::jovDataHolder::clearDataHolderGroup("");
    }

    // Wraps the templates in a root element, files them in the holder and returns the prepared
    // copy of one of them, owned by the caller. The parsed tree is gone on return while the holder
    // is asked for further copies later, so the holder must not depend on that tree.
    std::unique_ptr<jovXMLElement> prepare(const std::string &templates, const char *id)
    {
        std::unique_ptr<jovXMLElement> element = xml("<Landscape>" + templates + "</Landscape>");
        holder.configureWithXML(element.get());
        return std::unique_ptr<jovXMLElement>(holder.prepareInfoViewElement(id));
    }

    QTemporaryDir folder;
    jovString previousLab;
    InfoViewParent holder;
};

} // namespace

// Fox stands in one template and Hare in both, which shows that a template with two ids is filed
// twice and that a repeated id replaces just its own entry: Hare gives "second" while Fox still
// gives "first".
TEST_F(InfoViewTemplateTest, TemplatesAreFiledUnderEachOfTheirIds)
{
    std::unique_ptr<jovXMLElement> element =
        xml("<Panel><InfoViewTemplate><TemplateId>Fox</TemplateId><TemplateId>Hare</TemplateId><HtmlSrc>first"
            "</HtmlSrc></InfoViewTemplate><InfoViewTemplate><TemplateId>Hare</TemplateId><HtmlSrc>second</HtmlSrc>"
            "</InfoViewTemplate></Panel>");
    holder.configureWithXML(element.get());
    ASSERT_NE(holder.getInfoViewTemplate("Fox"), nullptr);
    EXPECT_EQ(str(holder.getInfoViewTemplate("Fox")->getChildValue("HtmlSrc")), "first");
    EXPECT_EQ(str(holder.getInfoViewTemplate("Hare")->getChildValue("HtmlSrc")), "second") << "the later one wins";
    EXPECT_EQ(holder.getInfoViewTemplate("Wolf"), nullptr);
    // Reading the next number does not use it up, so the same value must come back after both
    // refused calls. createInfoView gets a null parent here and must still return null for the
    // unknown id.
    const int next = InfoViewParent::getNextInfoViewNumber();
    EXPECT_EQ(holder.prepareInfoViewElement("Wolf"), nullptr);
    EXPECT_EQ(holder.createInfoView(nullptr, jovPosition(), "Wolf"), nullptr);
    EXPECT_EQ(InfoViewParent::getNextInfoViewNumber(), next) << "an unknown id takes no number";
    holder.clearInfoViewTemplates();
    EXPECT_TRUE(holder.getInfoViewTemplates().empty());
}

TEST_F(InfoViewTemplateTest, ThePreparedCopyGetsAGeneratedIdEverywhereAndEscapedDataHolderValues)
{
    // The value holds each character with a meaning in HTML, and also "]]>", which would end the
    // CDATA section around the template's markup if it were written back raw.
    jovTools::jovDataHolder::setDataHolderValue("Note", "<script>alert(1)</script> & ]]> 'x' \"y\"", "");
    // Which holds the name of another data holder, so the nested tag needs two passes: the inner
    // tag gives Note, and the tag then formed around it gives Note's value.
    jovTools::jovDataHolder::setDataHolderValue("Which", "Note", "");
    const std::string templ = "<InfoViewTemplate><TemplateId>T</TemplateId><ViewId>Mine</ViewId>"
                              "<HtmlSrc><![CDATA[<p id='INFO_VIEW_ID'>$$_Note_$$</p><a href='#INFO_VIEW_ID'>"
                              "$$_$$_Which_$$_$$</a>]]></HtmlSrc><Inner><Deep>INFO_VIEW_ID</Deep></Inner>"
                              "</InfoViewTemplate>";
    // Has to be read before prepare, which takes this number; read afterwards it would already be
    // the number of the second copy.
    const int first = InfoViewParent::getNextInfoViewNumber();
    std::unique_ptr<jovXMLElement> copy = prepare(templ, "T");
    ASSERT_TRUE(copy);
    const std::string id = idOf(first);
    EXPECT_EQ(child(copy, "ViewId"), id);
    // getFirstChildValueFromPath looks at the first match alone, so a leftover "Mine" behind the
    // generated id would go unnoticed without this count.
    EXPECT_EQ(copy->getChildren(jovString("ViewId")).size(), 1u) << "the template's own id is gone";
    // Escaping happens once. The ampersand in the value becomes &amp;, but the ampersands brought
    // in by &lt; or &#39; are not escaped again, not even for the value that arrived through the
    // nested tag.
    const std::string escaped = "&lt;script&gt;alert(1)&lt;/script&gt; &amp; ]]&gt; &#39;x&#39; &quot;y&quot;";
    EXPECT_EQ(child(copy, "HtmlSrc"),
              "<p id='" + id + "'>" + escaped + "</p><a href='#" + id + "'>" + escaped + "</a>")
        << "the template's markup stays; values, also through a nested tag, are text";
    EXPECT_EQ(child(copy, "Inner:Deep"), id) << "at any depth";

    // Every copy takes the next number; the template itself is unchanged.
    std::unique_ptr<jovXMLElement> second(holder.prepareInfoViewElement("T"));
    // Both copies come from the holder without configuring it again, so each starts from the
    // stored template. Had the first copy changed that template, its INFO_VIEW_ID marks would be
    // gone and Inner:Deep would still show the first number.
    std::unique_ptr<jovXMLElement> third(holder.prepareInfoViewElement("T"));
    EXPECT_EQ(child(second, "ViewId"), idOf(first + 1));
    EXPECT_EQ(child(third, "ViewId"), idOf(first + 2));
    EXPECT_EQ(child(third, "Inner:Deep"), idOf(first + 2));
    EXPECT_EQ(str(holder.getInfoViewTemplate("T")->getChildValue("ViewId")), "Mine");

    // Filled with a page's value, the copy's page is a page's text.
    EXPECT_EQ(str(copy->getFirstChild("HtmlSrc")->getAttributeValue("page")), "");
    {
        // The scope marks values set inside it as coming from a page. It ends before the next copy
        // is prepared, so the "yes" below must come from the stored value of Note and not from the
        // code that happens to be running.
        const jovTools::pageaccess::PageScope page;
        jovTools::jovDataHolder::setDataHolderValue("Note", "a b", "");
    }
    std::unique_ptr<jovXMLElement> pages(holder.prepareInfoViewElement("T"));
    EXPECT_EQ(str(pages->getFirstChild("HtmlSrc")->getAttributeValue("page")), "yes");
}

// Action text starts only where "action=" starts a word; a value anywhere
// else is shown as it is (HTML-escaped), one in action text is written as
// escape words, also those of a quote mark the action text names.
TEST_F(InfoViewTemplateTest, ValuesAreActionTextOnlyAfterAnActionThatStartsAWord)
{
    // Each value has characters that action text writes as words: "%" becomes PERCENT_CHAR, "_"
    // UNDERSCORE_CHAR and "+" PLUS_CHAR. Odd has two possible quote marks, which matter just when
    // the action text names one of them.
    jovTools::jovDataHolder::setDataHolderValue("Rate", "50%", "");
    jovTools::jovDataHolder::setDataHolderValue("Name", "Pond_Site A+B", "");
    jovTools::jovDataHolder::setDataHolderValue("Odd", "a~b'c", "");
    struct Case
    {
        const char *templ, *expected;
    };
    // One text can switch both ways: in the link case the first and last Name stay "Pond_Site
    // A+B", while the one inside the href becomes "PondUNDERSCORE_CHARSite APLUS_CHARB". A quote
    // mark or a tag ends the action text again. For Odd, quotestring=~ turns "a~b'c" into
    // "aHEX7E_CHARb&#39;c", and quotestring=' turns it into "a~bHEX27_CHARc". The literals with
    // \xA9 are split because the "a" of "action" is a hex digit and would be read as part of the
    // escape.
    const Case cases[] = {
        {"<p>Reaction=$$_Rate_$$ of the snails</p>", "<p>Reaction=50% of the snails</p>"},
        {"Fraction=$$_Rate_$$; site $$_Name_$$", "Fraction=50%; site Pond_Site A+B"},
        {"<p>Transaction=$$_Name_$$</p><a href=\"vornik?action=statusmessage*message=$$_Name_$$\">$$_Name_$$</a>",
         "<p>Transaction=Pond_Site A+B</p><a href=\"vornik?action=statusmessage*message=PondUNDERSCORE_CHARSite "
         "APLUS_CHARB\">Pond_Site A+B</a>"},
        // Where a word starts: the text's start, a quote mark, a blank, a tag's end.
        {"action=statusmessage*message=$$_Rate_$$", "action=statusmessage*message=50PERCENT_CHAR"},
        {"<b onclick='go(\"action=statusmessage*message=$$_Rate_$$\")'>x</b>",
         "<b onclick='go(\"action=statusmessage*message=50PERCENT_CHAR\")'>x</b>"},
        {"run action=statusmessage*message=$$_Rate_$$<br>$$_Rate_$$",
         "run action=statusmessage*message=50PERCENT_CHAR<br>50%"},
        {"<i>action=statusmessage*message=$$_Rate_$$</i>", "<i>action=statusmessage*message=50PERCENT_CHAR</i>"},
        // Anything but a letter, a digit or "_" before it: an entity, a bracket, a link's "&".
        {"<b onclick=\"go(&quot;action=statusmessage*message=$$_Rate_$$&quot;)\">$$_Rate_$$</b>",
         "<b onclick=\"go(&quot;action=statusmessage*message=50PERCENT_CHAR&quot;)\">50%</b>"},
        {"<p>(action=statusmessage*message=$$_Rate_$$)</p>", "<p>(action=statusmessage*message=50PERCENT_CHAR)</p>"},
        {"<a href=\"vornik?x=1&amp;action=statusmessage*message=$$_Rate_$$\">x</a>",
         "<a href=\"vornik?x=1&amp;action=statusmessage*message=50PERCENT_CHAR\">x</a>"},
        {"<p>re-action=$$_Rate_$$</p>", "<p>re-action=50PERCENT_CHAR</p>"},
        // After a letter of any script, a digit or "_", it is text shown.
        {"<p>R\xC3\xA9" "action=$$_Rate_$$, 2action=$$_Rate_$$, my_action=$$_Rate_$$</p>",
         "<p>R\xC3\xA9" "action=50%, 2action=50%, my_action=50%</p>"},
        // A quote mark the action text names is written as a word in values too.
        {"<a href=\"vornik?action=showmessage*quotestring=~*message=~$$_Odd_$$ * 2~\">$$_Odd_$$</a>",
         "<a href=\"vornik?action=showmessage*quotestring=~*message=~aHEX7E_CHARb&#39;c * 2~\">a~b&#39;c</a>"},
        {"<a href=\"vornik?action=showmessage*quotestring='*message='$$_Odd_$$ * 2'\">x</a>",
         "<a href=\"vornik?action=showmessage*quotestring='*message='a~bHEX27_CHARc * 2'\">x</a>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(str(InfoViewParent::expandTemplateText(c.templ)), c.expected) << c.templ;
}

// A site's name a page chose, put into a template's action text, arrives
// exactly as it was when the page performs that action, in the text form and
// the link form, wherever the action text starts.
TEST_F(InfoViewTemplateTest, APagesValueInTheActionTextArrivesWhenPerformed)
{
    // The host lives on the stack while ActionManager keeps a pointer to it. It is set before Init
    // and taken away again at the end of the test, before it goes out of scope.
    testsupport::FolderHost host;
    host.saveDir = jovString(folder.filePath("save"));
    vornik::ActionManager::setHost(&host);
    vornik::ActionManager::Init();
    // The name contains the "*" that separates action parameters. Written raw into the action it
    // would stop at "Pond" and bring along a dh and a value of its own; written as escape words it
    // has to come back whole.
    const char *const name = "Pond*dh=Hijacked*value=1";
    {
        const jovTools::pageaccess::PageScope page;
        jovTools::jovDataHolder::setDataHolderValue("Name", name, "");
    }
    struct Case
    {
        const char *templ;
        const char *end; // what ends the action text once the page has read the HTML
    };
    // The templates put the action behind an entity, a bracket, a link's ampersand and a quote
    // mark. Each is paired with the character that closes its action text after the entities are
    // decoded.
    const Case cases[] = {
        {"<b onclick=\"go(&quot;action=setdh*dh=Picked*value=$$_Name_$$&quot;)\">$$_Name_$$</b>", "\""},
        {"<b onclick='go(\"(action=setdh*dh=Picked*value=$$_Name_$$)\")'>x</b>", ")"},
        {"<p>Pick (action=setdh*dh=Picked*value=$$_Name_$$) here</p>", ")"},
        {"<a href=\"vornik?x=1&amp;action=setdh*dh=Picked*value=$$_Name_$$\">x</a>", "\""},
        // As before: after a quote mark.
        {"<a href=\"vornik?action=setdh*dh=Picked*value=$$_Name_$$\">x</a>", "\""},
    };
    for (const Case &c : cases) {
        // The page reads the entities of its HTML as their characters.
        QString page = InfoViewParent::expandTemplateText(c.templ).toQString();
        page.replace("&quot;", "\"").replace("&#39;", "'").replace("&lt;", "<").replace("&gt;", ">");
        // The ampersand is decoded last. Done first, a text such as "&amp;lt;" would become "&lt;"
        // and then "<", which is one decoding too many and not what a browser does.
        page.replace("&amp;", "&");
        const int at = page.indexOf("action=");
        ASSERT_GE(at, 0) << c.templ;
        // The search starts at the action, since the same character may stand earlier, as the
        // quote that opens the href does. With no end character found, a length of -1 makes mid
        // take the rest of the text.
        const int end = page.indexOf(QString::fromLatin1(c.end), at);
        const jovString action(page.mid(at, end < 0 ? -1 : end - at));
        for (const bool linkForm : {false, true}) {
            SCOPED_TRACE(std::string(c.templ) + (linkForm ? " (link form)" : ""));
            // Emptied before each round, or the name left by the previous form or template would
            // let the check pass without the action having done anything.
            jovTools::jovDataHolder::setDataHolderValue("Picked", "", "");
            vornik::ActionManager::PerformAction(action, nullptr, linkForm, vornik::ActionOrigin::Page);
            EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("Picked", "")), name) << str(action);
            // A null holder shows that the dh inside the name was taken as text and did not become
            // a parameter of the action.
            EXPECT_EQ(jovTools::jovDataHolder::getDataHolder("Hijacked", "", false), nullptr);
        }
    }
    // Released while the host is still set, and the pointer cleared after that, so that nothing
    // refers to the local host once the test returns.
    vornik::ActionManager::Release();
    vornik::ActionManager::setHost(nullptr);
}

TEST_F(InfoViewTemplateTest, HtmlComesFromALabFileOnlyWhenTheTemplateHasNone)
{
    // Opening a QFile for writing does not create missing folders, so the html folder has to exist
    // first.
    QDir(folder.path()).mkpath("html");
    QFile file(folder.path() + "/html/bubble.html");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file's own "<b>" and "]]>" must come through unchanged, while the "<i>" from Name is
    // escaped: file text counts as the template's markup, just like an inline HtmlSrc.
    file.write("<b>INFO_VIEW_ID</b> ]]> $$_Name_$$");
    // Closing flushes the buffered text to disk; without it the holder could read an empty or
    // partial file.
    file.close();
    jovTools::jovDataHolder::setDataHolderValue("Name", "<i>", "");

    const int number = InfoViewParent::getNextInfoViewNumber();
    std::unique_ptr<jovXMLElement> fromFile =
        prepare("<InfoViewTemplate><TemplateId>F</TemplateId><HtmlSrcFile>html/bubble.html</HtmlSrcFile>"
                "</InfoViewTemplate>",
                "F");
    EXPECT_EQ(child(fromFile, "HtmlSrc"), "<b>" + idOf(number) + "</b> ]]> &lt;i&gt;");

    std::unique_ptr<jovXMLElement> inline_ =
        prepare("<InfoViewTemplate><TemplateId>G</TemplateId><HtmlSrc>own</HtmlSrc><HtmlSrcFile>html/bubble.html"
                "</HtmlSrcFile></InfoViewTemplate>",
                "G");
    // With both elements given, the inline text wins. The count makes sure the file's text was not
    // added as a second HtmlSrc behind it.
    EXPECT_EQ(inline_->getChildren(jovString("HtmlSrc")).size(), 1u);
    EXPECT_EQ(child(inline_, "HtmlSrc"), "own");

    std::unique_ptr<jovXMLElement> missing = prepare(
        "<InfoViewTemplate><TemplateId>H</TemplateId><HtmlSrcFile>html/none.html</HtmlSrcFile></InfoViewTemplate>",
        "H");
    // An unreadable file does not refuse the template: the copy is still made, just without an
    // HtmlSrc, so callers must expect getFirstChild to return null.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getFirstChild("HtmlSrc"), nullptr);
}

TEST(InfoViewPlacement, ABubbleSitsCentredAboveThePointElseBelowInsideItsParent)
{
    struct Case
    {
        int width, height;
        jovPosition point;
        jovRect expected;
        bool fits;
    };
    // The gap is 5. For 100x50 at 200,150 the left edge is 200 - 50 = 150 and the top 150 - 5 - 50
    // = 95. At 20,30 the top would be -25, so the bubble goes below at 30 + 5 = 35, and its left
    // edge of -30 is moved to 0. With height 350 neither side fits: the place above slides down to
    // 0..350 and the place below slides up to -50..300, both with fits false. An odd width halves
    // downwards: 101 / 2 = 50.
    const Case cases[] = {
        {100, 50, jovPosition(200, 150), jovRect(150, 250, 95, 145), true},
        {100, 50, jovPosition(20, 30), jovRect(0, 100, 35, 85), true},
        {100, 100, jovPosition(200, 290), jovRect(150, 250, 185, 285), true},
        {100, 350, jovPosition(200, 290), jovRect(150, 250, 0, 350), false},
        {100, 350, jovPosition(200, 5), jovRect(150, 250, -50, 300), false},
        {100, 50, jovPosition(390, 150), jovRect(300, 400, 95, 145), true},
        {500, 50, jovPosition(200, 150), jovRect(-100, 400, 95, 145), false},
        {101, 50, jovPosition(200, 150), jovRect(150, 251, 95, 145), true},
    };
    // The arguments are smallest x, largest x, smallest y, largest y, so the parent is 400 wide
    // and 300 high. A width of 500 cannot fit: it ends flush with the right edge and sticks out
    // 100 on the left.
    const jovRect parent(0, 400, 0, 300);
    for (const Case &c : cases) {
        jovRect place;
        const bool fits = InfoView::placeRect(c.width, c.height, c.point, 5, &parent, &place);
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " at "
                                  + std::to_string(c.point.x) + "," + std::to_string(c.point.y);
        EXPECT_EQ(fits, c.fits) << label;
        EXPECT_EQ(place.minPoint, c.expected.minPoint) << label;
        EXPECT_EQ(place.maxPoint, c.expected.maxPoint) << label;
    }
    // Without a parent the preferred place stands.
    jovRect place;
    EXPECT_TRUE(InfoView::placeRect(100, 50, jovPosition(20, 30), 5, nullptr, &place));
    // 20 - 50 = -30 and 30 - 5 - 50 = -25: nothing is moved inside or flipped below, and it still
    // counts as fitting.
    EXPECT_EQ(place.minPoint, jovPosition(-30, -25));
}

TEST(InfoViewAction, CreateInfoViewNeedsAnInfoViewParentAndAKnownTemplate)
{
    vornik::registerTabCommands();
    // Runs the handler directly and returns its result. The -1 for a command that is not
    // registered keeps that case apart from the 1 with which the handler itself refuses.
    const auto perform = [](const std::string &text) {
        std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text.c_str())));
        const vornik::Command *command = vornik::Commands::find(action->getName());
        return command && command->handler ? command->handler(action.get()) : -1;
    };
    // A view that can be found by its id but is no InfoViewParent. It covers a different refusal
    // than Nobody, an id that belongs to no view at all.
    jovTools::jovView plain(nullptr, vornik::DrawTool::getDrawTool(), true);
    std::unique_ptr<jovXMLElement> element = xml("<View><ViewId>PlainView</ViewId></View>");
    plain.configureWithXML(element.get());
    const int next = InfoViewParent::getNextInfoViewNumber();
    EXPECT_EQ(perform("action=createinfoview*parent=PlainView*template=T*position=10,10"), 1);
    EXPECT_EQ(perform("action=createinfoview*parent=Nobody*template=T*position=10,10"), 1);
    // Both refusals come before a number is taken, so failed commands leave no gaps in the
    // generated ids.
    EXPECT_EQ(InfoViewParent::getNextInfoViewNumber(), next);
    jovViewable::clearViewables();
}
