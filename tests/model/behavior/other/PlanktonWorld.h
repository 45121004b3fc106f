#pragma once
// A world for the tests of the derived-trait, nutrient, spread and species
// change rules: a plankton species with nutrient amounts, a position and
// neighbour links and a disease state, a second species, a running site
// whose water holds nutrients, light and a volume, and a neighbour getter
// that answers a list set by the test.

#include "OtherRulesWorld.h"

#include "model/rule/InfoGetter.h"

namespace othertest {

// Answers the individuals in `listed`, in order.
class ListedNeighbors : public ZylModel::IndividualGetter
{
public:
    using IndividualGetter::IndividualGetter;
    static std::vector<ZylModel::Individual *> &listed()
    {
        static std::vector<ZylModel::Individual *> individuals;
        return individuals;
    }
    void getAllIndividuals(ZylModel::SimulationSiteImp *, std::vector<ZylModel::Individual *> &found,
                           const ZylModel::ReferencePositions &, ZylModel::Individual *) override
    {
        found.insert(found.end(), listed().begin(), listed().end());
    }
};

class PlanktonWorld : public World
{
public:
    PlanktonWorld()
    {
        ListedNeighbors::listed().clear();
        ZylModel::InfoGetter::factory().add(
            "Listed Neighbors", [](const jovString &name, const jovString &nickname, ZylModel::VisibleModel *model) {
                return new ListedNeighbors(name, nickname, model);
            });
        for (const char *name : {"Carbon", "N", "P", "Fe", "Dist", "Light"})
            addQuantTrait(vole, name, 0.0f);
        disease = addDiscreteTrait(vole, "Disease", {"Susceptible", "Infected", "Recovered"}, "Susceptible");
        ZylModel::TraitCreationInfo home;
        home.name = "Home";
        home.traitType = ZylModel::PositionTraitType;
        home.initType = ZylModel::DefaultValueInit;
        home.range = jovTools::jovRect(0, 100, 0, 50);
        home.defaultPosition = jovPosition(8, 9);
        vole.addTrait(&home, -1);
        for (const char *name : {"Minus Neighbor", "Plus Neighbor", "Mate"}) {
            ZylModel::TraitCreationInfo link;
            link.name = name;
            link.traitType = ZylModel::IndividualTraitType;
            link.initType = ZylModel::DefaultValueInit;
            vole.addTrait(&link, -1);
        }
        // The water of the running site.
        for (const char *name : {"Carbon", "N", "P", "Uptake", "Volume", "Sun", "Atten"})
            addQuantTrait(*meadow, name, 0.0f);
        // Making the site anew frees the one the model site holds.
        site.release();
        site.reset(meadow->makeSimulationSite({&vole, &moss}, {}, ZylModel::ReflectingEdge));
        meadow->setSimulationSite(site.get());
    }
    ~PlanktonWorld() override { ListedNeighbors::listed().clear(); }

    float quant(ZylModel::IndividualImp *individual, const char *name)
    {
        return individual->getQuantTraitValue(jovString(name));
    }
    void set(ZylModel::IndividualImp *individual, const char *name, float value)
    {
        individual->setQuantTraitValue(jovString(name), value);
    }
    float water(const char *name) { return site->getQuantTraitValue(jovString(name)); }
    void setWater(const char *name, float value) { site->setQuantTraitValue(jovString(name), value); }
    void link(ZylModel::IndividualImp *from, const char *side, ZylModel::IndividualImp *to)
    {
        std::list<ZylModel::Individual *> listed{to};
        from->setIndividualTraitValue(jovString(side), listed);
    }

    ZylModel::Trait *disease = nullptr;
};

} // namespace othertest
