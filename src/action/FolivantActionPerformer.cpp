/*
 * Filters actions by name in front of the base performer, which gets only the names in a fixed
 * list; any other name yields 0. That list and the one getActionNames returns are separate, so a
 * new command needs its name in both to be announced and passed on.
 */
#include "action/FolivantActionPerformer.h"

#include "action/Action.h"

namespace vornik {

FolivantActionPerformer::FolivantActionPerformer() = default;

FolivantActionPerformer::~FolivantActionPerformer() = default;

int FolivantActionPerformer::performAction(Action *action)
{
    // Non-zero, unlike the 0 of an unlisted name.
    if (!action)
        return 1;
    static const char *const dispatched[] = {
        "sendinstrumentationdata", "clearinstrumentationdata", "splitcontent", "copyfile",
        "copydir", "mergetagfilenamemaps", "buildscenelist", "preparechapter",
        "restlogs", "editquestions", "deletelocaluserdata", "decompressinstrumentationdata",
        "cancelrestcalls",
    };
    const jovTools::jovString name = action->getArgumentValue("action", true);
    if (name == "downloadchapter")
        return 0;
    for (const char *known : dispatched) {
        if (name == known)
            return ActionPerformer::performAction(action);
    }
    return 0;
}

ZylModel::VisibleModel *FolivantActionPerformer::getModelForAction(Action *, ZylModel::VisibleModel *callerModel)
{
    return callerModel;
}

const std::vector<const char *> &FolivantActionPerformer::getActionNames() const
{
    // Built on the first call and shared by all performers of this class, so the returned
    // reference outlives the performer it came from.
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
