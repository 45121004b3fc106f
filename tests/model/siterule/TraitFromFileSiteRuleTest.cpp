// "Set Trait From File": how number files are split and where they are
// looked up, the three ways of choosing a value, the list trait and rereading
// after a reset. File names that leave the experiment and lab folders are
// refused.

#include "../population/RuleWorld.h"

#include "model/core/Model.h"
#include "model/siterule/SiteRule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace trait_from_file_site_rule_test {

namespace {

using namespace ruleworld;

// Creates the folders on the way and replaces a file that already exists. The bytes are written
// without text translation, so the line endings under test reach the disk as given. The file is
// closed on return, before a rule reads it. A failed ASSERT leaves only this helper, not the
// calling test.
void writeNumberFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct NumberFileRule : testing::Test
{
    NumberFileRule()
    {
        TraitCreationInfo info;
        info.name = "Level";
        info.traitType = QuantTraitType;
        info.initType = DefaultValueInit;
        // A start value of -1 occurs in none of the number files, so it shows that a step has not
        // written the trait.
        info.defaultValue = -1.0f;
        level = world.site->addTrait(&info, -1);
        TraitCreationInfo list;
        list.name = "Series";
        list.traitType = QuantListTraitType;
        list.initType = DefaultValueInit;
        series = world.site->addTrait(&list, -1);
        world.start();
        // The experiment folder sits inside the lab folder, and both sit inside the temporary one.
        // That leaves a place above the lab folder for the files that must not be reached.
        lab = folder.path() + "/lab";
        exp = lab + "/exp";
        QDir().mkpath(exp);
        model.setExpDir(jovString(exp));
    }
    std::unique_ptr<SiteRule> load(const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element =
            parse("<SiteRule><RuleName>Set Trait From File</RuleName>" + parameters + "</SiteRule>");
        // The rule gets the fixture's own model, the one whose experiment folder is set, together
        // with the site from world.
        std::unique_ptr<SiteRule> rule(SiteRule::loadSiteRule(element.get(), &model, world.site.get(), links, &errors));
        if (rule) {
            SiteTrait pair;
            pair.site = world.site.get();
            pair.trait = level;
            // The trait is set directly on the parameter instead of through the element, so each
            // loaded rule writes to Level. The cast needs "Trait" to be a site trait parameter.
            static_cast<SiteTraitParameter *>(rule->getParameter("Trait"))->setPair(pair);
        }
        return rule;
    }
    // Runs the steps from 'from' to 'to', both included, and notes the trait after each. The trait
    // is not reset in between, so a step that writes nothing repeats the value before it.
    std::vector<float> run(SiteRule *rule, unsigned int from, unsigned int to)
    {
        std::vector<float> values;
        for (unsigned int t = from; t <= to; ++t) {
            rule->doRule(t);
            values.push_back(world.running->getQuantTraitValue(level));
        }
        return values;
    }

    QTemporaryDir folder;
    QString lab;
    QString exp;
    Model model;
    World world;
    Trait *level = nullptr;
    Trait *series = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(NumberFileRule, SequentialValuesFollowTheFileAndRepeat)
{
    struct Case
    {
        QByteArray bytes;
        const char *first;
        std::vector<float> values;
    };
    // The second column is the step at which the first entry is due. With 2, steps 0 and 1 already
    // give the first value, so 5 appears three times before 6. A closing line break adds an empty
    // fourth entry that reads as 0, while a carriage return with a line feed counts as one break.
    // Spaces do not split, so "5 6 7" is one unreadable entry, and an unreadable entry gives 0 in
    // its place without shifting the others.
    const std::vector<Case> cases = {
        {"5\n6\n7", "0", {5, 6, 7, 5, 6, 7}},
        {"5\n6\n7", "2", {5, 5, 5, 6, 7, 5}},
        {"5\n6\n7\n", "0", {5, 6, 7, 0, 5, 6}},
        {"5\t6\t7", "0", {5, 6, 7, 5, 6, 7}},
        {"5\r\n6\r\n7", "0", {5, 6, 7, 5, 6, 7}},
        {"5 6 7", "0", {0, 0, 0, 0, 0, 0}},
        {"2\nx\n4", "0", {2, 0, 4, 2, 0, 4}},
    };
    int i = 0;
    for (const Case &c : cases) {
        // Each case has a file of its own, so no rule can pick up the numbers of an earlier case.
        const std::string name = "numbers" + std::to_string(i++) + ".txt";
        writeNumberFile(exp + "/" + QString::fromStdString(name), c.bytes);
        std::unique_ptr<SiteRule> rule =
            load(parameterXml("Filename", name.c_str()) + parameterXml("First timestep", c.first));
        ASSERT_TRUE(rule);
        EXPECT_EQ(run(rule.get(), 0, 5), c.values) << c.bytes.toStdString() << " from " << c.first;
    }
    // Unreadable entries such as "x" become 0 without an error being reported.
    EXPECT_TRUE(errors.empty());
}

TEST_F(NumberFileRule, FilesAreFoundInTheLabFolderButNeverOutsideIt)
{
    writeNumberFile(lab + "/shared.txt", "3\n4");
    std::unique_ptr<SiteRule> shared = load(parameterXml("Filename", "shared.txt"));
    // Two entries over three steps: the third step starts again at 3.
    EXPECT_EQ(run(shared.get(), 0, 2), (std::vector<float>{3, 4, 3}));

    std::unique_ptr<SiteRule> missing = load(parameterXml("Filename", "nowhere.txt"));
    // A file that is not found gives 0 at each step; it does not leave the 3 from the run before.
    EXPECT_EQ(run(missing.get(), 0, 2), (std::vector<float>{0, 0, 0}));

    // A file next to the lab folder, named by climbing out or by its full
    // path, is never read.
    writeNumberFile(folder.path() + "/secret.txt", "9\n9");
    // From the experiment folder two steps up reach the file, from the lab folder one step does,
    // and the full path needs neither. A 9 in the result would mean that the file had been read.
    for (const QString &name : {QString("../secret.txt"), QString("../../secret.txt"), folder.path() + "/secret.txt"}) {
        std::unique_ptr<SiteRule> rule = load(parameterXml("Filename", name.toStdString().c_str()));
        EXPECT_EQ(run(rule.get(), 0, 1), (std::vector<float>{0, 0})) << name.toStdString();
    }
    // Nor through a link that leads out of the folder.
    if (QFile::link(folder.path() + "/secret.txt", exp + "/link.txt")) {
        // The link itself lies in the experiment folder under a plain name, so only its target
        // gives it away. Where links cannot be created, this part is skipped.
        std::unique_ptr<SiteRule> linked = load(parameterXml("Filename", "link.txt"));
        EXPECT_EQ(run(linked.get(), 0, 0), (std::vector<float>{0}));
    }
}

TEST_F(NumberFileRule, PeriodAveragesAndRandomPicks)
{
    writeNumberFile(exp + "/eight.txt", "1\n2\n3\n4\n5\n6\n7\n8");
    // Start and end are positions within a period of 4, both included. The first period averages
    // entries 1 and 2 counted from zero, (2 + 3) / 2 = 2.5, and the second entries 5 and 6, (6 +
    // 7) / 2 = 6.5. The average is written when its window opens, at steps 1 and 5, and stays
    // until the next one; step 0 still shows -1.
    std::unique_ptr<SiteRule> window =
        load(parameterXml("Filename", "eight.txt") + parameterXml("Method", "timeperiod_average") +
             parameterXml("Timesteps per period", "4") + parameterXml("Start time", "1") + parameterXml("End time", "2"));
    EXPECT_EQ(run(window.get(), 0, 7), (std::vector<float>{-1, 2.5f, 2.5f, 2.5f, 2.5f, 6.5f, 6.5f, 6.5f}));

    // An end before the start carries the window into the next period: steps 3 and 4 give (4 + 5)
    // / 2 = 4.5.
    std::unique_ptr<SiteRule> wrapping =
        load(parameterXml("Filename", "eight.txt") + parameterXml("Method", "timeperiod_average") +
             parameterXml("Timesteps per period", "4") + parameterXml("Start time", "3") + parameterXml("End time", "0"));
    // The run above left 6.5 in the trait. Putting -1 back shows that steps 0 to 2 write nothing.
    world.running->setQuantTraitValue(level, -1.0f);
    EXPECT_EQ(run(wrapping.get(), 0, 7), (std::vector<float>{-1, -1, -1, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f}));

    // Without a period the trait keeps its value.
    std::unique_ptr<SiteRule> still =
        load(parameterXml("Filename", "eight.txt") + parameterXml("Method", "timeperiod_average"));
    // No entry or average of this file reaches 11, so a write of any kind would show.
    world.running->setQuantTraitValue(level, 11.0f);
    EXPECT_EQ(run(still.get(), 0, 3), (std::vector<float>{11, 11, 11, 11}));

    writeNumberFile(exp + "/one.txt", "42");
    std::unique_ptr<SiteRule> random = load(parameterXml("Filename", "one.txt") + parameterXml("Method", "random"));
    // With a single entry every draw must pick 42, even one as high as 0.9. What is tested is the
    // number of draws: two steps use up two.
    ScriptedDraws draws({0.9f, 0.1f});
    EXPECT_EQ(run(random.get(), 0, 1), (std::vector<float>{42, 42}));
    EXPECT_EQ(ScriptedDraws::left(), 0u) << "one draw per run";
}

TEST_F(NumberFileRule, TheListTraitGetsTheSeriesAndResetsRereadWhenAsked)
{
    writeNumberFile(exp + "/series.txt", "1\n2");
    std::unique_ptr<SiteRule> rule = load(parameterXml("Filename", "series.txt"));
    SiteTrait listPair;
    listPair.site = world.site.get();
    listPair.trait = series;
    // load() has already set "Trait", so this rule serves both traits: one value per step for
    // Level and the full series for the list.
    static_cast<SiteTraitParameter *>(rule->getParameter("List trait"))->setPair(listPair);
    rule->doRule(0);
    EXPECT_EQ(world.running->getQuantListTraitValue(series), (std::list<float>{1, 2}));

    // The file changes on disk under a rule that has already read it. The first reset keeps the
    // numbers in memory, so step 0 gives the old 1.
    writeNumberFile(exp + "/series.txt", "8\n9");
    rule->resetRule();
    EXPECT_EQ(run(rule.get(), 0, 0), std::vector<float>{1});
    // The flag is read at the reset, so it has to be set before resetRule(). Only then are 8 and 9
    // read, and the list trait follows on the next run.
    setBool(rule.get(), "Erase values on reset?", true);
    rule->resetRule();
    EXPECT_EQ(run(rule.get(), 0, 1), (std::vector<float>{8, 9}));
    EXPECT_EQ(world.running->getQuantListTraitValue(series), (std::list<float>{8, 9}));
}

} // namespace

} // namespace trait_from_file_site_rule_test
