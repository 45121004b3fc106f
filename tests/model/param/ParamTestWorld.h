/*
 * Supplies a model built in memory, so that parameter code can look up objects by name without
 * loading a real one. The add methods create an object, keep it in a list of owning pointers and
 * hand back a plain pointer; the overridden getters search those lists in order and answer null
 * when no name matches. Traits and sequences hang off their species or site in the same way.
 * Pointers handed out stay valid until the model is destroyed, so a test should declare the model
 * before whatever refers to its objects. Two helper functions build the XML that parameters read,
 * and a listener counts their broadcasts.
 */
#pragma once
// A small model for parameter tests: species, sites and environments found by
// name, each species and site with traits, each species with sequences, and a
// listener that counts "paramValueChanged".

#include "model/core/Environment.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/Trait.h"

#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/xml/jovXMLElement.h"

#include <map>
#include <memory>
#include <vector>

namespace paramtest {

using jovTools::jovString;
using jovTools::jovXMLElement;

class CountingListener : public jovTools::Listener
{
public:
    void listen(ListenerEvent event, void *) override
    {
        // Other events are ignored, so heard is the number of value changes announced and nothing
        // else.
        if (event.getEventId() == "paramvaluechanged")
            ++heard;
    }
    // Public and writable so that a test can set it back to zero just before the step it wants to
    // count.
    int heard = 0;
};

// Only the name carries information; the other answers are fixed values that satisfy the
// interface.
class TestTrait : public ZylModel::Trait
{
public:
    explicit TestTrait(const jovString &name) : mName(name) {}
    virtual ~TestTrait() = default;
    jovString getName() override { return mName; }
    int getTraitType() override { return ZylModel::QuantTraitType; }
    int getInitType() override { return ZylModel::DefaultValueInit; }
    ZylModel::GenderType getGenderExpression() override { return ZylModel::GenderType(0); }
    bool getCopyParentValue() override { return false; }
    std::vector<ZylModel::Locus *> getLoci() override { return {}; }

private:
    jovString mName;
};

// Like the trait above, it is told apart by name alone and reports no length, mutation or starting
// letters.
class TestSequence : public ZylModel::Sequence
{
public:
    explicit TestSequence(const jovString &name) : mName(name) {}
    jovString getName() override { return mName; }
    int getMutationRateType() override { return 0; }
    float getMutationRate() override { return 0.0f; }
    int getLength() override { return 0; }
    std::vector<char> getInitialSequence() override { return {}; }
    std::vector<ZylModel::NucleotideFrequency> getInitialNucleotideFrequencies() override { return {}; }
    bool isRNA() override { return false; }

private:
    jovString mName;
};

// Traits by name, owned.
class TraitHolder
{
public:
    ZylModel::Trait *addTrait(const jovString &name)
    {
        // The vector holds pointers, so the trait stays at its address when the vector grows and
        // the returned pointer remains good. Names are not checked: a second trait of the same
        // name would be stored but hidden behind the first.
        mTraits.emplace_back(new TestTrait(name));
        return mTraits.back().get();
    }
    // Null tells the caller that the name is unknown, which is what leads a parameter to keep the
    // name as pending.
    ZylModel::Trait *findTrait(const jovString &name)
    {
        for (auto &trait : mTraits) {
            if (trait->getName() == name)
                return trait.get();
        }
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<TestTrait>> mTraits;
};

// The Species interface asks for traits through getTrait, while storage and search come from
// TraitHolder; the override joins the two.
class TestSpecies : public ZylModel::Species, public TraitHolder
{
public:
    explicit TestSpecies(const jovString &name) : mName(name) {}
    jovString getName() override { return mName; }
    ZylModel::Trait *getTrait(const jovString &name) override { return findTrait(name); }
    ZylModel::Sequence *getSequence(const jovString &name) override
    {
        for (auto &sequence : mSequences) {
            if (sequence->getName() == name)
                return sequence.get();
        }
        return nullptr;
    }
    ZylModel::Sequence *addSequence(const jovString &name)
    {
        mSequences.emplace_back(new TestSequence(name));
        return mSequences.back().get();
    }
    // Lookups read the name at the time of the search, so a renamed species is found under its new
    // name at once and no longer under the old one.
    void rename(const jovString &name) { mName = name; }

private:
    jovString mName;
    std::vector<std::unique_ptr<TestSequence>> mSequences;
};

// Traits work as for species, through TraitHolder; a site has no sequences.
class TestSite : public ZylModel::ModelSite, public TraitHolder
{
public:
    explicit TestSite(const jovString &name) : mName(name) {}
    jovString getName() override { return mName; }
    ZylModel::Trait *getTrait(const jovString &name) override { return findTrait(name); }

private:
    jovString mName;
};

class TestEnvironment : public ZylModel::Environment
{
public:
    explicit TestEnvironment(const jovString &name) : mName(name) {}
    jovString getName() override { return mName; }

private:
    jovString mName;
};

// Finds its objects by exact name, first match; owns them.
class TestModel : public ZylModel::VisibleModel
{
public:
    // The model keeps ownership, so callers must not delete the result. The concrete type is
    // returned to let tests go on to add traits and sequences.
    TestSpecies *addSpecies(const jovString &name)
    {
        mSpecies.emplace_back(new TestSpecies(name));
        return mSpecies.back().get();
    }
    TestSite *addSite(const jovString &name)
    {
        mSites.emplace_back(new TestSite(name));
        return mSites.back().get();
    }
    TestEnvironment *addEnvironment(const jovString &name)
    {
        mEnvironments.emplace_back(new TestEnvironment(name));
        return mEnvironments.back().get();
    }

    // The search result is converted to the interface type, and a null result stays null.
    ZylModel::Species *getSpecies(const jovString &name) override { return find(mSpecies, name); }
    ZylModel::ModelSite *getModelSite(const jovString &name) override { return find(mSites, name); }
    ZylModel::Environment *getEnvironment(const jovString &name) override { return find(mEnvironments, name); }

private:
    // One search serves the three lists, since each element type has getName.
    template <class T>
    static T *find(std::vector<std::unique_ptr<T>> &list, const jovString &name)
    {
        for (auto &item : list) {
            if (item->getName() == name)
                return item.get();
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<TestSpecies>> mSpecies;
    std::vector<std::unique_ptr<TestSite>> mSites;
    std::vector<std::unique_ptr<TestEnvironment>> mEnvironments;
};

// A "Parameter" element with text children, in order.
inline std::unique_ptr<jovXMLElement> parameterElement(
    std::initializer_list<std::pair<const char *, const char *>> children)
{
    // The children come as a list of pairs, not as a map, so a name may occur more than once, as
    // with one ParameterValue per species.
    std::unique_ptr<jovXMLElement> root(new jovXMLElement("Parameter"));
    for (const auto &child : children)
        root->addElement(new jovXMLElement(child.first, child.second));
    return root;
}

// A child element holding text children.
inline jovXMLElement *group(const char *name, std::initializer_list<std::pair<const char *, const char *>> children)
{
    // Returned as a plain pointer meant to be passed straight to addElement of an enclosing
    // element; nothing here keeps hold of it.
    auto *element = new jovXMLElement(name);
    for (const auto &child : children)
        element->addElement(new jovXMLElement(child.first, child.second));
    return element;
}

} // namespace paramtest
