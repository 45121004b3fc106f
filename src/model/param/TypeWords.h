#pragma once
// The type words under which parameters are read and written, interned: a
// word is classified once per call by its bytes, without allocating and
// without building lower-cased copies, so reading a parameter costs a few
// byte comparisons instead of set lookups of lowered strings.

#include "jovTools/text/jovString.h"

namespace ZylModel {

enum class TypeWord {
    Other,
    Native,
    NativeNoLink,
    Int,
    Float,
    Bool,
    String,
    CompareType,
    StringVector,
    Species,
    Site,
    Environment,
    SpeciesVector,
    Individual,
    IndividualVector,
    SpeciesNumberMap,
    SiteNumberMap,
    SiteTrait,
    SpeciesTrait,
    SpeciesTraitVector,
    SpeciesSequence,
    DoubleVector,
    FloatVector,
};

struct TypeWordClass
{
    TypeWord caseless; // what the word is, ignoring case (decides acceptance)
    TypeWord exact;    // what the word is as written (decides conversion and pushing)
};

TypeWordClass classifyTypeWord(const jovTools::jovString &word);

} // namespace ZylModel
