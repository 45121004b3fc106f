#pragma once
// Adding an information getter class to the getter factory under its kind
// name: the factory makes it with the kind, nickname and model.

#include "model/rule/InfoGetter.h"

namespace ZylModel {

template <class Getter>
void addInfoGetterKind(const char *name)
{
    InfoGetter::factory().add(name, [](const jovTools::jovString &kind, const jovTools::jovString &nickname,
                                       VisibleModel *model) { return new Getter(kind, nickname, model); });
}

} // namespace ZylModel
