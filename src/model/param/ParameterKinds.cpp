#include "model/param/ParameterKinds.h"

#include "model/param/ScalarParameters.h"

namespace ZylModel {

using jovTools::jovString;

ParameterKindFactory &parameterKinds()
{
    static ParameterKindFactory *table = new ParameterKindFactory(true);
    return *table;
}

void registerParameterKinds()
{
    ParameterKindFactory &table = parameterKinds();
    table.add("int", [](const jovString &name) -> jovTools::jovValue * { return new IntParameter(name, 0); });
    table.add("float", [](const jovString &name) -> jovTools::jovValue * { return new FloatParameter(name, 0.0f); });
    table.add("bool", [](const jovString &name) -> jovTools::jovValue * { return new BoolParameter(name, false); });
    table.add("compare type",
              [](const jovString &name) -> jovTools::jovValue * { return new CompareTypeParameter(name); });
}

} // namespace ZylModel
