// Info views on the real web engine: a bubble made from a template over a
// panel, placed beside the point, showing data-holder values as text; the
// ways it closes (a press on its parent, a click on itself, clearing) and
// dragging it inside its parent; the "createinfoview" action.
#include "WebTestSupport.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/commands/TabCommands.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InfoView.h"
#include "ui/shell/InfoViewParent.h"
#include "ui/shell/InterfacePanel.h"

#include "AuthoringGuide.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using vornik::InfoView;
using vornik::InfoViewParent;

namespace webtest {
namespace {

// The three templates share a size of 100 by 50 and differ in how they close. Note sets no flag
// and so shows the defaults: a press on the parent closes it. Self also closes on a click on
// itself, and Drag turns off closing by the parent and can be moved.
const char *const kTemplates =
    "<Panel>"
    "<InfoViewTemplate><TemplateId>Note</TemplateId><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>100</Width>"
    "<Height>50</Height></ScreenRect><HtmlSrc><![CDATA[<html><body><p id='v'>$$_StudentNote_$$</p>"
    "<p id='w'>INFO_VIEW_ID</p></body></html>]]></HtmlSrc></InfoViewTemplate>"
    "<InfoViewTemplate><TemplateId>Self</TemplateId><DeleteOnClickSelf>true</DeleteOnClickSelf>"
    "<ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>100</Width><Height>50</Height></ScreenRect>"
    "<HtmlSrc>self</HtmlSrc></InfoViewTemplate>"
    "<InfoViewTemplate><TemplateId>Drag</TemplateId><DragOnClickSelf>true</DragOnClickSelf>"
    "<DeleteOnClickParent>false</DeleteOnClickParent>"
    "<ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>100</Width><Height>50</Height></ScreenRect>"
    "<HtmlSrc>drag</HtmlSrc></InfoViewTemplate>"
    "</Panel>";

// The web environment is shared by the suite, while the panel, its templates and the data holders
// are made anew for each test, so no bubble or value carries over.
class WebInfoViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { env = new WebEnvironment(); }
    static void TearDownTestSuite()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete env;
        env = nullptr;
    }
    void SetUp() override
    {
        // The folders the pages are read from (each test's end clears the holders).
        jovTools::jovDataHolder::setDataHolderValue("BaseDir", jovString(env->base), "");
        jovTools::jovDataHolder::setDataHolderValue("DownloadDir", jovString(env->user), "");
        jovTools::jovDataHolder::setDataHolderValue("FileUrlPrefix", "file://", "");
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(
            "<InterfacePanel><ViewId>Board</ViewId></InterfacePanel>", false, false));
        // The id Board is what the action test names as the parent. The 400 by 300 size set next
        // is the area that the expected corners are worked out from.
        panel = std::make_unique<vornik::InterfacePanel>(nullptr, vornik::DrawTool::getDrawTool(), element.get());
        panel->resize(400, 300);
        panel->show();
        std::unique_ptr<jovTools::jovXMLElement> templates(
            jovTools::jovXMLElement::createFromString(kTemplates, false, false));
        // The qualified name calls InfoViewParent's own configureWithXML, which reads the
        // templates, and not an override in the panel.
        panel->InfoViewParent::configureWithXML(templates.get());
    }
    // The bubbles are cleared and their posted deletions carried out while the panel still exists;
    // the panel goes after them. Clearing the unnamed group last also removes the folder values,
    // which is why SetUp sets them again.
    void TearDown() override
    {
        InfoView::clearInfoViews(panel.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        panel.reset();
        jovTools::jovDataHolder::clearDataHolderGroup("");
    }

    InfoView *create(const char *templateId, const jovPosition &point)
    {
        return panel->createInfoView(panel.get(), point, templateId);
    }
    // A closed bubble is deleted through a posted event. This delivers such events at once, so a
    // test can check right afterwards that its QPointer has become null.
    static void deferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static WebEnvironment *env;
    std::unique_ptr<vornik::InterfacePanel> panel;
};

WebEnvironment *WebInfoViewTest::env = nullptr;

// Performs an action text with the program's own origin and returns the action's result: 0 when it
// worked, 1 in the case below where the template is unknown.
int perform(const char *text)
{
    return vornik::ActionManager::PerformAction(jovString(text), nullptr, false, vornik::ActionOrigin::Program);
}

// Writes a rectangle as "left,top-right,bottom" with fractions cut off. Right and bottom are left
// and top plus the size, so a bubble 100 wide at 150 ends at 250.
std::string corners(jovTools::jovViewable *view)
{
    const jovRect r = view->getRect();
    return std::to_string(int(r.minPoint.x)) + "," + std::to_string(int(r.minPoint.y)) + "-"
           + std::to_string(int(r.maxPoint.x)) + "," + std::to_string(int(r.maxPoint.y));
}

TEST_F(WebInfoViewTest, ABubbleShowsBesideThePointWithStudentTextAsText)
{
    // The value holds a script element and also "]]>", the mark that ends the CDATA section in
    // which the template's page is written. Put in unescaped, it could run as script or cut the
    // page short.
    jovTools::jovDataHolder::setDataHolderValue("StudentNote", "<script>document.title='hacked'</script>]]>", "");
    // The number is read before the bubble is made, because making it uses that number in the
    // view's id.
    const int number = InfoViewParent::getNextInfoViewNumber();
    QPointer<InfoView> made = create("Note", jovPosition(200, 150));
    InfoView *view = made.data();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(str(view->getViewId()), "GEN_INFO_VIEW_ID_" + std::to_string(number));
    EXPECT_EQ(view->getViewableParent(), panel.get());
    EXPECT_TRUE(view->isViewableVisible());
    // The bubble is centred on x and ends 5 above the point: 200 - 50 = 150 for the left edge, 150
    // - 5 - 50 = 95 for the top.
    EXPECT_EQ(corners(view), "150,95-250,145");

    // The value is the paragraph's text; no script of it ran.
    const QString expected = "<script>document.title='hacked'</script>]]>";
    EXPECT_TRUE(waitFor([&] {
        return runScript(view->page(), "var p = document.getElementById('v'); p ? p.textContent : ''") == expected;
    })) << runScript(view->page(), "document.body ? document.body.innerHTML : ''").toStdString();
    // No script element exists in the page, so the value was not parsed as markup; the title check
    // below would show it if it had run.
    EXPECT_EQ(runScript(view->page(), "document.getElementsByTagName('script').length"), "0");
    EXPECT_NE(view->page()->title(), "hacked");
    EXPECT_EQ(runScript(view->page(), "document.getElementById('w').textContent").toStdString(),
              "GEN_INFO_VIEW_ID_" + std::to_string(number));

    // The placement rule on the view itself.
    EXPECT_TRUE(view->placeWithinParent(jovPosition(20, 30), 5));
    // Centring on 20 would start at -30, so the left edge is held at 0. Above the point the top
    // would be 30 - 5 - 50 = -25, so the bubble goes below it, at 30 + 5 = 35.
    EXPECT_EQ(corners(view), "0,35-100,85");
    view->resize(100, 350);
    // A height of 350 fits neither above nor below in a parent 300 high. The call reports false
    // but still places the view: centred on x, with its top at 0.
    EXPECT_FALSE(view->placeWithinParent(jovPosition(200, 290), 5));
    EXPECT_EQ(corners(view), "150,0-250,350");

    // A press on the parent closes it; closed, it deletes itself.
    Q_EMIT panel->mousePressed(QPoint(5, 5), false, false);
    // Closing hides the view at once but only posts its deletion, so the plain pointer may still
    // be used here and not after the next line.
    EXPECT_FALSE(view->isViewableVisible());
    deferredDeletes();
    EXPECT_TRUE(made.isNull());
}

TEST_F(WebInfoViewTest, AClickOnABubbleThatSaysSoClosesItAndADraggedOneStaysInItsParent)
{
    QPointer<InfoView> self = create("Self", jovPosition(200, 150));
    ASSERT_TRUE(self);
    self->onMouseDown(jovPosition(10, 10), false, false, nullptr);
    // The release is 2 pixels from the press, so it does not count as a click.
    self->onMouseUp(jovPosition(12, 10), false, false, nullptr);
    EXPECT_TRUE(self->isViewableVisible()) << "moved between press and release";
    self->onMouseDown(jovPosition(10, 10), false, false, nullptr);
    self->onMouseUp(jovPosition(10, 10), false, false, nullptr);
    EXPECT_FALSE(self->isViewableVisible());
    deferredDeletes();
    EXPECT_TRUE(self.isNull());

    QPointer<InfoView> dragged = create("Drag", jovPosition(200, 150));
    ASSERT_TRUE(dragged);
    ASSERT_EQ(corners(dragged), "150,95-250,145");
    dragged->onMouseDown(jovPosition(10, 10), false, false, nullptr);
    EXPECT_TRUE(dragged->isDragging());
    dragged->onMouseDrag(jovPosition(30, 0), false, false, nullptr);
    // The pointer moved from (10, 10) to (30, 0) within the view, a step of (20, -10), which takes
    // the corner from (150, 95) to (170, 85).
    EXPECT_EQ(corners(dragged), "170,85-270,135");
    // Points are the view's own: it has moved by (20, -10) since the press.
    dragged->onMouseDrag(jovPosition(400, 20), false, false, nullptr);
    // The step is now (390, 10) from (170, 85). The left edge would reach 560 but is held at 400 -
    // 100 = 300, and the top becomes 95.
    EXPECT_EQ(corners(dragged), "300,95-400,145") << "stops at the parent's right edge";
    dragged->onMouseUp(jovPosition(400, 20), false, false, nullptr);
    EXPECT_FALSE(dragged->isDragging());
    EXPECT_TRUE(dragged->isViewableVisible()) << "it does not close on a click on itself";
    Q_EMIT panel->mousePressed(QPoint(5, 5), false, false);
    EXPECT_TRUE(dragged->isViewableVisible()) << "nor on a press on its parent";

    // Clearing closes a bubble even when its template ignores presses on the parent.
    InfoView::clearInfoViews(panel.get());
    EXPECT_FALSE(dragged->isViewableVisible());
    deferredDeletes();
    EXPECT_TRUE(dragged.isNull());
}

TEST_F(WebInfoViewTest, TheCreateInfoViewActionMakesABubbleOverTheParent)
{
    vornik::registerTabCommands();
    const int number = InfoViewParent::getNextInfoViewNumber();
    EXPECT_EQ(perform("action=createinfoview*parent=Board*template=Self*position=200,150"), 0);
    // The action returns just a result code, so the new bubble is looked up by the id built from
    // the number read beforehand.
    auto *view = dynamic_cast<InfoView *>(
        jovTools::jovViewable::getViewableForId(jovString(("GEN_INFO_VIEW_ID_" + std::to_string(number)).c_str())));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewableParent(), panel.get());
    EXPECT_EQ(corners(view), "150,95-250,145");
    EXPECT_EQ(perform("action=createinfoview*parent=Board*template=Nothing*position=1,1"), 1);
}

// A site's name a page chose, put into the bubble's action text after an
// entity or a bracket, arrives whole when the bubble's page performs it, by
// a link or through the page bridge of the shared scripts.
TEST_F(WebInfoViewTest, APagesValueInTheBubblesActionArrivesWhole)
{
    QFile bridgeScript(QStringLiteral(VORNIK_SOURCE_DIR "/labs/sharedassets/js/clientBridge.js"));
    ASSERT_TRUE(bridgeScript.open(QIODevice::ReadOnly));
    // The page asks for the script by a relative address, so it has to lie in the same place under
    // the environment's labs folder as in the source tree.
    ASSERT_TRUE(writeFile(env->base + "/labs/sharedassets/js/clientBridge.js", bridgeScript.readAll()));
    // The asterisks are the separators of action texts. Were the name pasted in as it stands, the
    // action would read as "value=Pond" followed by a second dh and value.
    const char *const name = "Pond*dh=Hijacked*value=1";
    {
        // The scope lasts for this block alone, so the site's name is set as a page's value, while
        // the holders written later are not.
        const jovTools::pageaccess::PageScope page;
        jovTools::jovDataHolder::setDataHolderValue("SiteName", name, "");
    }
    // The same action is built in three ways: quoted with entities inside an onclick attribute,
    // read from the text of a span whose brackets slice(1, -1) removes, and posted through the
    // bridge. The first two are performed by navigating to a "vornik?" address.
    std::unique_ptr<jovTools::jovXMLElement> templates(jovTools::jovXMLElement::createFromString(
        "<Panel><InfoViewTemplate><TemplateId>Pick</TemplateId><ScreenRect><MinX>0</MinX><MinY>0</MinY>"
        "<Width>100</Width><Height>50</Height></ScreenRect><HtmlSrc><![CDATA[<html><head>"
        "<script src='qrc:///qtwebchannel/qwebchannel.js'></script>"
        "<script src='../../sharedassets/js/clientBridge.js'></script></head><body>"
        "<script>function go(a) { location.href = 'vornik?' + a; }</script>"
        "<p id='entity' onclick=\"go(&quot;action=setdh*dh=Picked*value=$$_SiteName_$$&quot;)\">e</p>"
        "<p id='bracket' onclick=\"var t = document.getElementById('t').textContent; go(t.slice(1, -1))\">b</p>"
        "<span id='t'>(action=setdh*dh=Picked*value=$$_SiteName_$$)</span>"
        "<p id='bridge' onclick=\"vornik.clientBridge.send(&quot;post&quot;, &quot;/performaction&quot;, "
        "{action: &quot;action=setdh*dh=Picked*value=$$_SiteName_$$&quot;})\">s</p>"
        "</body></html>]]></HtmlSrc></InfoViewTemplate></Panel>",
        false, false));
    panel->InfoViewParent::configureWithXML(templates.get());
    for (const char *id : {"entity", "bracket", "bridge"}) {
        SCOPED_TRACE(id);
        // Emptied on each pass, so that the name left by the previous way cannot satisfy the wait
        // below.
        jovTools::jovDataHolder::setDataHolderValue("Picked", "", "");
        InfoView *view = create("Pick", jovPosition(200, 150));
        ASSERT_NE(view, nullptr);
        const QString find = QString("document.getElementById('%1')").arg(id);
        // The page loads after create returns; a click sent before the element exists would do
        // nothing but raise a script error.
        ASSERT_TRUE(waitFor([&] { return runScript(view->page(), find + " ? 'yes' : 'no'") == "yes"; }));
        runScript(view->page(), find + ".click()");
        EXPECT_TRUE(waitFor([&] { return str(jovTools::jovDataHolder::getDataHolderValue("Picked", "")) == name; }))
            << str(jovTools::jovDataHolder::getDataHolderValue("Picked", ""));
        // A holder of this name would mean that the part after the first asterisk was read as
        // parameters.
        EXPECT_EQ(jovTools::jovDataHolder::getDataHolder("Hijacked", "", false), nullptr);
        InfoView::clearInfoViews(panel.get());
        deferredDeletes();
    }
}

// The guide's snail bubble, copied as written into a window: its page fits
// its size with the longest positions, and a click on its link, as the
// student's mouse gives it (to whatever lies topmost there), remembers the
// spot.
TEST_F(WebInfoViewTest, TheGuidesSnailBubbleFitsAndItsLinkRemembersTheSpot)
{
    std::string example;
    for (const std::string &block :
         testsupport::fencedBlocks(testsupport::authoringGuideLines(), QStringLiteral("xml"))) {
        // If several blocks hold a template, the last one is used.
        if (block.find("<InfoViewTemplate>") != std::string::npos)
            example = block;
    }
    ASSERT_FALSE(example.empty()) << "docs/authoring.md has no info view template example";
    std::unique_ptr<jovTools::jovXMLElement> landscape(
        jovTools::jovXMLElement::createFromString(jovString(example.c_str()), false, false));
    ASSERT_TRUE(landscape);

    // The window's main panel, which a bubble's cover would lie over.
    std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(
        "<InterfacePanel><ViewId>MainPanel</ViewId></InterfacePanel>", false, false));
    vornik::InterfacePanel window(nullptr, vornik::DrawTool::getDrawTool(), element.get());
    window.resize(520, 520);
    window.show();
    window.InfoViewParent::configureWithXML(landscape.get());
    // The positions are set before the bubble is made, since its page shows them. SnailSpot starts
    // empty so that the wait at the end can tell when the link has filled it.
    jovTools::jovDataHolder::setDataHolderValue("MouseDownModelX", "253.125", "");
    jovTools::jovDataHolder::setDataHolderValue("MouseDownModelY", "498.047", "");
    jovTools::jovDataHolder::setDataHolderValue("SnailSpot", "", "");
    InfoView *view = window.createInfoView(&window, jovPosition(260, 300), "Snail");
    ASSERT_NE(view, nullptr);
    // The link must have a width as well as exist, because its rectangle is measured below to find
    // where to click.
    ASSERT_TRUE(waitFor([&] {
        return runScript(view->page(), "var a = document.querySelector('a'); a && a.offsetWidth > 0 ? 'yes' : 'no'")
               == "yes";
    }));
    EXPECT_EQ(runScript(view->page(), "document.body.textContent.indexOf('A snail at 253.125, 498.047') >= 0"),
              "true");
    // The result starts with "true" or "false" and goes on with both sizes, so a failure tells by
    // how much the page is too large.
    const QString fits = runScript(view->page(), "var e = document.documentElement; (e.scrollWidth <= "
                                                 "window.innerWidth && e.scrollHeight <= window.innerHeight) + ': ' + "
                                                 "e.scrollWidth + 'x' + e.scrollHeight + ' in ' + window.innerWidth + "
                                                 "'x' + window.innerHeight");
    EXPECT_TRUE(fits.startsWith("true")) << "a scroll bar: " << fits.toStdString();

    const QStringList centre =
        runScript(view->page(), "var r = document.querySelector('a').getBoundingClientRect(); "
                                "Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2)")
            .split(',');
    ASSERT_EQ(centre.size(), 2);
    // The centre is measured in the page's pixels and used as a point of the view, which holds
    // while the page is shown at its normal zoom.
    const QPoint inWindow = view->mapTo(&window, QPoint(centre[0].toInt(), centre[1].toInt()));
    // childAt finds the topmost visible widget at the point. If something lay over the bubble, it
    // would receive the click and the spot would stay empty.
    QWidget *target = window.childAt(inWindow);
    ASSERT_NE(target, nullptr);
    const QPoint local = target->mapFrom(&window, inWindow);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The second button argument is the state after the event: left held for the press, none
        // for the release.
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    EXPECT_TRUE(waitFor([] { return str(jovTools::jovDataHolder::getDataHolderValue("SnailSpot", "")) != ""; }, 5000));
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("SnailSpot", "")), "253.125,498.047");
    // The window is a local object that TearDown does not know, so its bubbles are closed and
    // deleted here, before it goes out of scope.
    InfoView::clearInfoViews(&window);
    deferredDeletes();
}

} // namespace
} // namespace webtest
