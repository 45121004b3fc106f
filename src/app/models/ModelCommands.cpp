#include "app/models/ModelCommands.h"

#include "app/models/ModelCommandSupport.h"
#include "data/DoStepper.h"
#include "jovTools/events/Broadcaster.h"
#include "model/core/ConstructableModel.h"

namespace vornik {

namespace modelcommands {

ZylModel::ConstructableModel *editable(ZylModel::VisibleModel *model)
{
    return dynamic_cast<ZylModel::ConstructableModel *>(model);
}

jovTools::Broadcaster &broadcaster()
{
    static jovTools::Broadcaster source(jovTools::BROADCAST_ALL);
    return source;
}

void send(Action *action, const jovString &name, const std::map<jovString, jovString> &args)
{
    broadcaster().broadcast(name, arg(action, "model"), args);
}

void sendFailure(const char *kind, const jovString &message)
{
    broadcaster().broadcast(jovString(kind) + "::Message=" + message, "ALL_MODELS");
}

void updateDoSteppers(ZylModel::VisibleModel *model)
{
    DoStepper::UpdateDoSteppers(model, nullptr);
}

} // namespace modelcommands

void registerModelCommands()
{
    modelcommands::registerRunCommands();
    modelcommands::registerPopulationCommands();
    modelcommands::registerValueCommands();
    modelcommands::registerFileCommands();
    modelcommands::registerStructureCommands();
}

} // namespace vornik
