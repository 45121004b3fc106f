/*
 * Keeps one process-wide table from a kind's type word to a function that makes a new parameter of
 * that kind. registerParameterKinds() has to run before these words can be found. The makers
 * either drop the model or pass it to the constructor, and none of them enters the new parameter
 * in an owner's list.
 */
#include "model/param/ParameterKinds.h"

#include "model/param/DoubleVectorParameter.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/SequenceParameter.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovValue;

namespace {

// A maker for a kind constructed from (name, model).
template <class Kind>
jovValue *makeWithModel(const jovString &name, VisibleModel *model)
{
    return new Kind(name, model);
}

} // namespace

ParameterKindFactory &parameterKinds()
{
    // Built on the first call and not destroyed at exit, so code running in static destructors can
    // still use the reference.
    static ParameterKindFactory *table = new ParameterKindFactory(true);
    return *table;
}

void registerParameterKinds()
{
    ParameterKindFactory &table = parameterKinds();
    // The plain kinds leave the model unnamed and start at zero, false or empty. No setBounds()
    // call follows, unlike in addIntParameter().
    table.add("int", [](const jovString &name, VisibleModel *) -> jovValue * { return new IntParameter(name, 0); });
    table.add("float",
              [](const jovString &name, VisibleModel *) -> jovValue * { return new FloatParameter(name, 0.0f); });
    table.add("bool",
              [](const jovString &name, VisibleModel *) -> jovValue * { return new BoolParameter(name, false); });
    table.add("compare type",
              [](const jovString &name, VisibleModel *) -> jovValue * { return new CompareTypeParameter(name); });
    table.add("string", [](const jovString &name, VisibleModel *) -> jovValue * {
        return new StringParameter(name, jovString());
    });
    table.add("string vector", [](const jovString &name, VisibleModel *) -> jovValue * {
        return new StringVectorParameter(name, std::vector<jovString>());
    });
    // Kinds that name model objects share one template, whose common signature lets each instance
    // stand as a plain function pointer.
    table.add("environment", &makeWithModel<EnvironmentParameter>);
    table.add("site", &makeWithModel<SiteParameter>);
    table.add("species", &makeWithModel<SpeciesParameter>);
    table.add("species vector", &makeWithModel<SpeciesVectorParameter>);
    table.add("individual", &makeWithModel<IndividualParameter>);
    table.add("individual vector", &makeWithModel<IndividualVectorParameter>);
    table.add("species number map", &makeWithModel<SpeciesNumberMapParameter>);
    table.add("site number map", &makeWithModel<SiteNumberMapParameter>);
    table.add("site trait", &makeWithModel<SiteTraitParameter>);
    table.add("species trait", &makeWithModel<SpeciesTraitParameter>);
    table.add("species trait vector", &makeWithModel<SpeciesTraitVectorParameter>);
    table.add("species sequence", &makeWithModel<SpeciesSequenceParameter>);
    // Takes the name alone: count and bounds, which addDoubleVectorParameter() passes, are left to
    // the constructor's defaults.
    table.add("double vector",
              [](const jovString &name, VisibleModel *) -> jovValue * { return new DoubleVectorParameter(name); });
}

} // namespace ZylModel
