#!/usr/bin/env python3
"""Writes the four benchmark model files of this folder (WolfSheep and
Schelling, small and large) from their parameters.

Run from anywhere: python3 bench/models/make_models.py
The files are committed; rerun after changing a rule here.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The length of an animal's step. The declared step goes to one of the 8
# neighbouring cells: 4 at distance 1 and 4 at sqrt(2), a mean squared
# displacement of 1.5 cells^2 (mean distance 1.21). A continuous step of
# length L spreads by L^2, so L = sqrt(1.5) makes the walk spread as fast.
STEP_LENGTH = 1.2247


def param(name, value, pid=None):
    extra = "<ParameterID>%s</ParameterID>" % pid if pid else ""
    return "<Parameter><ParameterName>%s</ParameterName><ParameterValue>%s</ParameterValue>%s</Parameter>" % (
        name, value, extra)


def list_param(name, values):
    inner = "".join("<ParameterValue>%s</ParameterValue>" % v for v in values)
    return "<Parameter><ParameterName>%s</ParameterName>%s</Parameter>" % (name, inner)


def trait_param(name, species, trait):
    return ("<Parameter><ParameterName>%s</ParameterName><SpeciesTraitParameterValue><SpeciesName>%s</SpeciesName>"
            "<TraitName>%s</TraitName></SpeciesTraitParameterValue></Parameter>") % (name, species, trait)


def rule(name, inside="", nickname=None):
    nick = "<Nickname>%s</Nickname>" % nickname if nickname else ""
    return "<BehaviorRule><RuleName>%s</RuleName>%s%s</BehaviorRule>" % (name, nick, inside)


def chain(nickname, *rules):
    return "<BehaviorRule><Nickname>%s</Nickname>%s</BehaviorRule>" % (nickname, "".join(rules))


def getter(name, inside="", gid=None):
    ident = "<InfoGetterID>%s</InfoGetterID>" % gid if gid else ""
    return "<InfoGetter><InfoGetterName>%s</InfoGetterName>%s%s</InfoGetter>" % (name, ident, inside)


def use_getter(use, gid):
    return "<UseInfoGetter><UseName>%s</UseName><InfoGetterID>%s</InfoGetterID></UseInfoGetter>" % (use, gid)


def comparison(kind, *getters):
    return "<Comparison><ComparisonType>%s</ComparisonType>%s</Comparison>" % (kind, "".join(getters))


def case(comp, body):
    return "<Case>%s%s</Case>" % (comp, body)


def condition(nickname, cases, getters=""):
    return "<BehaviorRule><RuleName>Condition</RuleName><Nickname>%s</Nickname>%s%s</BehaviorRule>" % (
        nickname, getters, "".join(cases))


def immigrants(name, number, placer, inside=""):
    return ("<InitializationRule><ImmigrationRule><MixMatch>true</MixMatch><RuleName>%s</RuleName>%s"
            "<Number><NumberName>Fixed Number</NumberName>%s</Number>%s<SiteName>Field</SiteName>"
            "</ImmigrationRule></InitializationRule>") % (name, inside, param("Number of immigrants", number), placer)


def site(size):
    return ("<Site><SiteName>Field</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint>"
            "<MaxPoint><X>%d</X><Y>%d</Y></MaxPoint></SiteRect><CellSize>1</CellSize></Site>"
            "<SelectedSite>Field</SelectedSite>") % (size, size)


def one_per_cell_placer(species_list):
    # A random point, refused while its cell already holds one of the listed
    # species; refused draws are tried again in later passes.
    if len(species_list) == 1:
        search = getter("Floating Rectangular Individual Search 2 (Single Species)",
                        param("Species to search for", species_list[0]) + param("Grid search distance", 1),
                        "cell taken")
    else:
        search = getter("Floating Rectangular Individual Search 2 (Multiple Species)",
                        list_param("Species to search for", species_list) + param("Grid search distance", 1),
                        "cell taken")
    placer = ("<Placer><PlacerName>Random Not Near Neighbors Placement</PlacerName>%s</Placer>" %
              use_getter("Neighbor getter", "cell taken"))
    return search, placer


def model(name, comment, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<!-- %s -->\n<ZylTumbalModel><ModelName>%s</ModelName>'
            "<EdgeType>reflecting</EdgeType><ResetMode>allsites</ResetMode>%s</ZylTumbalModel>\n") % (
        comment, name, body)


# ---- WolfSheep --------------------------------------------------------------------


def animal(name, count, gain, probability, food, death):
    return ("<Species><SpeciesName>%s</SpeciesName><EnergyTrait>true</EnergyTrait>"
            "<DefaultEnergyValue>1</DefaultEnergyValue>%s"
            "<InitializationRule>%s</InitializationRule>%s</Species>") % (
        name,
        immigrants(name + " arrive", count, "<Placer><PlacerName>Random Placement</PlacerName></Placer>"),
        rule("Set Trait From Distribution",
             trait_param("Trait", name, "Energy") + param("Distribution type", "uniform") + param("Value 1", 1) +
             param("Value 2", 2 * gain), "Starting energy"),
        chain(name + " life",
              rule("Random Movement", param("Speed", STEP_LENGTH), "Step"),
              rule("Cost of Living", param("Cost of living per timestep", 1), "Live"),
              food, death,
              rule("Probabilistic Clone",
                   param("Probability of reproducing", probability) + param("Number of offspring", 1) +
                   param("Offspring distance", 0) + param("Fraction parental energy to offspring", 0.5),
                   "Breed")))


def grass(size, regrowth):
    cell_placer = one_per_cell_placer(["Grass"])
    state_is_eaten = comparison("=", getter("Species Discrete Trait Value", trait_param("Trait", "Grass", "State")),
                                getter("String Constant", param("Constant", "eaten")))
    countdown_done = comparison("less than or equal to", getter("Species Quant Trait Value", trait_param("Trait", "Grass", "Countdown")),
                                getter("Number Constant", param("Constant", 0)))
    regrow = condition("Regrown?", [case(countdown_done, chain(
        "Grow back",
        rule("Set Discrete Trait To", trait_param("Trait", "Grass", "State") + param("Value", "grown")),
        rule("Set Quantitative Trait To", trait_param("Trait", "Grass", "Countdown") + param("Value", regrowth))))])
    return ("<Species><SpeciesName>Grass</SpeciesName>"
            "<Trait><TraitName>State</TraitName><DiscreteTrait><TraitState>grown</TraitState>"
            "<TraitState>eaten</TraitState><DiscreteDistribution>"
            "<DiscreteProbability><DiscreteValue>grown</DiscreteValue><Probability>0.5</Probability></DiscreteProbability>"
            "<DiscreteProbability><DiscreteValue>eaten</DiscreteValue><Probability>0.5</Probability></DiscreteProbability>"
            "</DiscreteDistribution></DiscreteTrait></Trait>"
            "<Trait><TraitName>Countdown</TraitName><QuantitativeTrait><DefaultValue>%d</DefaultValue>"
            "</QuantitativeTrait></Trait>%s"
            "<InitializationRule>%s</InitializationRule>%s</Species>") % (
        regrowth,
        immigrants("Patches", size * size, cell_placer[1], cell_placer[0] + param("Placement attempts", 32767)),
        condition("Growing at the start?", [case(state_is_eaten, rule(
            "Set Trait From Distribution",
            trait_param("Trait", "Grass", "Countdown") + param("Distribution type", "uniform") +
            param("Value 1", 0) + param("Value 2", regrowth), "Time left"))]),
        condition("Growing?", [case(state_is_eaten, chain(
            "Grow",
            rule("Constant Trait Change", trait_param("Trait", "Grass", "Countdown") + param("Constant", -1)),
            regrow))]))


def wolf_sheep(label, size, sheep, wolves, regrowth, p_sheep, p_wolf):
    graze = rule("Eat Prey",
                 getter("Floating Rectangular Individual Search 2 (Single Species)",
                        param("Species to search for", "Grass") + param("Grid search distance", 1) +
                        "<TraitFilter><TraitFilterType>discrete</TraitFilterType>" +
                        trait_param("Trait to filter", "Grass", "State") +
                        list_param("Filter trait states", ["grown"]) + "</TraitFilter>",
                        "grown grass here") +
                 param("Maximum prey distance", 2) + param("Prey energy value", 5) + param("Browse only?", "true") +
                 trait_param("Browsed state trait", "Grass", "State") + param("Browsed state", "eaten") +
                 use_getter("Food getter", "grown grass here"), "Graze")
    hunt = rule("Eat Prey",
                getter("Floating Rectangular Individual Search 2 (Single Species)",
                       param("Species to search for", "Sheep") + param("Grid search distance", 1), "sheep here") +
                param("Maximum prey distance", 2) + param("Prey energy value", 13) +
                use_getter("Food getter", "sheep here"), "Hunt")
    sheep_death = rule("Trait Threshold Death",
                       trait_param("Death trait", "Sheep", "Energy") + param("Trait value", 1) +
                       param("Above Max?", "false"), "Starve")
    wolf_death = rule("Energy Death", "", "Starve")
    body = (site(size) + grass(size, regrowth) + animal("Sheep", sheep, 5, p_sheep, graze, sheep_death) +
            animal("Wolf", wolves, 13, p_wolf, hunt, wolf_death))
    comment = ("WolfSheep benchmark, %s: %dx%d cells, %d sheep, %d wolves, grass regrowth %d steps, "
               "reproduction %.1f / %.1f, 100 steps. Written by make_models.py; see README.md for how it "
               "differs from the declared model.") % (label, size, size, sheep, wolves, regrowth, p_sheep, p_wolf)
    return model("wolfsheep-" + label, comment, body)


# ---- Schelling --------------------------------------------------------------------

TRIES = 10


def schelling_species(name, count, size, radius):
    cell_placer = one_per_cell_placer(["Red", "Blue"])
    tries = []
    for i in range(TRIES):
        tries.append(rule(
            "Find Unoccupied Nest",
            getter("Random in Rect Search",
                   param("Number of positions to find", 1) + param("Min X", 0) + param("Max X", size) +
                   param("Min Y", 0) + param("Max Y", size), "cell %d" % i) +
            getter("Floating Rectangular Individual Search 2 (Multiple Species)",
                   list_param("Species to search for", ["Red", "Blue"]) + param("Grid search distance", 1),
                   "occupant %d" % i) +
            trait_param("Nest trait", name, "Target") + param("Check for occupancy", "true") +
            param("Maximum conspecific distance", 2) +
            use_getter("Nest getter", "cell %d" % i) + use_getter("Nest occupant getter", "occupant %d" % i),
            "Look %d" % (i + 1)))
    move = chain("Move away",
                 rule("Set Quantitative Trait To", trait_param("Trait", name, "Happy") + param("Value", 0)),
                 rule("Set Position Trait To",
                      trait_param("Position trait", name, "Target") + param("X value", "1e+37") +
                      param("Y value", "1e+37"), "Forget target"),
                 *tries,
                 rule("Directional Movement Toward Position via Trait",
                      trait_param("Target position trait", name, "Target") + param("Speed", 1000000) +
                      param("Move random if no target?", "false"), "Move"))
    stay = rule("Set Quantitative Trait To", trait_param("Trait", name, "Happy") + param("Value", 1), "Content")
    neighbours = getter("Floating Rectangular Individual Search 2 (Single Species)",
                        param("Species to search for", name) + param("Grid search distance", radius + 1),
                        "alike around")
    minimum = getter("Number Constant", param("Constant", 0, "MinimumToBeHappy"), "minimum")
    behaviour = condition(
        "Happy?",
        [case(comparison("more than or equal to", "<InfoGetter>alike around</InfoGetter>", "<InfoGetter>minimum</InfoGetter>"), stay),
         case(comparison("less", "<InfoGetter>alike around</InfoGetter>", "<InfoGetter>minimum</InfoGetter>"), move)],
        neighbours + minimum)
    return ("<Species><SpeciesName>%s</SpeciesName>"
            "<Trait><TraitName>Happy</TraitName><QuantitativeTrait><DefaultValue>0</DefaultValue>"
            "</QuantitativeTrait></Trait>"
            "<Trait><TraitName>Target</TraitName><PositionTrait><DefaultValue><X>1e+37</X><Y>1e+37</Y>"
            "</DefaultValue></PositionTrait></Trait>%s%s</Species>") % (
        name,
        immigrants(name + " arrive", count, cell_placer[1], cell_placer[0] + param("Placement attempts", 32767)),
        behaviour)


def schelling(label, size, agents, radius, minimum):
    body = (site(size) + schelling_species("Red", agents // 2, size, radius) +
            schelling_species("Blue", agents // 2, size, radius))
    # The minimum is one value of the model, shared by both groups by its id.
    body = body.replace("<ParameterValue>0</ParameterValue><ParameterID>MinimumToBeHappy",
                        "<ParameterValue>%d</ParameterValue><ParameterID>MinimumToBeHappy" % minimum)
    comment = ("Schelling benchmark, %s: %dx%d cells, %d agents in two groups, Chebyshev radius %d, "
               "minimum to be happy %d, 20 steps. Written by make_models.py; see README.md for how it "
               "differs from the declared model.") % (label, size, size, agents, radius, minimum)
    return model("schelling-" + label, comment, body)


def write(name, text):
    with open(os.path.join(HERE, name), "w") as out:
        out.write(text)


if __name__ == "__main__":
    write("wolfsheep_small.xml", wolf_sheep("small", 25, 60, 40, 20, 0.2, 0.1))
    write("wolfsheep_large.xml", wolf_sheep("large", 100, 1000, 500, 10, 0.4, 0.2))
    write("schelling_small.xml", schelling("small", 40, 1000, 1, 3))
    write("schelling_large.xml", schelling("large", 100, 8000, 2, 8))
