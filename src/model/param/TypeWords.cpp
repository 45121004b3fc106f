/*
 * Looks up a type word by scanning a constant table in order and comparing raw bytes. An entry
 * must match in length first, then is tried as written, then with ASCII capitals folded. A word
 * found only by folding keeps its meaning in caseless but gets Other in exact.
 */
#include "model/param/TypeWords.h"

#include <cstring>

namespace ZylModel {

namespace {

struct Entry
{
    const char *text;
    // Bytes in text without the terminator; memcmp reads this many, so it must agree with the
    // literal.
    int length;
    TypeWord word;
};

// Texts must be lower case, because only the input is folded.
const Entry kWords[] = {
    {"native", 6, TypeWord::Native},
    {"native-no-link", 14, TypeWord::NativeNoLink},
    {"int", 3, TypeWord::Int},
    {"float", 5, TypeWord::Float},
    {"bool", 4, TypeWord::Bool},
    {"string", 6, TypeWord::String},
    {"compare type", 12, TypeWord::CompareType},
    {"string vector", 13, TypeWord::StringVector},
    {"species", 7, TypeWord::Species},
    {"site", 4, TypeWord::Site},
    {"environment", 11, TypeWord::Environment},
    {"species vector", 14, TypeWord::SpeciesVector},
    {"individual", 10, TypeWord::Individual},
    {"individual vector", 17, TypeWord::IndividualVector},
    {"species number map", 18, TypeWord::SpeciesNumberMap},
    {"site number map", 15, TypeWord::SiteNumberMap},
    {"site trait", 10, TypeWord::SiteTrait},
    {"species trait", 13, TypeWord::SpeciesTrait},
    {"species trait vector", 20, TypeWord::SpeciesTraitVector},
    {"species sequence", 16, TypeWord::SpeciesSequence},
    {"double vector", 13, TypeWord::DoubleVector},
    {"float vector", 12, TypeWord::FloatVector},
};

inline char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

TypeWordClass classifyTypeWord(const jovTools::jovString &word)
{
    const QByteArray &bytes = word.toByteArray();
    const int length = bytes.size();
    const char *data = bytes.constData();
    for (const Entry &entry : kWords) {
        if (entry.length != length)
            continue;
        if (std::memcmp(entry.text, data, size_t(length)) == 0)
            return {entry.word, entry.word};
        // "Int" fails memcmp against "int" but folds to it, giving {Int, Other}.
        bool same = true;
        for (int i = 0; i < length && same; ++i)
            same = lower(data[i]) == entry.text[i];
        if (same)
            return {entry.word, TypeWord::Other};
    }
    // An empty word ends here too, as no entry has length 0.
    return {TypeWord::Other, TypeWord::Other};
}

} // namespace ZylModel
