// The function kinds that "ModelFunction" elements name.

#include "model/function/ArithmeticMF.h"
#include "model/function/ComparisonMF.h"
#include "model/function/IndividualMF.h"

namespace ZylModel {

namespace {

// Gives the classes listed below creators of one and the same signature, so that they can sit in
// one table as plain function pointers. Kind must be constructible from a VisibleModel pointer and
// convert to ModelFunction. The object comes from new and leaves as a raw pointer, so the caller
// takes it over.
template <class Kind>
ModelFunction *makeFunctionKind(VisibleModel *model)
{
    return new Kind(model);
}

} // namespace

// A class can be created by name only once it has a line here, so creation by name has to come
// after this call.
void registerModelFunctionKinds()
{
    // Held by reference so that the entries land in the table that functionKinds() hands out, not
    // in a copy.
    ModelFunction::FunctionTable &table = ModelFunction::functionKinds();
    table.add("indiv quant trait value", &makeFunctionKind<IndivQuantTrait>);
    table.add("site quant trait value", &makeFunctionKind<SiteQuantTrait>);
    table.add("site timestep", &makeFunctionKind<SiteTimestep>);
    table.add("distance between individuals", &makeFunctionKind<DistanceBetweenIndividuals>);
    table.add("add", &makeFunctionKind<AddMF>);
    table.add("subtract", &makeFunctionKind<SubtractMF>);
    table.add("multiply", &makeFunctionKind<MultiplyMF>);
    table.add("pop size in site", &makeFunctionKind<PopInSiteMF>);
    table.add("number of individuals", &makeFunctionKind<NumIndivsMF>);
    table.add("indiv discrete trait value", &makeFunctionKind<IndivDiscreteTrait>);
    table.add("site discrete trait value", &makeFunctionKind<SiteDiscreteTrait>);
    table.add("discrete environment at individual's location", &makeFunctionKind<DiscreteEnvAtIndivLocation>);
    table.add("individual's species", &makeFunctionKind<IndivSpecies>);
    // This name and the next four equal the type names that their constructors pass to
    // IndividualMF; keep both sides in step.
    table.add("find all individuals", &makeFunctionKind<FindAllIndividualsMF>);
    table.add("find closest individuals", &makeFunctionKind<FindClosestIndividualsMF>);
    table.add("find individuals in object", &makeFunctionKind<FindIndividualsInOjbectMF>);
    table.add("filter individuals by discrete trait", &makeFunctionKind<DiscreteTraitFilterIndividualsMF>);
    table.add("filter individuals by quantitative trait", &makeFunctionKind<QuantTraitFilterIndividualsMF>);
    table.add("union", &makeFunctionKind<Union>);
    table.add("intersection", &makeFunctionKind<Intersection>);
    table.add("compare floats", &makeFunctionKind<CompareFloats>);
    table.add("compare strings", &makeFunctionKind<CompareStrings>);
    table.add("string in vector", &makeFunctionKind<StringInVector>);
    table.add("individual inside object", &makeFunctionKind<IndivInsideObject>);
    table.add("individual near position", &makeFunctionKind<IndivNearPosition>);
}

} // namespace ZylModel
