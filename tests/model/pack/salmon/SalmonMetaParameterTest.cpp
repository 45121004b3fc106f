// The salmon parameter set: reading and writing "SalmonTraitParameters", the
// names of the fish traits, and the multivariate-normal draw of additive and
// residual values with its failure cases.

#include "SalmonGeneticsWorld.h"

#include "model/param/NumberMapParameters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace salmon_meta_parameter_test {

namespace {

using namespace salmonworld;

// The test framework builds a new object for each test, so the error list and the parameter sets
// of one test do not reach the next.
struct SalmonParameterSet : testing::Test, SalmonWorld
{
};

// Follows one set through its accessors: first the counts, then values by index, then derived
// names. The later steps change the set, so their order matters.
TEST_F(SalmonParameterSet, ReadsTraitsAndPlasticitiesInColumnOrderWithIndexedNames)
{
    // Size takes its mean from a per-site map instead of a single number, and has one plasticity
    // on site A and one on site B. Only some elements carry a paramid, which is what the getId
    // checks below look for.
    const std::string siteMean = "<Trait><Name paramid=\"sizeName\">Size</Name><InitialSiteMean_A paramid=\"siteMean\">"
                                 "<ParameterValue><Site>A</Site><Number>7</Number></ParameterValue></InitialSiteMean_A>"
                                 "<PhenotypicVariance paramid=\"vp\">4</PhenotypicVariance><Heritability>0.25"
                                 "</Heritability>" +
                                 salmonPlasticity("A", "Temp", "0.5", "2", "0.5", "Truncated_Linear", "10", "20") +
                                 salmonPlasticity("B", "Rain", "1", "1", "0.5", "Linear", "0", "0") + "</Trait>";
    SalmonMetaParameter *set = give(salmonSet(siteMean + salmonTrait("Mass", "3", "1", "0.5"), "None", "0.5"));
    EXPECT_EQ(set->getNumPhenotypicTraits(), 2);
    // Each trait takes a column and so does each plasticity: Size, Mass and the two plasticities
    // of Size make 4.
    EXPECT_EQ(set->getColumnCount(), 4);
    EXPECT_EQ(set->getNumEnvInfluencers(0), 2);
    EXPECT_EQ(set->getNumEnvInfluencers(1), 0);
    // Index 5 is past the two traits and gives a count of 0, so a loop over the influencers of a
    // bad index does nothing.
    EXPECT_EQ(set->getNumEnvInfluencers(5), 0);
    // Parameter names end in the trait index, and for a plasticity in the trait index followed by
    // the plasticity index: Function_0_1 is the second plasticity of the first trait.
    ASSERT_NE(set->getParameter("Heritability_0"), nullptr);
    ASSERT_NE(set->getParameter("Function_0_1"), nullptr);
    EXPECT_EQ(set->getParameter("Phenotypic variance_0")->getId(), jovString("vp"));
    EXPECT_EQ(set->getParameter("Phenotypic trait base name_0")->getId(), jovString("sizeName"));
    // No draw has run on this set yet. The tests that do draw read a different letter afterwards.
    EXPECT_EQ(set->getCorrelationSource(), 'U');

    // Per-site means: the site's entry with a site, 0 for a site not listed,
    // the model-wide mark without a site.
    EXPECT_EQ(set->getInitialMeanA(0, world.running.get()), 7.0f);
    EXPECT_EQ(set->getInitialMeanA(0), 1e37f);
    // The cast is unchecked and holds because trait 0 was read from InitialSiteMean_A, which gives
    // a map parameter. Emptying the map leaves site A unlisted, so the mean falls from 7 to 0 and
    // not to the 1e37 mark.
    static_cast<SiteNumberMapParameter *>(set->getParameter("Initial site mean A_0"))->setMap({});
    EXPECT_EQ(set->getInitialMeanA(0, world.running.get()), 0.0f);
    EXPECT_EQ(set->getInitialMeanA(1), 3.0f);
    // Two traits have the indices 0 and 1, so 2 is the first one out of range. It answers with the
    // same 1e37 as a per-site mean asked for without a site.
    EXPECT_EQ(set->getInitialMeanA(2), 1e37f);
    EXPECT_EQ(set->getPhenotypicVariance(0), 4.0f);
    EXPECT_EQ(set->getHeritability(0), 0.25f);
    EXPECT_EQ(set->getPlasticityFunction(0, 0), jovString("Truncated_Linear"));
    EXPECT_EQ(set->getPlasticityParameter2(0, 0), 20.0f);
    EXPECT_EQ(set->getPlasticityInitialMeanA(0, 0), 0.5f);
    // Size has the plasticities 0 and 1, so index 2 is one past the end.
    EXPECT_EQ(set->getPlasticityPhenotypicVariance(0, 2), 1e37f);

    // Names, including a plasticity whose site does not exist.
    EXPECT_EQ(set->getPhenoTraitAName(0), jovString("Size_A"));
    EXPECT_EQ(set->getPhenoTraitRName(1), jovString("Mass_R"));
    EXPECT_EQ(set->getPlasticityTraitName(0, 0, "A"), jovString("Size_A_Temp_SA"));
    // The second plasticity names site B, which this world does not have. Its trait name is empty
    // and its influencer value is the 1e37 mark, yet it still counted as a column above.
    EXPECT_EQ(set->getPlasticityTraitName(0, 1, "A"), jovString());
    EXPECT_EQ(set->getEnvInfluencerValue(0, 1), 1e37f);
    EXPECT_EQ(set->getPhenoTraitAName(3), jovString());

    // A trait without a name has, for the plasticity accessors, nothing.
    static_cast<StringParameter *>(set->getParameter("Phenotypic trait base name_0"))->setString("");
    // The heritability read from the XML was 0.5 and is still stored; the missing base name alone
    // turns the answer into the mark.
    EXPECT_EQ(set->getPlasticityHeritability(0, 0), 1e37f);
    EXPECT_EQ(set->getPlasticityTraitName(0, 0, "A"), jovString());
    // The result is wholly empty and not the bare ending "_A", which could otherwise be looked up
    // as a trait name.
    EXPECT_EQ(set->getPhenoTraitAName(0), jovString());
}

TEST_F(SalmonParameterSet, MissingElementsAreReportedAndAnEmptySetHasNoColumns)
{
    SalmonMetaParameter *empty = give("<SalmonTraitParameters/>");
    EXPECT_EQ(empty->getNumPhenotypicTraits(), 0);
    EXPECT_EQ(empty->getColumnCount(), 0);
    EXPECT_FALSE(errors.empty());

    // The empty set has already filled the list. Without this, the checks below could pass on
    // messages from the first load.
    errors.clear();
    // The trait lacks its mean, variance and heritability, and the plasticity has nothing but a
    // site, so missing elements are tested at both levels.
    SalmonMetaParameter *partial = give(salmonSet("<Trait><Name>Size</Name><Plasticity><Site>A</Site></Plasticity>"
                                                  "</Trait>"));
    // Incomplete entries are kept: Size and its plasticity still make 2 columns, and the missing
    // variance and heritability of the trait become 1 and 0.5.
    EXPECT_EQ(partial->getColumnCount(), 2);
    EXPECT_EQ(partial->getPhenotypicVariance(0), 1.0f);
    EXPECT_EQ(partial->getHeritability(0), 0.5f);
    // Both texts must stand in the same message, so an element name in one line and "Fish" in
    // another do not count as a match.
    const auto mentions = [&](const char *text) {
        for (const jovString &line : errors)
            if (line.Contains(text) && line.Contains("Fish"))
                return true;
        return false;
    };
    EXPECT_TRUE(mentions("PhenotypicVariance"));
    EXPECT_TRUE(mentions("InitialMean_A"));
    EXPECT_TRUE(mentions("Variable"));
    EXPECT_TRUE(mentions("Parameter2"));
}

// A round trip: read, write, read again, write again. The first output is checked piece by piece,
// because comparing the two outputs alone would miss something lost in the first reading.
TEST_F(SalmonParameterSet, WritesBackWhatItReadIncludingEveryParameterId)
{
    // Ids are placed on a trait name, a site map, a heritability, a plasticity variable and a
    // function, so different kinds of parameter are covered. The second plasticity refers to a
    // site that does not exist.
    const std::string traits =
        "<Trait><Name paramid=\"n0\">Size</Name><InitialSiteMean_A paramid=\"sm\"><ParameterValue><Site>A</Site>"
        "<Number>7</Number></ParameterValue></InitialSiteMean_A><PhenotypicVariance>4</PhenotypicVariance>"
        "<Heritability paramid=\"h\">0.25</Heritability><Plasticity><Site>A</Site><Variable paramid=\"var\">Temp"
        "</Variable><InitialMean_A>0.5</InitialMean_A><PhenotypicVariance>2</PhenotypicVariance><Heritability>0.5"
        "</Heritability><Parameter1>10</Parameter1><Parameter2>20</Parameter2><Function paramid=\"fn\">"
        "Truncated_Linear</Function></Plasticity><Plasticity><Site>Nowhere</Site><Variable>Rain</Variable>"
        "<InitialMean_A>1</InitialMean_A><PhenotypicVariance>1</PhenotypicVariance><Heritability>0.5</Heritability>"
        "<Parameter1>0</Parameter1><Parameter2>0</Parameter2><Function>Linear</Function></Plasticity></Trait>" +
        salmonTrait("Mass", "3", "1", "0.5");
    SalmonMetaParameter *set = give(salmonSet(traits, "None", "0.5", "0.25", "AllTraits"));
    // The caller owns the element returned, so it goes straight into a smart pointer.
    std::unique_ptr<jovXMLElement> first(set->makeXMLRepresentation());
    // The comparison fixes the order of the children as well as their names: the traits come
    // first, then the correlation settings.
    EXPECT_EQ(childNames(first.get()),
              (std::vector<jovString>{"Trait", "Trait", "PhenotypicTraitCorrelation", "GenotypicTraitCorrelation",
                                      "CorrelationType", "CorrelationFilename"}));
    jovXMLElement *size = first->getFirstChild("Trait");
    EXPECT_EQ(size->getFirstChild("Name")->getAttributeValue("paramid"), jovString("n0"));
    EXPECT_EQ(size->getFirstChild("InitialSiteMean_A")->getAttributeValue("paramid"), jovString("sm"));
    jovXMLElement *plastic = size->getFirstChild("Plasticity");
    EXPECT_EQ(plastic->getFirstChild("Variable")->getAttributeValue("paramid"), jovString("var"));
    EXPECT_EQ(plastic->getFirstChild("Function")->getAttributeValue("paramid"), jovString("fn"));
    // The function is written last, after both of its parameters.
    EXPECT_EQ(childNames(plastic), (std::vector<jovString>{"Site", "Variable", "InitialMean_A", "PhenotypicVariance",
                                                           "Heritability", "Parameter1", "Parameter2", "Function"}));
    // The unresolved variable keeps its names.
    jovXMLElement *unresolved = size->getChildren("Plasticity")[1];
    // Since the site cannot be found, the text read has to be kept for writing. Otherwise saving a
    // set would drop a reference that may only be waiting for its site.
    EXPECT_EQ(unresolved->getFirstChild("Site")->getValue(), jovString("Nowhere"));
    EXPECT_EQ(unresolved->getFirstChild("Variable")->getValue(), jovString("Rain"));
    EXPECT_EQ(first->getFirstChild("CorrelationFilename")->getAttributeValue("paramid"),
              jovString("CorrelationFilename"));

    // The text written is itself valid input. Equal output from the second set shows that writing
    // is stable, and the two value checks show that the content was understood and not merely
    // copied.
    SalmonMetaParameter *again = give(first->toJovString().toCString());
    std::unique_ptr<jovXMLElement> second(again->makeXMLRepresentation());
    EXPECT_EQ(second->toJovString(), first->toJovString());
    EXPECT_EQ(again->getInitialMeanA(0, world.running.get()), 7.0f);
    // Size, Mass and the two plasticities again make 4, the one on the missing site included.
    EXPECT_EQ(again->getColumnCount(), 4);
}

TEST_F(SalmonParameterSet, ValuesOnIndividualsGoThroughTheDerivedNames)
{
    // Ghost is a valid trait of the set, but the fish have no traits with that name, so its index
    // is in range while its values have nowhere to go.
    SalmonMetaParameter *set = give(salmonSet(
        salmonTrait("Size", "10", "4", "0.25", salmonPlasticity("A", "Temp", "0", "1", "0.5", "Linear", "0", "0")) +
        salmonTrait("Ghost", "1", "1", "0.5")));
    Individual *one = make(1)[0];
    set->setPhenoTraitAValue(one, 0, 3.0f);
    set->setPhenoTraitRValue(one, 0, -1.0f);
    set->setPhenoTraitZValue(one, 0, 2.0f);
    set->setPlasticityTraitAValue(one, 0, 0, 0.5f);
    set->setPlasticityTraitRValue(one, 0, 0, 0.25f);
    // Reads by the literal trait name and not through the set, so a wrong name used alike by
    // setter and getter would show.
    EXPECT_EQ(one->getQuantTraitValue("Size_A"), 3.0f);
    EXPECT_EQ(one->getQuantTraitValue("Size_R"), -1.0f);
    EXPECT_EQ(one->getQuantTraitValue("Size_Z"), 2.0f);
    EXPECT_EQ(set->getPlasticityTraitAValue(one, 0, 0), 0.5f);
    EXPECT_EQ(set->getPlasticityTraitRValue(one, 0, 0), 0.25f);
    // A trait the fish does not carry, or an index out of range.
    EXPECT_EQ(set->getPhenoTraitAValue(one, 1), 1e37f);
    // Index 7 is out of range, index 1 is in range but unknown to the fish, and both give the same
    // mark.
    EXPECT_EQ(set->getPhenoTraitAValue(one, 7), 1e37f);
    // Has no check of its own: the call must simply return without touching anything out of
    // bounds.
    set->setPhenoTraitAValue(one, 7, 1.0f);
    // A renamed base name takes effect at once.
    static_cast<StringParameter *>(set->getParameter("Phenotypic trait base name_1"))->setString("Mass");
    // The same index that found nothing as Ghost now reaches Mass_A, so the trait name has to be
    // built from the base name at each call and must not be cached.
    set->setPhenoTraitAValue(one, 1, 9.0f);
    EXPECT_EQ(one->getQuantTraitValue("Mass_A"), 9.0f);
}

TEST_F(SalmonParameterSet, DrawsAdditiveAndResidualValuesWithTheirVariances)
{
    // Variance 4 with heritability 0.25 splits into an additive part of 0.25 * 4 = 1 and a
    // residual part of 4 - 1 = 3. The mean of 10 belongs to the additive value alone, so the
    // residuals centre on 0.
    SalmonMetaParameter *set = give(salmonSet(salmonTrait("Size", "10", "4", "0.25")));
    // With 1500 fish the standard error of the additive mean is sqrt(1 / 1500), about 0.026, and
    // that of its variance about 0.037. The tolerances below are a little over three standard
    // errors, so fewer fish would need wider ones.
    const std::vector<Individual *> fish = make(1500);
    // Without parents the means come from the set itself.
    set->salmonSelectMultivariateNormalValues(fish, nullptr, nullptr, 1.0f, nullptr);
    const Moments a = moments(traitValues(fish, "Size_A"));
    const Moments r = moments(traitValues(fish, "Size_R"));
    EXPECT_NEAR(a.mean, 10.0, 0.1);
    EXPECT_NEAR(a.variance, 1.0, 0.12);
    EXPECT_NEAR(r.mean, 0.0, 0.15);
    EXPECT_NEAR(r.variance, 3.0, 0.35);
    EXPECT_EQ(set->getCorrelationSource(), 'G');
    EXPECT_TRUE(salmonReports().empty());
}

TEST_F(SalmonParameterSet, UniformPhenotypicCorrelationWithoutGeneticCorrelationGoesToTheResiduals)
{
    // Heritability 0.5 halves both variances, giving residual variances of 2 and 0.5. The largest
    // covariance they allow is sqrt(2 * 0.5) = 1, which is exactly what this set asks for, so the
    // draw also has to cope with a residual matrix of determinant 0.
    SalmonMetaParameter *set =
        give(salmonSet(salmonTrait("Size", "0", "4", "0.5") + salmonTrait("Mass", "0", "1", "0.5"), "None", "0.5", "0"));
    const std::vector<Individual *> fish = make(1500);
    set->salmonSelectMultivariateNormalValues(fish, nullptr, nullptr, 1.0f, nullptr);
    // Sample covariance with n - 1 as divisor. The two value lists must follow the same order of
    // fish, since they are paired by index.
    const auto covariance = [&](const char *x, const char *y) {
        const std::vector<double> xs = traitValues(fish, x);
        const std::vector<double> ys = traitValues(fish, y);
        const double mx = moments(xs).mean;
        const double my = moments(ys).mean;
        double sum = 0.0;
        for (size_t i = 0; i < xs.size(); ++i)
            sum += (xs[i] - mx) * (ys[i] - my);
        return sum / double(xs.size() - 1);
    };
    // p = 0.5 * sqrt(4 * 1) = 1 lies wholly in E; G has no covariance.
    EXPECT_NEAR(covariance("Size_A", "Mass_A"), 0.0, 0.1);
    EXPECT_NEAR(covariance("Size_R", "Mass_R"), 1.0, 0.12);
    // These are the correlations as configured and not estimates from the fish, so an exact
    // comparison is right.
    EXPECT_EQ(set->getGeneticCorrelation(0, 1), 0.0);
    EXPECT_EQ(set->getPhenotypicCorrelation(0, 1), 0.5);
}

TEST_F(SalmonParameterSet, ParentsGiveTheMeanAndAVarianceFreeColumnIsTheMeanItself)
{
    // Heritability 0: no additive variance, so every offspring gets exactly
    // the parents' mean; heritability 1: no residual variance.
    SalmonMetaParameter *set =
        give(salmonSet(salmonTrait("Size", "10", "4", "0") + salmonTrait("Mass", "10", "4", "1")));
    // The parents' additive Size values 4 and 8 average 6, well away from the set's own mean of
    // 10, so a draw that ignored the parents would fail.
    std::vector<Individual *> parents = make(2);
    set->setPhenoTraitAValue(parents[0], 0, 4.0f);
    set->setPhenoTraitAValue(parents[1], 0, 8.0f);
    set->setPhenoTraitAValue(parents[0], 1, 1.0f);
    set->setPhenoTraitAValue(parents[1], 1, 1.0f);
    const std::vector<Individual *> young = make(20);
    set->salmonSelectMultivariateNormalValues(young, parents[0], parents[1], 0.5f, nullptr);
    for (Individual *one : young) {
        EXPECT_EQ(one->getQuantTraitValue("Size_A"), 6.0f);
        // Size has its whole variance of 4 in the residual, so a value of exactly 0 would mean
        // that nothing was drawn.
        EXPECT_NE(one->getQuantTraitValue("Size_R"), 0.0f);
        EXPECT_EQ(one->getQuantTraitValue("Mass_R"), 0.0f);
        // Mass_A is the parents' mean of 1 plus a random part, so no fixed value can be expected.
        // The check catches a NaN spreading from the zero-variance column beside it.
        EXPECT_TRUE(std::isfinite(one->getQuantTraitValue("Mass_A")));
    }
    EXPECT_TRUE(salmonReports().empty());
}

// In each failing case the fish must keep their trait values, and the set must report once however
// often it is asked to draw. A usable file at the end shows that the file route itself works.
TEST_F(SalmonParameterSet, AnUnusableCorrelationSetupSkipsTheDrawAndIsReportedOnce)
{
    // The folder and the files in it are deleted when this object goes out of scope at the end of
    // the test.
    QTemporaryDir folder;
    const QString wrongRows = folder.filePath("rows.xml");
    const QString good = folder.filePath("good.xml");
    const QString missing = folder.filePath("missing.xml");
    {
        // The inner block closes the file before a set reads it, so the text is fully written by
        // then. One row with one value is too small for the two traits used below.
        QFile file(wrongRows);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Correlations><Row><Val><A>0</A><P>0</P></Val></Row></Correlations>");
    }
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A symmetric two by two table with 1 on the diagonal. Off the diagonal, A holds the
        // genetic correlation 0.5 and P the phenotypic 0.25.
        file.write("<Correlations><Row><Val><A>1</A><P>1</P></Val><Val><A>0.5</A><P>0.25</P></Val></Row>"
                   "<Row><Val><A>0.5</A><P>0.25</P></Val><Val><A>1</A><P>1</P></Val></Row></Correlations>");
    }
    struct Case
    {
        std::string file;
        const char *corrA;
        const char *corrR;
    };
    // In the last case each additive variance is 0.5 * 4 = 2, so a genetic correlation of 3 asks
    // for a covariance of 6. The determinant 2 * 2 - 6 * 6 = -32 is negative, which no covariance
    // matrix can have.
    const std::vector<Case> cases = {
        {"", "0", "0"},
        {missing.toStdString(), "0", "0"},
        {wrongRows.toStdString(), "0", "0"},
        // Genetic correlation above 1 makes G not a covariance matrix.
        {"None", "0.5", "3"},
    };
    for (const Case &c : cases) {
        // The reports are shared between the cases, so they are emptied before each one to make
        // the count below belong to a single set.
        salmonReports().clear();
        SalmonMetaParameter *set = give(salmonSet(salmonTrait("Size", "10", "4", "0.5") +
                                                      salmonTrait("Mass", "10", "4", "0.5"),
                                                  c.file.c_str(), c.corrA, c.corrR));
        const std::vector<Individual *> fish = make(3);
        set->salmonSelectMultivariateNormalValues(fish, nullptr, nullptr, 1.0f, nullptr);
        // The second draw fails in the same way and must stay silent. As each case builds a new
        // set and expects a report again, the memory of having reported belongs to the set.
        set->salmonSelectMultivariateNormalValues(fish, nullptr, nullptr, 1.0f, nullptr);
        for (Individual *one : fish) {
            // The configured mean is 10, so a 0 shows that the draw left the trait untouched and
            // did not merely fall back to the mean.
            EXPECT_EQ(one->getQuantTraitValue("Size_A"), 0.0f) << c.file;
            EXPECT_EQ(one->getQuantTraitValue("Mass_R"), 0.0f) << c.file;
        }
        // Stops the test if the count is wrong, because the next line reads the first report.
        ASSERT_EQ(salmonReports().size(), 1u) << c.file;
        EXPECT_TRUE(salmonReports()[0].Contains("Fish"));
        // Clears the running site for the next case. The pointers in fish are invalid from here
        // on, so the species is fetched from the first fish before the deletion takes place.
        world.running->deleteAllIndividuals(fish[0]->getSpecies());
    }

    salmonReports().clear();
    // The file fits the variances: the genetic covariance is 0.5 * 2 = 1 and the phenotypic 0.25 *
    // 4 = 1, which leaves 0 for the residuals, so both matrices are valid.
    SalmonMetaParameter *set = give(salmonSet(salmonTrait("Size", "10", "4", "0.5") +
                                                  salmonTrait("Mass", "10", "4", "0.5"),
                                              good.toStdString().c_str()));
    const std::vector<Individual *> fish = make(3);
    set->salmonSelectMultivariateNormalValues(fish, nullptr, nullptr, 1.0f, nullptr);
    EXPECT_EQ(set->getCorrelationSource(), 'F');
    // The two values differ, so mixing up A and P would show, and the second check swaps the
    // indices to cover the other half of the table.
    EXPECT_EQ(set->getGeneticCorrelation(0, 1), 0.5);
    EXPECT_EQ(set->getPhenotypicCorrelation(1, 0), 0.25);
    EXPECT_NE(fish[0]->getQuantTraitValue("Size_A"), 0.0f);
    EXPECT_TRUE(salmonReports().empty());
}

} // namespace

} // namespace salmon_meta_parameter_test
