#pragma once
// One entry of the master scene list: a scene id, the experiment (section
// folder) it belongs to, and its positions. A lookup found an entry when
// masterIndex is not -1.

#include "jovTools/text/jovString.h"

namespace vornik {

struct SceneInfo
{
    jovTools::jovString id;
    jovTools::jovString experiment;
    int masterIndex = -1;  // position among all "Scene" entries of the list file
    int sectionIndex = -1; // number of its section
    int pageIndex = -1;    // position within its section

    bool isFound() const { return masterIndex != -1; }
};

} // namespace vornik
