#pragma once
// Process-wide holder of objects set aside for deletion: their addresses,
// each with a note. The trash owns the notes, never the objects.

#include "jovTools/text/jovString.h"

#include <QMutex>
#include <map>

namespace jovTools {

class jovTrash
{
public:
    jovTrash() = default;
    jovTrash(const jovTrash &) = delete;
    jovTrash &operator=(const jovTrash &) = delete;
    ~jovTrash() = default;

    static jovTrash sTrash;

    std::map<void *, jovString> items;
    QMutex mutex;
    bool flag = false;
};

} // namespace jovTools
