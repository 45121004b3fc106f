/*
 * Holds the inherited traits of a salmon species and draws their values for groups of individuals
 * from two multivariate normal distributions, one genetic (A) and one residual (R). Loading XML
 * builds a record per trait with its plasticities nested inside. The draw lays these out as
 * columns, each trait followed by its plasticities, and its means, covariances and results share
 * that order. The results reach the individuals under trait names cached by namesOf. Scratch
 * vectors, matrices, names and report flags are members, so a draw changes the object and two
 * draws on one set must not overlap.
 */
#include "model/pack/salmon/SalmonMetaParameter.h"

#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/VisibleModel.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/calc/jovMatrix.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>

namespace ZylModel {

using jovTools::jovMatrix;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Stands for "no value". Accessors return it for a bad index or an unresolved variable, and it is
// the default of the single initial means, by which the writer tells that a site map holds the
// mean instead.
constexpr float kSmpNoValue = 1e37f;

void printSalmonReport(const jovString &message)
{
    std::fprintf(stderr, "MODEL WARNING: %s\n", message.toCString());
}

// Returns a reference to the one handler that all sets share, so setReportHandler can assign
// through it. Being local to the function, it is initialised at first use.
SalmonMetaParameter::ReportHandler &salmonReportHandler()
{
    static SalmonMetaParameter::ReportHandler handler = &printSalmonReport;
    return handler;
}

jovString smpIndexSuffix(int i)
{
    return "_" + jovString::stringFromInt(i);
}

// Joins trait and plasticity index: trait 2, plasticity 1 gives "_2_1". This keeps parameter names
// unique, since "Heritability_2" belongs to the trait and "Heritability_2_1" to its plasticity.
jovString smpIndexSuffix(int i, int j)
{
    return smpIndexSuffix(i) + smpIndexSuffix(j);
}

// A child holding a value: the text and the parameter's id in "paramid".
jovXMLElement *smpValueElement(const char *name, const jovString &text, jovTools::jovValue *parameter)
{
    auto *element = new jovXMLElement(name, text);
    // Without a parameter the id is empty, which setParamID ignores on reading.
    element->setAttributeValue("paramid", parameter ? parameter->getId() : jovString());
    return element;
}

// The semi-definite Cholesky factor of the n x n matrix a (row-major) into
// lower (row-major): a zero pivot whose column below is zero too is a
// variable without variance and gets a zero column; a negative pivot, or a
// zero one with something below it, is a matrix that is not a covariance
// matrix, and the answer is false.
bool smpCholesky(const std::vector<double> &a, std::vector<double> &lower, int n)
{
    // Starts from all zeros, so the upper triangle and the column of a variable without variance
    // need no writing later.
    lower.assign(size_t(n) * size_t(n), 0.0);
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = a[size_t(i) * n + i];
        // NaN would fail both pivot comparisons below and pass for a zero variance, so values that
        // are not finite are refused here.
        if (!std::isfinite(d))
            return false;
        largest = std::max(largest, std::fabs(d));
    }
    // Rounding can leave a pivot slightly off zero, so "zero" is judged against the largest
    // diagonal entry: with 4 as the largest, anything within 4e-9 counts. An all-zero diagonal
    // uses 1 as its base.
    const double tolerance = (largest > 0.0 ? largest : 1.0) * 1e-9;
    for (int j = 0; j < n; ++j) {
        // The pivot is the variance of variable j that the earlier columns do not explain. For the
        // rows (4, 2) and (2, 3) the first root is 2, the entry below it 2 / 2 = 1, and the second
        // pivot 3 - 1 = 2.
        double pivot = a[size_t(j) * n + j];
        for (int k = 0; k < j; ++k)
            pivot -= lower[size_t(j) * n + k] * lower[size_t(j) * n + k];
        if (pivot > tolerance) {
            const double root = std::sqrt(pivot);
            lower[size_t(j) * n + j] = root;
            for (int i = j + 1; i < n; ++i) {
                double sum = a[size_t(i) * n + j];
                for (int k = 0; k < j; ++k)
                    sum -= lower[size_t(i) * n + k] * lower[size_t(j) * n + k];
                lower[size_t(i) * n + j] = sum / root;
                if (!std::isfinite(lower[size_t(i) * n + j]))
                    return false;
            }
            continue;
        }
        // Correlations that cannot hold together end here. Two unit variances with a covariance of
        // 1.2 give a second pivot of 1 - 1.44 = -0.44.
        if (pivot < -tolerance)
            return false;
        // With no variance left, variable j cannot covary with later ones either. The column is
        // already zero, so the loop only verifies that nothing remains below the pivot.
        for (int i = j + 1; i < n; ++i) {
            double sum = a[size_t(i) * n + j];
            for (int k = 0; k < j; ++k)
                sum -= lower[size_t(i) * n + k] * lower[size_t(j) * n + k];
            if (std::fabs(sum) > tolerance)
                return false;
        }
    }
    return true;
}

} // namespace

// ---- construction ----

SalmonMetaParameter::SalmonMetaParameter(const jovString &name, VisibleModel *model, jovXMLElement *element,
                                         SpeciesImp *species, std::vector<jovString> *errors)
    : ParameterOwnerImp(name, model)
{
    // The parameters must exist before loading, because the loader writes straight into them.
    initParameters();
    loadParamValuesFromXML(element, species, errors);
}

SalmonMetaParameter::~SalmonMetaParameter()
{
    // The model forgets the set and the ids of its parameters first.
    unregsiterFromModel();
    // Trait records and set-wide parameters are owned through raw pointers and deleted by hand.
    // The matrices sit in smart pointers and go by themselves.
    deleteTraitParams();
    delete mSpecies;
    delete mCorrelationA;
    delete mCorrelationR;
    delete mCorrelationType;
    delete mCorrelationFilename;
}

SalmonMetaParameter *SalmonMetaParameter::of(Species *species)
{
    // An exact type match allows a plain static_cast; dynamic_cast is the fallback for derived
    // classes and turns a null species into null. The parameter set is looked up the same way
    // below, so the answer is null for a species with no set or with another kind of set.
    SpeciesImp *imp = species && typeid(*species) == typeid(SpeciesImp) ? static_cast<SpeciesImp *>(species)
                                                                        : dynamic_cast<SpeciesImp *>(species);
    ParameterOwnerImp *owner = imp ? imp->getSMP() : nullptr;
    if (!owner)
        return nullptr;
    if (typeid(*owner) == typeid(SalmonMetaParameter))
        return static_cast<SalmonMetaParameter *>(owner);
    return dynamic_cast<SalmonMetaParameter *>(owner);
}

void SalmonMetaParameter::setReportHandler(ReportHandler handler)
{
    // A null handler restores the default, so report() can call the handler without testing it.
    salmonReportHandler() = handler ? handler : &printSalmonReport;
}

void SalmonMetaParameter::initParameters()
{
    mSpecies = addSpeciesParameter("Species");
    mCorrelationA = addFloatParameter("Correlation traits A", false, 0.0f, 0.0f, 0.0f);
    mCorrelationR = addFloatParameter("Correlation traits R", false, 0.0f, 0.0f, 0.0f);
    mCorrelationType = addStringParameter("Correlation type", jovString());
    mCorrelationFilename = addStringParameter("Correlation filename", jovString());
    // Tells where the correlation matrices come from: 'U' not filled yet, 'G' one uniform value
    // for each matrix, 'F' read from a file. fillCorrelations uses it to decide whether the file
    // still has to be read.
    mCorrelationSource = 'U';
    mCorrelationFilename->setId("CorrelationFilename");
    mCorrelationType->setId("CorrelationType");
    // Empty matrices keep these pointers valid until the loader knows the number of columns.
    mGeneticCorrelations.reset(new jovMatrix(0, 0));
    mPhenotypicCorrelations.reset(new jovMatrix(0, 0));
    mDeviates.reset(new jovMatrix(0, 1));
}

void SalmonMetaParameter::initPhenotypicTraitParameters(PhenotypicTraitParams *record, int i)
{
    const jovString suffix = smpIndexSuffix(i);
    record->baseName = addStringParameter("Phenotypic trait base name" + suffix, jovString());
    // The default marks the single mean as not given. It changes only when the XML holds
    // "InitialMean_A", and the writer relies on that.
    record->initialMeanA = addFloatParameter("Initial mean A" + suffix, false, 0.0f, 0.0f, kSmpNoValue);
    record->initialSiteMeanA = addSiteNumberMapParameter("Initial site mean A" + suffix, false, 0.0f, 0.0f, false, 0.0f);
    record->initialMeanR = addFloatParameter("Initial mean R" + suffix, false, 0.0f, 0.0f, 0.0f);
    record->phenotypicVariance = addFloatParameter("Phenotypic variance" + suffix, true, 0.0f, kSmpNoValue, 1.0f);
    record->heritability = addFloatParameter("Heritability" + suffix, true, 0.0f, 1.0f, 0.5f);
}

void SalmonMetaParameter::initPlasticityParameters(PlasticityParams *record, int i, int j)
{
    // Static because its address is handed to the parameters, so the list has to stay valid beyond
    // this call.
    static const std::vector<jovString> functions = {"Linear", "Truncated_Linear"};
    const jovString suffix = smpIndexSuffix(i, j);
    record->environmentalVariable = addSiteTraitParameter("Environmental variable" + suffix);
    record->initialMeanA = addFloatParameter("Initial mean A" + suffix, false, 0.0f, 0.0f, kSmpNoValue);
    record->initialSiteMeanA = addSiteNumberMapParameter("Initial site mean A" + suffix, false, 0.0f, 0.0f, false, 0.0f);
    record->initialMeanR = addFloatParameter("Initial mean R" + suffix, false, 0.0f, 0.0f, 0.0f);
    record->phenotypicVariance = addFloatParameter("Phenotypic variance" + suffix, true, 0.0f, kSmpNoValue, 1.0f);
    record->heritability = addFloatParameter("Heritability" + suffix, true, 0.0f, 1.0f, 0.5f);
    record->function = addStringParameter("Function" + suffix, true, &functions, "Linear");
    record->parameter1 = addFloatParameter("Parameter1" + suffix, false, 0.0f, 0.0f, 0.0f);
    record->parameter2 = addFloatParameter("Parameter2" + suffix, false, 0.0f, 0.0f, 0.0f);
}

// Frees the plasticities of a trait before the trait record that lists them. The final clear
// matters because both the loader and the destructor come through here: without it a later call
// would delete the same records again.
void SalmonMetaParameter::deleteTraitParams()
{
    for (PhenotypicTraitParams *trait : mTraits) {
        for (PlasticityParams *p : trait->plasticities) {
            delete p->environmentalVariable;
            delete p->initialMeanA;
            delete p->initialSiteMeanA;
            delete p->initialMeanR;
            delete p->phenotypicVariance;
            delete p->heritability;
            delete p->function;
            delete p->parameter1;
            delete p->parameter2;
            delete p;
        }
        delete trait->baseName;
        delete trait->initialMeanA;
        delete trait->initialSiteMeanA;
        delete trait->initialMeanR;
        delete trait->phenotypicVariance;
        delete trait->heritability;
        delete trait;
    }
    mTraits.clear();
}

void SalmonMetaParameter::setParamID(jovXMLElement *element, jovTools::jovValue *value)
{
    if (!element || !value)
        return;
    // An element without an id leaves the parameter with the id it already has.
    const jovString id = element->getAttributeValue("paramid");
    if (!id.IsEmpty())
        value->setId(id);
}

// ---- reader ----

namespace {

// Reads child elements into parameters and notes each absent one in the error list instead of
// stopping, so one load can report several gaps. A parameter whose child is absent keeps its
// default. The pointers are borrowed, and the error list may be null.
struct SmpElementReader
{
    SpeciesImp *species;
    std::vector<jovString> *errors;

    void missing(const jovString &where, const char *child) const
    {
        if (!errors)
            return;
        const jovString speciesName = species ? species->getName() : jovString();
        errors->push_back("SalmonTraitParameters of species " + speciesName + ": " + where + " has no \"" + child +
                          "\"");
    }

    void readFloat(jovXMLElement *parent, const char *child, FloatParameter *parameter, const jovString &where) const
    {
        jovXMLElement *element = parent->getFirstChild(child);
        if (!element) {
            missing(where, child);
            return;
        }
        const float value = float(element->getFloatValue(false));
        parameter->setFloat(value);
        // The value read also becomes the default, replacing the one given when the parameter was
        // created.
        parameter->setDefault(value);
        SalmonMetaParameter::setParamID(element, parameter);
    }

    void readString(jovXMLElement *parent, const char *child, StringParameter *parameter, const jovString &where) const
    {
        jovXMLElement *element = parent->getFirstChild(child);
        if (!element) {
            missing(where, child);
            return;
        }
        const jovString value = element->getValue(false);
        // The default follows only when setString accepts the text; the id is taken over either
        // way.
        if (parameter->setString(value))
            parameter->setDefault(value);
        SalmonMetaParameter::setParamID(element, parameter);
    }

    // Takes the mean in one of two forms. A single "InitialMean_A" wins, and "InitialSiteMean_A"
    // is looked at only without it. In the second case the single mean keeps 1e37, the mark by
    // which makeXMLRepresentation picks the form to write back. With neither child, the missing
    // one is reported as "InitialMean_A".
    void readMean(jovXMLElement *parent, FloatParameter *mean, SiteNumberMapParameter *siteMean, VisibleModel *model,
                  const jovString &where) const
    {
        if (parent->getFirstChild("InitialMean_A")) {
            readFloat(parent, "InitialMean_A", mean, where);
            return;
        }
        jovXMLElement *element = parent->getFirstChild("InitialSiteMean_A");
        if (!element) {
            missing(where, "InitialMean_A");
            return;
        }
        siteMean->setValueFromXML(element, model);
        SalmonMetaParameter::setParamID(element, siteMean);
    }
};

} // namespace

// Replaces the whole content of the set, so it can be called again on a set in use. Old records
// and cached names go first, the new ones are built in document order, and the matrices are sized
// last, when the column count is final. A null element leaves a set without traits. Gaps in the
// XML are only noted in errors; the result is true either way.
bool SalmonMetaParameter::loadParamValuesFromXML(jovXMLElement *element, SpeciesImp *species,
                                                 std::vector<jovString> *errors)
{
    mOwner = species;
    mSpecies->setObject(species);
    mColumnCount = 0;
    deleteTraitParams();
    mNames.clear();
    SmpElementReader reader{species, errors};
    VisibleModel *model = getModel();
    if (element) {
        int i = 0;
        for (jovXMLElement *traitElement : element->getChildren("Trait")) {
            auto *trait = new PhenotypicTraitParams;
            initPhenotypicTraitParameters(trait, i);
            const jovString where = "Trait " + jovString::stringFromInt(i);
            reader.readString(traitElement, "Name", trait->baseName, where);
            reader.readMean(traitElement, trait->initialMeanA, trait->initialSiteMeanA, model, where);
            reader.readFloat(traitElement, "PhenotypicVariance", trait->phenotypicVariance, where);
            reader.readFloat(traitElement, "Heritability", trait->heritability, where);
            // Each trait and each plasticity takes one column. A first trait with two plasticities
            // fills columns 0 to 2, a second trait without any takes column 3, and the count ends
            // at 4.
            ++mColumnCount;
            int j = 0;
            for (jovXMLElement *plasticElement : traitElement->getChildren("Plasticity")) {
                auto *plastic = new PlasticityParams;
                initPlasticityParameters(plastic, i, j);
                const jovString plasticWhere = where + " Plasticity " + jovString::stringFromInt(j);
                jovXMLElement *siteElement = plasticElement->getFirstChild("Site");
                jovXMLElement *variableElement = plasticElement->getFirstChild("Variable");
                if (!siteElement)
                    reader.missing(plasticWhere, "Site");
                if (!variableElement)
                    reader.missing(plasticWhere, "Variable");
                const jovString siteName = siteElement ? siteElement->getValue(false) : jovString();
                const jovString variableName = variableElement ? variableElement->getValue(false) : jovString();
                ModelSite *site = model ? model->getModelSite(siteName) : nullptr;
                Trait *variable = site ? site->getTrait(variableName) : nullptr;
                // The names are kept even when they resolve, so that the writer has something to
                // fall back on.
                plastic->siteName = siteName;
                plastic->variableName = variableName;
                // Both site and trait must be found for the pair to be set. Otherwise the names go
                // into the parameter as temporary strings, and until it has a pair the plasticity
                // has no slope names, so its values are neither read nor stored on individuals.
                if (site && variable) {
                    SiteTrait pair;
                    pair.site = site;
                    pair.trait = variable;
                    plastic->environmentalVariable->setPair(pair);
                    plastic->environmentalVariable->setDefault(pair);
                } else {
                    plastic->environmentalVariable->setTempValueStrings(siteName, variableName);
                    plastic->environmentalVariable->setDefaultTempValueStrings(siteName, variableName);
                }
                setParamID(variableElement, plastic->environmentalVariable);
                reader.readMean(plasticElement, plastic->initialMeanA, plastic->initialSiteMeanA, model, plasticWhere);
                reader.readFloat(plasticElement, "PhenotypicVariance", plastic->phenotypicVariance, plasticWhere);
                reader.readFloat(plasticElement, "Heritability", plastic->heritability, plasticWhere);
                reader.readString(plasticElement, "Function", plastic->function, plasticWhere);
                reader.readFloat(plasticElement, "Parameter1", plastic->parameter1, plasticWhere);
                reader.readFloat(plasticElement, "Parameter2", plastic->parameter2, plasticWhere);
                trait->plasticities.push_back(plastic);
                ++mColumnCount;
                ++j;
            }
            mTraits.push_back(trait);
            ++i;
        }
        const jovString top = "the set";
        // The names cross over here: mCorrelationA holds the phenotypic correlation and
        // mCorrelationR the genotypic one. fillCorrelations depends on the same pairing.
        reader.readFloat(element, "PhenotypicTraitCorrelation", mCorrelationA, top);
        reader.readFloat(element, "GenotypicTraitCorrelation", mCorrelationR, top);
        // The ids of these two stay the ones given at construction.
        if (jovXMLElement *type = element->getFirstChild("CorrelationType")) {
            mCorrelationType->setString(type->getValue(false));
            mCorrelationType->setDefault(type->getValue(false));
        } else {
            reader.missing(top, "CorrelationType");
        }
        if (jovXMLElement *file = element->getFirstChild("CorrelationFilename")) {
            mCorrelationFilename->setString(file->getValue(false));
            mCorrelationFilename->setDefault(file->getValue(false));
        } else {
            reader.missing(top, "CorrelationFilename");
        }
    }
    mNames.resize(mTraits.size());
    // A correlation file read earlier may not fit the new columns, so the source goes back to 'U'
    // and the next draw fills the matrices again.
    mCorrelationSource = 'U';
    mGeneticCorrelations.reset(new jovMatrix(mColumnCount, mColumnCount));
    mPhenotypicCorrelations.reset(new jovMatrix(mColumnCount, mColumnCount));
    // Both flags are lowered so that the new content can report its own problems.
    mReportedFile = false;
    mReportedFactor = false;
    return true;
}

// ---- writer ----

jovXMLElement *SalmonMetaParameter::makeXMLRepresentation()
{
    // Builds a new tree with the element names the loader looks for. The loader finds value
    // elements by name, so their order within a trait is free, but the order of the traits and
    // plasticities themselves sets their indexes and columns on the next load.
    auto *root = new jovXMLElement("SalmonTraitParameters");
    auto writeMean = [](jovXMLElement *parent, float mean, FloatParameter *meanParameter,
                        SiteNumberMapParameter *siteMean) {
        // The exact comparison works because an unset mean still holds this very constant. A set
        // mean is written as a single value, otherwise the site map is written.
        if (mean != kSmpNoValue) {
            parent->addElement(smpValueElement("InitialMean_A", jovString::stringFromFloat(mean), meanParameter));
            return;
        }
        auto *element = new jovXMLElement("InitialSiteMean_A");
        element->setAttributeValue("paramid", siteMean->getId());
        siteMean->addXMLElements(element);
        parent->addElement(element);
    };
    for (int i = 0; i < int(mTraits.size()); ++i) {
        PhenotypicTraitParams *trait = mTraits[size_t(i)];
        auto *traitElement = new jovXMLElement("Trait");
        traitElement->addElement(smpValueElement("Name", trait->baseName->getString(), trait->baseName));
        writeMean(traitElement, trait->initialMeanA->getFloat(), trait->initialMeanA, trait->initialSiteMeanA);
        traitElement->addElement(smpValueElement("PhenotypicVariance",
                                              jovString::stringFromFloat(trait->phenotypicVariance->getFloat()),
                                              trait->phenotypicVariance));
        traitElement->addElement(smpValueElement(
            "Heritability", jovString::stringFromFloat(trait->heritability->getFloat()), trait->heritability));
        for (PlasticityParams *plastic : trait->plasticities) {
            auto *plasticElement = new jovXMLElement("Plasticity");
            SiteTraitParameter *variable = plastic->environmentalVariable;
            // A variable not resolved yet keeps the names it was read with.
            jovString siteName = plastic->siteName;
            jovString traitName = plastic->variableName;
            // A resolved pair comes first, so a site or trait renamed since loading is written
            // under its current name. Temporary strings come next, and the names from the XML
            // last.
            if (variable->getSite() && variable->getTrait()) {
                siteName = variable->getSite()->getName();
                traitName = variable->getTrait()->getName();
            } else if (!variable->getTempSiteValueString().IsEmpty()) {
                siteName = variable->getTempSiteValueString();
                traitName = variable->getTempTraitValueString();
            }
            plasticElement->addElement(new jovXMLElement("Site", siteName));
            plasticElement->addElement(smpValueElement("Variable", traitName, variable));
            writeMean(plasticElement, plastic->initialMeanA->getFloat(), plastic->initialMeanA,
                      plastic->initialSiteMeanA);
            plasticElement->addElement(smpValueElement("PhenotypicVariance",
                                                    jovString::stringFromFloat(plastic->phenotypicVariance->getFloat()),
                                                    plastic->phenotypicVariance));
            plasticElement->addElement(smpValueElement(
                "Heritability", jovString::stringFromFloat(plastic->heritability->getFloat()), plastic->heritability));
            plasticElement->addElement(smpValueElement(
                "Parameter1", jovString::stringFromFloat(plastic->parameter1->getFloat()), plastic->parameter1));
            plasticElement->addElement(smpValueElement(
                "Parameter2", jovString::stringFromFloat(plastic->parameter2->getFloat()), plastic->parameter2));
            plasticElement->addElement(smpValueElement("Function", plastic->function->getString(), plastic->function));
            traitElement->addElement(plasticElement);
        }
        root->addElement(traitElement);
    }
    root->addElement(smpValueElement("PhenotypicTraitCorrelation", jovString::stringFromFloat(mCorrelationA->getFloat()),
                                  mCorrelationA));
    root->addElement(smpValueElement("GenotypicTraitCorrelation", jovString::stringFromFloat(mCorrelationR->getFloat()),
                                  mCorrelationR));
    root->addElement(smpValueElement("CorrelationType", mCorrelationType->getString(), mCorrelationType));
    root->addElement(smpValueElement("CorrelationFilename", mCorrelationFilename->getString(), mCorrelationFilename));
    return root;
}

// ---- accessors ----

jovString SalmonMetaParameter::getPhenotypicTraitBaseName(int i) const
{
    // The empty string for a bad index doubles as "no such trait" for the name builders and for
    // plasticity().
    if (i < 0 || i >= int(mTraits.size()))
        return jovString();
    return mTraits[size_t(i)]->baseName->getString();
}

namespace {

// A null site selects the single mean, a running site the entry of its model site in the map. The
// caller must choose the side that was loaded: a set with only site means still has 1e37 as its
// single mean.
float smpMean(FloatParameter *mean, SiteNumberMapParameter *siteMean, SimulationSite *site)
{
    if (!site)
        return mean->getFloat();
    return siteMean->getNumber(site->getModelSite(), 0.0f);
}

} // namespace

float SalmonMetaParameter::getInitialMeanA(int i, SimulationSite *site) const
{
    if (i < 0 || i >= int(mTraits.size()))
        return kSmpNoValue;
    return smpMean(mTraits[size_t(i)]->initialMeanA, mTraits[size_t(i)]->initialSiteMeanA, site);
}

float SalmonMetaParameter::getPhenotypicVariance(int i) const
{
    if (i < 0 || i >= int(mTraits.size()))
        return kSmpNoValue;
    return mTraits[size_t(i)]->phenotypicVariance->getFloat();
}

float SalmonMetaParameter::getHeritability(int i) const
{
    if (i < 0 || i >= int(mTraits.size()))
        return kSmpNoValue;
    return mTraits[size_t(i)]->heritability->getFloat();
}

// Counts the records even when the trait has no base name, although plasticity() then returns null
// for each of them.
int SalmonMetaParameter::getNumEnvInfluencers(int i) const
{
    if (i < 0 || i >= int(mTraits.size()))
        return 0;
    return int(mTraits[size_t(i)]->plasticities.size());
}

const PlasticityParams *SalmonMetaParameter::plasticity(int i, int j) const
{
    // A trait without a base name has no plasticities for these accessors.
    if (getPhenotypicTraitBaseName(i).IsEmpty())
        return nullptr;
    // The name test above also guards this access, since an index outside the list gives an empty
    // name.
    const std::vector<PlasticityParams *> &list = mTraits[size_t(i)]->plasticities;
    if (j < 0 || j >= int(list.size()))
        return nullptr;
    return list[size_t(j)];
}

float SalmonMetaParameter::getPlasticityInitialMeanA(int i, int j, SimulationSite *site) const
{
    const PlasticityParams *p = plasticity(i, j);
    return p ? smpMean(p->initialMeanA, p->initialSiteMeanA, site) : kSmpNoValue;
}

float SalmonMetaParameter::getPlasticityPhenotypicVariance(int i, int j) const
{
    const PlasticityParams *p = plasticity(i, j);
    return p ? p->phenotypicVariance->getFloat() : kSmpNoValue;
}

float SalmonMetaParameter::getPlasticityHeritability(int i, int j) const
{
    const PlasticityParams *p = plasticity(i, j);
    return p ? p->heritability->getFloat() : kSmpNoValue;
}

float SalmonMetaParameter::getPlasticityParameter1(int i, int j) const
{
    const PlasticityParams *p = plasticity(i, j);
    return p ? p->parameter1->getFloat() : kSmpNoValue;
}

float SalmonMetaParameter::getPlasticityParameter2(int i, int j) const
{
    const PlasticityParams *p = plasticity(i, j);
    return p ? p->parameter2->getFloat() : kSmpNoValue;
}

jovString SalmonMetaParameter::getPlasticityFunction(int i, int j) const
{
    const PlasticityParams *p = plasticity(i, j);
    return p ? p->function->getString() : jovString();
}

// Gives the present value of the environmental variable at the site named by the plasticity
// itself, which need not be where an individual is. The result is 1e37 while the variable is
// unresolved or its site is not running.
float SalmonMetaParameter::getEnvInfluencerValue(int i, int j) const
{
    const PlasticityParams *p = plasticity(i, j);
    if (!p)
        return kSmpNoValue;
    ModelSite *site = p->environmentalVariable->getSite();
    Trait *trait = p->environmentalVariable->getTrait();
    SimulationSite *running = site ? site->getSimulationSite() : nullptr;
    if (!running || !trait)
        return kSmpNoValue;
    return running->getQuantTraitValue(trait);
}

jovString SalmonMetaParameter::getPhenoTraitAName(int i) const
{
    const jovString base = getPhenotypicTraitBaseName(i);
    return base.IsEmpty() ? base : base + "_A";
}

jovString SalmonMetaParameter::getPhenoTraitRName(int i) const
{
    const jovString base = getPhenotypicTraitBaseName(i);
    return base.IsEmpty() ? base : base + "_R";
}

jovString SalmonMetaParameter::getPhenoTraitZName(int i) const
{
    const jovString base = getPhenotypicTraitBaseName(i);
    return base.IsEmpty() ? base : base + "_Z";
}

jovString SalmonMetaParameter::getPlasticityTraitName(int i, int j, const jovString &suffix) const
{
    const PlasticityParams *p = plasticity(i, j);
    if (!p)
        return jovString();
    ModelSite *site = p->environmentalVariable->getSite();
    Trait *trait = p->environmentalVariable->getTrait();
    if (!site || !trait)
        return jovString();
    // Base "Size", site "River", variable "Temp" and suffix "A" give "Size_River_Temp_SA". namesOf
    // builds the same pattern for its cache, so the two must change together.
    return getPhenotypicTraitBaseName(i) + "_" + site->getName() + "_" + trait->getName() + "_S" + suffix;
}

double SalmonMetaParameter::getGeneticCorrelation(int j, int k) const
{
    // Ask with j less than k: the uniform fill writes only the cells above the diagonal.
    return mGeneticCorrelations->get(j, k);
}

double SalmonMetaParameter::getPhenotypicCorrelation(int j, int k) const
{
    return mPhenotypicCorrelations->get(j, k);
}

// ---- values on individuals ----

const SalmonMetaParameter::TraitNames *SalmonMetaParameter::namesOf(int i)
{
    // Returns the cached trait names of trait i, bringing them up to date first, so that reading
    // and writing many individuals does not join the strings each time. The pointer leads into
    // mNames and must not be kept across a reload.
    if (i < 0 || i >= int(mTraits.size()))
        return nullptr;
    if (mNames.size() != mTraits.size())
        mNames.resize(mTraits.size());
    PhenotypicTraitParams *trait = mTraits[size_t(i)];
    TraitNames &names = mNames[size_t(i)];
    const jovString &base = trait->baseName->getString();
    bool rebuilt = false;
    if (names.plasticities.size() != trait->plasticities.size() || names.base != base ||
        names.a.IsEmpty() != base.IsEmpty()) {
        names.base = base;
        names.a = base.IsEmpty() ? jovString() : base + "_A";
        names.r = base.IsEmpty() ? jovString() : base + "_R";
        names.z = base.IsEmpty() ? jovString() : base + "_Z";
        names.plasticities.assign(trait->plasticities.size(), PlasticityNames());
        // The slope names contain the base name, so a changed base forces each of them to be built
        // anew, even where site and variable are the same as before.
        rebuilt = true;
    }
    for (size_t j = 0; j < trait->plasticities.size(); ++j) {
        PlasticityNames &p = names.plasticities[j];
        SiteTraitParameter *variable = trait->plasticities[j]->environmentalVariable;
        ModelSite *site = variable->getSite();
        Trait *siteTrait = variable->getTrait();
        const jovString siteName = site ? site->getName() : jovString();
        const jovString variableName = siteTrait ? siteTrait->getName() : jovString();
        // Names are compared as well as pointers, because renaming a site or trait leaves its
        // pointer unchanged but makes the cached slope names stale.
        if (!rebuilt && p.site == site && p.variable == siteTrait && p.siteName == siteName &&
            p.variableName == variableName)
            continue;
        p.site = site;
        p.variable = siteTrait;
        p.siteName = siteName;
        p.variableName = variableName;
        // Empty slope names mark an unresolved plasticity: readValue answers them with 1e37 and
        // writeValue ignores them.
        if (base.IsEmpty() || !site || !siteTrait) {
            p.slopeA = jovString();
            p.slopeR = jovString();
        } else {
            const jovString stem = base + "_" + siteName + "_" + variableName + "_S";
            p.slopeA = stem + "A";
            p.slopeR = stem + "R";
        }
    }
    return &names;
}

IndividualImp *SalmonMetaParameter::engineIndividual(Individual *individual)
{
    // Tries the exact type first, as in of(). A null individual falls through to dynamic_cast,
    // which gives null.
    if (individual && typeid(*individual) == typeid(IndividualImp))
        return static_cast<IndividualImp *>(individual);
    return dynamic_cast<IndividualImp *>(individual);
}

float SalmonMetaParameter::readValue(Individual *individual, const jovString &name)
{
    if (!individual || name.IsEmpty())
        return kSmpNoValue;
    return individual->getQuantTraitValue(name);
}

void SalmonMetaParameter::writeValue(Individual *individual, const jovString &name, float value)
{
    // Dropped without a message when the name is empty or the individual is not an IndividualImp.
    // The draw relies on this for unnamed traits and unresolved plasticities.
    if (name.IsEmpty())
        return;
    if (IndividualImp *imp = engineIndividual(individual))
        imp->setQuantTraitValue(name, value);
}

// These accessors are not const because namesOf may refresh the cache on the way.
float SalmonMetaParameter::getPhenoTraitAValue(Individual *individual, int i)
{
    const TraitNames *names = namesOf(i);
    return names ? readValue(individual, names->a) : kSmpNoValue;
}

float SalmonMetaParameter::getPhenoTraitRValue(Individual *individual, int i)
{
    const TraitNames *names = namesOf(i);
    return names ? readValue(individual, names->r) : kSmpNoValue;
}

void SalmonMetaParameter::setPhenoTraitAValue(Individual *individual, int i, float value)
{
    if (const TraitNames *names = namesOf(i))
        writeValue(individual, names->a, value);
}

void SalmonMetaParameter::setPhenoTraitRValue(Individual *individual, int i, float value)
{
    if (const TraitNames *names = namesOf(i))
        writeValue(individual, names->r, value);
}

// The draw stores only the A and R values; it does not come through here.
void SalmonMetaParameter::setPhenoTraitZValue(Individual *individual, int i, float value)
{
    if (const TraitNames *names = namesOf(i))
        writeValue(individual, names->z, value);
}

float SalmonMetaParameter::getPlasticityTraitAValue(Individual *individual, int i, int j)
{
    const TraitNames *names = namesOf(i);
    // The cached list has one entry per plasticity after namesOf, so its size is the right bound
    // for j.
    if (!names || j < 0 || j >= int(names->plasticities.size()))
        return kSmpNoValue;
    return readValue(individual, names->plasticities[size_t(j)].slopeA);
}

float SalmonMetaParameter::getPlasticityTraitRValue(Individual *individual, int i, int j)
{
    const TraitNames *names = namesOf(i);
    if (!names || j < 0 || j >= int(names->plasticities.size()))
        return kSmpNoValue;
    return readValue(individual, names->plasticities[size_t(j)].slopeR);
}

void SalmonMetaParameter::setPlasticityTraitAValue(Individual *individual, int i, int j, float value)
{
    const TraitNames *names = namesOf(i);
    if (names && j >= 0 && j < int(names->plasticities.size()))
        writeValue(individual, names->plasticities[size_t(j)].slopeA, value);
}

void SalmonMetaParameter::setPlasticityTraitRValue(Individual *individual, int i, int j, float value)
{
    const TraitNames *names = namesOf(i);
    if (names && j >= 0 && j < int(names->plasticities.size()))
        writeValue(individual, names->plasticities[size_t(j)].slopeR, value);
}

// ---- the draw ----

void SalmonMetaParameter::report(bool &reported, const jovString &message)
{
    // Draws can happen many times in a run, so each flag lets one message through until its owner
    // lowers it again. One flag serves the correlation file, another the covariance matrices.
    if (reported)
        return;
    reported = true;
    const jovString speciesName = mOwner ? mOwner->getName() : jovString();
    salmonReportHandler()("Salmon trait parameters of species " + speciesName + ": " + message);
}

// Makes the two correlation matrices ready for a draw and answers false, after a report, when
// there is nothing usable. A failed read leaves the source as it was, so the next draw tries the
// file again.
bool SalmonMetaParameter::fillCorrelations()
{
    const int n = mColumnCount;
    const jovString &fileName = mCorrelationFilename->getString();
    if (fileName == "None") {
        const double rR = mCorrelationR->getFloat();
        const double rA = mCorrelationA->getFloat();
        for (int j = 0; j < n; ++j) {
            // Filled anew at each draw, so a changed correlation parameter takes effect at once.
            // Only cells above the diagonal are written, which are the ones the draw reads.
            for (int k = j + 1; k < n; ++k) {
                mGeneticCorrelations->set(j, k, rR);
                mPhenotypicCorrelations->set(j, k, rA);
            }
        }
        mCorrelationSource = 'G';
        return true;
    }
    // Numbers already taken from a file are used again, so the file is not parsed for each group
    // of individuals.
    if (mCorrelationSource == 'F')
        return true;
    // Another file name is a new case and may be reported even if the previous one already was.
    if (fileName != mReportedFileName) {
        mReportedFileName = fileName;
        mReportedFile = false;
    }
    if (fileName.IsEmpty()) {
        report(mReportedFile, "no correlation file is named (\"None\" gives uniform correlations); no trait values "
                              "are drawn");
        return false;
    }
    jovTools::jovXMLDocument document;
    jovXMLElement *root = document.loadDocument(fileName, false, jovString()) ? document.getFirstNonCommentElement()
                                                                              : nullptr;
    if (!root) {
        report(mReportedFile, "the correlation file " + fileName + " cannot be read; no trait values are drawn");
        return false;
    }
    const std::vector<jovXMLElement *> rows = root->getChildren("Row");
    // The file needs one row per column of the draw: a set of two traits where one has two
    // plasticities needs 4 rows.
    if (int(rows.size()) != n) {
        report(mReportedFile, "the correlation file " + fileName + " has " + jovString::stringFromInt(int(rows.size())) +
                                  " \"Row\" elements where " + jovString::stringFromInt(n) +
                                  " are needed; no trait values are drawn");
        return false;
    }
    // Read into scratch first, so a bad entry leaves the matrices as they were.
    jovMatrix genetic(n, n);
    jovMatrix phenotypic(n, n);
    for (int j = 0; j < n; ++j) {
        const std::vector<jovXMLElement *> values = rows[size_t(j)]->getChildren("Val");
        // Entries beyond column n are ignored.
        for (int k = 0; k < int(values.size()) && k < n; ++k) {
            jovXMLElement *a = values[size_t(k)]->getFirstChild("A");
            jovXMLElement *p = values[size_t(k)]->getFirstChild("P");
            if (!a || !p) {
                report(mReportedFile, "the correlation file " + fileName + " has a \"Val\" without \"A\" or \"P\" in row " +
                                          jovString::stringFromInt(j) + "; no trait values are drawn");
                return false;
            }
            genetic.set(j, k, float(a->getFloatValue(false)));
            phenotypic.set(j, k, float(p->getFloatValue(false)));
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
            mGeneticCorrelations->set(j, k, genetic.get(j, k));
            mPhenotypicCorrelations->set(j, k, phenotypic.get(j, k));
        }
    }
    mCorrelationSource = 'F';
    // A successful read lowers the flag, so a later failure is reported again.
    mReportedFile = false;
    return true;
}

// Gives each individual an A value and an R value per column. A is drawn around the mean of the
// two parents, R around zero, each with its own covariance matrix. A null parent is replaced by
// the initial mean, for the given site if there is one. Individuals are touched only after
// correlations and both factorisations succeed, so a failed draw leaves them as they were.
void SalmonMetaParameter::salmonSelectMultivariateNormalValues(const std::vector<Individual *> &individuals,
                                                               Individual *parent1, Individual *parent2, float scale,
                                                               SimulationSite *site)
{
    const int n = mColumnCount;
    const size_t cells = size_t(n) * size_t(n);
    // assign both sizes the scratch vectors for the current columns and wipes what the last draw
    // left in them.
    mMean.assign(size_t(n), 0.0);
    mVariance.assign(size_t(n), 0.0);
    mG.assign(cells, 0.0);
    mE.assign(cells, 0.0);
    const float s = scale;
    const bool allTraits = mCorrelationType->getString() == "AllTraits";

    // Means and variances, column by column.
    int c = 0;
    // c is the column of trait i, and the tests against n keep the writes inside vectors sized
    // from mColumnCount.
    for (int i = 0; i < int(mTraits.size()) && c < n; ++i) {
        const float x1 = parent1 ? getPhenoTraitAValue(parent1, i) : getInitialMeanA(i, site);
        const float x2 = parent2 ? getPhenoTraitAValue(parent2, i) : getInitialMeanA(i, site);
        // The mean lies halfway between the two sides: parents with A values 12 and 8 give 10, and
        // one parent with 12 and an initial mean of 10 give 11.
        mMean[size_t(c)] = float((x1 + x2) * 0.5f);
        const float vp = getPhenotypicVariance(i);
        const float h2 = getHeritability(i);
        mVariance[size_t(c)] = vp;
        // Splits the phenotypic variance by the heritability: variance 4 with heritability 0.25
        // and scale 1 gives 1 genetic and 3 residual.
        mG[size_t(c) * n + c] = float(vp * h2 * s);
        mE[size_t(c) * n + c] = float(vp * (1.0f - h2));
        const int plasticCount = int(mTraits[size_t(i)]->plasticities.size());
        for (int j = 0; j < plasticCount && c + 1 + j < n; ++j) {
            const int col = c + 1 + j;
            const float y1 = parent1 ? getPlasticityTraitAValue(parent1, i, j) : getPlasticityInitialMeanA(i, j, site);
            const float y2 = parent2 ? getPlasticityTraitAValue(parent2, i, j) : getPlasticityInitialMeanA(i, j, site);
            mMean[size_t(col)] = float((y1 + y2) * 0.5f);
            const float pvp = getPlasticityPhenotypicVariance(i, j);
            const float ph2 = getPlasticityHeritability(i, j);
            // Unless the correlation type is "AllTraits", a plasticity enters the covariance step
            // with variance 0. That makes its covariances with other columns zero, so it is drawn
            // independently, while its own variance still stands on the diagonals of mG and mE.
            mVariance[size_t(col)] = allTraits ? pvp : 0.0f;
            const float g = float(pvp * ph2 * s);
            mG[size_t(col) * n + col] = g;
            mE[size_t(col) * n + col] = float(pvp - g);
        }
        // Steps over the trait and its plasticities to the column of the next trait.
        c += 1 + plasticCount;
    }

    // Stops before any random number is taken, so a set without usable correlations does not move
    // the random sequence.
    if (!fillCorrelations())
        return;

    // Covariances above and below the diagonal.
    for (int j = 0; j < n; ++j) {
        for (int k = j + 1; k < n; ++k) {
            const double rG = mGeneticCorrelations->get(j, k);
            const double rP = mPhenotypicCorrelations->get(j, k);
            // A covariance is the root of the two variances' product times their correlation. With
            // scale 1, variances 4 and 16, genetic parts 1 and 4 and both correlations 0.5, p is 8
            // * 0.5 = 4 and g is 2 * 0.5 = 1, which leaves 3 for the residual matrix. A p of zero
            // sets g to zero as well, whatever the genetic correlation.
            const float p = float(std::sqrt(mVariance[size_t(j)] * mVariance[size_t(k)]) * (rP * s));
            const float g = p != 0.0f
                                ? float(std::sqrt(mG[size_t(j) * n + j] * mG[size_t(k) * n + k]) * (rG * s))
                                : 0.0f;
            mG[size_t(j) * n + k] = mG[size_t(k) * n + j] = g;
            mE[size_t(j) * n + k] = mE[size_t(k) * n + j] = float(p - g);
        }
    }

    // Both factors are needed before the first deviate is drawn; otherwise individuals could end
    // up with A values and no matching R values.
    if (!smpCholesky(mG, mLowerG, n) || !smpCholesky(mE, mLowerE, n)) {
        report(mReportedFactor, "the genetic or residual covariance matrix is not a covariance matrix (check the "
                                "variances, heritabilities and correlations); no trait values are drawn");
        return;
    }
    mReportedFactor = false;

    // A rows first, then R rows: each row takes n standard normal deviates.
    const size_t count = individuals.size();
    mDrawnA.assign(count * size_t(n), 0.0);
    mDrawnR.assign(count * size_t(n), 0.0);
    // The deviates are one column of n numbers, remade only when the number of columns has
    // changed.
    if (mDeviates->getRows() != n)
        mDeviates.reset(new jovMatrix(n, 1));
    // Turns independent deviates z into correlated values as mean + L * z, one row per individual.
    // With L rows (2, 0) and (1, 1.5), z = (1, -1) and no mean, the row is 2 and 1 - 1.5 = -0.5.
    // The inner loop stops at the diagonal because L is zero beyond it.
    auto drawRows = [&](const std::vector<double> &lower, const std::vector<double> *mean, std::vector<double> &out) {
        for (size_t row = 0; row < count; ++row) {
            jovRandom::draw(*mDeviates);
            for (int a = 0; a < n; ++a) {
                double sum = mean ? (*mean)[size_t(a)] : 0.0;
                for (int b = 0; b <= a; ++b)
                    sum += lower[size_t(a) * n + b] * mDeviates->get(b, 0);
                out[row * n + a] = sum;
            }
        }
    };
    if (n > 0) {
        // Swapping these two calls would hand the same random sequence to different values and so
        // change the results of a repeated run.
        drawRows(mLowerG, &mMean, mDrawnA);
        drawRows(mLowerE, nullptr, mDrawnR);
    }

    // Values into the individuals, trait by trait.
    c = 0;
    for (int i = 0; i < int(mTraits.size()) && c < n; ++i) {
        for (size_t k = 0; k < count; ++k) {
            setPhenoTraitAValue(individuals[k], i, float(mDrawnA[k * n + c]));
            setPhenoTraitRValue(individuals[k], i, float(mDrawnR[k * n + c]));
        }
        const int plasticCount = int(mTraits[size_t(i)]->plasticities.size());
        for (int j = 0; j < plasticCount; ++j) {
            // Advanced before use, so c ends on the trait's last plasticity and the step after the
            // loop moves it to the next trait.
            c += 1;
            if (c >= n)
                break;
            for (size_t k = 0; k < count; ++k) {
                setPlasticityTraitAValue(individuals[k], i, j, float(mDrawnA[k * n + c]));
                setPlasticityTraitRValue(individuals[k], i, j, float(mDrawnR[k * n + c]));
            }
        }
        c += 1;
    }
}

} // namespace ZylModel
