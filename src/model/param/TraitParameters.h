/*
 * Declares the value structs, the kind descriptions and the parameter classes built from them. The
 * two single-trait parameters get their behaviour from MemberPairParameter, which a kind struct
 * supplies with type words, XML element names, lookups and messages; the classes themselves only
 * add getters with fitting names and forward deletions. The parameter with several traits does not
 * use that template and keeps its own value, default and pending names.
 */
#pragma once
// Parameters naming traits of model objects: a site and one of its traits
// (SiteTraitParameter), a species and one of its traits
// (SpeciesTraitParameter), and a species with several of its traits in order
// (SpeciesTraitVectorParameter). The objects are the model's; the parameters
// keep plain pointers and let go of them when the model deletes them.

#include "model/param/MemberPairParameter.h"
#include "model/param/TypeWords.h"

#include "jovTools/text/jovString.h"

#include <vector>

namespace ZylModel {

// Forward declarations are enough because this header only stores and passes pointers; code that
// calls into these classes needs their full headers.
class ModelSite;
class Species;
class Trait;

// Null members stand for nothing chosen. The struct does not check that the trait is one of the
// site's.
struct SiteTrait
{
    ModelSite *site = nullptr;
    Trait *trait = nullptr;
};

struct SpeciesTrait
{
    Species *species = nullptr;
    Trait *trait = nullptr;
};

// Copying it copies pointers, not traits. The value and the default are separate copies, so a
// deletion has to be handled in both. The list keeps its order and may hold a trait twice.
struct SpeciesTraitVector
{
    Species *species = nullptr;
    std::vector<Trait *> traits;
};

// Has no data of its own: everything is static and read through the template argument. The two
// member pointers tell the template which field of SiteTrait holds the object and which the
// member.
struct SiteTraitKind : MemberPairKind<ModelSite, Trait, SiteTrait, &SiteTrait::site, &SiteTrait::trait>
{
    static constexpr TypeWord word = TypeWord::SiteTrait;
    static const char *text() { return "site trait"; }
    static const char *valueElement() { return "SiteTraitParameterValue"; }
    static const char *objectElement() { return "SiteName"; }
    static const char *memberElement() { return "TraitName"; }
    // Object and Member come from the base and stand for ModelSite and Trait here, which is why
    // the definition can name those types directly.
    static Member *findMember(Object *object, const jovTools::jovString &name);
    static jovTools::jovString missingObject(const jovTools::jovString &object, const jovTools::jovString &parameter);
    static jovTools::jovString missingDefaultObject(const jovTools::jovString &object,
                                                    const jovTools::jovString &parameter);
    static jovTools::jovString missingMember(const jovTools::jovString &member, const jovTools::jovString &parameter);
};

// The value element name is also the one SpeciesTraitVectorParameter reads and writes; there it
// may contain several TraitName children instead of one.
struct SpeciesTraitKind : MemberPairKind<Species, Trait, SpeciesTrait, &SpeciesTrait::species, &SpeciesTrait::trait>
{
    static constexpr TypeWord word = TypeWord::SpeciesTrait;
    static const char *text() { return "species trait"; }
    static const char *valueElement() { return "SpeciesTraitParameterValue"; }
    static const char *objectElement() { return "SpeciesName"; }
    static const char *memberElement() { return "TraitName"; }
    static Member *findMember(Object *object, const jovTools::jovString &name);
    static jovTools::jovString missingObject(const jovTools::jovString &object, const jovTools::jovString &parameter);
    static jovTools::jovString missingDefaultObject(const jovTools::jovString &object,
                                                    const jovTools::jovString &parameter);
    static jovTools::jovString missingMember(const jovTools::jovString &member, const jovTools::jovString &parameter);
};

// Keeps each including unit from instantiating the templates itself. A new kind declared this way
// needs a matching instantiation in a source file.
extern template class MemberPairParameter<SiteTraitKind>;
extern template class MemberPairParameter<SpeciesTraitKind>;

// Constructors are inherited, so creating one works exactly as for the base template. The getters
// translate object and member into site and trait.
class SiteTraitParameter : public MemberPairParameter<SiteTraitKind>
{
public:
    using MemberPairParameter::MemberPairParameter;
    ModelSite *getSite() const { return getPair().site; }
    Trait *getTrait() const { return getPair().trait; }
    const jovTools::jovString &getTempSiteValueString() const { return getTempObjectValueString(); }
    const jovTools::jovString &getTempTraitValueString() const { return getTempMemberValueString(); }
    const jovTools::jovString &getDefaultTempSiteValueString() const { return getDefaultTempObjectValueString(); }
    const jovTools::jovString &getDefaultTempTraitValueString() const { return getDefaultTempMemberValueString(); }
    // The template knows only objects and members, so these overrides route the model's site and
    // trait deletions to it. Without them the value or default could keep pointing at a deleted
    // object.
    void forgetSite(ModelSite *site) override { forgetObject(site); }
    void forgetSiteTrait(ModelSite *site, Trait *trait) override { forgetMember(site, trait); }
};

class SpeciesTraitParameter : public MemberPairParameter<SpeciesTraitKind>
{
public:
    using MemberPairParameter::MemberPairParameter;
    // The returned pointers belong to the model and are null while nothing is chosen, so test them
    // before use.
    Species *getSpecies() const { return getPair().species; }
    Trait *getTrait() const { return getPair().trait; }
    const jovTools::jovString &getTempSpecValueString() const { return getTempObjectValueString(); }
    const jovTools::jovString &getTempTraitValueString() const { return getTempMemberValueString(); }
    const jovTools::jovString &getDefaultTempSpecValueString() const { return getDefaultTempObjectValueString(); }
    const jovTools::jovString &getDefaultTempTraitValueString() const { return getDefaultTempMemberValueString(); }
    // Deleting a species and deleting one of its traits are separate events; the second passes the
    // species too, so that the pair can be matched.
    void forgetSpecies(Species *species) override { forgetObject(species); }
    void forgetSpeciesTrait(Species *species, Trait *trait) override { forgetMember(species, trait); }
};

// A species and several of its traits. In text: species name ":" trait names
// joined by "," (a "." in place of the ":" is read too).
class SpeciesTraitVectorParameter : public jovTools::jovValue, public ParameterBase, public ModelReferences
{
public:
    // The model is kept for looking up names in text and serves as the fallback when a value
    // manager supplies none.
    SpeciesTraitVectorParameter(const jovTools::jovString &name, VisibleModel *model);

    const SpeciesTraitVector &getSpeciesTraits() const { return mValue; }
    Species *getSpecies() const { return mValue.species; }
    const std::vector<Trait *> &getTraits() const { return mValue.traits; }
    const SpeciesTraitVector &getDefault() const { return mDefault; }

    // Takes the pointers as they are, pushes them to linked parameters and announces the change.
    // The result is true for any input.
    bool setSpeciesTraits(const SpeciesTraitVector &value) { return store(value, true); }
    // Replaces only the default: the current value stays, and nothing is pushed or announced. The
    // result is always true.
    bool setDefault(const SpeciesTraitVector &value)
    {
        mDefault = value;
        return true;
    }
    // Parks names that could not be resolved yet. The value is untouched until setValueFromTemp or
    // resolvePendingNames looks them up, and both of those clear the names afterwards.
    void setTempValueStrings(const jovTools::jovString &species, const std::vector<jovTools::jovString> &traits)
    {
        mTempSpecies = species;
        mTempTraits = traits;
    }
    void setDefaultTempValueStrings(const jovTools::jovString &species,
                                    const std::vector<jovTools::jovString> &traits)
    {
        mDefaultTempSpecies = species;
        mDefaultTempTraits = traits;
    }
    const jovTools::jovString &getTempSpecValueString() const { return mTempSpecies; }
    const std::vector<jovTools::jovString> &getTempTraitValueStrings() const { return mTempTraits; }
    const jovTools::jovString &getDefaultTempSpecValueString() const { return mDefaultTempSpecies; }
    const std::vector<jovTools::jovString> &getDefaultTempTraitValueStrings() const { return mDefaultTempTraits; }

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    // Fewer traits 2, more 4; the same count: 1 when the species is the same
    // and every trait of this one is among the other's, else 8.
    int compareTo(jovTools::jovValue *other) override;
    // The same word is registered in the constructor and requested by compareTo, so all three have
    // to change together.
    jovTools::jovString getNativeType() override { return "species trait vector"; }
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    // Quiet counterpart of resolvePendingNames: it takes its model from the manager or from mModel
    // and reports no missing names.
    void setValueFromTemp(jovTools::jovValueManager *manager) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

    void resolvePendingNames(VisibleModel *model, std::vector<jovTools::jovString> *errors) override;
    void forgetSpecies(Species *species) override;
    // Every entry of the trait goes (a trait listed twice leaves no stale entry).
    void forgetSpeciesTrait(Species *species, Trait *trait) override;

private:
    // The place where mValue is assigned; with push false the linked parameters are left out, but
    // the change is still announced.
    bool store(const SpeciesTraitVector &value, bool push);

    // Both pointer sets, this and mDefault, have to be cleared of a species or trait before the
    // model deletes it.
    SpeciesTraitVector mValue;
    // Pending species and trait names belong together: an empty trait list means nothing is
    // pending, whatever the species text is.
    jovTools::jovString mTempSpecies;
    std::vector<jovTools::jovString> mTempTraits;
    SpeciesTraitVector mDefault;
    jovTools::jovString mDefaultTempSpecies;
    std::vector<jovTools::jovString> mDefaultTempTraits;
    // Not owned; it has to stay valid for as long as names are resolved through this parameter.
    VisibleModel *mModel;
};

} // namespace ZylModel
