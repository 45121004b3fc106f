// Parameters by id and the other single values of a model: succession
// probabilities, site traits, an individual's trait from a trait text edit,
// moved environment objects, the timestep, the reset mode and the selected
// site.
#include "action/Commands.h"
#include "app/models/ModelCommandSupport.h"
#include "app/models/ModelCommandViews.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovValue.h"
#include "model/core/ConstructableModel.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/organism/Trait.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace vornik {
namespace modelcommands {

namespace {

// Finds the parameter that "parameterid" names in the action's model. *modelOut is set even when
// the result is null, so a caller tests the parameter before it uses the model; a parameter that
// was found implies a model.
jovTools::jovValue *parameterFor(Action *action, ZylModel::VisibleModel **modelOut)
{
    const jovString id = arg(action, "parameterid");
    ZylModel::VisibleModel *model = modelFor(action);
    if (modelOut)
        *modelOut = model;
    return model ? model->getValueForId(id) : nullptr;
}

// The value reads the text as its kind reads one. A page's text kept as it
// is written (in a text parameter) leaves the model holding a page's text:
// written by a page, or by an action that took in a page's text.
bool writeText(ZylModel::VisibleModel *model, jovTools::jovValue *parameter, jovString text)
{
    // The result is held back until the note below is made, so the note is taken whether or not
    // the parameter accepted the text.
    const bool written = parameter->setValue(&text, "string");
    model->noteTextWritten(parameter, jovTools::jovDataHolder::landsAsPageText());
    return written;
}

// "int" and "float": the number, or its sum or product with the current value.
bool setNumber(Action *action, jovTools::jovValue *parameter, const jovString &type, const jovString &value)
{
    float number = toFloat(value);
    float current = 0.0f;
    if (type == "int") {
        int whole = 0;
        parameter->getValue(&whole, "int", 0);
        current = float(whole);
    } else {
        parameter->getValue(&current, "float", 0);
    }
    const jovString operation = arg(action, "operation");
    if (!operation.IsEmpty()) {
        // Only the first letter counts, in either case: with 4 held and "2.5" given, "Add" makes
        // 6.5 and "m" makes 10. With another letter the given number simply replaces the old one.
        const char op = operation.ToLower().GetChar(0);
        if (op == 'a')
            number += current;
        else if (op == 'm')
            number *= current;
    }
    if (type == "int") {
        // Converting a float outside the range of int is undefined in C++, so the number is cut
        // toward zero and tested as a double first: 6.5 is stored as 6, -2.9 as -2 and 3e9 as the
        // largest int. NaN fails both comparisons and is stored as 0.
        const double cut = std::trunc(double(number));
        int whole = 0;
        if (cut >= double(std::numeric_limits<int>::max()))
            whole = std::numeric_limits<int>::max();
        else if (cut <= double(std::numeric_limits<int>::min()))
            whole = std::numeric_limits<int>::min();
        else if (!std::isnan(cut))
            whole = int(cut);
        return parameter->setValue(&whole, "int");
    }
    return parameter->setValue(&number, "float");
}

// A number per species or per site, from "name:number" words separated by
// ","; with an empty value the words come from data holders "dhprefix" + name
// for each name the parameter holds now.
template <class Object, class Finder>
bool setNumberMap(Action *action, jovTools::jovValue *parameter, const char *type, jovString value, Finder find)
{
    const jovString prefix = arg(action, "dhprefix");
    // With the prefix "n_" and Fox and Hare in the map, the holders "n_Fox" and "n_Hare" are read
    // and value becomes, say, "Fox:3,Hare:5", so both sources share the parsing below. The map is
    // sorted by pointer, so the word order can vary, which is harmless as each word carries its
    // name.
    if (value.IsEmpty() && !prefix.IsEmpty()) {
        std::map<Object *, float> current;
        parameter->getValue(&current, type, 6);
        for (const auto &entry : current) {
            if (!entry.first)
                continue;
            if (!value.IsEmpty())
                value += ",";
            const jovString name = entry.first->getName();
            value += name + ":" + jovTools::jovDataHolder::getDataHolderValue(prefix + name, jovString());
        }
    }
    // This map starts empty, so numbers held before are not merged in. Words whose name find does
    // not know are dropped, and when two words find the same object the later number stays.
    std::map<Object *, float> numbers;
    jovTools::jovStringParser words(value, ',');
    for (const jovString &word : words.toStringVector()) {
        Object *object = find(word.BeforeFirst(':', false));
        if (object)
            numbers[object] = toFloat(word.AfterFirst(':', true));
    }
    return parameter->setValue(&numbers, type);
}

// Without an operation the text goes through writeText. With one, value is a single species name,
// and the list is read, changed and written back whole. An unknown species, adding one already
// listed, removing one not listed, or an operation that starts with neither a nor r returns 1 with
// the parameter untouched.
int setSpeciesVector(Action *action, ZylModel::VisibleModel *model, jovTools::jovValue *parameter,
                     const jovString &value)
{
    const jovString operation = arg(action, "operation");
    if (operation.IsEmpty())
        return writeText(model, parameter, value) ? 0 : 1;
    std::vector<ZylModel::Species *> list;
    parameter->getValue(&list, "species vector", 0);
    ZylModel::Species *species = model->getSpecies(value);
    if (!species)
        return 1;
    const bool listed = std::find(list.begin(), list.end(), species) != list.end();
    const char op = operation.ToLower().GetChar(0);
    if (op == 'a') {
        if (listed)
            return 1;
        list.push_back(species);
    } else if (op == 'r') {
        if (!listed)
            return 1;
        // std::remove moves the kept entries forward and erase cuts off the tail, so a species
        // listed twice goes completely.
        list.erase(std::remove(list.begin(), list.end(), species), list.end());
    } else {
        return 1;
    }
    return parameter->setValue(&list, "species vector") ? 0 : 1;
}

// With an operation, value is one number applied to each element: {1, 2, 3} with "m" and "2"
// becomes {2, 4, 6}, with "a" {3, 4, 5}. Here r subtracts, while in setSpeciesVector it takes an
// entry out.
int setDoubleVector(Action *action, ZylModel::VisibleModel *model, jovTools::jovValue *parameter,
                    const jovString &value)
{
    const jovString operation = arg(action, "operation");
    if (operation.IsEmpty())
        return writeText(model, parameter, value) ? 0 : 1;
    std::vector<double> numbers;
    parameter->getValue(&numbers, "double vector", 0);
    const double x = value.ToDouble(nullptr);
    const char op = operation.ToLower().GetChar(0);
    for (double &number : numbers) {
        if (op == 'a')
            number += x;
        else if (op == 'r')
            number -= x;
        else if (op == 'm')
            number *= x;
    }
    return parameter->setValue(&numbers, "double vector") ? 0 : 1;
}

// The parameter's own type, not the action, picks the way to write; a type without a branch of its
// own takes the value as text. Helpers that report true or false are turned into 0 for done and 1
// for failed here, while the two vector helpers already return those codes.
int setParameter(Action *action)
{
    ZylModel::VisibleModel *model = nullptr;
    jovTools::jovValue *parameter = parameterFor(action, &model);
    if (!parameter)
        return 1;
    const jovString value = arg(action, "value");
    const jovString type = parameter->getNativeType();
    if (type == "int" || type == "float")
        return setNumber(action, parameter, type, value) ? 0 : 1;
    if (type == "string")
        return writeText(model, parameter, value) ? 0 : 1;
    if (type == "bool") {
        // Only a leading t counts as true: "True" and "t" switch it on, "1" and "yes" switch it
        // off.
        bool on = value.ToLower().GetChar(0) == 't';
        return parameter->setValue(&on, "bool") ? 0 : 1;
    }
    if (type == "species number map") {
        // The lambda uses model without a test, which holds because parameterFor found the
        // parameter in that model.
        return setNumberMap<ZylModel::Species>(action, parameter, "species number map", value,
                                                [model](const jovString &name) { return model->getSpecies(name); })
                   ? 0
                   : 1;
    }
    if (type == "site number map") {
        return setNumberMap<ZylModel::ModelSite>(action, parameter, "site number map", value,
                                                  [model](const jovString &name) { return model->getModelSite(name); })
                   ? 0
                   : 1;
    }
    if (type == "species vector")
        return setSpeciesVector(action, model, parameter, value);
    if (type == "double vector")
        return setDoubleVector(action, model, parameter, value);
    return writeText(model, parameter, value) ? 0 : 1;
}

int setParameterToDefault(Action *action)
{
    jovTools::jovValue *parameter = parameterFor(action, nullptr);
    if (!parameter)
        return 1;
    parameter->restoreToDefaultValue();
    return 0;
}

int setSuccessionProbabilities(Action *action)
{
    ZylModel::VisibleModel *model = modelFor(action);
    const jovString fromName = arg(action, "fromspecies");
    ZylModel::ConstructableModel *target = editable(model);
    if (!target)
        return 1;
    ZylModel::Species *from = model->getSpecies(fromName);
    if (!from) {
        jovTools::jovPrompt::alert("Misconfigured action", jovString("The from species ") + fromName
                                                               + "was not found in the setsuccessionprobabilities action");
        return 1;
    }
    const std::vector<jovString> names = jovTools::jovStringParser(arg(action, "tospecies"), ',').toStringVector();
    const std::vector<jovString> numbers =
        jovTools::jovStringParser(arg(action, "toprobabilities"), ',').toStringVector();
    // Names and numbers are paired by position: "Grass,Birch" with "0.3,0.7" gives Grass 0.3 and
    // Birch 0.7. The lengths are compared before one counter indexes both lists, and before the
    // model is changed.
    if (names.size() != numbers.size()) {
        jovTools::jovPrompt::alert(
            "Misconfigured action",
            "The number of species does not match the number of probabilities in a setsuccessionprobabilties action");
        return 1;
    }
    std::vector<ZylModel::SpeciesProb> probabilities;
    for (size_t i = 0; i < names.size(); ++i) {
        ZylModel::SpeciesProb entry;
        entry.species = model->getSpecies(names[i]);
        entry.probability = toFloat(numbers[i]);
        probabilities.push_back(entry);
    }
    target->setSuccessionProbabilityVector(from, probabilities);
    return 0;
}

int setSiteTrait(Action *action)
{
    ZylModel::VisibleModel *model = modelFor(action);
    const jovString siteName = arg(action, "site");
    if (!model)
        return 1;
    ZylModel::ModelSite *modelSite = model->getModelSite(siteName);
    // A model site that has no simulation site ends with 1 below, just as an unknown site name
    // does.
    ZylModel::SimulationSite *site = modelSite ? modelSite->getSimulationSite() : nullptr;
    const jovString trait = arg(action, "trait");
    const jovString value = arg(action, "value");
    // Four letters decide, so "Quantitative" and "quant" both become "quan", and "Discrete"
    // becomes "disc".
    const jovString kind = arg(action, "traittype").Left(4).ToLower();
    if (!site)
        return 1;
    if (kind == "quan") {
        float number = toFloat(value);
        const jovString operation = arg(action, "operation");
        const char op = operation.ToLower().GetChar(0);
        if (!operation.IsEmpty() && (op == 'a' || op == 'm')) {
            // With 5 held and "2" given, a stores 7 and m stores 10. Operations apply to
            // quantitative traits only; a discrete value is set as given.
            const float current = site->getQuantTraitValue(trait);
            number = op == 'a' ? number + current : number * current;
        }
        return site->setQuantTraitValue(trait, number) ? 0 : 1;
    }
    if (kind == "disc")
        return site->setDiscreteTraitValue(trait, value) ? 0 : 1;
    return 1;
}

// The text edit supplies the individual, the trait name, the model and the site, so
// "traittextedit" is the one argument read and modelFor is not asked.
int setIndividualTrait(Action *action)
{
    TraitEditAccess *edit = ModelCommandViews::instance()->findTraitTextEdit(arg(action, "traittextedit"));
    if (!edit)
        return 1;
    ZylModel::Individual *individual = edit->getIndividual();
    if (!individual)
        return 1;
    const jovString text = edit->getText();
    const jovString traitName = edit->getTraitName();
    ZylModel::Species *species = individual->getSpecies();
    ZylModel::Trait *trait = species ? species->getTrait(traitName) : nullptr;
    ZylModel::VisibleModel *model = edit->getModel();
    ZylModel::SimulationSite *site = edit->getSimulationSite();
    if (!model || !site)
        return 1;
    // The edit's model may be another than the one checked before: it is
    // never touched in the middle of a step either.
    if (model->isProcessingStep())
        return 2;
    ZylModel::ConstructableModel *target = editable(model);
    // Without an editable model the result is 1. An individual without a species, or whose species
    // lacks the trait, gives 0 with nothing written.
    if (!target || !trait)
        return target ? 0 : 1;
    if (trait->getTraitType() == ZylModel::QuantTraitType)
        target->setIndivQuantTraitValue(site, individual, traitName, float(text.ToLong(nullptr)));
    else if (trait->getTraitType() == ZylModel::DiscreteTraitType)
        target->setIndivDiscreteTraitValue(site, individual, traitName, text);
    return 0;
}

// Looks up no model or object itself: the four arguments go out as text in one event, and the
// result is 0 whatever a receiver does with them.
int moveSpatialObject(Action *action)
{
    const jovString id = arg(action, "id");
    const jovString x = arg(action, "x");
    const jovString y = arg(action, "y");
    const jovString site = arg(action, "site");
    send(action, "SpatialObjectMoved", {{"Id", id}, {"X", x}, {"Y", y}, {"Site", site}});
    return 0;
}

int setModelTimestep(Action *action)
{
    const jovString timestep = arg(action, "modeltimestep");
    ZylModel::VisibleModel *model = modelFor(action);
    if (!model)
        return 1;
    // Without visible simulation data the timestep is left alone, and the command still returns 0.
    if (model->getVisibleSimulationData())
        model->setTimestep(static_cast<unsigned int>(timestep.ToLong(nullptr)));
    return 0;
}

int setModelResetMode(Action *action)
{
    const jovString mode = arg(action, "mode").ToLower();
    ZylModel::ConstructableModel *target = editable(modelFor(action));
    if (!target)
        return 1;
    // The mode was lowered above, so "SelectedSite" matches too. Both reload spellings choose the
    // same mode, and an unknown word returns 1 with the reset mode unchanged.
    if (mode == "selectedsite")
        target->setResetMode(ZylModel::SelectedSiteReset);
    else if (mode == "allsites")
        target->setResetMode(ZylModel::AllSitesReset);
    else if (mode == "reloadsimfile" || mode == "reloadsimdata")
        target->setResetMode(ZylModel::ReloadSimDataReset);
    else
        return 1;
    return 0;
}

int setSelectedSite(Action *action)
{
    const jovString site = arg(action, "site");
    ZylModel::ConstructableModel *target = editable(modelFor(action));
    if (!target)
        return 1;
    // The name is passed on without a lookup here, so this command does not report an unknown
    // site.
    target->setSelectedSite(site);
    return 0;
}

} // namespace

// Makes the handlers above reachable by action name. They sit in an unnamed namespace, so other
// files get to them through this table, and a new handler needs an entry here.
void registerValueCommands()
{
    Commands::add({
        {"setparameter", &setParameter},
        {"setparametertodefault", &setParameterToDefault},
        {"setsuccessionprobabilities", &setSuccessionProbabilities},
        {"setsitetrait", &setSiteTrait},
        {"movespatialobject", &moveSpatialObject},
        {"setmodeltimestep", &setModelTimestep},
        {"setmodelresetmode", &setModelResetMode},
        {"setselectedsite", &setSelectedSite},
        {"setindividualtrait", &setIndividualTrait},
    });
}

} // namespace modelcommands
} // namespace vornik
