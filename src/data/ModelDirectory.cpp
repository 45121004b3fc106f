/*
 * Tracks the current directory and a change counter that ModelUser compares to notice outdated
 * bindings.
 */
#include "data/ModelDirectory.h"

namespace vornik {

ModelDirectory *ModelDirectory::sCurrent = nullptr;
unsigned ModelDirectory::sGeneration = 0;

ModelDirectory::ModelDirectory()
{
    sCurrent = this;
    noteModelsChanged();
}

ModelDirectory::~ModelDirectory()
{
    // A newer directory may have taken over, and destroying the older one must not unset it.
    if (sCurrent == this)
        sCurrent = nullptr;
    noteModelsChanged();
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
