// The interface loader: element names to views by the registered table, the
// aspect-keeping wrapper and where it places its element, the count of a
// panel's children, the lines development mode prints for views not built yet,
// for elements no maker knows and for species of a landscape's draw order that
// its model does not define.
#include "LabWindowTestSupport.h"
#include "ModelRegistrySupport.h"

#include "jovTools/ui/jovButton.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "model/core/EngineRegistration.h"
#include "ui/landscape/LandscapeConnection.h"
#include "ui/shell/InfoViewParent.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/LabWindowsConnection.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#endif
#endif

using namespace labwindowtest;
using vornik::InterfaceLoader;

namespace {

class InterfaceLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = std::make_unique<vornik::InterfacePanel>(nullptr, window.tool(), nullptr);
        parent->setRect(jovTools::jovRect(0, 1000, 0, 800));
    }
    void TearDown() override { parent.reset(); }

    LabWindowScope window;
    std::unique_ptr<vornik::InterfacePanel> parent;
};

TEST_F(InterfaceLoaderTest, NamesAreMatchedExactlyAgainstTheRegisteredTable)
{
    struct Case
    {
        const char *element;
        const char *type; // the view's type name; empty: no view
    };
    const Case cases[] = {
        {"Button", "Button"},
        {"ActionButton", "Button"},
        {"button", ""},
        {"InterfacePanel", "InterfacePanel"},
        {"FixedAspectView", "FixedAspectView"},
        {"TabView", "TabView"},
        {"Landscape", ""}, // a kind of view whose class is not built yet
        {"ViewId", ""},
        {"Nonsense", ""},
    };
    InterfaceLoader loader(parent.get(), window.tool());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        auto element = xml(std::string("<") + c.element + ">" + screenRect(0, 0, 50, 20) + "</" + c.element + ">");
        jovViewable *view = loader.loadViewable(element.get());
        if (std::string(c.type).empty()) {
            EXPECT_EQ(view, nullptr);
            continue;
        }
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isViewableType(c.type));
        EXPECT_EQ(view->getViewableParent(), parent.get());
        EXPECT_EQ(view->getDrawTool(), window.tool());
    }

    auto element = xml("<Button/>");
    EXPECT_EQ(InterfaceLoader(nullptr, window.tool()).loadViewable(element.get()), nullptr) << "no parent";
    EXPECT_EQ(InterfaceLoader(parent.get(), nullptr).loadViewable(element.get()), nullptr) << "no tool";
    EXPECT_EQ(loader.loadViewable(nullptr), nullptr);

    // Later kinds of view add their rows; a row may be taken back.
    int made = 0;
    InterfaceLoader::registerView("Landscape", [&made](InterfaceLoader &l, jovXMLElement *e) {
        ++made;
        return static_cast<jovViewable *>(new vornik::InterfacePanel(l.getParent(), l.getDrawTool(), e));
    });
    auto landscape = xml("<Landscape/>");
    EXPECT_NE(loader.loadViewable(landscape.get()), nullptr);
    EXPECT_EQ(made, 1);
    InterfaceLoader::unregisterView("Landscape");
    EXPECT_FALSE(InterfaceLoader::isRegistered("Landscape"));
    EXPECT_EQ(loader.loadViewable(landscape.get()), nullptr);
    EXPECT_EQ(InterfaceLoader::knownElementNames().size(), 41u);
}

TEST_F(InterfaceLoaderTest, APanelCountsOnlyTheChildrenThatBecameViews)
{
    auto panel = xml("<InterfacePanel><ViewId>p</ViewId>" + screenRect(0, 0, 100, 100)
                     + "<Layout><SizePolicy>Expand</SizePolicy></Layout><Button><ViewId>b</ViewId></Button></InterfacePanel>");
    InterfaceLoader loader(parent.get(), window.tool());
    EXPECT_EQ(loader.loadViewables(panel.get(), {}), 1);
    auto mixed = xml("<Root><Button/><ActionButton/><Graph/><button/><InterfacePanel/></Root>");
    EXPECT_EQ(loader.loadViewables(mixed.get(), {}), 3);
    EXPECT_EQ(loader.loadViewables(mixed.get(), {"Button", "Graph"}), 1) << "only the names asked for";
}

TEST_F(InterfaceLoaderTest, ExpandAspectWrapsAnyElementInAFixedAspectView)
{
    const std::string rect = screenRect(30, 40, 400, 200);
    auto button = xml("<Button><ViewId>wrapped</ViewId>" + rect
                      + "<Layout><SizePolicy>ExpandAspect</SizePolicy><Stretch>2</Stretch></Layout></Button>");
    const std::string before = str(button->toJovString());
    InterfaceLoader loader(parent.get(), window.tool());
    jovViewable *view = loader.loadViewable(button.get());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isViewableType("FixedAspectView"));
    auto *wrapper = static_cast<vornik::FixedAspectView *>(view);
    ASSERT_NE(wrapper->getChild(), nullptr);
    EXPECT_EQ(wrapper->getChild(), jovViewable::getViewableForId("wrapped"));
    EXPECT_TRUE(wrapper->getChild()->isViewableType("Button"));
    EXPECT_EQ(edges(wrapper), "30,430,40,240") << "the wrapper takes the element's rectangle";
    EXPECT_FLOAT_EQ(wrapper->getAspectRatio(), 2.0f);
    EXPECT_EQ(str(button->toJovString()), before) << "the description is left as it was";

    // The wrapper's own element: the rectangle, an expanding layout, the element.
    std::unique_ptr<jovXMLElement> made(InterfaceLoader::makeAspectWrapper(button.get()));
    std::vector<std::string> names;
    for (jovXMLElement *child : made->getAllChildren())
        names.push_back(str(child->getName()));
    EXPECT_EQ(names, (std::vector<std::string>{"ScreenRect", "Layout", "Button"}));
    EXPECT_EQ(str(jovXMLElement::getFirstChildValueFromPath(made.get(), "Layout:SizePolicy")), "Expand");
    jovXMLElement *inner = made->getFirstChild("Button");
    EXPECT_EQ(inner->getFirstChild("Layout"), nullptr);
    EXPECT_EQ(inner->getFirstChild("ScreenRect"), nullptr);

    // Any name, any letter case; a name outside the table leaves the wrapper empty.
    auto odd = xml("<Gadget>" + rect + "<Layout><SizePolicy>expandASPECT</SizePolicy></Layout></Gadget>");
    view = loader.loadViewable(odd.get());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isViewableType("FixedAspectView"));
    EXPECT_EQ(static_cast<vornik::FixedAspectView *>(view)->getChild(), nullptr);
}

TEST_F(InterfaceLoaderTest, TheFixedAspectViewCentresItsChildAtItsRatio)
{
    struct Case
    {
        int width, height;
        const char *child;
    };
    const Case cases[] = {
        {1000, 300, "200,800,0,300"},
        {300, 600, "0,300,225,375"},
        {400, 200, "0,400,0,200"},
    };
    auto element = xml("<FixedAspectView>" + screenRect(0, 0, 400, 200) + "<Button>" + screenRect(0, 0, 10, 10)
                       + "</Button></FixedAspectView>");
    InterfaceLoader loader(parent.get(), window.tool());
    auto *view = static_cast<vornik::FixedAspectView *>(loader.loadViewable(element.get()));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->getChild(), nullptr);
    EXPECT_TRUE(view->getTransparent());
    EXPECT_TRUE(view->hasHeightForWidth());
    EXPECT_EQ(view->heightForWidth(800), 400);
    // Here the placement alone: in a layout the view keeps at least its own size.
    view->setMinimumSize(0, 0);
    for (const Case &c : cases) {
        view->setRect(jovTools::jovRect(0, float(c.width), 0, float(c.height)));
        view->onResize();
        EXPECT_EQ(edges(view->getChild()->getWidget()), c.child) << c.width << " x " << c.height;
    }
}

// Panels in panels are made by nested calls: a description nested past the
// loader's deepest level (here made in code, past what a file read can hold)
// stops there, said once as a problem of the lab's content. Development mode
// shows it in an alert, which the test reads: standard error is left as it
// is, so that a report of the deep calls themselves is not lost.
TEST_F(InterfaceLoaderTest, PanelsNestedPastTheDeepestLevelStopThere)
{
    const int deepest = InterfaceLoader::kDeepestView;
    auto panel = [](const std::string &id) {
        auto *element = new jovXMLElement(jovString("InterfacePanel"));
        element->addElement(new jovXMLElement(jovString("ViewId"), jovString(id.c_str())));
        return element;
    };
    // The test's parent panel stands at the first level, as the main window
    // stands where a description's root does.
    std::unique_ptr<jovXMLElement> top(panel("level2"));
    jovXMLElement *innermost = top.get();
    for (int level = 3; level <= jovTools::jovXMLDocument::kMaxElementDepth + 2; ++level) {
        jovXMLElement *child = panel("level" + std::to_string(level));
        innermost->addElement(child);
        innermost = child;
    }
    jovTools::jovProperty::setPropertyValue("dev.mode", "true");
    AlertLog alerts;
    InterfaceLoader loader(parent.get(), window.tool());
    jovViewable *view = loader.loadViewable(top.get());
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
    ASSERT_NE(view, nullptr);
    const std::string last = "level" + std::to_string(deepest);
    const std::string first = "level" + std::to_string(deepest + 1);
    EXPECT_NE(jovViewable::getViewableForId(last.c_str()), nullptr);
    EXPECT_EQ(jovViewable::getViewableForId(first.c_str()), nullptr);
    EXPECT_EQ(alerts.alerts, std::vector<std::string>{"|Interface: \"InterfacePanel\" (ViewId \"" + first
                                                      + "\") and what it holds are not shown: views are nested more than "
                                                      + std::to_string(deepest) + " levels deep"});

    // The level is the place in the tree of views, so the next description
    // loads as ever.
    std::unique_ptr<jovXMLElement> small(panel("small"));
    EXPECT_NE(loader.loadViewable(small.get()), nullptr);
}

// Runs the function on this thread on a stack of its own of that many bytes,
// with a page below it that may not be touched: a call nesting past the stack
// stops the program there. Views belong to the thread of the window system,
// so the test keeps them on it and gives that thread the small stack.
#if defined(__SANITIZE_ADDRESS__)
#define VORNIK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNIK_TEST_ASAN 1
#endif
#endif

struct SmallStackRun
{
    const std::function<void()> *run = nullptr;
    const void *callerBottom = nullptr; // the caller's stack, for the address checker
    size_t callerSize = 0;
};
SmallStackRun gSmallStackRun;

void runOnSmallStack()
{
#ifdef VORNIK_TEST_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &gSmallStackRun.callerBottom, &gSmallStackRun.callerSize);
#endif
    (*gSmallStackRun.run)();
#ifdef VORNIK_TEST_ASAN
    __sanitizer_start_switch_fiber(nullptr, gSmallStackRun.callerBottom, gSmallStackRun.callerSize);
#endif
}

// With "share", also says how much of the stack the run took, from 0 to 1:
// the stack is fresh memory, zero until a call writes to it.
void runOnStackOf(size_t bytes, const std::function<void()> &run, double *share = nullptr)
{
#ifdef VORNIK_TEST_ASAN
    bytes *= 16; // instrumented frames take up to eight times the room
#endif
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void *memory = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    ASSERT_EQ(mprotect(memory, page, PROT_NONE), 0);
    char *stack = static_cast<char *>(memory) + page;
    gSmallStackRun.run = &run;
    ucontext_t caller;
    ucontext_t callee;
    getcontext(&callee);
    callee.uc_stack.ss_sp = stack;
    callee.uc_stack.ss_size = bytes;
    callee.uc_link = &caller;
    makecontext(&callee, &runOnSmallStack, 0);
#ifdef VORNIK_TEST_ASAN
    void *fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, stack, bytes);
#endif
    swapcontext(&caller, &callee);
#ifdef VORNIK_TEST_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
    if (share) {
        size_t untouched = 0;
        while (untouched < bytes && stack[untouched] == 0)
            ++untouched;
        *share = double(bytes - untouched) / double(bytes);
    }
    munmap(memory, bytes + page);
}

// A description the reader accepts cannot nest views past the deepest level:
// views kept at their aspect take two levels, and a floating window, though
// a window of its own, is made inside the view it stands in and counts on
// from there. Past the bound the view is not made, named with its file and
// line. Every kind of view that holds views, nested as deep as the reader
// takes a file, stops at the bound too. All on a stack of 1 MB, a thread's
// usual size, of which the deepest nesting takes well under three quarters:
// the rest is left to what a program's stack holds below the loading of a
// lab and to the innermost view's own work.
TEST_F(InterfaceLoaderTest, NoDescriptionTheReaderAcceptsNestsViewsPastTheBound)
{
    vornik::registerContainerViews();
    const int bound = InterfaceLoader::kDeepestView;
    const int deepest = jovTools::jovXMLDocument::kMaxElementDepth;
    ASSERT_LT(bound, deepest - 10);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto readDescription = [&folder](const std::string &name, const std::string &text) {
        const QString path = folder.path() + "/" + QString::fromStdString(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.c_str());
        out.close();
        return std::make_pair(std::unique_ptr<jovXMLElement>(jovXMLElement::readFromFile(path.toUtf8().constData())),
                              path.toStdString());
    };
    vornik::MainFrame *frame = vornik::MainFrame::getMainFrame();
    jovTools::jovProperty::setPropertyValue("dev.mode", "true");
    auto tooDeep = [&](const std::string &what, const std::string &file, int line) {
        return std::vector<std::string>{"|Interface: " + what + ", in " + file + ", line " + std::to_string(line)
                                        + ", and what it holds are not shown: views are nested more than "
                                        + std::to_string(bound) + " levels deep"};
    };

    // Panels kept at their aspect, a floating window and as many panels
    // again, one panel a line. The main panel stands at level 2, a1 at 3 and
    // 4, ..., a<n> at 2n + 1 and 2n + 2, the window at 2n + 3, b1 at 2n + 4
    // and 2n + 5, and so on.
    struct Around
    {
        std::string file; // its ViewIds start with this
        int panels;       // on each side of the window
        std::string cut;  // the first panel past the bound
        int line;         // its line
    };
    const Around arounds[] = {
        // 490 and 490: 985 levels of elements; the bound falls before the window.
        {"x", 490, "a" + std::to_string(bound / 2), 2 + bound / 2},
        // Past the window: b3 stands at bound - 2 and bound - 1, b4 would need bound + 1.
        {"y", (bound - 10) / 2, "b4", 2 + (bound - 10) / 2 + 1 + 4},
    };
    auto aspectPanel = [](const std::string &id) {
        return "<InterfacePanel><ViewId>" + id + "</ViewId>" + screenRect(0, 0, 40, 20)
               + "<Layout><SizePolicy>ExpandAspect</SizePolicy></Layout>\n";
    };
    for (const Around &around : arounds) {
        SCOPED_TRACE(around.panels);
        std::string text = "<Interface>\n<MainPanel>" + screenRect(0, 0, 400, 300) + "\n";
        for (int i = 1; i <= around.panels; ++i)
            text += aspectPanel(around.file + "a" + std::to_string(i));
        text += "<FloatingWindow><ViewId>" + around.file + "f</ViewId>" + screenRect(0, 0, 100, 100) + "\n";
        for (int i = 1; i <= around.panels; ++i)
            text += aspectPanel(around.file + "b" + std::to_string(i));
        for (int i = 0; i < around.panels; ++i)
            text += "</InterfacePanel>";
        text += "</FloatingWindow>";
        for (int i = 0; i < around.panels; ++i)
            text += "</InterfacePanel>";
        text += "</MainPanel></Interface>\n";
        auto aspect = readDescription(around.file + ".xml", text);
        ASSERT_NE(aspect.first, nullptr);
        AlertLog alerts;
        double share = 1;
        runOnStackOf(
            1 << 20, [&] { EXPECT_NE(frame->loadInterfaceObjects({aspect.first.get()}, {aspect.second.c_str()}), nullptr); },
            &share);
        EXPECT_LT(share, 0.75);
        const std::string cut = around.file + around.cut;
        EXPECT_EQ(jovViewable::getViewableForId(cut.c_str()), nullptr);
        if (around.cut == "b4") {
            EXPECT_NE(jovViewable::getViewableForId((around.file + "f").c_str()), nullptr);
            EXPECT_NE(jovViewable::getViewableForId((around.file + "b3").c_str()), nullptr);
        }
        EXPECT_EQ(alerts.alerts, tooDeep("\"InterfacePanel\" (ViewId \"" + cut + "\")", aspect.second, around.line));
    }

    // Each kind of view that holds views, nested from the main panel down to
    // the deepest level the reader takes (where it holds no ViewId of its
    // own): made down to the bound, the next one named.
    for (const char *kind : {"InterfacePanel", "Drawer", "FixedAspectView", "FloatingWindow"}) {
        SCOPED_TRACE(kind);
        const std::string name = kind;
        std::string text = "<Interface><MainPanel>";
        for (int level = 3; level <= deepest; ++level)
            text += "<" + name + ">" + (level < deepest ? "<ViewId>" + name + std::to_string(level) + "</ViewId>" : "");
        for (int level = 3; level <= deepest; ++level)
            text += "</" + name + ">";
        text += "</MainPanel></Interface>";
        auto deep = readDescription("deep" + name + ".xml", text);
        ASSERT_NE(deep.first, nullptr);
        AlertLog alerts;
        double share = 1;
        runOnStackOf(
            1 << 20, [&] { EXPECT_NE(frame->loadInterfaceObjects({deep.first.get()}, {deep.second.c_str()}), nullptr); },
            &share);
        EXPECT_LT(share, 0.75);
        const std::string last = name + std::to_string(bound);
        const std::string cut = name + std::to_string(bound + 1);
        EXPECT_NE(jovViewable::getViewableForId(last.c_str()), nullptr);
        EXPECT_EQ(jovViewable::getViewableForId(cut.c_str()), nullptr);
        EXPECT_EQ(alerts.alerts, tooDeep("\"" + name + "\" (ViewId \"" + cut + "\")", deep.second, 1));
    }
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
}

TEST_F(InterfaceLoaderTest, DevelopmentModeNamesEachViewNotBuiltYet)
{
    auto panel = xml("<InterfacePanel><Landscape><ViewId>PondView</ViewId></Landscape><InstructionsView/>"
                     "<Button/><ScreenRect/><Gadget/></InterfacePanel>");
    InterfaceLoader loader(parent.get(), window.tool());
    for (const char *devMode : {"true", "false"}) {
        jovTools::jovProperty::setPropertyValue("dev.mode", devMode);
        testing::internal::CaptureStdout();
        EXPECT_EQ(loader.loadViewables(panel.get(), {}), 1);
        const std::string out = testing::internal::GetCapturedStdout();
        if (std::string(devMode) == "false") {
            EXPECT_EQ(out, "");
            continue;
        }
        EXPECT_EQ(out, "Interface: \"Landscape\" (ViewId \"PondView\") skipped, its view is not built yet\n"
                       "Interface: \"InstructionsView\" skipped, its view is not built yet\n");
    }
}

TEST_F(InterfaceLoaderTest, DevelopmentModeNamesAnElementNoMakerKnowsWithItsFile)
{
    // A model of duckweed and snails for the landscapes.
    ZylModel::registerEngine();
    vornik::ModelManager registry;
    ASSERT_NE(viewtest::addLoadedModel(registry, "pond",
                                       xml("<ZylTumbalModel><ModelName>p</ModelName><Species><SpeciesName>Duckweed"
                                           "</SpeciesName></Species><Species><SpeciesName>Snail</SpeciesName>"
                                           "</Species></ZylTumbalModel>").get()),
              nullptr);
    vornik::installLandscapeView();
    // The lab's own order, for a landscape without one.
    auto labOrder = xml("<Interface><SpeciesDrawOrder><Species>Snail</Species><Species>Duckweed</Species>"
                        "<Species>Newt</Species></SpeciesDrawOrder></Interface>");
    // A misspelt button, a lower-case one, and what a panel holds besides
    // views: settings, and labels its view makes itself; species of the draw
    // orders that the model does not define; the same in views kept at their
    // aspect, which are made from a copy of their element.
    const std::string keptSquare = "<Layout><SizePolicy>ExpandAspect</SizePolicy></Layout>";
    // Info view templates, which a landscape keeps, are no unknown elements
    // there; in a button, which keeps none, one is.
    const std::string bubble = "<InfoViewTemplate><TemplateId>Bubble</TemplateId><ViewId>Tip</ViewId>"
                               + screenRect(0, 0, 40, 20) + "<HtmlSrc>tip</HtmlSrc></InfoViewTemplate>";
    auto description = xml("<Interface><MainPanel>" + screenRect(0, 0, 100, 100)
                           + "<Layout><SizePolicy>Expand</SizePolicy></Layout><Font>Big</Font>"
                             "<Buton><ViewId>Grow</ViewId><Label>Grow</Label></Buton>"
                             "<button>" + screenRect(0, 0, 10, 10) + "</button>"
                             "<FlexLabel><ViewId>l</ViewId></FlexLabel><Button><ViewId>b</ViewId>" + bubble
                           + "</Button>"
                             "<Landscape><ViewId>PondView</ViewId><ModelId>pond</ModelId>"
                             "<SpeciesDrawOrder>Duckweed, Snail, Beetel</SpeciesDrawOrder>" + bubble + "</Landscape>"
                             "<Landscape><ViewId>Lab</ViewId><ModelId>pond</ModelId></Landscape>"
                             "<Landscape><ViewId>Square</ViewId><ModelId>pond</ModelId>" + screenRect(0, 0, 50, 50)
                           + keptSquare + "<SpeciesDrawOrder>Snail, Toad</SpeciesDrawOrder></Landscape>"
                             "<InterfacePanel><ViewId>Box</ViewId>" + screenRect(0, 0, 50, 50) + keptSquare
                           + "<Buton><ViewId>Shrink</ViewId></Buton></InterfacePanel></MainPanel></Interface>");
    const std::string unknownSpecies = "Landscape: unknown species \"Beetel\" in the SpeciesDrawOrder of view "
                                       "\"PondView\"";
    const std::string notDrawn = ", not drawn: model \"pond\" has no species of this name";
    struct Case
    {
        const char *devMode;
        const char *file; // the description's file; empty: not known
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"false", "labs/pond/interface.xml", {}},
        {"true", "labs/pond/interface.xml",
         {"Interface: unknown element \"Buton\" (ViewId \"Grow\") in labs/pond/interface.xml skipped, no view has this name",
          "Interface: unknown element \"button\" in labs/pond/interface.xml skipped, no view has this name",
          "Interface: unknown element \"InfoViewTemplate\" (ViewId \"Tip\") in labs/pond/interface.xml skipped, no "
          "view has this name",
          unknownSpecies + " of labs/pond/interface.xml" + notDrawn,
          "Landscape: unknown species \"Newt\" in the lab's SpeciesDrawOrder of labs/pond/interface.xml for view "
          "\"Lab\"" + notDrawn,
          "Landscape: unknown species \"Toad\" in the SpeciesDrawOrder of view \"Square\" of labs/pond/interface.xml"
              + notDrawn,
          "Interface: unknown element \"Buton\" (ViewId \"Shrink\") in labs/pond/interface.xml skipped, no view has "
          "this name"}},
        {"true", "",
         {"Interface: unknown element \"Buton\" (ViewId \"Grow\") skipped, no view has this name",
          "Interface: unknown element \"button\" skipped, no view has this name",
          "Interface: unknown element \"InfoViewTemplate\" (ViewId \"Tip\") skipped, no view has this name",
          unknownSpecies + notDrawn,
          "Landscape: unknown species \"Newt\" in the lab's SpeciesDrawOrder for view \"Lab\"" + notDrawn,
          "Landscape: unknown species \"Toad\" in the SpeciesDrawOrder of view \"Square\"" + notDrawn,
          "Interface: unknown element \"Buton\" (ViewId \"Shrink\") skipped, no view has this name"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.devMode) + " " + c.file);
        jovTools::jovProperty::setPropertyValue("dev.mode", c.devMode);
        vornik::MainFrame *frame = vornik::MainFrame::getMainFrame();
        AlertLog alerts;
        testing::internal::CaptureStderr();
        std::vector<jovString> files;
        if (*c.file)
            files.push_back(c.file);
        window.tool()->clearSpeciesDrawOrders();
        window.tool()->configureWithXML(labOrder.get(), c.file);
        ASSERT_NE(frame->loadInterfaceObjects({description.get()}, files), nullptr);
        std::string lines;
        std::vector<std::string> alerted;
        for (const std::string &line : c.lines) {
            lines += line + "\n";
            alerted.push_back("|" + line);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), lines);
        EXPECT_EQ(alerts.alerts, alerted);
        EXPECT_NE(jovViewable::getViewableForId("b"), nullptr);
        const auto *landscape = dynamic_cast<vornik::InfoViewParent *>(jovViewable::getViewableForId("PondView"));
        ASSERT_NE(landscape, nullptr);
        EXPECT_NE(landscape->getInfoViewTemplate("Bubble"), nullptr) << "the landscape opens info views from it";
        EXPECT_TRUE(frame->buildingFiles().empty()) << "known only while the window is built";
        vornik::MainFrame::release();
        runDeferredDeletes();
    }
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
    vornik::uninstallLandscapeView();
}

} // namespace
