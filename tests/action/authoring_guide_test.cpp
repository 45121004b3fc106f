// The authors' guide (docs/authoring.md) against the action system: its
// action table lists exactly the names the performers register, marks what
// pages may not do as the page rules say, and every example action string
// (the ```action blocks and the actions inside the ```xml examples) parses
// as an action of a listed name.
#include "action/Action.h"
#include "action/ApplicationActionPerformer.h"
#include "action/FolivantActionPerformer.h"
#include "action/HtmlActionPerformer.h"
#include "action/ModelActionPerformer.h"
#include "action/PageActionRules.h"
#include "action/UIActionPerformer.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QFile>
#include <QStringList>

#include "AuthoringGuide.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using jovTools::jovString;

namespace {

// Reads the authors' guide as text and holds it against the live action code in both directions.
// One helper turns the marked table into a map from action name to two of its cells, another walks
// an XML example and gathers its action strings. The first test compares that map with the names
// five performers register and with the page rules. The second collects example strings, parses
// them and looks their names up in the same map. The third needs no guide text and checks how
// values are decoded.
struct Row
{
    std::string where;
    std::string pages;
};

// The rows of the table after "<!-- action-table -->": name to its "Where"
// and "Pages" cells; names seen twice are counted in twice.
std::map<std::string, Row> actionTable(const QStringList &lines, std::vector<std::string> &twice)
{
    std::map<std::string, Row> rows;
    bool marked = false;
    bool inTable = false;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("<!-- action-table -->"))) {
            marked = true;
            continue;
        }
        // A table that stands before the marker is passed over, so the guide may hold other
        // tables.
        if (!marked)
            continue;
        // Lines between the marker and the table are skipped. Once a table row has been seen, the
        // first line without a leading bar ends the reading.
        if (!line.startsWith('|')) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        const QStringList cells = line.split('|');
        // "", name, arguments, what, where, pages, ""
        if (cells.size() < 7 || !cells[1].trimmed().startsWith('`'))
            continue;
        // The heading and the separator row never get here, because their first cell does not
        // start with a backtick.
        const std::string name = cells[1].trimmed().remove('`').toStdString();
        if (rows.count(name))
            twice.push_back(name);
        // Where and pages are counted from the end of the row. With 7 cells they are cells 4 and
        // 5; a bar inside an earlier cell adds a cell but does not shift these two. A repeated
        // name overwrites the earlier row.
        rows[name] = Row{cells[cells.size() - 3].trimmed().toStdString(), cells[cells.size() - 2].trimmed().toStdString()};
    }
    return rows;
}

// The texts of the elements named "...Action" that hold an action string.
void actionTexts(jovTools::jovXMLElement *element, std::vector<std::string> &out)
{
    const QString name = element->getName().toQString();
    const QString value = element->getValue(false).toQString().trimmed();
    // Both tests on the element are needed: a container such as ComboAction also ends in "Action",
    // but its own text is no action string.
    if (name.endsWith(QStringLiteral("Action")) && value.startsWith(QStringLiteral("action=")))
        out.push_back(value.toStdString());
    // Children are visited whether or not the element itself matched, so nested actions are found
    // too.
    for (jovTools::jovXMLElement *child : element->getAllChildren())
        actionTexts(child, out);
}

} // namespace

TEST(AuthoringGuide, ActionTableListsEveryRegisteredNameWithWhereItWorks)
{
    const QStringList lines = testsupport::authoringGuideLines();
    ASSERT_FALSE(lines.isEmpty()) << "docs/authoring.md cannot be read";
    std::vector<std::string> twice;
    const std::map<std::string, Row> rows = actionTable(lines, twice);
    EXPECT_TRUE(twice.empty()) << "listed twice: " << (twice.empty() ? std::string() : twice.front());

    vornik::ApplicationActionPerformer application;
    vornik::FolivantActionPerformer courseBuild;
    vornik::HtmlActionPerformer html;
    vornik::ModelActionPerformer model;
    vornik::UIActionPerformer ui;
    std::set<std::string> registered;
    // Names of the performers the command-line tool does not have.
    std::set<std::string> windowOnly;
    for (const vornik::ActionPerformer *performer :
         std::vector<const vornik::ActionPerformer *>{&application, &courseBuild, &html, &model, &ui}) {
        for (const char *name : performer->getActionNames()) {
            registered.insert(name);
            // Application and course build names go into the registered set only. A name that one
            // of the other three also registers counts as window only.
            if (performer == &html || performer == &ui || performer == &model)
                windowOnly.insert(name);
        }
    }
    // Guards against an empty comparison: if no names came back and no rows were read, the two
    // loops below would pass without checking anything.
    ASSERT_GT(registered.size(), 200u);

    for (const std::string &name : registered)
        EXPECT_TRUE(rows.count(name)) << "docs/authoring.md: the action \"" << name << "\" is missing from the table";
    for (const auto &row : rows)
        EXPECT_TRUE(registered.count(row.first)) << "docs/authoring.md: \"" << row.first << "\" is no registered action";

    for (const auto &row : rows) {
        SCOPED_TRACE(row.first);
        EXPECT_TRUE(row.second.where == "window" || row.second.where == "window, `perform_actions`")
            << row.second.where;
        // For the remaining names either spelling passes, so this test does not demand that the
        // tool be mentioned.
        if (windowOnly.count(row.first)) {
            EXPECT_EQ(row.second.where, "window");
        }
    }

    // The pages column says what the page rules say, and nothing more.
    std::set<std::string> refused;
    std::set<std::string> checked;
    for (const vornik::PageActionRule &rule : vornik::pageActionRules())
        (rule.refused ? refused : checked).insert(rule.action);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.first);
        const std::string &pages = row.second.pages;
        // Refusal is looked up first, so an action with both a refusing and a checking rule must
        // be marked "**no**".
        if (refused.count(row.first))
            EXPECT_EQ(pages, "**no**");
        else if (checked.count(row.first))
            EXPECT_NE(pages.find("folder only"), std::string::npos) << pages;
        else
            EXPECT_EQ(pages, "yes");
    }
}

TEST(AuthoringGuide, ExampleActionStringsParseAsListedActions)
{
    const QStringList lines = testsupport::authoringGuideLines();
    ASSERT_FALSE(lines.isEmpty()) << "docs/authoring.md cannot be read";
    std::vector<std::string> twice;
    const std::map<std::string, Row> rows = actionTable(lines, twice);

    std::vector<std::string> examples;
    for (const std::string &block : testsupport::fencedBlocks(lines, QStringLiteral("action"))) {
        for (const QString &line : QString::fromStdString(block).split('\n')) {
            if (!line.trimmed().isEmpty())
                examples.push_back(line.trimmed().toStdString());
        }
    }
    // Counted before the XML examples are added, so the minimum holds for the action blocks alone.
    ASSERT_GE(examples.size(), 5u);
    int fromXml = 0;
    for (const std::string &block : testsupport::fencedBlocks(lines, QStringLiteral("xml"))) {
        std::unique_ptr<jovTools::jovXMLElement> root(
            jovTools::jovXMLElement::createFromString(jovString(block.c_str()), false, false));
        ASSERT_TRUE(root) << "an XML example does not parse:\n" << block;
        // The list is shared with the action blocks, so the growth during this walk is what the
        // XML block contributed.
        const size_t before = examples.size();
        actionTexts(root.get(), examples);
        fromXml += int(examples.size() - before);
    }
    // Without this, XML blocks that yield no action strings would go unnoticed.
    EXPECT_GT(fromXml, 0);

    for (const std::string &text : examples) {
        SCOPED_TRACE(text);
        std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text.c_str())));
        ASSERT_TRUE(action) << "not an action";
        const std::string name = action->getArgumentValue("action", false).toQString().toStdString();
        EXPECT_TRUE(rows.count(name)) << "names no action of the table: " << name;
        EXPECT_GE(action->getArguments().size(), 2u);
    }
}

TEST(AuthoringGuide, EscapeWordsOfTheGuideReadBackAsTheirCharacters)
{
    // The escape words the guide teaches, as a value reads them.
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(
        "action=showmessage*message=Growth ASTERISK_CHAR 2 AMP_CHAR QUESTION_CHAR DQUOTE_CHARxDQUOTE_CHAR"));
    ASSERT_TRUE(action);
    // The words are replaced even where they touch other letters: DQUOTE_CHARxDQUOTE_CHAR becomes
    // an x between double quotes. The spaces around them stay.
    EXPECT_EQ(action->getArgumentValue("message", false), jovString("Growth * 2 & ? \"x\""));

    // A bare asterisk separates arguments. With usequotes=true the one between the quotes must
    // stay part of the message.
    std::unique_ptr<vornik::Action> quoted(
        vornik::Action::actionFromUrl("action=showmessage*usequotes=true*message=\"Fronds * 2\""));
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->getArgumentValue("action", false), jovString("showmessage"));
    // Checks only that the asterisk is still in the value; whether the quotes are kept is left
    // open here.
    EXPECT_NE(quoted->getArgumentValue("message", false).Find('*'), -1);
}
