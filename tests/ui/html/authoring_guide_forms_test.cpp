// The forms the authors' guide (docs/authoring.md) teaches, taken from its
// XML examples and built by the program's own readers: a text field's Return
// action, a listener on a view, an info view template of a landscape, a page
// view's start page, and a combo action that asks the student with
// "promptuser". Each example must do what the guide says it does.
#include "HtmlTestSupport.h"

#include "AuthoringGuide.h"
#include "../LabWindowTestSupport.h"

#include "action/jovComboAction.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/ui/jovButton.h"
#include "ui/charts/Chart.h"
#include "ui/charts/ChartViews.h"
#include "ui/charts/Table.h"
#include "ui/commands/MessageCommands.h"
#include "ui/controls/ActionTextEdits.h"
#include "ui/controls/LabControlsConnection.h"
#include "ui/html/HtmlPanes.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InfoViewParent.h"
#include "ui/shell/InterfaceLoader.h"
#include "ui/shell/LabWindowConnection.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QRegularExpression>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

namespace htmltest {
namespace {

// The guide's XML example whose text holds the marker; fails the test when
// there is not exactly one.
std::string guideExample(const std::vector<std::string> &blocks, const std::string &marker)
{
    std::string found;
    int count = 0;
    for (const std::string &block : blocks) {
        if (block.find(marker) != std::string::npos) {
            found = block;
            ++count;
        }
    }
    EXPECT_EQ(count, 1) << "docs/authoring.md: XML examples holding " << marker;
    return found;
}

// Answers a text question with a name and records the questions asked.
class NamingPrompt : public RecordingPrompt
{
public:
    bool askForString(const jovString &title, const jovString &label, const jovString &text, QWidget *,
                      jovString *answer) override
    {
        asked.push_back(str(title) + "|" + str(label) + "|" + str(text));
        *answer = "Ada";
        return true;
    }
    std::vector<std::string> asked;
};

class GuideFormsTest : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        vornik::registerHtmlViews();
        vornik::registerControlViews();
        vornik::registerMessageCommands();
        // The window's controls perform as the program's do.
        jovTools::jovViewable::services().performAction = [](const jovString &action, vornik::ActionQueueKey *) {
            return vornik::ActionManager::PerformAction(action, nullptr, false, vornik::ActionOrigin::View);
        };
        blocks = testsupport::fencedBlocks(testsupport::authoringGuideLines(), QStringLiteral("xml"));
    }
    void TearDown() override
    {
        made.clear();
        jovTools::jovViewable::services().performAction = nullptr;
        vornik::InterfaceLoader::clearRegistrations();
        vornik::DrawTool::release();
        PageFixture::TearDown();
    }

    // The guide's example built by the interface loader into the panel.
    jovTools::jovViewable *load(const std::string &example)
    {
        auto element = xml(example);
        EXPECT_TRUE(element) << example;
        if (!element)
            return nullptr;
        vornik::InterfaceLoader loader(&panel, vornik::DrawTool::getDrawTool());
        jovTools::jovViewable *view = loader.loadViewable(element.get());
        EXPECT_NE(view, nullptr) << example;
        if (view)
            made.emplace_back(view);
        return view;
    }

    std::vector<std::string> blocks;
    PlainViewable panel{"GuidePanel"};
    std::vector<std::unique_ptr<jovTools::jovViewable>> made;
};

TEST_F(GuideFormsTest, TheGuidesExamplesWorkAsWritten)
{
    ASSERT_FALSE(blocks.empty()) << "docs/authoring.md cannot be read";

    // A text field's Return action records what the student typed.
    {
        SCOPED_TRACE("EnterReturnAction");
        auto *field = dynamic_cast<vornik::ActionTextEdit *>(load(guideExample(blocks, "<EnterReturnAction>")));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(str(field->getText()), "0");
        field->setText("12");
        field->onEnterReturnKey(field);
        EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("week01", "PondCounts")), "12");
    }

    // A listener on a view: the event's value arrives in its action.
    {
        SCOPED_TRACE("Listener");
        auto *field = dynamic_cast<jovTools::jovTextEdit *>(load(guideExample(blocks, "<Listener>")));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(vornik::ActionManager::PerformAction("action=broadcastmessage*eventid=PondGrowing*days=7", nullptr,
                                                       false, vornik::ActionOrigin::Program),
                  0);
        EXPECT_EQ(str(field->getText()), "7 days");
    }

    // An info view template of a landscape: filed under its id, its page
    // showing the values where the student clicked, its link's action
    // reading them as one value.
    {
        SCOPED_TRACE("InfoViewTemplate");
        auto landscape = xml(guideExample(blocks, "<InfoViewTemplate>"));
        ASSERT_TRUE(landscape);
        EXPECT_EQ(str(landscape->getName()), "Landscape");
        vornik::InfoViewParent templates;
        templates.configureWithXML(landscape.get());
        jovTools::jovDataHolder::setDataHolderValue("MouseDownModelX", "12.5", "");
        jovTools::jovDataHolder::setDataHolderValue("MouseDownModelY", "3", "");
        std::unique_ptr<jovTools::jovXMLElement> prepared(templates.prepareInfoViewElement("Snail"));
        ASSERT_TRUE(prepared);
        const QString page = jovTools::jovXMLElement::getFirstChildValueFromPath(prepared.get(), "HtmlSrc").toQString();
        EXPECT_TRUE(page.contains("A snail at 12.5, 3")) << page.toStdString();
        const QRegularExpressionMatch link = QRegularExpression("href=\"vornik\\?([^\"]*)\"").match(page);
        ASSERT_TRUE(link.hasMatch()) << page.toStdString();
        std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(link.captured(1))));
        ASSERT_TRUE(action);
        EXPECT_EQ(str(action->getArgumentValue("action", false)), "setdh");
        EXPECT_EQ(str(action->getArgumentValue("dh", false)), "SnailSpot");
        EXPECT_EQ(str(action->getArgumentValue("value", false)), "12.5,3");
    }

    // A page view's start page comes from the module's html folder.
    {
        SCOPED_TRACE("StartPage");
        const QString notes = addPage("html/notes.html");
        auto *view = dynamic_cast<FakePageView *>(load(guideExample(blocks, "<StartPage>")));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->loads, std::vector<std::string>{fileUrl(notes).toStdString()});
    }

    // A combo action that asks for the student's name and keeps it.
    {
        SCOPED_TRACE("promptuser");
        auto root = xml("<Interface>" + guideExample(blocks, "action=promptuser") + "</Interface>");
        ASSERT_TRUE(root);
        jovTools::jovComboAction::loadComboActions(root.get());
        NamingPrompt naming;
        jovTools::jovPrompt::setSink(&naming);
        EXPECT_EQ(vornik::ActionManager::PerformAction("action=comboaction*id=AskName", nullptr, false,
                                                       vornik::ActionOrigin::Program),
                  0);
        jovTools::jovPrompt::setSink(&prompt);
        jovTools::jovComboAction::deleteComboAction("AskName");
        EXPECT_EQ(naming.asked, std::vector<std::string>{"Your name|Type your name|Student"});
        EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("StudentName", "")), "Ada");
    }
}

// The window's own menu: an item performs its actions in order, by its
// shortcut too, and a name shows an "&" as written.
TEST_F(GuideFormsTest, TheGuidesMenuExampleWorksAsWritten)
{
    ASSERT_FALSE(blocks.empty()) << "docs/authoring.md cannot be read";
    auto root = xml("<Interface>" + guideExample(blocks, "<CustomMenu>") + guideExample(blocks, "<Id>GrowPond</Id>")
                    + "</Interface>");
    ASSERT_TRUE(root);
    jovTools::jovComboAction::loadComboActions(root.get());
    // The field of the listener example shows how long the pond grows.
    auto *days = dynamic_cast<jovTools::jovTextEdit *>(load(guideExample(blocks, "<Listener>")));
    ASSERT_NE(days, nullptr);
    vornik::MainFrame *frame = vornik::MainFrame::getMainFrame();
    frame->clearMenus();
    EXPECT_TRUE(frame->loadCustomMenus({root.get()}));

    QMenu *pond = frame->getMenu("Pond");
    ASSERT_NE(pond, nullptr);
    ASSERT_EQ(pond->actions().size(), 2);
    QAction *grow = pond->actions()[0];
    QAction *sun = pond->actions()[1];
    EXPECT_EQ(grow->text(), "Grow a week");
    EXPECT_EQ(grow->shortcut(), QKeySequence("Ctrl+G"));
    // Shown as written: the toolkit reads "&&" as one "&", no shortcut letter.
    EXPECT_EQ(sun->text(), "Sun && shade");
    EXPECT_EQ(sun->iconText(), "Sun & shade");

    grow->trigger();
    EXPECT_EQ(str(days->getText()), "7 days");
    sun->trigger();
    EXPECT_EQ(prompt.alerts, std::vector<std::string>{" / Duckweed grows fastest in full sun"});
    frame->clearMenus();
    jovTools::jovComboAction::deleteComboAction("GrowPond");
}

// A table of the days' snail counts, a chart of them, and a button that
// copies the table for a spreadsheet: each built as the guide writes it.
TEST_F(GuideFormsTest, TheGuidesTableChartAndExportButtonWorkAsWritten)
{
    ASSERT_FALSE(blocks.empty()) << "docs/authoring.md cannot be read";
    vornik::registerInterfaceViews();
    vornik::registerChartViews();

    auto *table = dynamic_cast<vornik::Table *>(load(guideExample(blocks, "<Table>")));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->exportTableData("csv"), "Day,Snails\n1,6\n2,7\n3,9\n");

    auto *chart = dynamic_cast<vornik::Chart *>(load(guideExample(blocks, "<Chart>")));
    ASSERT_NE(chart, nullptr);
    EXPECT_NE(chart->getAxisWithTitle("Day"), nullptr);
    EXPECT_NE(chart->getAxisWithTitle("Snails"), nullptr);
    auto *snails = qobject_cast<QtCharts::QLineSeries *>(chart->getSeriesWithName("Snails"));
    ASSERT_NE(snails, nullptr);
    ASSERT_EQ(snails->count(), 3);
    EXPECT_EQ(snails->at(2), QPointF(3, 9));
    // As the student sees it: the line through the days' counts, and each
    // axis with its labels beside the plot.
    panel.resize(400, 600);
    panel.show();
    QCoreApplication::processEvents();
    QImage image(chart->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    chart->QWidget::render(&image);
    QtCharts::QChart *shown = chart->chart();
    const QRect plot = chart->mapFromScene(shown->mapToScene(shown->plotArea())).boundingRect();
    auto dark = [](QRgb pixel) { return qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100; };
    // On the line at each day and half way between two: a dark pixel near
    // where the chart puts the point, inside the plot.
    for (const QPointF &at : {QPointF(1, 6), QPointF(1.5, 6.5), QPointF(2, 7), QPointF(2.5, 8), QPointF(3, 9)}) {
        const QPoint spot = chart->mapFromScene(shown->mapToScene(shown->mapToPosition(at, snails)));
        SCOPED_TRACE(std::to_string(at.x()) + "," + std::to_string(at.y()));
        EXPECT_TRUE(plot.contains(spot)) << spot.x() << "," << spot.y();
        int near = 0;
        for (int y = spot.y() - 2; y <= spot.y() + 2; ++y)
            for (int x = spot.x() - 2; x <= spot.x() + 2; ++x)
                near += image.valid(x, y) && dark(image.pixel(x, y)) ? 1 : 0;
        EXPECT_GT(near, 0);
    }
    // The axes' labels: dark text left of the plot and below it.
    const QImage left = image.copy(0, plot.top(), plot.left(), plot.height());
    const QImage below = image.copy(plot.left(), plot.bottom() + 1, plot.width(), image.height() - plot.bottom() - 1);
    EXPECT_GT(labwindowtest::countPixels(left, dark), 20);
    EXPECT_GT(labwindowtest::countPixels(below, dark), 20);

    auto *button = dynamic_cast<vornik::Button *>(load(guideExample(blocks, "action=exportdata")));
    ASSERT_NE(button, nullptr);
    QGuiApplication::clipboard()->clear();
    button->simulateButtonPush(true, true, false, false);
    vornik::ActionManager::FlushAllQueues();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Day,Snails\n1,6\n2,7\n3,9\n");
}

} // namespace
} // namespace htmltest
