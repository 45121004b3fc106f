#include "data/ModelDirectory.h"

namespace vornik {

ModelDirectory *ModelDirectory::sCurrent = nullptr;

ModelDirectory::ModelDirectory()
{
    sCurrent = this;
}

ModelDirectory::~ModelDirectory()
{
    if (sCurrent == this)
        sCurrent = nullptr;
}

ModelDirectory *ModelDirectory::instance()
{
    return sCurrent;
}

ZylModel::VisibleModel *ModelDirectory::find(const jovTools::jovString &id)
{
    return sCurrent ? sCurrent->getModel(id) : nullptr;
}

} // namespace vornik
