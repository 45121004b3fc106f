// Data-set text: reading, properties, selections and writing back.
#include "data/ChartData.h"
#include "data/ChartDataOwner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using jovTools::jovString;
using vornik::ChartData;

namespace {

// Copies one set into plain strings so a check can compare the whole set at once. A missing set
// has a count of -1, so the loop never runs and the result looks like an empty set; that is why
// tests that depend on the number of sets check it first.
std::vector<std::string> setOf(const ChartData &data, int set)
{
    std::vector<std::string> values;
    for (int i = 0; i < data.getDataSetValuesCount(set); ++i)
        values.emplace_back(data.getDataSetValue(set, i).toCString());
    return values;
}

using Values = std::vector<std::string>;

TEST(ChartData, ReadsSetsPropertiesAndPairedText)
{
    ChartData plain("1,2,3; 4,5", false);
    ASSERT_EQ(plain.getDataSetCount(), 2);
    EXPECT_EQ(setOf(plain, 0), (Values{"1", "2", "3"}));
    EXPECT_EQ(setOf(plain, 1), (Values{"4", "5"}));

    // Commas inside parentheses belong to the property, so color keeps 1,0,0 whole and only 1 and
    // 2 become values. The space after the last parenthesis is not part of the first value.
    ChartData labelled("(label=Height)(color=1,0,0) 1,2; (label=Weight)3,4", false);
    ASSERT_EQ(labelled.getDataSetCount(), 2);
    EXPECT_EQ(labelled.getDataProperty("label", 0), "Height");
    EXPECT_EQ(labelled.getDataProperty("color", 0), "1,0,0");
    EXPECT_EQ(labelled.getDataProperty("label", 1), "Weight");
    EXPECT_EQ(setOf(labelled, 0), (Values{"1", "2"}));
    // Set 1 has no colour of its own: the first set's stands in.
    EXPECT_EQ(labelled.getDataProperty("color", 1), "1,0,0");
    // The fallback to the first set also covers an index beyond the last set.
    EXPECT_EQ(labelled.getDataProperty("color", 7), "1,0,0");

    // In paired text each semicolon group is one pair, so reading turns rows into columns: three
    // groups of two become two sets of three.
    ChartData paired("(format=paired)1,10; 2,20; 3,30", false);
    ASSERT_EQ(paired.getDataSetCount(), 2);
    EXPECT_EQ(setOf(paired, 0), (Values{"1", "2", "3"}));
    EXPECT_EQ(setOf(paired, 1), (Values{"10", "20", "30"}));
    EXPECT_EQ(paired.getProperties(0).count("format"), 1u);
    EXPECT_EQ(paired.getProperties(1).count("format"), 0u);
    // Without pairing, 1,10 would be a single set, so a count of 2 proves that the format value is
    // matched without regard to case or surrounding spaces.
    ChartData pairedAnyCase("(format= PAIRED )1,10", false);
    EXPECT_EQ(pairedAnyCase.getDataSetCount(), 2);

    ChartData inherited("(label=A)1; 2", false);
    EXPECT_EQ(inherited.getDataProperty("label", 1), "A");
}

TEST(ChartData, MalformedTextReadsQuietly)
{
    // Empty text still gives one set holding one empty value, not zero sets.
    ChartData empty("", false);
    ASSERT_EQ(empty.getDataSetCount(), 1);
    EXPECT_EQ(setOf(empty, 0), (Values{""}));

    ChartData gap("1,,3", false);
    EXPECT_EQ(setOf(gap, 0), (Values{"1", "", "3"}));

    // With no closing parenthesis the rest of the text is lost: 1,2 does not become values, and
    // the property is stored with an empty name and an empty value.
    ChartData open("(label=A 1,2", false);
    ASSERT_EQ(open.getDataSetCount(), 1);
    EXPECT_EQ(setOf(open, 0), (Values{""}));
    ASSERT_EQ(open.getProperties(0).size(), 1u);
    EXPECT_EQ(open.getProperties(0).begin()->first, "");
    EXPECT_EQ(open.getProperties(0).begin()->second, "");

    // A missing set reports -1, which tells it apart from a set with no values. A missing value
    // reads as an empty string, the same as the real gap at index 1.
    EXPECT_EQ(gap.getDataSetValuesCount(3), -1);
    EXPECT_EQ(gap.getDataSetValue(0, 9), "");
    EXPECT_EQ(gap.getDataProperty("label", 0), "");
    EXPECT_EQ(ChartData(false).getDataProperties(0), "");
}

TEST(ChartData, EscapesAndWritesBack)
{
    // Escape words are decoded after the text is split, so a_COMMA_b stays one value and the
    // result is two values, not three.
    ChartData escaped("a_COMMA_b,c_SEMI_d_PAROPEN_e_PARCLOSE_", true);
    EXPECT_EQ(setOf(escaped, 0), (Values{"a,b", "c;d(e)"}));
    EXPECT_EQ(escaped.toString(true), "a_COMMA_b,c_SEMI_d_PAROPEN_e_PARCLOSE_");
    // Turning escaping off changes only how values are written. The output no longer reads back
    // the same: the bare comma and semicolon would split a,b and c;d(e) apart.
    escaped.setEscapeValues(false);
    EXPECT_EQ(escaped.toString(true), "a,b,c;d(e)");

    // Properties are written in order of name, so format comes before label although label was
    // given first. The pair 1,2 was read as two sets, hence the semicolon in the output.
    ChartData labelled("(label=x)(format=paired)1,2", true);
    EXPECT_EQ(labelled.toString(true), "(format=paired) (label=x) 1; 2");
    EXPECT_EQ(labelled.toString(false), "1; 2");
    EXPECT_EQ(ChartData(false).toString(true), "");

    // Each set becomes a column headed by its label, and the longest set decides the number of
    // rows. Set y has one value, so its cells in rows two and three stay empty.
    ChartData csv("(label=x)1,2,3; (label=y)4", false);
    EXPECT_EQ(csv.toCsvString(), "x,y\n1,4\n2,\n3,\n");
    EXPECT_EQ(csv.toString(true, "CSV"), "x,y\n1,4\n2,\n3,\n");

    ChartData properties("(label=A)(unit=cm)(format=paired)1,2", false);
    // The second argument lists properties to leave out. The format property is absent even when
    // no list is given.
    EXPECT_EQ(properties.getDataProperties(0, "label"), "(unit=cm)");
    EXPECT_EQ(properties.getDataProperties(-1, " LABEL , unit"), "");
    EXPECT_EQ(properties.getDataProperties(0), "(label=A)(unit=cm)");
}

TEST(ChartData, SelectionsChooseSetsByIndexOrLabel)
{
    ChartData data("(label=Height)(color=1,0,0) 1,2; (label=Weight)3,4", false);
    // The first value is enough to identify a chosen set, because one set starts with 1 and the
    // other with 3.
    struct Case { std::vector<jovString> selections; std::vector<std::string> firsts; };
    // INDEX counts from one: INDEX:2 picks the second set, while 0 and 3 fall outside and pick
    // nothing. Selections are followed in order and repeats are kept, so the last case yields
    // three sets from a source of two.
    const std::vector<Case> cases = {
        {{"INDEX:2"}, {"3"}},
        {{"Weight"}, {"3"}},
        {{"INDEX:0"}, {}},
        {{"INDEX:3"}, {}},
        {{"Nobody"}, {}},
        {{"Weight", "INDEX:1", "Weight"}, {"3", "1", "3"}},
    };
    for (const Case &c : cases) {
        const ChartData chosen = data.applySelections(c.selections);
        // The source was built with escaping off, yet the chosen data has it on.
        EXPECT_TRUE(chosen.escapeValues());
        std::vector<std::string> firsts;
        for (int i = 0; i < chosen.getDataSetCount(); ++i)
            firsts.emplace_back(chosen.getDataSetValue(i, 0).toCString());
        EXPECT_EQ(firsts, c.firsts) << c.selections.front().toCString();
    }
    // Chosen sets keep their properties.
    EXPECT_EQ(data.applySelections({"INDEX:1"}).toString(true), "(color=1,0,0) (label=Height) 1,2");
}

// Starts with an empty id and takes its real one later through file(), which lets the test control
// when the id is claimed.
class FiledOwner : public vornik::ChartDataOwner
{
public:
    FiledOwner() : ChartDataOwner("") {}
    void file(const jovString &id) { fileChartDataOwner(id); }
};

TEST(ChartData, OwnerFiledAfterConstruction)
{
    FiledOwner late;
    // An owner with an empty id exists at this point, but an empty id never finds it.
    EXPECT_EQ(vornik::ChartDataOwner::getChartDataOwner(""), nullptr);
    {
        // Both owners claim the same id, and the later filing wins over the one made by the
        // constructor.
        vornik::ChartDataOwner early("CdLate");
        late.file("CdLate");
        EXPECT_EQ(vornik::ChartDataOwner::getChartDataOwner("CdLate"), &late);
    }
    // The first holder has been destroyed by now. Its destructor must not drop an entry that has
    // passed to another owner; removing by id alone would make this lookup return null.
    EXPECT_EQ(vornik::ChartDataOwner::getChartDataOwner("CdLate"), &late);
}

} // namespace
