#include "model/param/ParameterOwnerImp.h"

#include "model/core/Model.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/ModelReferences.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/text/jovTextTable.h"
#include "jovTools/values/jovValue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovValue;
using jovTools::jovXMLElement;

namespace {

// The owners whose cascade is running on this thread. Sub-owners nest by
// code, not by file, but a cycle among them must end instead of recursing
// forever: an owner already in the chain is skipped.
thread_local std::vector<const ParameterOwnerImp *> tActiveCascade;

class CascadeGuard
{
public:
    explicit CascadeGuard(const ParameterOwnerImp *owner)
        : mAllowed(std::find(tActiveCascade.begin(), tActiveCascade.end(), owner) == tActiveCascade.end())
    {
        if (mAllowed)
            tActiveCascade.push_back(owner);
    }
    ~CascadeGuard()
    {
        if (mAllowed)
            tActiveCascade.pop_back();
    }
    bool allowed() const { return mAllowed; }

private:
    bool mAllowed;
};

} // namespace

ParameterOwnerImp::ParameterOwnerImp(const jovString &name, VisibleModel *model) : mOwnerName(name), mModel(model)
{
}

ParameterOwnerImp::~ParameterOwnerImp() = default;

jovValue *ParameterOwnerImp::getParameter(const jovString &name) const
{
    // The owner's own parameters come first in the search below; asked
    // directly they need neither the lowered name nor the list of owners.
    if (jovValue *own = findOwn(name))
        return own;
    if (mSubOwners.empty())
        return nullptr;
    std::vector<const ParameterOwnerImp *> visited;
    return findParameter(name.ToLower(), visited);
}

jovValue *ParameterOwnerImp::findOwn(const jovString &name) const
{
    // Names of another length are passed over without the call that
    // compares bytes: most names asked for differ in length from most.
    const int length = name.Length();
    for (jovValue *parameter : mParameters) {
        const jovString &own = parameter->getName();
        // Names are mostly asked for as declared: the bytes alike settle it
        // before the comparison that ignores case.
        if (own.Length() == length && (own.toByteArray() == name.toByteArray() || own.IsSameAs(name, false)))
            return parameter;
    }
    return nullptr;
}

jovValue *ParameterOwnerImp::findParameter(const jovString &lowered,
                                           std::vector<const ParameterOwnerImp *> &visited) const
{
    // Each owner is searched once: an owner met again (through a cycle or a
    // second path) had no match the first time.
    if (std::find(visited.begin(), visited.end(), this) != visited.end())
        return nullptr;
    visited.push_back(this);
    if (jovValue *own = findOwn(lowered))
        return own;
    for (ParameterOwnerImp *owner : mSubOwners) {
        if (jovValue *found = owner->findParameter(lowered, visited))
            return found;
    }
    return nullptr;
}

void ParameterOwnerImp::addSubParameterOwner(ParameterOwnerImp *owner)
{
    if (owner)
        mSubOwners.push_back(owner);
}

ParameterOwnerImp *ParameterOwnerImp::getSubParameterOwner(int index) const
{
    if (index < 0 || index >= int(mSubOwners.size()))
        return nullptr;
    return mSubOwners[size_t(index)];
}

std::vector<ParameterOwnerImp *> ParameterOwnerImp::getSubParameterOwners()
{
    return mSubOwners;
}

// ---- declaring ----

namespace {

// Names made once, found by their bytes.
class NameTable
{
public:
    jovString find(const char *name)
    {
        // Kinds declare under the same literals object after object: the
        // text last found for an address is tried first. It serves only if
        // the bytes there are still its bytes (a buffer may hold another name
        // by now), compared up to the text's end and the name's.
        Recent &recent = mRecent[(reinterpret_cast<std::uintptr_t>(name) >> 3) % kRecentSlots];
        if (recent.name == name && name) {
            const QByteArray &bytes = recent.text.toByteArray();
            const size_t known = size_t(bytes.size());
            if (std::strncmp(name, bytes.constData(), known) == 0 && name[known] == '\0')
                return recent.text;
        }
        const size_t size = name ? std::strlen(name) : 0;
        if (size == 0)
            return jovString(name);
        // Far more names than the engine declares: texts made at run time
        // stop being kept rather than growing the table without end.
        if (mTexts.count() >= kMaxNames)
            return jovString(name);
        const jovString &text = mTexts.shared(name, size);
        recent.name = name;
        recent.text = text;
        return text;
    }

private:
    struct Recent
    {
        const char *name = nullptr;
        jovString text;
    };
    static constexpr size_t kRecentSlots = 128;
    static constexpr size_t kMaxNames = 4096;
    Recent mRecent[kRecentSlots];
    jovTools::jovTextTable mTexts{256};
};

} // namespace

jovString ParameterOwnerImp::sharedName(const char *name)
{
    // Per thread: declaring takes no lock. Names that are not literals are
    // found by their bytes all the same.
    thread_local NameTable names;
    return names.find(name);
}

template <class Make>
auto ParameterOwnerImp::declare(const jovString &name, Make make) -> decltype(make())
{
    if (getParameter(name))
        return nullptr;
    auto *parameter = make();
    // Most kinds declare a handful: room for them at once instead of growing
    // the list one doubling at a time.
    if (mParameters.capacity() == 0)
        mParameters.reserve(8);
    mParameters.push_back(parameter);
    return parameter;
}

BoolParameter *ParameterOwnerImp::addBoolParameter(const jovString &name, bool defaultValue)
{
    return declare(name, [&] { return new BoolParameter(name, defaultValue); });
}

IntParameter *ParameterOwnerImp::addIntParameter(const jovString &name, bool bounded, int min, int max,
                                                 int defaultValue)
{
    return declare(name, [&] {
        auto *parameter = new IntParameter(name, defaultValue);
        parameter->setBounds(bounded, &min, &max);
        return parameter;
    });
}

FloatParameter *ParameterOwnerImp::addFloatParameter(const jovString &name, bool bounded, float min, float max,
                                                     float defaultValue)
{
    return declare(name, [&] {
        auto *parameter = new FloatParameter(name, defaultValue);
        parameter->setBounds(bounded, &min, &max);
        return parameter;
    });
}

CompareTypeParameter *ParameterOwnerImp::addCompareTypeParameter(const jovString &name, CompareType defaultValue)
{
    return declare(name, [&] {
        auto *parameter = new CompareTypeParameter(name);
        int number = int(defaultValue);
        parameter->setValue(&number, JOV_TYPE_WORD("compare type"));
        parameter->setDefault(defaultValue);
        return parameter;
    });
}

StringParameter *ParameterOwnerImp::addStringParameter(const jovString &name, bool bounded,
                                                       const std::vector<jovString> *possibleValues,
                                                       const jovString &defaultValue)
{
    return declare(name, [&] {
        auto *parameter = new StringParameter(name, defaultValue);
        parameter->setBounds(bounded, possibleValues);
        return parameter;
    });
}

StringParameter *ParameterOwnerImp::declareStringParameter(StringParameter *made)
{
    StringParameter *declared = declare(made->getName(), [made] { return made; });
    if (!declared)
        delete made;
    return declared;
}

StringVectorParameter *ParameterOwnerImp::addStringVectorParameter(const jovString &name)
{
    return declare(name, [&] {
        std::vector<jovString> empty;
        auto *parameter = new StringVectorParameter(name, empty);
        parameter->setValue(&empty, JOV_TYPE_WORD("string vector"));
        parameter->setDefault(empty);
        return parameter;
    });
}

SpeciesParameter *ParameterOwnerImp::addSpeciesParameter(const jovString &name)
{
    return declare(name, [&] { return new SpeciesParameter(name, mModel); });
}

SiteParameter *ParameterOwnerImp::addSiteParameter(const jovString &name)
{
    return declare(name, [&] { return new SiteParameter(name, mModel); });
}

EnvironmentParameter *ParameterOwnerImp::addEnvironmentParameter(const jovString &name)
{
    return declare(name, [&] { return new EnvironmentParameter(name, mModel); });
}

SpeciesVectorParameter *ParameterOwnerImp::addSpeciesVectorParameter(const jovString &name)
{
    return declare(name, [&] { return new SpeciesVectorParameter(name, mModel); });
}

SpeciesNumberMapParameter *ParameterOwnerImp::addSpeciesNumberMapParameter(const jovString &name, bool bounded,
                                                                           float min, float max, bool fixedSum,
                                                                           float sum)
{
    return declare(name, [&] {
        auto *parameter = new SpeciesNumberMapParameter(name, mModel);
        if (bounded || fixedSum)
            parameter->setBounds(bounded, min, max, fixedSum, sum);
        return parameter;
    });
}

SiteNumberMapParameter *ParameterOwnerImp::addSiteNumberMapParameter(const jovString &name, bool bounded, float min,
                                                                     float max, bool fixedSum, float sum)
{
    return declare(name, [&] {
        auto *parameter = new SiteNumberMapParameter(name, mModel);
        if (bounded || fixedSum)
            parameter->setBounds(bounded, min, max, fixedSum, sum);
        return parameter;
    });
}

SiteTraitParameter *ParameterOwnerImp::addSiteTraitParameter(const jovString &name)
{
    return declare(name, [&] { return new SiteTraitParameter(name, mModel); });
}

SpeciesTraitParameter *ParameterOwnerImp::addSpeciesTraitParameter(const jovString &name)
{
    return declare(name, [&] { return new SpeciesTraitParameter(name, mModel); });
}

SpeciesTraitVectorParameter *ParameterOwnerImp::addSpeciesTraitVectorParameter(const jovString &name)
{
    return declare(name, [&] { return new SpeciesTraitVectorParameter(name, mModel); });
}

DoubleVectorParameter *ParameterOwnerImp::addDoubleVectorParameter(const jovString &name, bool bounded, double min,
                                                                   double max, int count)
{
    return declare(name, [&] { return new DoubleVectorParameter(name, count, bounded, min, max); });
}

// ---- loading, saving, links ----

bool ParameterOwnerImp::loadParameters(const std::vector<jovXMLElement *> &elements,
                                       std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    return ParameterElement::loadParameters(
        elements, [this](const jovString &name) { return getParameter(name); }, mModel, pendingLinks, errors);
}

bool ParameterOwnerImp::loadParamValueXML(jovXMLElement *element, jovValue *parameter, VisibleModel *model,
                                          std::vector<TempLinkedParamValue> &pendingLinks,
                                          std::vector<jovString> *errors)
{
    return ParameterElement::loadParamValueXML(element, parameter, model, pendingLinks, errors);
}

void ParameterOwnerImp::addParameterXMLElements(jovXMLElement *parent)
{
    ParameterElement::addParameterXMLElements(parent, mParameters);
}

bool ParameterOwnerImp::linkParameters(jovValue *first, jovValue *second, std::vector<jovString> *errors)
{
    return ParameterElement::linkParameters(first, second, errors);
}

void ParameterOwnerImp::mergeTempParameterLinks(std::vector<TempLinkedParamValue> &into,
                                                const std::vector<TempLinkedParamValue> &links,
                                                std::vector<jovString> *errors)
{
    for (const TempLinkedParamValue &link : links) {
        const std::vector<jovValue *> members = link.getParams();
        for (TempLinkedParamValue &pending : into) {
            if (&pending == &link || pending.getLinkName() != link.getLinkName())
                continue;
            for (jovValue *member : members)
                pending.addParam(member, errors);
        }
    }
}

void ParameterOwnerImp::addTempParameterLinksToModel(std::vector<TempLinkedParamValue> &links,
                                                     std::vector<jovString> *errors)
{
    if (!Model::modelExists(mModel))
        return;
    if (Model *model = dynamic_cast<Model *>(mModel))
        mergeTempParameterLinks(model->getPendingLinks(), links, errors);
}

// ---- resolution and removal ----

namespace {

// The model references of a parameter. The cast across the bases is made
// once per class and thread: every object of a class has its parts at the
// same distance from each other, so the distance found first serves the rest.
ModelReferences *referencesOf(jovValue *parameter, const std::type_info *kind)
{
    constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    struct Known
    {
        const std::type_info *kind;
        std::ptrdiff_t offset;
    };
    thread_local std::vector<Known> known;
    for (const Known &k : known) {
        if (k.kind == kind)
            return k.offset == kNone ? nullptr
                                     : reinterpret_cast<ModelReferences *>(reinterpret_cast<char *>(parameter) + k.offset);
    }
    ModelReferences *references = dynamic_cast<ModelReferences *>(parameter);
    // A few dozen classes at most; past that the cast is simply made each time.
    if (known.size() < 64) {
        known.push_back({kind, references ? reinterpret_cast<char *>(references) - reinterpret_cast<char *>(parameter)
                                          : kNone});
    }
    return references;
}

} // namespace

template <class Visit>
void ParameterOwnerImp::forEachOwnReference(const Visit &visit)
{
    // The parameters there are now, by place: a broadcast set may reach code
    // that declares more (the list only grows at its end, and may move).
    const size_t count = mParameters.size();
    for (size_t i = 0; i < count; ++i) {
        jovValue *parameter = mParameters[i];
        // The plain kinds (numbers, texts, choices) refer to nothing in the
        // model: told by their exact class, they skip the cast that fails.
        if (!parameter)
            continue;
        const std::type_info *kind = &typeid(*parameter);
        if (kind == &typeid(FloatParameter) || kind == &typeid(IntParameter) || kind == &typeid(BoolParameter)
            || kind == &typeid(StringParameter) || kind == &typeid(StringVectorParameter)
            || kind == &typeid(CompareTypeParameter) || kind == &typeid(DoubleVectorParameter))
            continue;
        if (ModelReferences *references = referencesOf(parameter, kind))
            visit(*references);
    }
}

void ParameterOwnerImp::setPtrParameterValues(std::vector<jovString> *errors)
{
    CascadeGuard guard(this);
    if (!guard.allowed())
        return;
    forEachOwnReference([&](ModelReferences &references) { references.resolvePendingNames(mModel, errors); });
    for (ParameterOwnerImp *owner : getSubParameterOwners())
        owner->setPtrParameterValues(errors);
}

void ParameterOwnerImp::removeSite(ModelSite *site)
{
    CascadeGuard guard(this);
    if (!guard.allowed() || !site)
        return;
    forEachOwnReference([site](ModelReferences &references) { references.forgetSite(site); });
    for (ParameterOwnerImp *owner : getSubParameterOwners())
        owner->removeSite(site);
}

void ParameterOwnerImp::removeSpecies(Species *species)
{
    CascadeGuard guard(this);
    if (!guard.allowed() || !species)
        return;
    forEachOwnReference([species](ModelReferences &references) { references.forgetSpecies(species); });
    for (ParameterOwnerImp *owner : getSubParameterOwners())
        owner->removeSpecies(species);
}

void ParameterOwnerImp::removeSpeciesTrait(Species *species, Trait *trait)
{
    CascadeGuard guard(this);
    if (!guard.allowed() || !species || !trait)
        return;
    forEachOwnReference(
        [species, trait](ModelReferences &references) { references.forgetSpeciesTrait(species, trait); });
    for (ParameterOwnerImp *owner : getSubParameterOwners())
        owner->removeSpeciesTrait(species, trait);
}

void ParameterOwnerImp::removeSiteTrait(ModelSite *site, Trait *trait)
{
    CascadeGuard guard(this);
    if (!guard.allowed() || !site || !trait)
        return;
    forEachOwnReference([site, trait](ModelReferences &references) { references.forgetSiteTrait(site, trait); });
    for (ParameterOwnerImp *owner : getSubParameterOwners())
        owner->removeSiteTrait(site, trait);
}

void ParameterOwnerImp::reset() {}

void ParameterOwnerImp::unregsiterFromModel()
{
    if (Model::modelExists(mModel))
        mModel->removeParameterOwner(this);
}

} // namespace ZylModel
