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

#include <QPointer>

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using vornik::InfoView;
using vornik::InfoViewParent;

namespace webtest {
namespace {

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
        panel = std::make_unique<vornik::InterfacePanel>(nullptr, vornik::DrawTool::getDrawTool(), element.get());
        panel->resize(400, 300);
        panel->show();
        std::unique_ptr<jovTools::jovXMLElement> templates(
            jovTools::jovXMLElement::createFromString(kTemplates, false, false));
        panel->InfoViewParent::configureWithXML(templates.get());
    }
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
    static void deferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static WebEnvironment *env;
    std::unique_ptr<vornik::InterfacePanel> panel;
};

WebEnvironment *WebInfoViewTest::env = nullptr;

int perform(const char *text)
{
    return vornik::ActionManager::PerformAction(jovString(text), nullptr, false, vornik::ActionOrigin::Program);
}

std::string corners(jovTools::jovViewable *view)
{
    const jovRect r = view->getRect();
    return std::to_string(int(r.minPoint.x)) + "," + std::to_string(int(r.minPoint.y)) + "-"
           + std::to_string(int(r.maxPoint.x)) + "," + std::to_string(int(r.maxPoint.y));
}

TEST_F(WebInfoViewTest, ABubbleShowsBesideThePointWithStudentTextAsText)
{
    jovTools::jovDataHolder::setDataHolderValue("StudentNote", "<script>document.title='hacked'</script>]]>", "");
    const int number = InfoViewParent::getNextInfoViewNumber();
    QPointer<InfoView> made = create("Note", jovPosition(200, 150));
    InfoView *view = made.data();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(str(view->getViewId()), "GEN_INFO_VIEW_ID_" + std::to_string(number));
    EXPECT_EQ(view->getViewableParent(), panel.get());
    EXPECT_TRUE(view->isViewableVisible());
    EXPECT_EQ(corners(view), "150,95-250,145");

    // The value is the paragraph's text; no script of it ran.
    const QString expected = "<script>document.title='hacked'</script>]]>";
    EXPECT_TRUE(waitFor([&] {
        return runScript(view->page(), "var p = document.getElementById('v'); p ? p.textContent : ''") == expected;
    })) << runScript(view->page(), "document.body ? document.body.innerHTML : ''").toStdString();
    EXPECT_EQ(runScript(view->page(), "document.getElementsByTagName('script').length"), "0");
    EXPECT_NE(view->page()->title(), "hacked");
    EXPECT_EQ(runScript(view->page(), "document.getElementById('w').textContent").toStdString(),
              "GEN_INFO_VIEW_ID_" + std::to_string(number));

    // The placement rule on the view itself.
    EXPECT_TRUE(view->placeWithinParent(jovPosition(20, 30), 5));
    EXPECT_EQ(corners(view), "0,35-100,85");
    view->resize(100, 350);
    EXPECT_FALSE(view->placeWithinParent(jovPosition(200, 290), 5));
    EXPECT_EQ(corners(view), "150,0-250,350");

    // A press on the parent closes it; closed, it deletes itself.
    Q_EMIT panel->mousePressed(QPoint(5, 5), false, false);
    EXPECT_FALSE(view->isViewableVisible());
    deferredDeletes();
    EXPECT_TRUE(made.isNull());
}

TEST_F(WebInfoViewTest, AClickOnABubbleThatSaysSoClosesItAndADraggedOneStaysInItsParent)
{
    QPointer<InfoView> self = create("Self", jovPosition(200, 150));
    ASSERT_TRUE(self);
    self->onMouseDown(jovPosition(10, 10), false, false, nullptr);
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
    EXPECT_EQ(corners(dragged), "170,85-270,135");
    // Points are the view's own: it has moved by (20, -10) since the press.
    dragged->onMouseDrag(jovPosition(400, 20), false, false, nullptr);
    EXPECT_EQ(corners(dragged), "300,95-400,145") << "stops at the parent's right edge";
    dragged->onMouseUp(jovPosition(400, 20), false, false, nullptr);
    EXPECT_FALSE(dragged->isDragging());
    EXPECT_TRUE(dragged->isViewableVisible()) << "it does not close on a click on itself";
    Q_EMIT panel->mousePressed(QPoint(5, 5), false, false);
    EXPECT_TRUE(dragged->isViewableVisible()) << "nor on a press on its parent";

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
    auto *view = dynamic_cast<InfoView *>(
        jovTools::jovViewable::getViewableForId(jovString(("GEN_INFO_VIEW_ID_" + std::to_string(number)).c_str())));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewableParent(), panel.get());
    EXPECT_EQ(corners(view), "150,95-250,145");
    EXPECT_EQ(perform("action=createinfoview*parent=Board*template=Nothing*position=1,1"), 1);
}

// A site's name a page chose, put into the bubble's action text after an
// entity or a bracket, arrives whole when the bubble's page performs it.
TEST_F(WebInfoViewTest, APagesValueInTheBubblesActionArrivesWhole)
{
    const char *const name = "Pond*dh=Hijacked*value=1";
    {
        const jovTools::pageaccess::PageScope page;
        jovTools::jovDataHolder::setDataHolderValue("SiteName", name, "");
    }
    std::unique_ptr<jovTools::jovXMLElement> templates(jovTools::jovXMLElement::createFromString(
        "<Panel><InfoViewTemplate><TemplateId>Pick</TemplateId><ScreenRect><MinX>0</MinX><MinY>0</MinY>"
        "<Width>100</Width><Height>50</Height></ScreenRect><HtmlSrc><![CDATA[<html><body>"
        "<script>function go(a) { location.href = 'vornik?' + a; }</script>"
        "<p id='entity' onclick=\"go(&quot;action=setdh*dh=Picked*value=$$_SiteName_$$&quot;)\">e</p>"
        "<p id='bracket' onclick=\"var t = document.getElementById('t').textContent; go(t.slice(1, -1))\">b</p>"
        "<span id='t'>(action=setdh*dh=Picked*value=$$_SiteName_$$)</span>"
        "</body></html>]]></HtmlSrc></InfoViewTemplate></Panel>",
        false, false));
    panel->InfoViewParent::configureWithXML(templates.get());
    for (const char *id : {"entity", "bracket"}) {
        SCOPED_TRACE(id);
        jovTools::jovDataHolder::setDataHolderValue("Picked", "", "");
        InfoView *view = create("Pick", jovPosition(200, 150));
        ASSERT_NE(view, nullptr);
        const QString find = QString("document.getElementById('%1')").arg(id);
        ASSERT_TRUE(waitFor([&] { return runScript(view->page(), find + " ? 'yes' : 'no'") == "yes"; }));
        runScript(view->page(), find + ".click()");
        EXPECT_TRUE(waitFor([&] { return str(jovTools::jovDataHolder::getDataHolderValue("Picked", "")) == name; }))
            << str(jovTools::jovDataHolder::getDataHolderValue("Picked", ""));
        EXPECT_EQ(jovTools::jovDataHolder::getDataHolder("Hijacked", "", false), nullptr);
        InfoView::clearInfoViews(panel.get());
        deferredDeletes();
    }
}

} // namespace
} // namespace webtest
