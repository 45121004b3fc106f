#pragma once
// The quantitative-genetics description of one salmon species: its phenotypic
// traits by base name, each with the initial mean of its additive value (one
// for the model or one per site), its phenotypic variance and heritability,
// and any number of plastic responses to a quantitative site trait. The set
// holds parameters only; each fish keeps its values in quantitative traits
// whose names the set derives from the base names:
//   B_A, B_R, B_Z                    additive, residual and realised value
//   B_<site>_<site trait>_SA / _SR   additive and residual response slope
// The set reads and writes those values on individuals and draws the values
// of new fish from a multivariate normal distribution around the parents' (or
// the initial) means.
//
// "SalmonTraitParameters":
//   "Trait"*  "Name", "InitialMean_A" or "InitialSiteMean_A",
//             "PhenotypicVariance", "Heritability",
//             "Plasticity"* ("Site", "Variable", "InitialMean_A" or
//             "InitialSiteMean_A", "PhenotypicVariance", "Heritability",
//             "Parameter1", "Parameter2", "Function")
//   "PhenotypicTraitCorrelation", "GenotypicTraitCorrelation",
//   "CorrelationType", "CorrelationFilename"
// Elements holding a value carry the parameter's id in "paramid".
//
// Problems found while a model runs (a correlation file that cannot be used,
// a covariance matrix that cannot be factored) skip the draw and are reported
// once through the report handler (standard error by default).

#include "model/param/ParameterOwnerImp.h"

#include "jovTools/spatial/jovXMLSaver.h"

#include <memory>
#include <vector>

namespace jovTools {
class jovMatrix;
class jovValue;
class jovXMLElement;
} // namespace jovTools

namespace ZylModel {

class FloatParameter;
class Individual;
class IndividualImp;
class SimulationSite;
class SiteNumberMapParameter;
class SiteTraitParameter;
class Species;
class SpeciesImp;
class SpeciesParameter;
class StringParameter;
class Trait;

// One plastic response of a phenotypic trait; the set owns the parameters.
struct PlasticityParams
{
    SiteTraitParameter *environmentalVariable = nullptr;
    FloatParameter *initialMeanA = nullptr;
    SiteNumberMapParameter *initialSiteMeanA = nullptr;
    FloatParameter *initialMeanR = nullptr;
    FloatParameter *phenotypicVariance = nullptr;
    FloatParameter *heritability = nullptr;
    StringParameter *function = nullptr;
    FloatParameter *parameter1 = nullptr;
    FloatParameter *parameter2 = nullptr;
    // The names read, written back while they name no site trait.
    jovTools::jovString siteName;
    jovTools::jovString variableName;
};

// One phenotypic trait; the set owns the parameters and the plasticities.
struct PhenotypicTraitParams
{
    StringParameter *baseName = nullptr;
    FloatParameter *initialMeanA = nullptr;
    SiteNumberMapParameter *initialSiteMeanA = nullptr;
    FloatParameter *initialMeanR = nullptr;
    FloatParameter *phenotypicVariance = nullptr;
    FloatParameter *heritability = nullptr;
    std::vector<PlasticityParams *> plasticities;
};

class SalmonMetaParameter : public ParameterOwnerImp, public jovTools::jovXMLSaver
{
public:
    using ReportHandler = void (*)(const jovTools::jovString &message);

    // Declares the set-wide parameters and reads the element. Problems of the
    // element (a required child missing) go to errors when given.
    SalmonMetaParameter(const jovTools::jovString &name, VisibleModel *model, jovTools::jovXMLElement *element,
                        SpeciesImp *species, std::vector<jovTools::jovString> *errors = nullptr);
    ~SalmonMetaParameter() override;

    // The set of the species, or null when it has none.
    static SalmonMetaParameter *of(Species *species);
    // Where run-time problems go; null restores standard error.
    static void setReportHandler(ReportHandler handler);

    // Reads the element (child order does not matter); always true.
    bool loadParamValuesFromXML(jovTools::jovXMLElement *element, SpeciesImp *species,
                                std::vector<jovTools::jovString> *errors = nullptr);
    // A new "SalmonTraitParameters" element, owned by the caller.
    jovTools::jovXMLElement *makeXMLRepresentation() override;
    // Gives the value the element's "paramid" when that is not empty.
    static void setParamID(jovTools::jovXMLElement *element, jovTools::jovValue *value);

    // ---- accessors by index ----
    int getNumPhenotypicTraits() const { return int(mTraits.size()); }
    jovTools::jovString getPhenotypicTraitBaseName(int i) const;
    // Without a site the model-wide mean; with one the site's entry (0 when
    // the map has none). 1e37 out of range.
    float getInitialMeanA(int i, SimulationSite *site = nullptr) const;
    float getPhenotypicVariance(int i) const;
    float getHeritability(int i) const;
    int getNumEnvInfluencers(int i) const;
    float getPlasticityInitialMeanA(int i, int j, SimulationSite *site = nullptr) const;
    float getPlasticityPhenotypicVariance(int i, int j) const;
    float getPlasticityHeritability(int i, int j) const;
    float getPlasticityParameter1(int i, int j) const;
    float getPlasticityParameter2(int i, int j) const;
    jovTools::jovString getPlasticityFunction(int i, int j) const;
    // The plasticity's site trait now, on that site's running site; 1e37
    // when anything is missing.
    float getEnvInfluencerValue(int i, int j) const;
    jovTools::jovString getPhenoTraitAName(int i) const;
    jovTools::jovString getPhenoTraitRName(int i) const;
    jovTools::jovString getPhenoTraitZName(int i) const;
    jovTools::jovString getPlasticityTraitName(int i, int j, const jovTools::jovString &suffix) const;

    int getColumnCount() const { return mColumnCount; }
    // 'U' not filled, 'G' from the uniform correlations, 'F' from the file.
    char getCorrelationSource() const { return mCorrelationSource; }
    double getGeneticCorrelation(int j, int k) const;
    double getPhenotypicCorrelation(int j, int k) const;
    const std::vector<PhenotypicTraitParams *> &getTraitParams() const { return mTraits; }

    // ---- values on individuals (1e37 read, nothing written, by an empty name) ----
    float getPhenoTraitAValue(Individual *individual, int i);
    float getPhenoTraitRValue(Individual *individual, int i);
    void setPhenoTraitAValue(Individual *individual, int i, float value);
    void setPhenoTraitRValue(Individual *individual, int i, float value);
    void setPhenoTraitZValue(Individual *individual, int i, float value);
    float getPlasticityTraitAValue(Individual *individual, int i, int j);
    float getPlasticityTraitRValue(Individual *individual, int i, int j);
    void setPlasticityTraitAValue(Individual *individual, int i, int j, float value);
    void setPlasticityTraitRValue(Individual *individual, int i, int j, float value);

    // Draws the A and R values of every individual listed: A around the mean
    // of the parents' A values (a missing parent gives the initial mean, per
    // site when a site is given), R around 0. scale multiplies the genetic
    // variances and the covariances. A draw that cannot be made (correlation
    // file unusable, covariance not factorable) changes no individual.
    void salmonSelectMultivariateNormalValues(const std::vector<Individual *> &individuals, Individual *parent1,
                                              Individual *parent2, float scale, SimulationSite *site);

private:
    struct PlasticityNames
    {
        ModelSite *site = nullptr;
        Trait *variable = nullptr;
        jovTools::jovString siteName;
        jovTools::jovString variableName;
        jovTools::jovString slopeA;
        jovTools::jovString slopeR;
    };
    struct TraitNames
    {
        jovTools::jovString base;
        jovTools::jovString a;
        jovTools::jovString r;
        jovTools::jovString z;
        std::vector<PlasticityNames> plasticities;
    };

    void initParameters();
    void initPhenotypicTraitParameters(PhenotypicTraitParams *record, int i);
    void initPlasticityParameters(PlasticityParams *record, int i, int j);
    void deleteTraitParams();
    // The cached names of trait i, brought up to date with its parameters;
    // null when i is out of range.
    const TraitNames *namesOf(int i);
    const PlasticityParams *plasticity(int i, int j) const;
    static IndividualImp *engineIndividual(Individual *individual);
    float readValue(Individual *individual, const jovTools::jovString &name);
    void writeValue(Individual *individual, const jovTools::jovString &name, float value);

    // Fills the correlation matrices; false when the draw must not go on.
    bool fillCorrelations();
    void report(bool &reported, const jovTools::jovString &message);

    SpeciesParameter *mSpecies = nullptr;
    FloatParameter *mCorrelationA = nullptr;
    FloatParameter *mCorrelationR = nullptr;
    StringParameter *mCorrelationType = nullptr;
    StringParameter *mCorrelationFilename = nullptr;
    std::vector<PhenotypicTraitParams *> mTraits;
    std::unique_ptr<jovTools::jovMatrix> mGeneticCorrelations;
    std::unique_ptr<jovTools::jovMatrix> mPhenotypicCorrelations;
    char mCorrelationSource = 'U';
    int mColumnCount = 0;
    SpeciesImp *mOwner = nullptr;

    std::vector<TraitNames> mNames;
    // Scratch of the draw, kept so a draw allocates nothing once warm.
    std::vector<double> mMean;
    std::vector<double> mVariance;
    std::vector<double> mG;
    std::vector<double> mE;
    std::vector<double> mLowerG;
    std::vector<double> mLowerE;
    std::vector<double> mDrawnA;
    std::vector<double> mDrawnR;
    std::unique_ptr<jovTools::jovMatrix> mDeviates;

    bool mReportedFile = false;
    bool mReportedFactor = false;
    jovTools::jovString mReportedFileName;
};

} // namespace ZylModel
