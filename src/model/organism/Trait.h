#pragma once
// A trait definition. Least form: a named definition with its initialisation
// type; the trait kinds replace it.

#include "jovTools/util/jovString.h"

namespace ZylModel {

class Trait
{
public:
    explicit Trait(const jovTools::jovString &name) : mName(name) {}
    virtual ~Trait() = default;

    virtual jovTools::jovString getName() { return mName; }
    // 2 marks a trait whose value comes from the genes.
    virtual int getInitType() { return 0; }

private:
    jovTools::jovString mName;
};

} // namespace ZylModel
