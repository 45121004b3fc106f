#include "app/models/ModelCommands.h"

#include "action/ApplicationActions.h"
#include "app/models/ModelCommandSupport.h"
#include "app/runtime/VornikApp.h"
#include "data/DoStepper.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovPageAccess.h"
#include "model/core/ConstructableModel.h"
#include "model/population/EpidemicPopulationRules.h"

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
    // Given as an argument, never joined into the name: a name the message
    // holds adds no argument of its own.
    broadcaster().broadcast(jovString(kind), "ALL_MODELS", {{jovString("message"), message.ToLower()}});
}

void updateDoSteppers(ZylModel::VisibleModel *model)
{
    DoStepper::UpdateDoSteppers(model, nullptr);
}

} // namespace modelcommands

void registerModelCommands()
{
    // Trait exports of population rules go into the user's save folder only,
    // and there only where a page writes files: a page may have added the
    // rule (or loaded the model) and named the file.
    ZylModel::SaveTraitToFilePopRule::setSaveFolder([] { return VornikApp::getSaveDir(); });
    ZylModel::SaveTraitToFilePopRule::setWriteRefusal([](const jovTools::jovString &path) {
        const char *refusal = appactions::pageWriteRefusal(path);
        if (!refusal)
            return jovTools::jovString();
        jovTools::pageaccess::reportRefusal(jovTools::jovString("Trait export refused: ") + refusal + ": " + path);
        return jovTools::jovString(refusal);
    });
    modelcommands::registerRunCommands();
    modelcommands::registerPopulationCommands();
    modelcommands::registerValueCommands();
    modelcommands::registerFileCommands();
    modelcommands::registerStructureCommands();
}

} // namespace vornik
