#include "action/ModelActionPerformer.h"

namespace vornik {

ModelActionPerformer::ModelActionPerformer() = default;

ModelActionPerformer::~ModelActionPerformer() = default;

const std::vector<const char *> &ModelActionPerformer::getActionNames() const
{
    static const std::vector<const char *> names = {
        "enableimmigrationrules",
        "exterminateregion",
        "populateregion",
        "populationevent",
        "modelevent",
        "setparameter",
        "setparametertodefault",
        "setsuccessionprobabilities",
        "setsitetrait",
        "addmodelrule",
        "removemodelrule",
        "changemodelruleindex",
        "removemodeltrait",
        "addmodeltrait",
        "changemodeltraitindex",
        "changesitename",
        "changesiteindex",
        "removesite",
        "addsite",
        "removesiterule",
        "addsiterule",
        "changesiteruleindex",
        "removesitetrait",
        "addsitetrait",
        "changesitetraitindex",
        "changespeciesname",
        "removespecies",
        "addspecies",
        "changespeciesindex",
        "removepopulationrule",
        "addpopulationrule",
        "changepopulationruleindex",
        "removeimmigrationrule",
        "addimmigrationrule",
        "changeimmigrationruleindex",
        "removebehaviorrule",
        "removespeciestrait",
        "addspeciestrait",
        "changespeciestraitindex",
        "changeenvironmentname",
        "removeenvironment",
        "addenvironment",
        "changeenvironmentindex",
        "setmodeltimestep",
        "setmodelresetmode",
        "setselectedsite",
        "movespatialobject",
        "setindividualtrait",
        "savemodelxml",
        "loadmodelxml",
        "savesimfile",
        "loadsimfile",
        "storesimdata",
        "restoresimdata",
    };
    return names;
}

} // namespace vornik
