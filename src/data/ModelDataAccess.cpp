/*
 * Gives data sources one replaceable entry point to model data, with a built-in fallback whose
 * answers are null or empty.
 */
#include "data/ModelDataAccess.h"

namespace vornik {

using jovTools::jovString;

namespace {

ModelDataAccess *&installed()
{
    // Being local to the function, the slot is initialised on first use, so install() also works
    // during static initialisation of another file.
    static ModelDataAccess *access = nullptr;
    return access;
}

} // namespace

ModelDataAccess *ModelDataAccess::instance()
{
    static ModelDataAccess builtIn;
    // Looked up on each call, so a pointer kept from before an install() still refers to the
    // former access.
    ModelDataAccess *access = installed();
    return access ? access : &builtIn;
}

void ModelDataAccess::install(ModelDataAccess *access)
{
    installed() = access;
}

ZylModel::ModelSite *ModelDataAccess::getModelSite(ZylModel::VisibleModel *, const jovString &)
{
    return nullptr;
}

ZylModel::Species *ModelDataAccess::getSpecies(ZylModel::VisibleModel *, const jovString &)
{
    return nullptr;
}

std::vector<jovString> ModelDataAccess::individualTraitValues(ZylModel::ModelSite *, ZylModel::Species *,
                                                              const jovString &, int)
{
    return {};
}

jovString ModelDataAccess::siteTraitValue(ZylModel::ModelSite *, const jovString &, int)
{
    return jovString();
}

} // namespace vornik
