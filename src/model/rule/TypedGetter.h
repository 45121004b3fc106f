#pragma once
// A getter as one of its typed bases (IndividualGetter, StringGetter ...), or
// null: what dynamic_cast answers, without paying for the full cast on every
// reading. The answer depends only on the getter's class, so it is kept per
// class (the last few classes seen, per thread and per typed base).

#include "model/rule/InfoGetter.h"

#include <cstddef>
#include <typeinfo>

namespace ZylModel {

template <class Typed>
Typed *typedGetter(InfoGetter *getter)
{
    if (!getter)
        return nullptr;
    struct Known
    {
        const std::type_info *type = nullptr;
        std::ptrdiff_t offset = 0;
        bool fits = false;
    };
    constexpr unsigned kKept = 4;
    thread_local Known known[kKept];
    thread_local unsigned next = 0;
    const std::type_info *type = &typeid(*getter);
    char *base = reinterpret_cast<char *>(getter);
    for (const Known &entry : known)
        if (entry.type == type)
            return entry.fits ? reinterpret_cast<Typed *>(base + entry.offset) : nullptr;
    Typed *typed = dynamic_cast<Typed *>(getter);
    Known &entry = known[next++ % kKept];
    entry.type = type;
    entry.fits = typed != nullptr;
    entry.offset = typed ? reinterpret_cast<char *>(typed) - base : 0;
    return typed;
}

} // namespace ZylModel
