/*
 * Declares the concrete equation systems that a site can integrate, as subclasses of SiteFunction.
 * A kind sets up its parameters in initParameters() and turns the current state into derivatives
 * in calculate(); the four classes at the end share the calculate() of SiteJovFunction, which
 * takes its right-hand side from a linked curve. The parameter pointers start as null, so
 * initParameters() has to come first, and setVariableIndices() must have placed the variables
 * before calculate() can address them. No class here declares a destructor: the base deletes the
 * variable slots and whatever the own methods made.
 */
#pragma once
// The kinds of site function, each made by name from SiteFunction::kinds():
// transfers between stores and nutrient kinds (SiteFunctionTransfers.cpp),
// population, epidemic and allele-frequency kinds, the global carbon cycle
// and the membrane compartment (SiteFunctionPopulations.cpp), and the kinds
// whose right-hand side is a curve function linked in the model file
// (SiteJovFunction.cpp). Each declares its parameters, then its variables,
// in the order the model file and the parameter views show them.

#include "model/site/SiteFunction.h"

namespace jovTools {
// Declaring the name is enough, as this header only stores and passes pointers to the class.
class jovFunction;
}

namespace ZylModel {

class NutrientPoolFunction : public SiteFunction
{
public:
    // These are the three arguments that KindTable hands on once it has found the kind by name.
    // The base constructor also needs a kind name, so the class has to supply its own, and that
    // should match the name it is registered under.
    NutrientPoolFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    // Both arrays are laid out by the site's merged state vector, not by this function's slots, so
    // entries are reached through var() and setDerivative(). With indices {4, 2}, var(values, 1)
    // reads values[2] and setDerivative(derivatives, 0, x) writes derivatives[4].
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mAddition = nullptr;
    FloatParameter *mSubtraction = nullptr;
};

// Stands beside NutrientPoolFunction and does not derive from it, so a change to the addition or
// subtraction parameter of one class does not reach the other.
class NutrientCycleAFunction : public SiteFunction
{
public:
    NutrientCycleAFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mAddition = nullptr;
    FloatParameter *mSubtraction = nullptr;
    FloatParameter *mSourceFactor = nullptr;
};

// The single field is the kind's constant. The fields do not show how many state variables a kind
// has, because those live in the slots of the base class.
class ConstantChangeFunction : public SiteFunction
{
public:
    ConstantChangeFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mConstant = nullptr;
};

class ExpDecayFunction : public SiteFunction
{
public:
    ExpDecayFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mDecayRate = nullptr;
};

class VariableDecayThresholdFunction : public SiteFunction
{
public:
    VariableDecayThresholdFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mMaxRate = nullptr;
    FloatParameter *mThreshold = nullptr;
};

class TwoStoreLogisticFlowFunction : public SiteFunction
{
public:
    TwoStoreLogisticFlowFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mFlowRate = nullptr;
    FloatParameter *mMinCapacity = nullptr;
    FloatParameter *mCapacityCoefficient = nullptr;
};

// Takes input from outside the state vector as well: a species and two site traits. The base
// helpers populationOnOwnSite() and siteTraitValue() read such input from the running site, so
// they return what the site holds at that moment and not the trial state the integrator passes in
// values.
class SoilNutrientLeachFunction : public SiteFunction
{
public:
    SoilNutrientLeachFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mRateVegetation = nullptr;
    FloatParameter *mRateNoVegetation = nullptr;
    FloatParameter *mThresholdDensity = nullptr;
    // May be unset; populationOnOwnSite() then counts 0, the same as for a species without
    // individuals.
    SpeciesParameter *mVegetation = nullptr;
    // Read through siteTraitValue(), a parameter without a site or trait gives 1, so a product
    // with it stays as it was.
    SiteTraitParameter *mAreaTrait = nullptr;
    SiteTraitParameter *mDestinationSize = nullptr;
};

class TreeSoilPrecipNFunction : public SiteFunction
{
public:
    TreeSoilPrecipNFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mNInPrecipitation = nullptr;
    FloatParameter *mProportionAbsorbed = nullptr;
    SpeciesParameter *mTrees = nullptr;
    // Names a trait on a site, so what it yields can change during a run, whereas the float
    // parameters above hold a set value.
    SiteTraitParameter *mPrecipitation = nullptr;
};

// The volume appears both as a float parameter and as a site trait, and the two are set
// separately. An unset trait reads as 1 through siteTraitValue(): a volume of 2.5 multiplied by it
// stays 2.5.
class NutrientUptakeFunction : public SiteFunction
{
public:
    NutrientUptakeFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mUptakeRate = nullptr;
    FloatParameter *mUptakeK = nullptr;
    FloatParameter *mVolume = nullptr;
    SpeciesParameter *mSpecies = nullptr;
    SiteTraitParameter *mVolumeTrait = nullptr;
};

// Unlike NutrientUptakeFunction, this kind has no float for the volume, only the site trait.
class NutrientRecyclingFunction : public SiteFunction
{
public:
    NutrientRecyclingFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mLossAmount = nullptr;
    FloatParameter *mNutrientRatio = nullptr;
    SpeciesParameter *mSpecies = nullptr;
    SiteTraitParameter *mVolumeTrait = nullptr;
};

class MultiNutrientUptakeStoichiometryFunction : public SiteFunction
{
public:
    MultiNutrientUptakeStoichiometryFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mVolume = nullptr;
    // The empty braces set all three elements to null, so an entry that has not been declared yet
    // can be told from a real one. The length is repeated in the two arrays below and has to be
    // changed in all three together.
    FloatParameter *mRatio[3] = {};
    FloatParameter *mRate[3] = {};
    FloatParameter *mK[3] = {};
    SpeciesParameter *mSpecies = nullptr;
    SiteTraitParameter *mVolumeTrait = nullptr;
};

class AlleleFrequencyFunction : public SiteFunction
{
public:
    AlleleFrequencyFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mFitness11 = nullptr;
    FloatParameter *mFitness12 = nullptr;
    FloatParameter *mFitness22 = nullptr;
    FloatParameter *mMigrationRate = nullptr;
    FloatParameter *mMigrationSource = nullptr;
    FloatParameter *mMutation12 = nullptr;
    FloatParameter *mMutation21 = nullptr;
    // Held as text, so the choice is made by spelling, and a new option needs matching code as
    // well as a new value in the model file.
    StringParameter *mMigrationType = nullptr;
    // A number set for this function, separate from the count of living individuals that
    // populationOnOwnSite() returns.
    IntParameter *mPopulationSize = nullptr;
};

class ExponentialGrowthFunction : public SiteFunction
{
public:
    ExponentialGrowthFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mGrowthRate = nullptr;
};

class LogisticGrowthFunction : public SiteFunction
{
public:
    LogisticGrowthFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mGrowthRate = nullptr;
    FloatParameter *mCapacity = nullptr;
    FloatParameter *mCompetition = nullptr;
};

// Most parameters of this kind have no name of their own, only a position in an array. Inserting
// an element in the middle would shift all later ones, so code that uses fixed positions has to
// change with it.
class CarbonCycleFunction : public SiteFunction
{
public:
    CarbonCycleFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mF[26] = {};
    // Site-trait parameters kept outside the variable slots must be made with ownSiteTrait() to be
    // deleted with the function; those made with addFunctionVariable() belong to their slot.
    SiteTraitParameter *mTotals[9] = {};
};

// Predator and prey are separate functions, so a model can use either alone. They can meet only in
// the state vector, as each object has parameters of its own.
class LV_PredatorFunction : public SiteFunction
{
public:
    LV_PredatorFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mPredationRate = nullptr;
    FloatParameter *mConversion = nullptr;
    FloatParameter *mDeathRate = nullptr;
};

class LV_PreyFunction : public SiteFunction
{
public:
    LV_PreyFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    // Not linked to the mPredationRate of LV_PredatorFunction: a model that pairs the two has to
    // set both values, and changing one leaves the other as it was.
    FloatParameter *mPredationRate = nullptr;
    FloatParameter *mGrowthRate = nullptr;
    FloatParameter *mCapacity = nullptr;
    // A switch kept as a parameter, so the model file can choose either setting without a second
    // kind.
    BoolParameter *mDensityDependence = nullptr;
};

class GrassGrowthFunction : public SiteFunction
{
public:
    GrassGrowthFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    // The integrator decides how often this runs within one step of the site. Anything stored or
    // drawn at random here would happen once per call, not once per step.
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mA = nullptr;
    FloatParameter *mB = nullptr;
    FloatParameter *mC = nullptr;
    FloatParameter *mD = nullptr;
    FloatParameter *mTemperature = nullptr;
    FloatParameter *mNoise = nullptr;
};

// This class, InfectedFunction and RecoveredFunction are three independent functions, and each has
// its own death rate. A model that combines them has to give matching values to the rates they
// have in common.
class SusceptibleFunction : public SiteFunction
{
public:
    SusceptibleFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mTransmission = nullptr;
    FloatParameter *mBirthRate = nullptr;
    FloatParameter *mDeathRate = nullptr;
};

class InfectedFunction : public SiteFunction
{
public:
    InfectedFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    // Separate from the mTransmission of SusceptibleFunction, so the two can differ: with 0.3
    // there and 0.2 here, each function works from its own number.
    FloatParameter *mTransmission = nullptr;
    FloatParameter *mDeathRate = nullptr;
    FloatParameter *mRecoveryRate = nullptr;
};

class RecoveredFunction : public SiteFunction
{
public:
    RecoveredFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    // The counterpart of mRecoveryRate in InfectedFunction, and again a value of its own.
    FloatParameter *mRecoveryRate = nullptr;
    FloatParameter *mDeathRate = nullptr;
};

// All fourteen fields are float parameters; this kind holds no species and no extra site trait.
class UpdateCompartmentFunction : public SiteFunction
{
public:
    UpdateCompartmentFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
    void calculate(float *values, float *derivatives) override;

private:
    FloatParameter *mGk = nullptr;
    FloatParameter *mGna = nullptr;
    FloatParameter *mGleak = nullptr;
    FloatParameter *mGstim = nullptr;
    FloatParameter *mGspreadL = nullptr;
    FloatParameter *mGspreadR = nullptr;
    FloatParameter *mVk = nullptr;
    FloatParameter *mVna = nullptr;
    FloatParameter *mVleak = nullptr;
    FloatParameter *mC = nullptr;
    FloatParameter *mTs = nullptr;
    FloatParameter *mTh = nullptr;
    FloatParameter *mTm = nullptr;
    FloatParameter *mTn = nullptr;
};
// The kinds whose derivative is the value of a linked curve function, fed
// with up to three state variables; a discrete site trait can switch it off.
class SiteJovFunction : public SiteFunction
{
public:
    // Takes the kind name as an argument, unlike the other kinds, because several classes derive
    // from this one and each passes its own name.
    SiteJovFunction(const jovTools::jovString &kindName, const jovTools::jovString &nickname, VisibleModel *model,
                    ModelSite *site);
    // Takes the function bound to the use name "Function" (exact); other
    // names are ignored.
    void setFunction(const jovTools::jovString &useName, jovTools::jovFunction *function,
                     std::vector<jovTools::jovString> *errors) override;
    // Declares "Conditional trait" and "True value".
    void initParameters() override;
    // The derived classes do not override this, so a change here affects all of them.
    void calculate(float *values, float *derivatives) override;
    // Reports a missing "Function" binding.
    void checkBindings(std::vector<jovTools::jovString> *errors) override;

    // Null until setFunction() has received a function under the use name "Function".
    jovTools::jovFunction *getLinkedFunction() const { return mFunction; }
    int getInputCount() const { return mInputCount; }

protected:
    // Protected so that the derived kinds can set how many state variables the shared code feeds
    // to the curve; it stays 0 if they do not.
    int mInputCount = 0;

private:
    // This class has no destructor that deletes the function, so the pointer must not outlive the
    // object it refers to.
    jovTools::jovFunction *mFunction = nullptr;
    SiteTraitParameter *mConditionalTrait = nullptr;
    StringParameter *mTrueValue = nullptr;
};

class Site0VarJovFunction : public SiteJovFunction
{
public:
    Site0VarJovFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    // Replaces the version in SiteJovFunction, so the conditional trait and its true value exist
    // only if this override calls that version too. The same holds for the three classes below.
    void initParameters() override;
};

class Site1VarJovFunction : public SiteJovFunction
{
public:
    Site1VarJovFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
};

// Adds no fields and no calculate() of its own: what sets it apart from its siblings has to come
// from its constructor and initParameters().
class Site2VarJovFunction : public SiteJovFunction
{
public:
    Site2VarJovFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
};

class Site3VarJovFunction : public SiteJovFunction
{
public:
    Site3VarJovFunction(const jovTools::jovString &nickname, VisibleModel *model, ModelSite *site);
    void initParameters() override;
};

} // namespace ZylModel
