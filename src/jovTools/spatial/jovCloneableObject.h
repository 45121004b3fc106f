#pragma once
// An object that can be copied without knowing its class: every constructor
// of a concrete class stores its class's static clone function here, and
// cloning code calls it with the object itself.

namespace jovTools {

class jovCloneableObject
{
public:
    // Takes the object (never null) and returns a new, independent copy that
    // the caller owns.
    using CloneFunction = jovCloneableObject *(*)(jovCloneableObject *);

    virtual ~jovCloneableObject() = default;

    CloneFunction cloneFunction = nullptr;
};

} // namespace jovTools
