#pragma once
// Adding a behaviour rule class to the behaviour rule factory under its kind
// name: the factory makes it with the kind, nickname, model and species.

#include "model/rule/BehaviorRule.h"

namespace ZylModel {

template <class Rule>
void addBehaviorKind(const char *name)
{
    BehaviorRule::factory().add(name, [](const jovTools::jovString &kind, const jovTools::jovString &nickname,
                                         VisibleModel *model, SpeciesImp *species) {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace ZylModel
