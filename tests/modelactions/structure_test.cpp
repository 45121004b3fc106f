// Structure edits: the model's rules and traits, sites with their rules and
// traits, species with their rules and traits, and environments; their
// results, the lists they leave, and the events and alerts of success and
// failure.
#include "ModelActionTestSupport.h"

using namespace modelactiontest;

namespace {

// Adds nothing to the base fixture and gives these tests a suite of their own. Each test runs on a
// new fixture object, while the steps within one test build on one another, so their order
// matters.
class StructureActions : public ModelActionFixture
{
};

TEST_F(StructureActions, ModelRulesAndTraits)
{
    // The rows share one model, so each expected list carries on from the row before, and a row
    // moved or added changes those after it. Index 0 puts Tally ahead of Census, and index 9 on a
    // list of two appends. Moving a rule from 0 to 0 or from 0 to 5 returns 0 and leaves the order
    // as it was. Removing an absent name also returns 0, and a removal that names no rule takes
    // one out.
    struct Case
    {
        const char *text;
        int result;
        const char *rules;
    } cases[] = {
        {"action=addmodelrule*rulename=Census", 0, "Census"},
        {"action=addmodelrule*rulename=Tally*insertionindex=0", 0, "Tally,Census"},
        {"action=addmodelrule*rulename=Census*insertionindex=9", 0, "Tally,Census,Census"},
        {"action=addmodelrule*rulename=Unknown", 1, "Tally,Census,Census"},
        {"action=changemodelruleindex*oldruleindex=0*newruleindex=0", 0, "Tally,Census,Census"},
        {"action=changemodelruleindex*oldruleindex=0*newruleindex=5", 0, "Tally,Census,Census"},
        {"action=changemodelruleindex*oldruleindex=0*newruleindex=2", 0, "Census,Census,Tally"},
        {"action=removemodelrule*rulename=Nothing", 0, "Census,Census,Tally"},
        {"action=removemodelrule*rulename=Tally", 0, "Census,Census"},
        {"action=removemodelrule", 0, "Census"},
        {"action=removemodelrule*model=nobody", 1, "Census"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(perform(c.text), c.result) << c.text;
        // The list is compared after failing actions too, so an action that returned 1 but had
        // still changed the rules would be caught.
        EXPECT_EQ(model->modelRules.text(), c.rules) << c.text;
    }
    // The whole alert list is compared, so this also shows that the removal for the model nobody
    // failed without raising an alert.
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Load error: Error adding model rule Unknown"}));

    model->addTrait("Temperature");
    model->addTrait("Rainfall");
    model->addTrait("Wind");
    EventRecorder events({"ModelTraitRemoved"});
    // Salt with the type q is refused, and the name list checked below shows that no trait was
    // added for it.
    EXPECT_EQ(perform("action=addmodeltrait*traitname=Salt*traittype=q"), 1);
    // Wind goes from index 2 to 0, which pushes Temperature to 1 and Rainfall to 2. The removal by
    // index further down depends on this order.
    EXPECT_EQ(perform("action=changemodeltraitindex*traitname=Wind*newtraitindex=0"), 0);
    // A trait moved to the index it already has gives 1, whereas the same move of a model rule
    // gives 0 in the table above.
    EXPECT_EQ(perform("action=changemodeltraitindex*oldtraitindex=1*newtraitindex=1"), 1);
    EXPECT_EQ(model->traitNames(), "Wind,Temperature,Rainfall");
    EXPECT_EQ(perform("action=removemodeltrait*traitindex=1"), 0);
    EXPECT_EQ(perform("action=removemodeltrait*traitname=Rainfall"), 0);
    // One trait is left, so index 7 is out of range. The action still returns 0, removes nothing
    // and sends no event.
    EXPECT_EQ(perform("action=removemodeltrait*traitindex=7"), 0);
    EXPECT_EQ(model->traitNames(), "Wind");
    // Three removals give two events. The trait's name arrives in lower case, also when the trait
    // was picked by index, as Temperature was.
    EXPECT_EQ(events.entries, (std::vector<std::string>{"modeltraitremoved[traitname=temperature]",
                                                        "modeltraitremoved[traitname=rainfall]"}));
}

TEST_F(StructureActions, SitesRenameMoveRemoveAndAdd)
{
    // Error is recorded because a failed rename is reported as an event. It does not appear in the
    // alerts checked later in this test.
    EventRecorder events({"SiteNameChanged", "SiteRemoved", "SiteSelected", "Error"});
    // B is still in use at this point, so the rename is refused, and so is the empty name after
    // it. Both must leave A as it is.
    EXPECT_EQ(perform("action=changesitename*oldsitename=A*newsitename=B"), 1);
    EXPECT_EQ(perform("action=changesitename*oldsitename=A*newsitename="), 1);
    EXPECT_EQ(perform("action=changesitename*oldsitename=B*newsitename=C*model=pond"), 0);
    EXPECT_EQ(model->siteNames(), "A,C");
    // The messages of the two failures are in lower case, while the event of the successful rename
    // keeps the case of both names.
    EXPECT_EQ(events.entries,
              (std::vector<std::string>{"error[message=error changing site name from a to b]",
                                        "error[message=error changing site name from a to ]",
                                        "sitenamechanged[NewSite=C,OldSite=B]"}));
    // Starts the record afresh, so that the later comparison covers just the adds, moves and
    // removals.
    events.entries.clear();

    // The rows build on the sites A and C left by the rename. A site added without a name becomes
    // Site1. Moving index 1 to 3 turns D,Site1,A,C into D,A,C,Site1, so the new index is the place
    // the site has after the move.
    struct Case
    {
        const char *text;
        int result;
        const char *sites;
    } cases[] = {
        {"action=addsite*newsitename=D*xmin=10*xmax=0", 0, "A,C,D"},
        {"action=addsite*newsitename=A", 1, "A,C,D"},
        {"action=addsite*insertionindex=0", 0, "Site1,A,C,D"},
        {"action=changesiteindex*sitename=D*newsiteindex=0", 0, "D,Site1,A,C"},
        {"action=changesiteindex*oldsiteindex=0*newsiteindex=0", 0, "D,Site1,A,C"},
        {"action=changesiteindex*oldsiteindex=1*newsiteindex=3", 0, "D,A,C,Site1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(perform(c.text), c.result) << c.text;
        EXPECT_EQ(model->siteNames(), c.sites) << c.text;
    }
    // D was added with xmin 10 and xmax 0. The bounds come out as 0 to 10, so the two ends are put
    // in order rather than stored as given.
    EXPECT_EQ(model->site("D")->bounds.minPoint.x, 0.0f);
    EXPECT_EQ(model->site("D")->bounds.maxPoint.x, 10.0f);
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Error: Error adding site A"}));

    // removing the selected site selects the first one left
    EXPECT_EQ(perform("action=removesite*sitename=A*model=pond"), 0);
    // D was selected when A went, so removing C changes no selection, and the record below holds a
    // single siteselected event.
    EXPECT_EQ(perform("action=removesite*sitename=C*model=pond"), 0);
    EXPECT_EQ(perform("action=removesite*sitename=Nowhere"), 1);
    // The failed removal of Nowhere leaves no entry here, although Error is being recorded. It
    // shows up as an alert instead.
    EXPECT_EQ(events.entries, (std::vector<std::string>{"siteremoved[Site=A,site=a]", "siteselected[Site=D]",
                                                        "siteremoved[Site=C,site=c]"}));
    // The alert about adding site A is still in the list, so the newest entry is the one to look
    // at.
    EXPECT_EQ(alerts().back(), "Error: Error removing site Nowhere");
    EXPECT_TRUE(model->needsReset);

    EXPECT_EQ(perform("action=removesite*sitename=D"), 0);
    EXPECT_EQ(perform("action=removesite*sitename=Site1"), 0);
    // With the last site gone there is none to select in its place, and the selection must become
    // an empty name rather than keep that of a removed site.
    EXPECT_EQ(model->selected, jovString());
}

// A name joined into an event's arguments adds none of its own, whatever it
// holds: listeners get the name whole (and "Site" exactly as it is written).
TEST_F(StructureActions, NamesInEventsAddNoArguments)
{
    // The name holds the marks that separate and assign an event's arguments. Joined in
    // unprotected, it would give the event an argument called Other.
    model->addTrait("T::Other=y");
    EventRecorder events({"SiteRemoved", "ModelTraitRemoved", "Error", "UserAlert"});
    // This name also contains Site=x, so splitting it would replace the real Site argument with x
    // as well as add Other.
    EXPECT_EQ(perform("action=addsite*newsitename=Q::Site=x::Other=y"), 0);
    EXPECT_EQ(perform("action=removesite*sitename=Q::Site=x::Other=y"), 0);
    EXPECT_EQ(perform("action=removemodeltrait*traitname=T::Other=y"), 0);
    EXPECT_EQ(perform("action=changesitename*oldsitename=N::Other=y*newsitename=B"), 1);
    EXPECT_EQ(perform("action=removeenvironment*environmentname=E::Other=y"), 1);
    // The removal event carries the name twice, as written under Site and in lower case under
    // site. A failed rename of a site arrives as an Error event and a failed removal of an
    // environment as a UserAlert, so both kinds are recorded.
    EXPECT_EQ(events.entries,
              (std::vector<std::string>{"siteremoved[Site=Q::Site=x::Other=y,site=q::site=x::other=y]",
                                        "modeltraitremoved[traitname=t::other=y]",
                                        "error[message=error changing site name from n::other=y to b]",
                                        "useralert[message=error removing environment e::other=y]"}));
}

TEST_F(StructureActions, SiteRulesAndTraits)
{
    // The same rule may be added twice. Moving a rule to its own index returns 1 here, unlike for
    // model rules. The move from 1 to 0 swaps two equal names, so its result is the sole sign that
    // it worked. Removing a rule the site lacks returns 0, but an unknown site returns 1.
    struct Case
    {
        const char *text;
        int result;
        const char *rules;
    } cases[] = {
        {"action=addsiterule*sitename=A*rulename=Rain", 0, "Rain"},
        {"action=addsiterule*sitename=A*rulename=Rain", 0, "Rain,Rain"},
        {"action=addsiterule*sitename=A*rulename=Snow", 1, "Rain,Rain"},
        {"action=addsiterule*sitename=Nowhere*rulename=Rain", 1, "Rain,Rain"},
        {"action=changesiteruleindex*sitename=A*oldruleindex=1*newruleindex=1", 1, "Rain,Rain"},
        {"action=changesiteruleindex*sitename=A*oldruleindex=1*newruleindex=0", 0, "Rain,Rain"},
        {"action=removesiterule*sitename=A*ruleindex=0", 0, "Rain"},
        {"action=removesiterule*sitename=A*rulename=Snow", 0, "Rain"},
        {"action=removesiterule*sitename=Nowhere*rulename=Rain", 1, "Rain"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(perform(c.text), c.result) << c.text;
        // Site A is read after every row, including those that name Nowhere, which shows that a
        // failed lookup does not fall back on another site.
        EXPECT_EQ(model->site("A")->rules.text(), c.rules) << c.text;
    }
    // Of the failing rows, the one with the unknown rule raises an alert. The unknown site and the
    // move to the same index report through the result alone.
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Error: Error adding site rule Snow for site A"}));

    StubSite *site = model->site("A");
    site->addTrait("pH");
    site->addTrait("Depth");
    EventRecorder events({"SiteTraitRemoved"});
    EXPECT_EQ(perform("action=addsitetrait*sitename=A*traitname=Salt"), 1);
    // The order becomes Depth,pH, so index 1 in the removal below means pH. The move to index 4
    // between them is refused and must not disturb this.
    EXPECT_EQ(perform("action=changesitetraitindex*sitename=A*traitname=Depth*newtraitindex=0"), 0);
    EXPECT_EQ(perform("action=changesitetraitindex*sitename=A*oldtraitindex=0*newtraitindex=4"), 1);
    EXPECT_EQ(perform("action=removesitetrait*sitename=A*traitindex=1"), 0);
    EXPECT_EQ(perform("action=removesitetrait*sitename=Nowhere*traitindex=0"), 1);
    EXPECT_EQ(site->traitNames(), "Depth");
    // Unlike the event for a model trait, this one keeps the trait's name in its own case and
    // names the site too.
    EXPECT_EQ(events.entries, (std::vector<std::string>{"sitetraitremoved[Site=A,Trait=pH]"}));
}

TEST_F(StructureActions, SpeciesRenameRemoveAddAndMove)
{
    EventRecorder events({"SpeciesNameChanged", "SpeciesRemoved", "IndividualListChanged", "Error"});
    EXPECT_EQ(perform("action=changespeciesname*oldspeciesname=Snail*newspeciesname=Duckweed"), 1);
    EXPECT_EQ(perform("action=changespeciesname*oldspeciesname=Snail*newspeciesname=Pondsnail"), 0);
    EXPECT_EQ(perform("action=removespecies*speciesname=Heron"), 1);
    // The species is removed under its new name, so this also shows that the rename above took
    // effect in the model.
    EXPECT_EQ(perform("action=removespecies*speciesname=Pondsnail*model=pond"), 0);
    EXPECT_TRUE(model->needsReset);
    // The order of entries matters: listeners hear of the removed species first and then that the
    // list of individuals has changed.
    EXPECT_EQ(events.entries,
              (std::vector<std::string>{"error[message=error changing species name from snail to duckweed]",
                                        "speciesnamechanged[NewSpecies=Pondsnail,OldSpecies=Snail]",
                                        "error[message=error removing species  heron]",
                                        "speciesremoved[Species=Pondsnail]", "individuallistchanged"}));

    // The rows start from Duckweed alone, since Pondsnail has just been removed. Heron already
    // stands at index 2 when it is told to move there, which returns 1. In the last row Duckweed
    // goes from 2 to 1 and Frog takes its place.
    struct Case
    {
        const char *text;
        int result;
        const char *species;
    } cases[] = {
        {"action=addspecies*newspeciesname=Heron", 0, "Duckweed,Heron"},
        {"action=addspecies*newspeciesname=Duckweed", 1, "Duckweed,Heron"},
        {"action=addspecies*newspeciesname=Frog*insertionindex=0", 0, "Frog,Duckweed,Heron"},
        {"action=changespeciesindex*speciesname=Heron*newspeciesindex=2", 1, "Frog,Duckweed,Heron"},
        {"action=changespeciesindex*speciesname=Heron*newspeciesindex=0", 0, "Heron,Frog,Duckweed"},
        {"action=changespeciesindex*oldspeciesindex=2*newspeciesindex=1", 0, "Heron,Duckweed,Frog"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(perform(c.text), c.result) << c.text;
        EXPECT_EQ(model->speciesNames(), c.species) << c.text;
    }
    // The failed rename and removal earlier came as Error events, so the refused duplicate is the
    // one alert.
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Error: Error adding species Duckweed"}));
}

TEST_F(StructureActions, SpeciesRulesPerSite)
{
    // The third site comes after B, where the adding is made to fail, so there is a site left to
    // show that the loop carries on.
    model->addStubSite("C", jovTools::jovRect(0, 1, 0, 1));
    StubSpecies *duckweed = model->kind("Duckweed");
    // Looks the rules up again at each call, so every check sees the list as it is then and not a
    // copy from the start of the test.
    auto rules = [&](const char *site) { return duckweed->popRules[model->getModelSite(site)].text(); };

    EXPECT_EQ(perform("action=addpopulationrule*speciesname=Duckweed*sitename=A*rulename=Grow"), 0);
    // no such site: one rule per site, going on past a failure
    duckweed->failAt = model->getModelSite("B");
    // The result is 1 because B failed, yet A and C keep the rules they were given. A failure does
    // not undo the other sites.
    EXPECT_EQ(perform("action=addpopulationrule*speciesname=Duckweed*rulename=Grow*insertionindex=0"), 1);
    EXPECT_EQ(rules("A"), "Grow,Grow");
    EXPECT_EQ(rules("B"), "");
    EXPECT_EQ(rules("C"), "Grow");
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Error: Error adding population rule Grow to species Duckweed"}));
    EXPECT_EQ(perform("action=addpopulationrule*speciesname=Nobody*rulename=Grow"), 1);

    // A rule moved to its own index counts as a failure, as it does for the rules of a site.
    EXPECT_EQ(perform("action=changepopulationruleindex*speciesname=Duckweed*sitename=A*oldruleindex=0"
                      "*newruleindex=0"),
              1);
    EXPECT_EQ(perform("action=removepopulationrule*speciesname=Duckweed*sitename=A*ruleindex=0"), 0);
    EXPECT_EQ(rules("A"), "Grow");
    // With neither a rule name nor an index, the removal takes out the one rule C has.
    EXPECT_EQ(perform("action=removepopulationrule*speciesname=Duckweed*sitename=C"), 0);
    EXPECT_EQ(rules("C"), "");
    EXPECT_EQ(perform("action=removepopulationrule*speciesname=Duckweed*sitename=Nowhere"), 1);

    EXPECT_EQ(perform("action=removeimmigrationrule*speciesname=Duckweed*sitename=A"), 0);
    EXPECT_EQ(duckweed->immRulesCleared, (std::vector<ZylModel::ModelSite *>{model->getModelSite("A")}));
    EXPECT_EQ(perform("action=changeimmigrationruleindex*speciesname=Duckweed*sitename=A*oldruleindex=0"
                      "*newruleindex=1"),
              0);
    // The alert from the population rules is still in the list and would upset the exact
    // comparison below.
    alerts().clear();
    EXPECT_EQ(perform("action=addimmigrationrule*speciesname=Duckweed*sitename=A*rulename=Arrive"), 1);
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Error: Error adding immigration rule Arrive to species Duckweed"}));

    EXPECT_EQ(perform("action=removebehaviorrule*speciesname=Duckweed*gender=Male"), 0);
    EXPECT_EQ(perform("action=removebehaviorrule*speciesname=Duckweed"), 0);
    // One entry per successful call: false when a gender was given, true when it was left out.
    EXPECT_EQ(duckweed->behaviorRemovals, (std::vector<bool>{false, true}));
    EXPECT_EQ(perform("action=removebehaviorrule*speciesname=Nobody"), 1);

    duckweed->addTrait("Size");
    duckweed->addTrait("Colour");
    EventRecorder events({"SpeciesTraitRemoved"});
    EXPECT_EQ(perform("action=addspeciestrait*speciesname=Duckweed*traitname=Age"), 1);
    EXPECT_EQ(perform("action=changespeciestraitindex*speciesname=Duckweed*traitname=Colour*newtraitindex=0"), 0);
    EXPECT_EQ(perform("action=removespeciestrait*speciesname=Duckweed*traitname=Size"), 0);
    EXPECT_EQ(duckweed->traitNames(), "Colour");
    EXPECT_EQ(events.entries, (std::vector<std::string>{"speciestraitremoved[Species=Duckweed,Trait=Size]"}));
}

TEST_F(StructureActions, Environments)
{
    EventRecorder events({"EnvironmentNameChanged", "EnvironmentRemoved", "UserAlert"});
    // Depth is the name of another environment, so the rename is refused and Light is still there
    // for the next line.
    EXPECT_EQ(perform("action=changeenvironmentname*oldenvironmentname=Light*newenvironmentname=Depth"), 1);
    EXPECT_EQ(perform("action=changeenvironmentname*oldenvironmentname=Light*newenvironmentname=Sun"), 0);
    EXPECT_EQ(perform("action=removeenvironment*environmentname=Sun"), 1);
    EXPECT_EQ(events.entries,
              (std::vector<std::string>{"useralert[message=error changing environment name from light to depth]",
                                        "environmentnamechanged[NewEnvironment=Sun,OldEnvironment=Light]",
                                        "useralert[message=error removing environment sun]"}));
    // Returns 0 with Depth at index 1 afterwards. The move from 1 to 0 below then starts from the
    // known order Sun,Depth.
    EXPECT_EQ(perform("action=changeenvironmentindex*environmentname=Depth*newenvironmentindex=1"), 0);
    EXPECT_EQ(model->environments.text(), "Sun,Depth");
    EXPECT_EQ(perform("action=changeenvironmentindex*oldenvironmentindex=1*newenvironmentindex=0"), 0);
    EXPECT_EQ(model->environments.text(), "Depth,Sun");
    EXPECT_EQ(perform("action=addenvironment*newenvironmentname=Salt*variabletype=q*cellsize=2"), 1);
    // The failed rename and removal above came as UserAlert events and are absent here. The
    // refused addition is the one that lands in this list.
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Error: Error adding environment Salt"}));
}

} // namespace
