/*
 * Gives site tests a small world to run in without a full model. SiteModel creates and owns sites
 * and answers lookups by name, while the two rule kinds do nothing but count their runs, so a test
 * can tell whether and when rules were called. registerTestKinds() must run before an element or
 * name refers to "Count" or "TestMF". The run counters are static and shared by all instances, so
 * their values carry over from one test to the next unless reset.
 */
#pragma once
// Shared pieces of the site tests: a model that finds sites by name and
// counts registered owners, a scripted source of uniform draws, and a test
// kind of environment rule and of model-function environment rule.

#include "../ScriptedUniformDraws.h"
#include "model/core/VisibleModel.h"
#include "model/function/EnvironmentRuleMF.h"
#include "model/organism/Draws.h"
#include "model/site/ModelSiteImp.h"
#include "model/siterule/EnvironmentRule.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include <deque>
#include <memory>
#include <vector>

namespace sitetest {

using jovTools::jovString;
using jovTools::jovXMLElement;

// Uniform draws taken in order from a script; 0 once it runs out.
using ScriptedDraws = scripteddraws::ScriptedUniformDraws<false>;

class SiteModel : public ZylModel::VisibleModel
{
public:
    // The model owns the site and the returned pointer is borrowed. Sites are held through
    // unique_ptr, so the pointer stays valid when later calls make the vector grow.
    ZylModel::ModelSiteImp *addSite(const jovString &name, float width = 100.0f, float height = 50.0f)
    {
        mSites.emplace_back(new ZylModel::ModelSiteImp(name, true, jovTools::jovRect(0.0f, width, 0.0f, height),
                                                       true, 10.0f, ZylModel::ReflectingEdge,
                                                       jovTools::RungaKutta, 1.0f));
        return mSites.back().get();
    }
    // Returns the first site added under the name, so a duplicate added later is not reachable
    // this way. An unknown name gives null.
    ZylModel::ModelSite *getModelSite(const jovString &name) override
    {
        for (auto &site : mSites)
            if (site->getName() == name)
                return site.get();
        return nullptr;
    }
    void registerParameterOwner(ZylModel::ParameterOwnerImp *) override { ++registered; }
    void removeParameterOwner(ZylModel::ParameterOwnerImp *) override {}

    // Counts registrations over the model's life. Removing an owner does not lower it.
    int registered = 0;

private:
    std::vector<std::unique_ptr<ZylModel::ModelSiteImp>> mSites;
};

// An environment rule that counts its runs.
class CountingEnvRule : public ZylModel::EnvironmentRule
{
public:
    CountingEnvRule(const jovString &nickname, ZylModel::VisibleModel *model)
        : EnvironmentRule("Count", nickname, model)
    {
        addFloatParameter("Rate", false, 0.0f, 0.0f, 1.0f);
    }
    // The overload with a step number counts as a run during stepping; the one without it counts
    // as an initial run.
    bool doRule(ZylModel::SimulationSite *, unsigned int) override
    {
        ++stepRuns();
        return true;
    }
    bool doRule(ZylModel::SimulationSite *) override
    {
        ++initRuns();
        return true;
    }
    // Returns a reference, so a test can set the counter back to 0 as well as read it.
    static int &stepRuns()
    {
        static int n = 0;
        return n;
    }
    static int &initRuns()
    {
        static int n = 0;
        return n;
    }
};

// A model-function environment rule that remembers its element's "Type".
class TestEnvRuleMF : public ZylModel::EnvironmentRuleMF
{
public:
    explicit TestEnvRuleMF(jovXMLElement *element)
    {
        // Without a "Tag" child the tag stays empty.
        if (jovXMLElement *tag = element->getFirstChild("Tag"))
            mTag = tag->getValue(false);
    }
    bool run(ZylModel::ModelSite *, ZylModel::Environment *) override
    {
        ++runs();
        return true;
    }
    // Writes the registered kind name as "Type" and the tag as read, so a rule loaded from this
    // element is of the same kind and has the same tag. The caller owns the result.
    jovXMLElement *makeXMLRepresentation() override
    {
        auto *element = new jovXMLElement("EnvironmentRuleMF");
        element->addElement(new jovXMLElement("Type", "TestMF"));
        element->addElement(new jovXMLElement("Tag", mTag));
        return element;
    }
    jovString tag() const { return mTag; }
    static int &runs()
    {
        static int n = 0;
        return n;
    }

private:
    jovString mTag;
};

inline void registerTestKinds()
{
    // The key has to match the rule name that CountingEnvRule passes to its base, so that a rule
    // written under that name can be made again.
    ZylModel::EnvironmentRule::kinds().add(
        "Count", [](const jovString &nickname, ZylModel::VisibleModel *model, ZylModel::Environment *) {
            return new CountingEnvRule(nickname, model);
        });
    ZylModel::EnvironmentRuleMF::kinds().add(
        "TestMF", [](jovXMLElement *element, ZylModel::VisibleModel *) { return new TestEnvRuleMF(element); });
}

// Returns the new element so that calls can be nested, for example to add a "Type" below a
// "Function" that was just added to its parent.
inline jovXMLElement *child(jovXMLElement *parent, const jovString &name, const jovString &value)
{
    auto *element = new jovXMLElement(name, value);
    parent->addElement(element);
    return element;
}

} // namespace sitetest
