#pragma once
// A parameter naming a species and one of its genetic sequences; in text
// species name "." sequence name. It behaves as the species-trait kind with
// the sequence in place of the trait, and lets go of a species the model
// deletes.

#include "model/param/MemberPairParameter.h"
#include "model/param/TypeWords.h"

namespace ZylModel {

class Sequence;
class Species;

struct SpeciesSequence
{
    Species *species = nullptr;
    Sequence *sequence = nullptr;
};

struct SpeciesSequenceKind : MemberPairKind<Species, Sequence, SpeciesSequence, &SpeciesSequence::species, &SpeciesSequence::sequence>
{
    static constexpr TypeWord word = TypeWord::SpeciesSequence;
    static const char *text() { return "species sequence"; }
    static const char *valueElement() { return "SpeciesTraitParameterValue"; }
    static const char *objectElement() { return "SpeciesName"; }
    static const char *memberElement() { return "SequenceName"; }
    static Member *findMember(Object *object, const jovTools::jovString &name);
    static jovTools::jovString missingObject(const jovTools::jovString &object, const jovTools::jovString &parameter);
    static jovTools::jovString missingDefaultObject(const jovTools::jovString &object,
                                                    const jovTools::jovString &parameter);
    static jovTools::jovString missingMember(const jovTools::jovString &member, const jovTools::jovString &parameter);
};

extern template class MemberPairParameter<SpeciesSequenceKind>;

class SpeciesSequenceParameter : public MemberPairParameter<SpeciesSequenceKind>
{
public:
    using MemberPairParameter::MemberPairParameter;
    Species *getSpecies() const { return getPair().species; }
    Sequence *getSequence() const { return getPair().sequence; }
    const jovTools::jovString &getTempSpecValueString() const { return getTempObjectValueString(); }
    const jovTools::jovString &getTempSequenceValueString() const { return getTempMemberValueString(); }
    const jovTools::jovString &getDefaultTempSpecValueString() const { return getDefaultTempObjectValueString(); }
    const jovTools::jovString &getDefaultTempSequenceValueString() const
    {
        return getDefaultTempMemberValueString();
    }
    // A deleted species leaves neither the value nor the default pointing at it.
    void forgetSpecies(Species *species) override { forgetObject(species); }
};

} // namespace ZylModel
