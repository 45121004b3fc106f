#include "action/FolivantActionPerformer.h"

namespace vornik {

FolivantActionPerformer::FolivantActionPerformer() = default;

FolivantActionPerformer::~FolivantActionPerformer() = default;

const std::vector<const char *> &FolivantActionPerformer::getActionNames() const
{
    static const std::vector<const char *> names = {
        "splitcontent",
        "sendinstrumentationdata",
        "clearinstrumentationdata",
        "decompressinstrumentationdata",
        "preparechapter",
        "copydir",
        "copyfile",
        "mergetagfilenamemaps",
        "buildscenelist",
        "editquestions",
        "deletelocaluserdata",
        "restlogs",
    };
    return names;
}

} // namespace vornik
