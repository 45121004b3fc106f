#pragma once
// Small stand-ins for the classes later work builds (individual, species,
// model), a scripted draw sequence and an alert recorder for the organism
// tests.

#include "../ScriptedUniformDraws.h"
#include "model/core/EngineAlert.h"
#include "model/core/Individual.h"
#include "model/core/IndividualListener.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Draws.h"
#include "model/organism/LocusImp.h"
#include "model/organism/TraitOwnerImp.h"
#include "model/organism/AlleleToDiscTraitMap.h"
#include "model/organism/AlleleToQuantTraitMap.h"
#include "model/rule/BehaviorRule.h"

#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace OrganismTest {

using jovTools::jovString;

// While alive, organism draws come from the given values in order; running
// out fails the test loudly (a draw nobody expected).
using ScriptedDraws = scripteddraws::ScriptedUniformDraws<true>;

// Collects the engine's alerts while alive.
class AlertRecorder
{
public:
    AlertRecorder()
    {
        messages().clear();
        ZylModel::setEngineAlertHandler(&record);
    }
    ~AlertRecorder() { ZylModel::setEngineAlertHandler(nullptr); }
    static std::vector<jovString> &messages()
    {
        static std::vector<jovString> list;
        return list;
    }

private:
    static void record(const jovString &, const jovString &message) { messages().push_back(message); }
};

class FakeIndividual : public ZylModel::Individual
{
public:
    std::map<ZylModel::Locus *, std::pair<char, char>> alleles;
    bool copy1X = true;
    bool copy2X = true;
    bool alive = true;
    ZylModel::GenderType gender = ZylModel::Female;
    std::vector<ZylModel::IndividualListener *> listeners;

    void setAlleles(ZylModel::Locus *locus, char a1, char a2) { alleles[locus] = {a1, a2}; }

    char getAllele1(ZylModel::Locus *locus) override { return alleles.at(locus).first; }
    char getAllele2(ZylModel::Locus *locus) override { return alleles.at(locus).second; }
    jovString getGenotype(ZylModel::Locus *locus) override
    {
        return jovString::stringFromChar(getAllele1(locus)) + getAllele2(locus);
    }
    bool getCopy1isX(ZylModel::Chromosome *) override { return copy1X; }
    bool getCopy2isX(ZylModel::Chromosome *) override { return copy2X; }
    bool isAlive() override { return alive; }
    ZylModel::GenderType getGender() override { return gender; }
    void addListener(ZylModel::IndividualListener *listener) override
    {
        if (!alive || listener == static_cast<void *>(this))
            return;
        if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
            listeners.push_back(listener);
    }
    void removeListener(ZylModel::IndividualListener *listener) override
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
    bool isListenedBy(ZylModel::IndividualListener *listener) const
    {
        return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
    }
    void die()
    {
        alive = false;
        const auto told = listeners;
        for (ZylModel::IndividualListener *listener : told)
            listener->IndividualHasDied(this);
    }
};

// A species with loci only: owns them and finds them by name.
class FakeSpecies : public ZylModel::Species
{
public:
    std::vector<std::unique_ptr<ZylModel::LocusImp>> loci;

    // A locus from letters, each with frequency 1, without mutation.
    ZylModel::LocusImp *addLocus(const jovString &name, const std::vector<char> &letters, bool onY = true)
    {
        std::vector<ZylModel::AlleleImp> made;
        for (char letter : letters)
            made.emplace_back(letter, jovString(), nullptr, 1.0f);
        std::vector<ZylModel::AlleleImp *> pointers;
        for (auto &allele : made)
            pointers.push_back(&allele);
        loci.emplace_back(new ZylModel::LocusImp(name, ZylModel::NoMutation, pointers, {}, nullptr, onY));
        return loci.back().get();
    }
    ZylModel::Locus *getLocus(const jovString &name) override
    {
        for (auto &locus : loci) {
            if (locus->getName() == name)
                return locus.get();
        }
        return nullptr;
    }
};

// A model that records the parameter owners registered with it.
class FakeModel : public ZylModel::VisibleModel
{
public:
    std::vector<ZylModel::ParameterOwnerImp *> owners;
    void registerParameterOwner(ZylModel::ParameterOwnerImp *owner) override
    {
        if (std::find(owners.begin(), owners.end(), owner) == owners.end())
            owners.push_back(owner);
    }
    void removeParameterOwner(ZylModel::ParameterOwnerImp *owner) override
    {
        owners.erase(std::remove(owners.begin(), owners.end(), owner), owners.end());
    }
};

// A trait list that reads genotype maps over a fake species, as a species does.
class GeneticTraitList : public ZylModel::TraitOwnerImp
{
public:
    explicit GeneticTraitList(FakeSpecies *species) : mSpecies(species) {}
    bool loadAlleleToDiscTraitMap(jovTools::jovXMLElement *element, ZylModel::AlleleToDiscTraitMap *&map,
                                  std::vector<jovString> *errors) override
    {
        map = ZylModel::AlleleToDiscTraitMap::makeAlleleToDiscTraitMap(element, mSpecies, errors);
        return map != nullptr;
    }
    bool loadAlleleToQuantTraitMap(jovTools::jovXMLElement *element, ZylModel::AlleleToQuantTraitMap *&map,
                                   std::vector<jovString> *errors) override
    {
        map = ZylModel::AlleleToQuantTraitMap::makeAlleleToQuantTraitMap(element, mSpecies, errors);
        return map != nullptr;
    }

private:
    FakeSpecies *mSpecies;
};

// An initialising rule that kills the individual it runs for.
class KillingRule : public ZylModel::BehaviorRule
{
public:
    bool doRule(ZylModel::Individual *individual, ZylModel::SimulationSite *) override
    {
        static_cast<FakeIndividual *>(individual)->die();
        return false;
    }
};

// An element parsed from text (owned by the caller).
inline std::unique_ptr<jovTools::jovXMLElement> parse(const char *text)
{
    return std::unique_ptr<jovTools::jovXMLElement>(jovTools::jovXMLElement::createFromString(text));
}

inline jovString text(jovTools::jovXMLElement *element)
{
    return element ? element->toJovString() : jovString("(null)");
}

} // namespace OrganismTest
