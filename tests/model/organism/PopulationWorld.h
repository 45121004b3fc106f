#pragma once
// A small world for the species, individual, reproduction and grid tests:
// species built in code (traits, loci, a sex chromosome, a sequence), a
// scripted draw sequence, stand-ins for the running and model site, and
// counting behaviour and population rules.

#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/ZylModelException.h"
#include "model/organism/AlleleImp.h"
#include "model/organism/ChromosomeImp.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/LocusImp.h"
#include "model/organism/SequenceImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"
#include "model/rule/InfoGetter.h"

#include "jovTools/spatial/jovRect.h"

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace poptest {

using jovTools::jovPosition;
using jovTools::jovString;
using namespace ZylModel;

// While alive, organism draws come from the values in order; running out
// throws (a draw nobody expected).
class DrawScript
{
public:
    explicit DrawScript(std::initializer_list<float> values) : DrawScript(std::vector<float>(values)) {}
    explicit DrawScript(const std::vector<float> &values)
    {
        queue().assign(values.begin(), values.end());
        Draws::setUniformSource(&next);
    }
    ~DrawScript() { Draws::setUniformSource(nullptr); }
    static size_t left() { return queue().size(); }

private:
    static std::deque<float> &queue()
    {
        static std::deque<float> values;
        return values;
    }
    static float next()
    {
        if (queue().empty())
            throw std::runtime_error("unexpected draw");
        const float value = queue().front();
        queue().pop_front();
        return value;
    }
};

// The message of the engine exception the work throws; empty when none.
inline jovString engineError(const std::function<void()> &work)
{
    try {
        work();
    } catch (const ZylModelException &error) {
        return error.message;
    }
    return jovString();
}

inline Trait *addDiscrete(SpeciesImp &species, const jovString &name, std::vector<jovString> states,
                          const jovString &defaultState, bool copyParent = false)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = DiscreteTraitType;
    info.initType = DefaultValueInit;
    info.states = std::move(states);
    info.defaultState = defaultState;
    info.copyParentValue = copyParent;
    return species.addTrait(&info, -1);
}

inline Trait *addQuant(SpeciesImp &species, const jovString &name, float defaultValue, bool copyParent = false)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = QuantTraitType;
    info.initType = DefaultValueInit;
    info.defaultValue = defaultValue;
    info.copyParentValue = copyParent;
    return species.addTrait(&info, -1);
}

inline Trait *addKind(SpeciesImp &species, const jovString &name, int kind)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = kind;
    info.initType = DefaultValueInit;
    info.defaultPosition = jovPosition(0, 0);
    return species.addTrait(&info, -1);
}

// A locus with equally frequent alleles and no mutation.
inline LocusImp *makeLocus(const jovString &name, const std::vector<char> &letters, ChromosomeImp *chromosome,
                           bool onY)
{
    std::vector<AlleleImp> alleles;
    for (char letter : letters)
        alleles.emplace_back(letter, jovString(), nullptr, 1.0f);
    std::vector<AlleleImp *> pointers;
    for (AlleleImp &allele : alleles)
        pointers.push_back(&allele);
    return new LocusImp(name, NoMutation, pointers, {}, chromosome, onY);
}

// Loci: unlinked "A" (A, a); on the sex chromosome "X": "Xb" (N, B, b; not
// on Y) and "Xr" (R, r; on Y too). Sequence "S" is fixed "ACGT". Traits:
// "Sex" (Male, Female; default Female) and "Tag" when asked.
struct SpeciesParts
{
    LocusImp *unlinked = nullptr;
    LocusImp *xOnly = nullptr;
    LocusImp *xy = nullptr;
    ChromosomeImp *sexChromosome = nullptr;
    SequenceImp *sequence = nullptr;
    Trait *sex = nullptr;
    Trait *tag = nullptr;
};

inline SpeciesParts buildGenetics(SpeciesImp &species, bool withSexTrait = true, bool withTag = true)
{
    SpeciesParts parts;
    parts.unlinked = makeLocus("A", {'A', 'a'}, nullptr, true);
    parts.xOnly = makeLocus("Xb", {'N', 'B', 'b'}, nullptr, false);
    parts.xy = makeLocus("Xr", {'R', 'r'}, nullptr, true);
    parts.sexChromosome =
        new ChromosomeImp("X", 100.0f, 50.0f, {{parts.xOnly, 10.0f}, {parts.xy, 20.0f}}, true, 60.0f);
    parts.xOnly->setChromosome(parts.sexChromosome);
    parts.xy->setChromosome(parts.sexChromosome);
    species.addChromosome(parts.sexChromosome);
    species.addLocus(parts.unlinked);
    species.addLocus(parts.xOnly);
    species.addLocus(parts.xy);
    const std::vector<char> bases = {'A', 'C', 'G', 'T'};
    parts.sequence = new SequenceImp("S", NoMutation, 0.0f, 4, nullptr, &bases, false);
    species.addSequence(parts.sequence);
    if (withSexTrait)
        parts.sex = addDiscrete(species, "Sex", {"Male", "Female"}, "Female");
    if (withTag)
        parts.tag = addQuant(species, "Tag", 0.0f, true);
    return parts;
}

// A running site over a rectangle whose environment state is given by a
// function of the point.
class FakeRunningSite : public SimulationSite
{
public:
    explicit FakeRunningSite(const jovTools::jovRect &bounds) : mBounds(bounds) {}
    jovTools::jovRect getLandscapeBounds() override { return mBounds; }
    jovString getDiscreteEnvironmentValueAtPoint(DiscreteEnvironment *, float x, float y) override
    {
        ++lookups;
        return state ? state(x, y) : jovString("none");
    }
    std::function<jovString(float, float)> state;
    int lookups = 0;

private:
    jovTools::jovRect mBounds;
};

class FakeModelSite : public ModelSite
{
public:
    explicit FakeModelSite(SimulationSite *running = nullptr) : mRunning(running) {}
    jovString getName() override { return "site"; }
    SimulationSite *getSimulationSite() override { return mRunning; }

private:
    SimulationSite *mRunning;
};

class CountingRule : public BehaviorRule
{
public:
    // Its resets are counted by a getter of its own, which every reset of
    // the rule reaches.
    CountingRule() { addInfoGetter(new ResetCounter(resets)); }
    bool doRule(Individual *, SimulationSite *) override
    {
        ++runs;
        return answer;
    }
    int runs = 0;
    int resets = 0;
    bool answer = true;

private:
    class ResetCounter : public InfoGetter
    {
    public:
        explicit ResetCounter(int &count) : InfoGetter("Reset counter", "Reset counter", nullptr), mCount(count) {}
        void resetGetter() override { ++mCount; }

    private:
        int &mCount;
    };
};

// A population rule kind that counts its deletions.
class CountedPopulationRule : public PopulationRule
{
public:
    CountedPopulationRule(const jovString &type, const jovString &nickname) : PopulationRule(type, nickname, nullptr)
    {
    }
    ~CountedPopulationRule() override { ++deleted(); }
    static int &deleted()
    {
        static int count = 0;
        return count;
    }
};

inline void registerCountedKinds()
{
    for (const char *kind : {"Grow", "Shrink", "Spread"}) {
        PopulationRule::factory().add(kind, [](const jovString &type, const jovString &name, VisibleModel *,
                                               SpeciesImp *) { return new CountedPopulationRule(type, name); });
    }
}

// Individuals made in a test, destroyed with it.
class Keeper
{
public:
    IndividualImp *keep(Individual *individual)
    {
        auto *imp = dynamic_cast<IndividualImp *>(individual);
        if (imp)
            mHeld.emplace_back(imp);
        return imp;
    }
    void keepAll(const std::vector<Individual *> &individuals)
    {
        for (Individual *individual : individuals)
            keep(individual);
    }

private:
    std::vector<std::unique_ptr<IndividualImp>> mHeld;
};

} // namespace poptest
