// Structure edits of a loaded model: its own rules and traits, its sites with
// their rules and traits, its species with their rules and traits, and its
// environments. Names are compared whole and case-sensitively; an insertion
// index that is not given appends; removal is by name when one is given, else
// by index; a missing model, site or species changes nothing and answers 1.
#include "action/Commands.h"
#include "app/models/ModelCommandSupport.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/spatial/jovRect.h"
#include "model/core/ConstructableModel.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/population/EpidemicPopulationRules.h"
#include "model/organism/Trait.h"

#include <vector>

namespace vornik {
namespace modelcommands {

namespace {

// The name of the trait at the index of the list; empty when the index lies
// outside it.
jovString traitNameAt(ZylModel::TraitOwner *owner, int index)
{
    const std::vector<ZylModel::Trait *> traits = owner->getAllTraits();
    // The range is tested before the element is read, and the order of the conditions matters:
    // with two traits, index 2 stops at the size test. A null entry is treated like an index
    // outside the list.
    if (index < 0 || index >= int(traits.size()) || !traits[size_t(index)])
        return jovString();
    return traits[size_t(index)]->getName();
}

// Removes the trait named by "traitname", else the one at "traitindex"; the
// name of the removed trait, empty when nothing was asked that exists.
jovString removeTraitOf(Action *action, ZylModel::TraitOwner *owner)
{
    // Shared by the model, site and species handlers, which send their removal event only when the
    // returned name is not empty.
    jovString name = arg(action, "traitname");
    const jovString indexText = arg(action, "traitindex");
    if (!name.IsEmpty()) {
        owner->removeTrait(name);
        return name;
    }
    const int index = toInt(indexText);
    // The name has to be fetched before the removal, since afterwards the index stands for another
    // trait or for none. An empty name means there is nothing to report, and the removal is
    // skipped too.
    name = traitNameAt(owner, index);
    if (!name.IsEmpty())
        owner->removeTrait(index);
    return name;
}

// Moves the trait named by "traitname", else the one at "oldtraitindex", to
// "newtraitindex".
bool moveTraitOf(Action *action, ZylModel::TraitOwner *owner)
{
    const int to = toInt(arg(action, "newtraitindex"));
    const jovString name = arg(action, "traitname");
    // A given name wins and oldtraitindex is then not read. The owner's own verdict is returned,
    // which the callers turn into 0 or 1.
    if (!name.IsEmpty())
        return owner->changeTraitIndex(name, to);
    return owner->changeTraitIndex(toInt(arg(action, "oldtraitindex")), to);
}

// ---- the model's own rules and traits ----

int addModelRule(Action *action)
{
    const jovString ruleName = arg(action, "rulename");
    const int index = indexOrAppend(arg(action, "insertionindex"));
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    // The alert below is raised only when the model refuses the rule; a missing model has already
    // answered 1 without one.
    if (model->addModelRule(ruleName, index, jovString()))
        return 0;
    jovTools::jovPrompt::alert("Load error", jovString("Error adding model rule ") + ruleName);
    return 1;
}

int removeModelRule(Action *action)
{
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    const jovString ruleName = arg(action, "rulename");
    // The two overloads are told apart by argument type, so the index text must go through toInt
    // to reach removal by position. The answer is 0 whichever overload ran.
    if (!ruleName.IsEmpty())
        model->removeModelRule(ruleName);
    else
        model->removeModelRule(toInt(arg(action, "ruleindex")));
    return 0;
}

int changeModelRuleIndex(Action *action)
{
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    const int from = toInt(arg(action, "oldruleindex"));
    const int to = toInt(arg(action, "newruleindex"));
    if (!model)
        return 1;
    // The old position comes first and the new one second. The answer does not depend on what the
    // model made of them.
    model->changeModelRuleIndex(from, to);
    return 0;
}

int removeModelTrait(Action *action)
{
    // Traits are handled through the plain visible model, so this handler, unlike the rule
    // handlers above, does not go through editable().
    ZylModel::VisibleModel *model = modelFor(action);
    if (!model)
        return 1;
    const jovString name = removeTraitOf(action, model);
    // The event carries the trait name in lower case, so removing "Height" announces "height". The
    // site and species counterparts send the name unchanged, and listeners have to allow for the
    // difference.
    if (!name.IsEmpty())
        send(action, "ModelTraitRemoved", {{"traitname", name.ToLower()}});
    return 0;
}

int addModelTrait(Action *action)
{
    arg(action, "model");
    return 1;
}

int changeModelTraitIndex(Action *action)
{
    ZylModel::VisibleModel *model = modelFor(action);
    if (!model)
        return 1;
    // A true result from the shared helper becomes 0, the success answer of these handlers, and
    // false becomes 1.
    return moveTraitOf(action, model) ? 0 : 1;
}

// ---- sites ----

// The site named by "sitename" of the action's model; null when either is missing.
ZylModel::ModelSite *siteFor(Action *action, ZylModel::ConstructableModel **modelOut)
{
    // The model is written to modelOut before the null check, so a caller that asked for it gets a
    // defined value even when the lookup fails. A non-null site therefore implies a non-null
    // model.
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (modelOut)
        *modelOut = model;
    if (!model)
        return nullptr;
    return model->getModelSite(arg(action, "sitename"));
}

int changeSiteName(Action *action)
{
    const jovString oldName = arg(action, "oldsitename");
    const jovString newName = arg(action, "newsitename");
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    // The event goes out only after the model has accepted the new name, and it carries both names
    // so that a listener can replace the old one. A refusal is reported through sendFailure and
    // answers 1.
    if (model->changeSiteName(oldName, newName)) {
        send(action, "SiteNameChanged", {{"OldSite", oldName}, {"NewSite", newName}});
        return 0;
    }
    sendFailure("Error", jovString("Error changing site name from ") + oldName + " to " + newName);
    return 1;
}

int changeSiteIndex(Action *action)
{
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    // The target position is read once for both forms. A given sitename wins, and oldsiteindex is
    // read only when the name is empty.
    const int to = toInt(arg(action, "newsiteindex"));
    const jovString name = arg(action, "sitename");
    if (!name.IsEmpty())
        model->changeSiteIndex(name, to);
    else
        model->changeSiteIndex(toInt(arg(action, "oldsiteindex")), to);
    return 0;
}

int removeSite(Action *action)
{
    const jovString name = arg(action, "sitename");
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    // Whether the site is the selected one must be settled before the removal, because afterwards
    // the selection may have moved and the old pointer must no longer be read.
    ZylModel::ModelSite *selected = model->getSelectedModelSite();
    const bool wasSelected = selected && selected->getName() == name;
    if (!model->removeSite(name, true)) {
        jovTools::jovPrompt::alert("Error", jovString("Error removing site ") + name);
        return 1;
    }
    // Two maps are kept because the events differ: the copy gains the lower-cased "site" for the
    // removal event, while args keeps only "Site" for a possible selection event.
    std::map<jovString, jovString> args = {{"Site", name}};
    // The name goes in as arguments only (also lower-cased, as "site"): a
    // name holding "::" adds no argument.
    std::map<jovString, jovString> removed = args;
    removed["site"] = name.ToLower();
    send(action, "SiteRemoved", removed);
    // A new selection is announced only when the removed site was the selected one. If "North" was
    // selected and the model now selects "South", SiteRemoved goes out with "North" and then
    // SiteSelected with "South". With no site selected any more, the second event is left out.
    if (wasSelected) {
        if (ZylModel::ModelSite *now = model->getSelectedModelSite()) {
            args["Site"] = now->getName();
            send(action, "SiteSelected", args);
        }
    }
    return 0;
}

int addSite(Action *action)
{
    const jovString name = arg(action, "newsitename");
    const int index = indexOrAppend(arg(action, "insertionindex"));
    const float xmin = toFloat(arg(action, "xmin"));
    const float xmax = toFloat(arg(action, "xmax"));
    const float ymin = toFloat(arg(action, "ymin"));
    const float ymax = toFloat(arg(action, "ymax"));
    // The rectangle takes both x limits first and then both y limits, not two corner points, so
    // the argument order must be kept.
    jovTools::jovRect bounds(xmin, xmax, ymin, ymax, true);
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    // The model names a site without a name itself.
    if (model->addSite(name, bounds, false, index))
        return 0;
    jovTools::jovPrompt::alert("Error", jovString("Error adding site ") + name);
    return 1;
}

int changeSiteRuleIndex(Action *action)
{
    ZylModel::ModelSite *site = siteFor(action, nullptr);
    const int to = toInt(arg(action, "newruleindex"));
    const int from = toInt(arg(action, "oldruleindex"));
    if (!site)
        return 1;
    // The site's verdict decides the answer here, so a refused move answers 1, unlike a move of
    // the model's own rules.
    return site->changeSiteRuleIndex(from, to) ? 0 : 1;
}

int removeSiteRule(Action *action)
{
    ZylModel::ModelSite *site = siteFor(action, nullptr);
    const jovString ruleName = arg(action, "rulename");
    const jovString ruleIndex = arg(action, "ruleindex");
    if (!site)
        return 1;
    // With no rule name the index path is taken even when ruleindex was not given. The population
    // and immigration handlers differ here: they test the index text as well and have a third
    // case.
    if (!ruleName.IsEmpty())
        site->removeSiteRule(ruleName);
    else
        site->removeSiteRule(toInt(ruleIndex));
    return 0;
}

int addSiteRule(Action *action)
{
    // The model is needed besides the site because addSiteRule takes it as an argument. Testing
    // the site alone is enough, as siteFor finds a site only through a model.
    ZylModel::ConstructableModel *model = nullptr;
    ZylModel::ModelSite *site = siteFor(action, &model);
    const jovString siteName = arg(action, "sitename");
    const jovString ruleName = arg(action, "rulename");
    const int index = indexOrAppend(arg(action, "insertionindex"));
    if (!site)
        return 1;
    if (site->addSiteRule(ruleName, model, index, jovString()))
        return 0;
    jovTools::jovPrompt::alert("Error", jovString("Error adding site rule ") + ruleName + " for site " + siteName);
    return 1;
}

int removeSiteTrait(Action *action)
{
    ZylModel::ModelSite *site = siteFor(action, nullptr);
    if (!site)
        return 1;
    // The trait name is returned by the shared helper, so the event can name the trait even when
    // the request gave only an index. The site name is taken from the request.
    const jovString name = removeTraitOf(action, site);
    if (!name.IsEmpty())
        send(action, "SiteTraitRemoved", {{"Site", arg(action, "sitename")}, {"Trait", name}});
    return 0;
}

int addSiteTrait(Action *action)
{
    if (siteFor(action, nullptr)) {
        arg(action, "traitname");
        arg(action, "traittype");
        arg(action, "insertionindex");
    }
    return 1;
}

int changeSiteTraitIndex(Action *action)
{
    ZylModel::ModelSite *site = siteFor(action, nullptr);
    if (!site)
        return 1;
    // The site is passed as the trait owner, so naming the trait by traitname or by oldtraitindex
    // works exactly as it does for the model and for a species.
    return moveTraitOf(action, site) ? 0 : 1;
}

// ---- species ----

ZylModel::Species *speciesFor(Action *action, ZylModel::ConstructableModel **modelOut)
{
    // Works like siteFor: modelOut is filled first, and a non-null species implies a non-null
    // model, which callers rely on when they use the model after testing only the species.
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (modelOut)
        *modelOut = model;
    return model ? model->getSpecies(arg(action, "speciesname")) : nullptr;
}

int changeSpeciesName(Action *action)
{
    const jovString oldName = arg(action, "oldspeciesname");
    const jovString newName = arg(action, "newspeciesname");
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    // Both names travel in the event, which is sent only after a successful change, so listeners
    // never hear of a refused one.
    if (model->changeSpeciesName(oldName, newName)) {
        send(action, "SpeciesNameChanged", {{"OldSpecies", oldName}, {"NewSpecies", newName}});
        return 0;
    }
    sendFailure("Error", jovString("Error changing species name from ") + oldName + " to " + newName);
    return 1;
}

int removeSpecies(Action *action)
{
    const jovString name = arg(action, "speciesname");
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    // A successful removal sends two events in a fixed order: first the one naming the species,
    // then the one for the individual list, which carries no further arguments. A refusal sends
    // neither of them.
    if (model->removeSpecies(name)) {
        send(action, "SpeciesRemoved", {{"Species", name}});
        send(action, "IndividualListChanged");
        return 0;
    }
    sendFailure("Error", jovString("Error removing species  ") + name);
    return 1;
}

int addSpecies(Action *action)
{
    const jovString name = arg(action, "newspeciesname");
    const int index = indexOrAppend(arg(action, "insertionindex"));
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    // A refused species is shown in a prompt, while a refused removal or renaming goes through
    // sendFailure.
    if (model->addSpecies(name, index))
        return 0;
    jovTools::jovPrompt::alert("Error", jovString("Error adding species ") + name);
    return 1;
}

int changeSpeciesIndex(Action *action)
{
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    const int to = toInt(arg(action, "newspeciesindex"));
    const jovString name = arg(action, "speciesname");
    // Both forms hand the model's result on as the answer, so a refused move is visible to the
    // sender, unlike in changeSiteIndex and changeEnvironmentIndex.
    if (!name.IsEmpty())
        return model->changeSpeciesIndex(name, to) ? 0 : 1;
    return model->changeSpeciesIndex(toInt(arg(action, "oldspeciesindex")), to) ? 0 : 1;
}

// The species of "speciesname" and the site of "sitename"; false when either
// is missing.
bool speciesAndSite(Action *action, ZylModel::Species **species, ZylModel::ModelSite **site)
{
    // The species lookup must come first, because it also fills the model that the site lookup
    // uses. Both outputs are written in every case, so after a false result one of them may still
    // be set; callers go by the result.
    ZylModel::ConstructableModel *model = nullptr;
    *species = speciesFor(action, &model);
    *site = model ? model->getModelSite(arg(action, "sitename")) : nullptr;
    return *species && *site;
}

int removePopulationRule(Action *action)
{
    ZylModel::Species *species = nullptr;
    ZylModel::ModelSite *site = nullptr;
    const bool found = speciesAndSite(action, &species, &site);
    const jovString ruleName = arg(action, "rulename");
    const jovString ruleIndex = arg(action, "ruleindex");
    if (!found)
        return 1;
    // There are three cases, tried in this order: a rule name, then a rule index, then neither. A
    // request with neither clears all population rules of the species at that site, so leaving out
    // both arguments is the broadest removal, not an empty one.
    if (!ruleName.IsEmpty())
        species->removeSimPopRule(site, ruleName);
    else if (!ruleIndex.IsEmpty())
        species->removeSimPopRule(site, toInt(ruleIndex));
    else
        species->removeAllSimPopRules(site);
    return 0;
}

int addPopulationRule(Action *action)
{
    ZylModel::ConstructableModel *model = nullptr;
    ZylModel::Species *species = speciesFor(action, &model);
    const jovString speciesName = arg(action, "speciesname");
    const jovString siteName = arg(action, "sitename");
    const jovString ruleName = arg(action, "rulename");
    const int index = indexOrAppend(arg(action, "insertionindex"));
    // A non-null species was found through the model, so the model can be used below without a
    // test of its own.
    if (!species)
        return 1;
    // A rule a page adds is the page's: a trait export it makes writes only
    // where a page writes files.
    const bool fromPage = action->getOrigin() == ActionOrigin::Page;
    // Makes the rule at one site and tells whether the species returned one. The lambda captures
    // by reference, which holds because it is called only inside this function.
    auto add = [&](ZylModel::ModelSite *site) {
        ZylModel::PopulationRule *rule = species->addSimPopRule(ruleName, model, site, index, jovString());
        // The mark is set right after creation, for each site's rule separately. A dynamic_cast of
        // a null pointer gives null, so a rule that was not made is passed over here, as is a rule
        // of another type.
        if (fromPage)
            if (auto *exporting = dynamic_cast<ZylModel::SaveTraitToFilePopRule *>(rule))
                exporting->setAddedByPage();
        return rule != nullptr;
    };
    bool made = true;
    // When the lookup by sitename finds a site, only that site gets the rule; otherwise every site
    // of the model gets one.
    if (ZylModel::ModelSite *site = model->getModelSite(siteName)) {
        made = add(site);
    } else {
        // One failure does not end the loop. With three sites and a refusal at the second, the
        // first and third keep their new rules, yet the alert is shown and the answer is 1. A
        // model without sites leaves made true and answers 0.
        for (ZylModel::ModelSite *each : model->getAllModelSites()) {
            if (!add(each))
                made = false;
        }
    }
    if (made)
        return 0;
    jovTools::jovPrompt::alert("Error", jovString("Error adding population rule ") + ruleName + " to species "
                                            + speciesName);
    return 1;
}

int changePopulationRuleIndex(Action *action)
{
    ZylModel::Species *species = nullptr;
    ZylModel::ModelSite *site = nullptr;
    const bool found = speciesAndSite(action, &species, &site);
    const int to = toInt(arg(action, "newruleindex"));
    const int from = toInt(arg(action, "oldruleindex"));
    if (!found)
        return 1;
    // The indexes count within the rules of this species at this one site, and the old position is
    // passed before the new one, although the request's new index is read first.
    return species->changeSimPopRuleIndex(site, from, to) ? 0 : 1;
}

int removeImmigrationRule(Action *action)
{
    ZylModel::Species *species = nullptr;
    ZylModel::ModelSite *site = nullptr;
    const bool found = speciesAndSite(action, &species, &site);
    const jovString ruleName = arg(action, "rulename");
    const jovString ruleIndex = arg(action, "ruleindex");
    if (!found)
        return 1;
    // The same three cases as for population rules: name, then index, then all immigration rules
    // of the species at the site when neither is given.
    if (!ruleName.IsEmpty())
        species->removeSimImmRule(site, ruleName);
    else if (!ruleIndex.IsEmpty())
        species->removeSimImmRule(site, toInt(ruleIndex));
    else
        species->removeAllSimImmRules(site);
    return 0;
}

// The species interface makes no immigration rule: the request is reported as
// failed wherever a site would have received one.
int addImmigrationRule(Action *action)
{
    ZylModel::ConstructableModel *model = nullptr;
    ZylModel::Species *species = speciesFor(action, &model);
    const jovString speciesName = arg(action, "speciesname");
    const jovString siteName = arg(action, "sitename");
    const jovString ruleName = arg(action, "rulename");
    arg(action, "insertionindex");
    if (!species)
        return 1;
    // Without a matching site the request would go to every site, and a model with no sites has
    // none to receive it. Nothing has failed then, so the answer is 0 without an alert.
    if (!model->getModelSite(siteName) && model->getNumberOfModelSites() == 0)
        return 0;
    jovTools::jovPrompt::alert("Error", jovString("Error adding immigration rule ") + ruleName + " to species "
                                            + speciesName);
    return 1;
}

int changeImmigrationRuleIndex(Action *action)
{
    ZylModel::Species *species = nullptr;
    ZylModel::ModelSite *site = nullptr;
    const bool found = speciesAndSite(action, &species, &site);
    const int to = toInt(arg(action, "newruleindex"));
    const int from = toInt(arg(action, "oldruleindex"));
    if (!found)
        return 1;
    // Old position first, then new; the species' verdict becomes the answer.
    return species->changeSimImmRuleIndex(site, from, to) ? 0 : 1;
}

int removeBehaviorRule(Action *action)
{
    ZylModel::Species *species = speciesFor(action, nullptr);
    if (!species)
        return 1;
    // Only the first letter of gender counts, in either case: "male" and "M" both set detachOnly,
    // which passes false to the species. Another first letter passes true.
    const bool detachOnly = arg(action, "gender").ToLower().GetChar(0) == 'm';
    species->removeBehaviorRule(!detachOnly);
    return 0;
}

int removeSpeciesTrait(Action *action)
{
    ZylModel::Species *species = speciesFor(action, nullptr);
    if (!species)
        return 1;
    // The event is built from the name the helper returns, so a removal by index is still
    // announced by trait name. An index outside the list sends nothing but still answers 0.
    const jovString name = removeTraitOf(action, species);
    if (!name.IsEmpty())
        send(action, "SpeciesTraitRemoved", {{"Species", arg(action, "speciesname")}, {"Trait", name}});
    return 0;
}

int addSpeciesTrait(Action *action)
{
    if (speciesFor(action, nullptr)) {
        arg(action, "traitname");
        arg(action, "traittype");
        arg(action, "insertionindex");
        arg(action, "copyparentvalue");
    }
    return 1;
}

int changeSpeciesTraitIndex(Action *action)
{
    ZylModel::Species *species = speciesFor(action, nullptr);
    if (!species)
        return 1;
    // The same helper as for models and sites, with the species as the owner of the trait list.
    return moveTraitOf(action, species) ? 0 : 1;
}

// ---- environments ----

int changeEnvironmentName(Action *action)
{
    const jovString oldName = arg(action, "oldenvironmentname");
    const jovString newName = arg(action, "newenvironmentname");
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    // As with sites and species, the event follows only an accepted change and carries the old and
    // the new name.
    if (model->changeEnvironmentName(oldName, newName)) {
        send(action, "EnvironmentNameChanged", {{"OldEnvironment", oldName}, {"NewEnvironment", newName}});
        return 0;
    }
    sendFailure("UserAlert", jovString("Error changing environment name from ") + oldName + " to " + newName);
    return 1;
}

int removeEnvironment(Action *action)
{
    const jovString name = arg(action, "environmentname");
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    // The removed environment is named from the request, since the model only tells whether the
    // removal succeeded.
    if (model->removeEnvironment(name)) {
        send(action, "EnvironmentRemoved", {{"Environment", name}});
        return 0;
    }
    sendFailure("UserAlert", jovString("Error removing environment ") + name);
    return 1;
}

// The editing interface makes no environment: the request is reported as failed.
int addEnvironment(Action *action)
{
    const jovString name = arg(action, "newenvironmentname");
    arg(action, "variabletype");
    arg(action, "cellsize");
    arg(action, "insertionindex");
    if (!modelFor(action))
        return 1;
    jovTools::jovPrompt::alert("Error", jovString("Error adding environment ") + name);
    return 1;
}

int changeEnvironmentIndex(Action *action)
{
    ZylModel::ConstructableModel *model = editable(modelFor(action));
    if (!model)
        return 1;
    const int to = toInt(arg(action, "newenvironmentindex"));
    const jovString name = arg(action, "environmentname");
    // A given name wins over oldenvironmentindex. The answer is 0 once a model was found, whatever
    // the move did.
    if (!name.IsEmpty())
        model->changeEnvironmentIndex(name, to);
    else
        model->changeEnvironmentIndex(toInt(arg(action, "oldenvironmentindex")), to);
    return 0;
}

} // namespace

void registerStructureCommands()
{
    // The handlers have internal linkage, so this table is what makes them reachable from outside.
    // A new handler needs an entry here and the same signature, taking an Action pointer and
    // returning an int.
    Commands::add({
        {"addmodelrule", &addModelRule},
        {"removemodelrule", &removeModelRule},
        {"changemodelruleindex", &changeModelRuleIndex},
        {"removemodeltrait", &removeModelTrait},
        {"addmodeltrait", &addModelTrait},
        {"changemodeltraitindex", &changeModelTraitIndex},
        {"changesitename", &changeSiteName},
        {"changesiteindex", &changeSiteIndex},
        {"removesite", &removeSite},
        {"addsite", &addSite},
        {"changesiteruleindex", &changeSiteRuleIndex},
        {"removesiterule", &removeSiteRule},
        {"addsiterule", &addSiteRule},
        {"removesitetrait", &removeSiteTrait},
        {"addsitetrait", &addSiteTrait},
        {"changesitetraitindex", &changeSiteTraitIndex},
        {"changespeciesname", &changeSpeciesName},
        {"removespecies", &removeSpecies},
        {"addspecies", &addSpecies},
        {"changespeciesindex", &changeSpeciesIndex},
        {"removepopulationrule", &removePopulationRule},
        {"addpopulationrule", &addPopulationRule},
        {"changepopulationruleindex", &changePopulationRuleIndex},
        {"removeimmigrationrule", &removeImmigrationRule},
        {"addimmigrationrule", &addImmigrationRule},
        {"changeimmigrationruleindex", &changeImmigrationRuleIndex},
        {"removebehaviorrule", &removeBehaviorRule},
        {"removespeciestrait", &removeSpeciesTrait},
        {"addspeciestrait", &addSpeciesTrait},
        {"changespeciestraitindex", &changeSpeciesTraitIndex},
        {"changeenvironmentname", &changeEnvironmentName},
        {"removeenvironment", &removeEnvironment},
        {"addenvironment", &addEnvironment},
        {"changeenvironmentindex", &changeEnvironmentIndex},
    });
}

} // namespace modelcommands
} // namespace vornik
