#pragma once
// What the individual and reproduction code share about alleles.

#include "model/core/ZylModelException.h"

namespace ZylModel {
namespace genetics {

// The null allele's letter.
constexpr char NullAllele = 'N';

[[noreturn]] inline void geneticError()
{
    throw ZylModelException("Error implementing genetic code");
}

} // namespace genetics
} // namespace ZylModel
