// Page views without the web engine: which file or address a page request
// means, path distillation, symbolic tags, when a page is loaded again,
// scene pages, command links and the page gate, events handed to page
// functions, and the configuration of a page view.
#include "HtmlTestSupport.h"

#include "app/functions/DataHolderFunctionEvaluator.h"
#include "jovTools/events/ActorConfig.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "ui/html/HtmlPanes.h"
#include "ui/html/HtmlQtBridge.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"

#include <QUrl>

using jovTools::jovString;
using vornik::HtmlView;

namespace htmltest {
namespace {

using PageAddressTest = PageFixture;

TEST_F(PageAddressTest, PageRequestsMeanFilesOfTheLabOrWebAddresses)
{
    const QString intro = addPage("html/intro.html");
    const QString other = addPage("instructions/x.html", base + "/labs/other");
    const QString picture = addPage("img/b.png");
    addPage("html/p.html");
    const QString baseCopy = addPage("html/dl.html");
    const QString downloaded = addPage("pond/html/dl.html", user + "/labs");
    ASSERT_NE(baseCopy, downloaded);

    struct Case
    {
        const char *page, *lab, *folder;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"intro", "", "html", fileUrl(intro)},
        {"intro", "CurrentLab", "html", fileUrl(intro)},
        {"intro", "current_lab", "html", fileUrl(intro)},
        {"intro", "pond", "html", fileUrl(intro)},
        {"x", "other", "instructions", fileUrl(other)},
        // The download folder's copy wins.
        {"dl", "", "html", fileUrl(downloaded)},
        // ".." steps of the page are taken out.
        {"../img/b.png", "", "html", fileUrl(picture)},
        // A fragment is part of the file name: no such file.
        {"p.html#s2", "", "html", ""},
        {"missing", "", "html", ""},
        // Names with a "." or naming the local host get no suffix.
        {"intro.htm", "WEB", "", "http://intro.htm"},
        {"a.b/intro", "WEB", "", "http://a.b/intro"},
        {"a/b", "WEB", "html", "http://a/b.html"},
        {"localhost:8000/x", "WEB", "", "http://localhost:8000/x"},
        {"www.example.org/p", "", "html", "http://www.example.org/p"},
        {"https://example.org/p.html", "pond", "html", "https://example.org/p.html"},
        {"file:///tmp/x.html", "pond", "html", "file:///tmp/x.html"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(str(HtmlView::resolvePageUrl(c.page, c.lab, c.folder)), c.expected.toStdString())
            << c.page << " in " << c.lab << "/" << c.folder;
    EXPECT_TRUE(prompt.alerts.empty());

    // A base folder found from the working folder gives absolute addresses.
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(mRoot.path()));
    jovTools::jovDataHolder::setDataHolderValue("BaseDir", "./base", "");
    EXPECT_EQ(str(HtmlView::resolvePageUrl("intro", "", "html")), fileUrl(intro).toStdString());
    QDir::setCurrent(working);
}

TEST_F(PageAddressTest, ParentStepsAreTakenOutWhileAFolderPrecedesThem)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"/x/labs/a/html/../img/b.png", "/x/labs/a/img/b.png"},
        {"x/y/../z.html", "x/z.html"},
        {"/x/a/b/../../c.html", "/x/c.html"},
        {"../z.html", "../z.html"},
        {"/a/../b", "/a/../b"},
        {"x/../y", "x/../y"},
        {"/x/a/.../b", "/x/a/.../b"},
        {"/x/y/z.html", "/x/y/z.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(str(HtmlView::distillPath(c.first)), c.second) << c.first;
}

TEST_F(PageAddressTest, SymbolicTagsComeFromTheLabsTagMap)
{
    writeFile(labPath() + "/tag-filename_map.xml",
              "<!-- made by the chapter tools -->\n"
              "<Tag-FilenameMap>\n"
              "\t<TagFile> <Tag>quiz</Tag> <File>q1.html</File> </TagFile>\n"
              "\t<TagFile> <Tag>start</Tag> </TagFile>\n"
              "\t<TagFile> <File>lost.html</File> </TagFile>\n"
              "\t<TagFile> <Tag>quiz</Tag> <File>q3.html</File> </TagFile>\n"
              "</Tag-FilenameMap>\n");
    HtmlView::loadPageTags(jovString(labPath()), true);
    EXPECT_EQ(HtmlView::sTagPageMap, (std::map<jovString, jovString>{{"quiz", "q3.html"}}));

    const QString quiz = addPage("instructions/q3.html");
    const QString helpQuiz = addPage("instructions/helpq3.html");
    const QString unresolved = addPage("instructions/$none$.html");
    EXPECT_EQ(str(HtmlView::resolvePageUrl("$quiz$", "", "instructions")), fileUrl(quiz).toStdString());
    EXPECT_EQ(str(HtmlView::resolvePageUrl("help$quiz$", "", "instructions")), fileUrl(helpQuiz).toStdString());
    EXPECT_TRUE(prompt.alerts.empty());

    // A tag the map lacks: told once, then the text is looked for as it is.
    EXPECT_EQ(str(HtmlView::resolvePageUrl("$none$", "", "instructions")), fileUrl(unresolved).toStdString());
    EXPECT_EQ(prompt.alerts, std::vector<std::string>{" / Unable to find html file for symbolic tag: none"});

    // A lab without a map: kept unless the map is to be emptied first.
    HtmlView::loadPageTags(jovString(base + "/labs/other"), false);
    EXPECT_EQ(HtmlView::sTagPageMap.size(), 1u);
    HtmlView::loadPageTags(jovString(base + "/labs/other"), true);
    EXPECT_TRUE(HtmlView::sTagPageMap.empty());
}

using PageViewTest = PageFixture;

TEST_F(PageViewTest, PagesAreLoadedAgainOnlyWhenAskedOrNew)
{
    const QString instructionsPage = addPage("instructions/p1.html");
    addPage("html/p1.html");
    const QString second = addPage("html/p2.html");
    FakePageView *view = makeView("notes");

    view->goToHtmlPage("p1", "", "instructions", true);
    // Only the file names are compared.
    view->goToHtmlPage("html/p1.html", "", "", false);
    view->goToHtmlPage("p1", "", "html", false);
    view->goToHtmlPage("p2", "", "html", false);
    view->goToHtmlPage("p2", "", "html", true);
    EXPECT_EQ(view->loads, (std::vector<std::string>{fileUrl(instructionsPage).toStdString(),
                                                      fileUrl(second).toStdString(), fileUrl(second).toStdString()}));

    view->goToHtmlPage("REFRESH_CURRENT_PAGE", "", "html", false);
    EXPECT_EQ(view->reloads, 1);
    EXPECT_EQ(view->loads.size(), 3u);

    view->goToInstructionPage("p1", "pond");
    EXPECT_EQ(view->loads.back(), fileUrl(instructionsPage).toStdString());
}

// A page whose file is not there is named on standard error (and in an
// alert in development mode): the file in the folder that holds the lab's
// module, the base folder's when none does. The view is sent to that file's
// address, where the program's page stands in for it.
TEST_F(PageViewTest, AMissingPageFileIsNamed)
{
    QDir().mkpath(user + "/labs/other");
    addPage("html/here.html");
    FakePageView *view = makeView("notes");
    struct Case
    {
        const char *page, *lab, *folder;
        QString named; // empty: the page is there
    };
    const std::vector<Case> cases = {
        {"nothere", "", "instructions", labPath() + "/instructions/nothere.html"},
        {"p.html", "other", "html", user + "/labs/other/html/p.html"},
        {"p", "ghost", "html", base + "/labs/ghost/html/p.html"},
        {"here", "", "html", ""},
    };
    for (const char *devMode : {"false", "true"}) {
        jovTools::jovProperty::setPropertyValue("dev.mode", devMode);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(devMode) + " " + c.page + " in " + c.lab);
            prompt.alerts.clear();
            view->loads.clear();
            testing::internal::CaptureStderr();
            view->goToHtmlPage(c.page, c.lab, c.folder, true);
            const std::string err = testing::internal::GetCapturedStderr();
            ASSERT_EQ(view->loads.size(), 1u);
            if (c.named.isEmpty()) {
                EXPECT_EQ(err, "");
                EXPECT_NE(view->loads[0], "");
                continue;
            }
            const std::string line = "Page file not found: " + c.named.toStdString();
            EXPECT_EQ(err, line + "\n");
            EXPECT_EQ(prompt.alerts, std::string(devMode) == "true" ? std::vector<std::string>{" / " + line}
                                                                    : std::vector<std::string>{});
            EXPECT_EQ(view->loads[0], fileUrl(c.named).toStdString());
        }
    }
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
}

TEST_F(PageViewTest, ScenePagesNameTheirFolder)
{
    struct Case
    {
        const char *page, *scene, *view, *expectedPage, *expectedFolder;
    };
    const std::vector<Case> cases = {
        {"scene_SCENE_ID.html", "s2", "side", "scene_s2.html", "instructions"},
        {"USE_SCENE_ID.html", "Intro", "side", "Intro.html", "instructions"},
        {"html/p.html", "s2", "instructions", "p.html", "html"},
        {"p.html", "s2", "instructions", "p.html", "instructions"},
        {"$quiz$", "s2", "side", "$quiz$", "instructions"},
        {"p.html", "s2", "side", "p.html", "html"},
        {"pages/SCENE_ID/a.html", "s2", "side", "s2/a.html", "pages"},
    };
    for (const Case &c : cases) {
        const auto request = HtmlView::scenePageRequest(c.page, c.scene, c.view);
        EXPECT_EQ(str(request.first), c.expectedPage) << c.page;
        EXPECT_EQ(str(request.second), c.expectedFolder) << c.page;
    }

    // A scene's actor: its page from the current lab, its reload flag and script.
    const QString page = addPage("instructions/scene_s2.html");
    FakePageView *view = makeView("side");
    auto actor = xml("<Actor><Id>side</Id><Page>scene_SCENE_ID.html</Page><ReloadHtml>false</ReloadHtml>"
                     "<OnLoadJavascript>start();</OnLoadJavascript></Actor>");
    jovTools::ActorConfig config(actor.get());
    view->configureForScene(&config, "s2");
    view->configureForScene(&config, "s2");
    EXPECT_EQ(view->loads, std::vector<std::string>{fileUrl(page).toStdString()});
    EXPECT_EQ(str(view->getSceneScript()), "start();");
    view->onUrlLoaded(view->getCurrentUrl());
    EXPECT_EQ(view->scripts, std::vector<std::string>{"start();"});

    // A scene without a page leaves the page and script alone.
    jovTools::ActorConfig empty;
    view->configureForScene(&empty, "s3");
    EXPECT_EQ(view->loads.size(), 1u);
    EXPECT_EQ(str(view->getSceneScript()), "start();");
}

TEST_F(PageViewTest, CommandLinksArePerformedWithThePageOriginFromLocalPagesOnly)
{
    const std::vector<std::pair<const char *, const char *>> links = {
        {"file:///x/labs/pond/instructions/vornik?action=runsimulation", "action=runsimulation"},
        {"https://host/a/vornik/?action=a*b=c?d", "action=a*b=c?d"},
        {"vornik?", ""},
    };
    for (const auto &link : links) {
        jovString url = link.first;
        EXPECT_TRUE(HtmlView::shortenLinkRequest(url)) << link.first;
        EXPECT_EQ(str(url), link.second);
    }
    for (const char *ordinary : {"file:///x/Vornik?action=a", "file:///x/vornik.html?action=a", "vornik/x?a"}) {
        jovString url = ordinary;
        EXPECT_FALSE(HtmlView::shortenLinkRequest(url)) << ordinary;
        EXPECT_EQ(str(url), ordinary);
    }

    recordRunSimulation();
    FakePageView *view = makeView("instructions");
    const QUrl localPage = QUrl::fromLocalFile(addPage("instructions/Intro.html"));
    const QUrl downloadedPage = QUrl::fromLocalFile(addPage("pond/html/a.html", user + "/labs"));
    EXPECT_TRUE(view->interceptLink("file:///x/vornik?action=runsimulation", localPage));
    EXPECT_TRUE(view->interceptLink("file:///x/vornik/?action=runsimulation*mode=step", downloadedPage));
    // a link that names the view or asks for link form itself gets neither twice
    EXPECT_TRUE(view->interceptLink("file:///x/vornik?action=runsimulation&_htmlview=instructions&replacechars=true",
                                    localPage));
    ASSERT_EQ(performed.size(), 3u);
    EXPECT_EQ(performed[0].text, "action=runsimulation*_htmlview=instructions*replacechars=true");
    EXPECT_EQ(performed[1].text, "action=runsimulation*mode=step*_htmlview=instructions*replacechars=true");
    EXPECT_EQ(performed[2].text, "action=runsimulation*_htmlview=instructions*replacechars=true");
    for (const Performed &p : performed)
        EXPECT_EQ(p.origin, vornik::ActionOrigin::Page);

    // An ordinary link is the page's to follow.
    EXPECT_FALSE(view->interceptLink("file:///x/Vornik?action=runsimulation", localPage));

    // Command links of any other page are refused and performed nowhere.
    writeFile(mRoot.path() + "/elsewhere/labs/p.html", "x");
    // A file at the top of the download folder is no module's, whatever
    // left it there.
    writeFile(user + "/labs/evil.html", "x");
    // The download folder is the program's: a data holder names none.
    writeFile(mRoot.path() + "/elsewhere/labs/marsh/p.html", "x");
    jovTools::jovDataHolder::setDataHolderValue("DownloadDir", jovString(mRoot.path() + "/elsewhere"), "");
    for (const QUrl &page : {QUrl("http://127.0.0.1:8000/labs/pond/p.html"), QUrl("about:blank"), QUrl(),
                             QUrl::fromLocalFile(mRoot.path() + "/elsewhere/labs/p.html"),
                             QUrl::fromLocalFile(mRoot.path() + "/elsewhere/labs/marsh/p.html"),
                             QUrl::fromLocalFile(user + "/labs/evil.html"),
                             QUrl::fromLocalFile(base + "/labs/../labs-not/p.html"),
                             QUrl("data:text/html,x")}) {
        EXPECT_TRUE(view->interceptLink("file:///x/vornik?action=runsimulation", page)) << str(page.toString());
        EXPECT_FALSE(HtmlView::isLocalModuleContent(page)) << str(page.toString());
    }
    // A link of a frame served from elsewhere inside a local page is its
    // server's, not the page's.
    EXPECT_TRUE(view->interceptLink("http://127.0.0.1:8000/pond/vornik?action=runsimulation", localPage));
    EXPECT_TRUE(view->interceptLink("https://host/vornik/?action=runsimulation", downloadedPage));
    EXPECT_EQ(performed.size(), 3u);
}

// A link's text that the action manager refuses is named with the page the
// link is in, its address without the query and fragment.
TEST_F(PageViewTest, ARefusedLinkTextNamesItsPage)
{
    recordRunSimulation();
    FakePageView *view = makeView("instructions");
    const QUrl page = QUrl::fromLocalFile(addPage("instructions/Intro.html"));
    QUrl asked = page;
    asked.setQuery("step=2");
    asked.setFragment("end");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(view->interceptLink("file:///x/vornik?action=runsimulation&n=1&n=2", asked));
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Action refused: the argument \"n\" is given twice with different values from the page \""
                         + page.toString().toStdString() + "\"\n"),
              std::string::npos)
        << lines;
    EXPECT_TRUE(performed.empty());
}

TEST_F(PageViewTest, EventsReachTheFunctionsPagesRegisteredForThem)
{
    FakePageView *view = makeView("instructions");
    view->goToUrl(jovString(fileUrl(labPath() + "/instructions/Intro.html")));
    view->registerAsListener("PondGrowing", "ALL_MODELS");
    view->registerAsListener("GrowingLeft", "ALL_MODELS");
    view->getBridge()->setJavascriptCallbackFunction("PondGrowing", "vornik.onGrow");

    ListenerEventArgs args;
    args["days"] = "7";
    args["note"] = "a \"quoted\" </script>\nline";
    jovTools::Broadcaster::Broadcast("PondGrowing", "pond", args);
    jovTools::Broadcaster::Broadcast("GrowingLeft", "pond");
    ASSERT_EQ(view->scripts.size(), 1u);
    EXPECT_EQ(view->scripts[0], "vornik.onGrow(\n"
                                "{\n"
                                "    \"EventId\": \"pondgrowing\",\n"
                                "    \"args\": {\n"
                                "        \"days\": \"7\",\n"
                                "        \"eventid\": \"pondgrowing\",\n"
                                "        \"note\": \"a \\\"quoted\\\" </script>\\nline\"\n"
                                "    }\n"
                                "}\n"
                                "\n);");
}

TEST_F(PageViewTest, InterfaceElementsConfigureStartPagesInlineHtmlAndZoom)
{
    const QString intro = addPage("instructions/Intro.html");
    auto instructions =
        xml("<InstructionsView><ViewId>instructions</ViewId><StartPage>Intro</StartPage></InstructionsView>");
    std::unique_ptr<HtmlView> view(HtmlView::create(nullptr, nullptr, instructions.get()));
    auto *fake = dynamic_cast<FakePageView *>(view.get());
    ASSERT_NE(fake, nullptr);
    EXPECT_TRUE(view->isInstructionView());
    EXPECT_FALSE(view->hasFixedZoom());
    EXPECT_TRUE(view->isViewableType("HtmlView"));
    EXPECT_EQ(str(view->getViewableSaveType()), "HtmlView");
    EXPECT_EQ(fake->loads, std::vector<std::string>{fileUrl(intro).toStdString()});

    auto inline_ = xml("<HtmlView><ViewId>info</ViewId><FixedHtmlZoom>true</FixedHtmlZoom>"
                       "<HtmlSrc><![CDATA[<p>Grown</p>]]></HtmlSrc></HtmlView>");
    std::unique_ptr<HtmlView> info(HtmlView::create(nullptr, nullptr, inline_.get()));
    auto *infoFake = dynamic_cast<FakePageView *>(info.get());
    const QString written = labPath() + "/html/infoview.html";
    EXPECT_FALSE(info->isInstructionView());
    EXPECT_TRUE(info->hasFixedZoom());
    EXPECT_EQ(infoFake->loads, std::vector<std::string>{fileUrl(written).toStdString()});
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<p>Grown</p>"));

    // The lab's own source writes the lab's file; a source marked as a
    // page's text (an info view filled with a page's values), a page's.
    const auto listed = [&written] {
        return jovTools::pagefiles::pageCouldHaveWritten(jovString(written), jovTools::pagefiles::WriteRoom());
    };
    EXPECT_FALSE(listed());
    auto marked = xml("<HtmlView><ViewId>info2</ViewId><HtmlSrc page=\"yes\">a b</HtmlSrc></HtmlView>");
    std::unique_ptr<HtmlView> pages(HtmlView::create(nullptr, nullptr, marked.get()));
    EXPECT_TRUE(listed());
    std::unique_ptr<HtmlView> again(HtmlView::create(nullptr, nullptr, inline_.get()));
    EXPECT_FALSE(listed());
}

// A start page's name is the lab's text: its tags expand as the lab's and
// the name is asked for as it then reads. In a view a page made, they
// expand as a page's text, with a page's limits.
TEST_F(PageViewTest, AStartPageNameExpandsItsTagsInTheScopeOfWhoeverMadeTheView)
{
    vornik::DataHolderFunctionEvaluator evaluator;
    jovTools::jovDataHolder *const before = jovTools::jovDataHolder::sDataHolderFunctionEvaluator;
    jovTools::jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    const QString french = addPage("instructions/fr/intro.html");
    const QString english = addPage("html/en/intro.html");
    jovTools::jovDataHolder::setDataHolderValue("Lang", "fr", "");
    jovTools::jovDataHolder::setDataHolderValue("Other", "en", "");
    const std::string planted = "$$_JoinStrings{strings=" + base.toStdString() + "/moved,dh=DownloadDir}_$$";
    struct Case
    {
        std::string element, startPage;
        bool fromPage;
        QString expected; // empty: whatever page it names, if any
    };
    const std::vector<Case> cases = {
        {"InstructionsView", "$$_Lang_$$/intro", false, fileUrl(french)},
        {"HtmlView", "$$_Other_$$/intro.html", false, fileUrl(english)},
        {"InstructionsView", "$$_Lang_$$/intro", true, fileUrl(french)},
        // A page's tag that would set a folder of the program's sets nothing.
        {"HtmlView", planted + "/intro", true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.startPage + (c.fromPage ? " (a page's view)" : " (the lab's view)"));
        auto element = xml("<" + c.element + "><ViewId>start</ViewId><StartPage>" + c.startPage + "</StartPage></"
                           + c.element + ">");
        std::unique_ptr<HtmlView> view;
        {
            std::unique_ptr<jovTools::jovViewable::OutsideMaking> making;
            if (c.fromPage)
                making = std::make_unique<jovTools::jovViewable::OutsideMaking>();
            view.reset(HtmlView::create(nullptr, nullptr, element.get()));
        }
        auto *fake = dynamic_cast<FakePageView *>(view.get());
        ASSERT_NE(fake, nullptr);
        EXPECT_EQ(view->isFromOutside(), c.fromPage);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(fake->loads, std::vector<std::string>{c.expected.toStdString()});
        }
        EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("DownloadDir", "")), user.toStdString());
        jovTools::jovViewable::clearViewables();
    }
    jovTools::jovDataHolder::sDataHolderFunctionEvaluator = before;
}

TEST_F(PageViewTest, TheInterfaceLoaderMakesThePageViewsOfItsThreeElements)
{
    vornik::registerHtmlViews();
    PlainViewable panel("panel");
    vornik::InterfaceLoader loader(&panel, vornik::DrawTool::getDrawTool());
    struct Case
    {
        const char *element;
        bool instructions;
    };
    for (const Case &c : {Case{"HtmlView", false}, Case{"InstructionView", true}, Case{"InstructionsView", true}}) {
        auto element =
            xml(std::string("<") + c.element + "><ViewId>v" + c.element + "</ViewId></" + c.element + ">");
        std::unique_ptr<jovTools::jovViewable> made(loader.loadViewable(element.get()));
        auto *view = dynamic_cast<FakePageView *>(made.get());
        ASSERT_NE(view, nullptr) << c.element;
        EXPECT_EQ(view->isInstructionView(), c.instructions) << c.element;
        EXPECT_EQ(view->getViewableParent(), &panel);
        EXPECT_EQ(jovTools::jovViewable::getViewableForId((std::string("v") + c.element).c_str()), view);
    }
    for (const char *name : {"HtmlView", "InstructionView", "InstructionsView"})
        vornik::InterfaceLoader::unregisterView(name);
    vornik::DrawTool::release();
}

} // namespace
} // namespace htmltest
