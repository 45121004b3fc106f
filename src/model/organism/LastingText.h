#pragma once
// Lasting texts: a state text kept for the life of the program in shared
// data that is never counted nor freed (as a text literal's data), one per
// distinct text. Every copy of a lasting text shares that data, and copying
// or assigning it, or assigning over it, changes no reference count (no
// atomic instruction), so a state stored this way is a plain pointer store
// (TraitValue::setState). A lasting text compares, prints and saves as the
// text it was made from; changing a copy gives the copy data of its own.
//
// At most kMostLastingTexts distinct texts of at most kLongestLastingText
// bytes are kept; any other text is answered as itself.

#include "jovTools/text/jovString.h"

#include <cstddef>

namespace ZylModel {

namespace lastingtext {

constexpr size_t kMostLastingTexts = 4096;
constexpr int kLongestLastingText = 256;

// The address of the text's shared data (nothing is detached).
inline const void *dataOf(const jovTools::jovString &text)
{
    return const_cast<QByteArray &>(text.toByteArray()).data_ptr();
}

// Whether the text's data is never counted nor freed: a lasting text, a
// literal or the shared empty data.
inline bool isLasting(const jovTools::jovString &text)
{
    return const_cast<QByteArray &>(text.toByteArray()).data_ptr()->ref.isStatic();
}

// The per-thread memory of the last few texts given to lastingTextFor and
// their lasting twins. A copy of each given text is held (in the source
// file's own per-thread store), so its data stays alive and unchanged while
// it is remembered: a text with the same data is then the same text. Plain
// data, so reading it needs no per-thread set-up call.
struct Remembered
{
    static constexpr unsigned kKept = 4;
    const void *keys[kKept];
    const jovTools::jovString *twins[kKept];
    unsigned next;
};

inline thread_local Remembered tRemembered = {};

// lastingTextFor when the text is not remembered: looked up (made once),
// then remembered.
const jovTools::jovString &rememberLasting(const jovTools::jovString &text);

} // namespace lastingtext

// The lasting text with the bytes of the text, made the first time those
// bytes are asked for; the text itself when it is lasting already or when
// no more lasting texts are kept. Safe from any thread.
const jovTools::jovString &lastingText(const jovTools::jovString &text);

// The lasting text for the text when it is at hand without a call: the text
// itself when lasting, its twin when this thread remembers it; null
// otherwise (lastingTextFor finds it then).
inline const jovTools::jovString *lastingTextAtHand(const jovTools::jovString &text)
{
    if (lastingtext::isLasting(text))
        return &text;
    const void *key = lastingtext::dataOf(text);
    const lastingtext::Remembered &memory = lastingtext::tRemembered;
    for (unsigned i = 0; i < lastingtext::Remembered::kKept; ++i)
        if (memory.keys[i] == key)
            return memory.twins[i];
    return nullptr;
}

// lastingText for a text given again and again (a rule's parameter): the
// few texts last given on this thread are answered without a lookup.
inline const jovTools::jovString &lastingTextFor(const jovTools::jovString &text)
{
    if (const jovTools::jovString *lasting = lastingTextAtHand(text))
        return *lasting;
    return lastingtext::rememberLasting(text);
}

} // namespace ZylModel
