// The authors' guide (docs/authoring.md) against the engine: each table of
// names under an "engine-table" mark lists exactly the names of its factory
// table, so a kind added or removed without the guide fails here; and the
// guide's example model files load without a message.
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/core/ModelTimer.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/function/EnvironmentRuleMF.h"
#include "model/function/ModelFunction.h"
#include "model/immigration/ImmRuleParts.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/organism/AlleleToDiscTraitMap.h"
#include "model/organism/AlleleToQuantTraitMap.h"
#include "model/param/ParameterKinds.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"
#include "model/rule/InfoGetter.h"
#include "model/site/SiteFunction.h"
#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRule.h"
#include "model/stat/ModelStat.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "AuthoringGuide.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace ZylModel;
using jovTools::jovString;

namespace {

// The names in the first column of each table that follows an
// "<!-- engine-table: family -->" mark, by family.
std::map<std::string, std::vector<std::string>> guideTables(const QStringList &lines)
{
    // The mark must begin the line, and the family is a single word of letters, digits or
    // underscores.
    static const QRegularExpression mark(QStringLiteral("^<!-- engine-table: (\\w+) -->"));
    // Takes the text between backticks in the first cell. Heading and separator rows have no
    // backticks there, so they do not match and add no name.
    static const QRegularExpression firstCell(QStringLiteral("^\\| `([^`]+)` \\|"));
    std::map<std::string, std::vector<std::string>> tables;
    std::string family;
    bool inTable = false;
    // A small state machine: a mark sets the family, the first row starting with a bar opens the
    // table, and the next line without one closes it. Text between the mark and its table is
    // passed over because inTable is still false.
    for (const QString &line : lines) {
        const QRegularExpressionMatch marked = mark.match(line);
        if (marked.hasMatch()) {
            family = marked.captured(1).toStdString();
            // Creates the entry even if no row follows, so a marked but empty table is reported
            // name by name instead of as a missing mark.
            tables[family];
            inTable = false;
            continue;
        }
        if (family.empty())
            continue;
        if (line.startsWith('|')) {
            inTable = true;
            const QRegularExpressionMatch cell = firstCell.match(line);
            if (cell.hasMatch())
                tables[family].push_back(cell.captured(1).toStdString());
        } else if (inTable) {
            // Forgetting the family keeps a later table without a mark from adding its names to
            // this one.
            family.clear();
            inTable = false;
        }
    }
    return tables;
}

// Turns the engine's strings into standard ones, so they can be compared with the guide's names
// and printed in a failure.
std::vector<std::string> plain(const std::vector<jovString> &names)
{
    std::vector<std::string> out;
    for (const jovString &name : names)
        out.push_back(name.toQString().toStdString());
    return out;
}

// Names the guide lists that the engine lacks, and names it leaves out.
std::string differences(const std::vector<std::string> &guide, const std::vector<std::string> &engine)
{
    // The sets serve the lookups, while the loops go over the vectors so that messages keep the
    // order of the tables. An empty result means both sides agree.
    const std::set<std::string> inGuide(guide.begin(), guide.end());
    const std::set<std::string> inEngine(engine.begin(), engine.end());
    std::string text;
    for (const std::string &name : engine) {
        if (!inGuide.count(name))
            text += "  missing from the guide: \"" + name + "\"\n";
    }
    for (const std::string &name : guide) {
        if (!inEngine.count(name))
            text += "  not a name of the engine: \"" + name + "\"\n";
    }
    // A set drops repeats, so a guide table of three rows with one name twice has a set of two.
    // The two loops above cannot notice this.
    if (inGuide.size() != guide.size())
        text += "  a name is listed twice\n";
    return text;
}

// The names of the engine's own tables, taken before any test runs: tests
// of this program add stand-in kinds of their own to the same tables.
std::map<std::string, std::vector<std::string>> &engineNames()
{
    // A static inside the function is made on first use, so it does not depend on the order in
    // which global objects are initialised. It stays empty until EngineNamesSnapshot fills it.
    static std::map<std::string, std::vector<std::string>> names;
    return names;
}

// GoogleTest runs the SetUp of a global environment before the first test, which is what keeps
// kinds added by tests out of the snapshot.
class EngineNamesSnapshot : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Registration comes first, because the name tables are read right below.
        registerEngine();
        // The keys are the words used in the guide's marks. A new family here needs a marked table
        // in the guide, and a new mark there needs an entry here, or the first test below fails.
        engineNames() = {
            {"behavior", plain(BehaviorRule::factory().names())},
            {"population", plain(PopulationRule::factory().names())},
            {"getter", plain(InfoGetter::factory().names())},
            {"immigration", plain(ImmigrationRule::kinds().names())},
            {"number", plain(ImmRuleNumber::kinds().names())},
            {"placer", plain(ImmRulePlacer::kinds().names())},
            {"site", plain(SiteRule::kinds().names())},
            {"sitefunction", plain(SiteFunction::kinds().names())},
            {"environment", plain(EnvironmentRule::kinds().names())},
            {"modelrule", plain(ModelRule::kinds().names())},
            {"stat", plain(ModelStat::catalogue().names())},
            {"timer", plain(ModelTimer::kinds().names())},
            {"function", plain(ModelFunction::functionKinds().names())},
            {"brfunction", plain(BehaviorRuleMF::kinds().names())},
            {"envfunction", plain(EnvironmentRuleMF::kinds().names())},
            {"paramkind", plain(parameterKinds().names())},
            {"discretemap", plain(discreteTraitMapNames())},
            {"quantmap", plain(quantitativeTraitMapNames())},
        };
    }
};

// Initialising this constant registers the environment before main runs. GoogleTest takes
// ownership of the object, so nothing here deletes it.
const ::testing::Environment *const kSnapshot = ::testing::AddGlobalTestEnvironment(new EngineNamesSnapshot);

} // namespace

TEST(AuthoringGuide, EngineTablesListEveryRegisteredNameAndNoOther)
{
    registerEngine();
    const QStringList lines = testsupport::authoringGuideLines();
    ASSERT_FALSE(lines.isEmpty()) << "docs/authoring.md cannot be read";
    const auto tables = guideTables(lines);

    const std::map<std::string, std::vector<std::string>> &engine = engineNames();
    for (const auto &family : engine) {
        SCOPED_TRACE(family.first);
        // An empty family would agree with an empty guide table and so check nothing.
        EXPECT_FALSE(family.second.empty());
        const auto listed = tables.find(family.first);
        // An ASSERT, because the iterator is dereferenced on the next line; the test stops at the
        // first family without a table.
        ASSERT_NE(listed, tables.end()) << "the guide has no table marked engine-table: " << family.first;
        const std::string text = differences(listed->second, family.second);
        EXPECT_TRUE(text.empty()) << "docs/authoring.md, table " << family.first << ":\n" << text;
    }
    // The other direction: a misspelt or outdated family word in a mark has no counterpart in the
    // engine and would otherwise go unnoticed.
    for (const auto &table : tables)
        EXPECT_TRUE(engine.count(table.first)) << "a table of no engine family: " << table.first;
}

TEST(AuthoringGuide, ExampleModelFilesLoadWithoutMessages)
{
    registerEngine();
    const QStringList lines = testsupport::authoringGuideLines();
    ASSERT_FALSE(lines.isEmpty()) << "docs/authoring.md cannot be read";
    int models = 0;
    for (const std::string &block : testsupport::fencedBlocks(lines, QStringLiteral("xml"))) {
        // The smart pointer owns the parsed tree and frees it at the end of each pass; loadModel
        // borrows it.
        std::unique_ptr<jovTools::jovXMLElement> root(
            jovTools::jovXMLElement::createFromString(jovString(block.c_str()), false, false));
        ASSERT_TRUE(root) << "an example does not parse:\n" << block;
        // Examples with another root element are fragments. They have to parse, but they are not
        // loaded or counted as models.
        if (!(root->getName() == "ZylTumbalModel"))
            continue;
        ++models;
        Model model;
        // Messages are gathered apart from the result of loadModel, so a load that succeeds but
        // still complains fails the test too, with one failure per message.
        std::vector<jovString> errors;
        EXPECT_TRUE(model.loadModel(root.get(), &errors)) << block;
        for (const jovString &error : errors)
            ADD_FAILURE() << error.toQString().toStdString() << "\nin the example:\n" << block;
        // Guards against an example that loads without a message yet produces an empty model.
        EXPECT_GT(model.getNumberOfSpecies(), 0);
        EXPECT_GT(model.getNumberOfModelSites(), 0);
    }
    // Without this the test would pass if the guide lost its complete examples, or if no block
    // were recognised as xml.
    EXPECT_GE(models, 1) << "the guide shows no complete model file";
}
