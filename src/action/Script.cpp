/*
 * Ties output logs to the run of a combo action. The constructor copies the OutputLog elements and
 * registers for the start and finish events; listen() makes one log per copy at the start, and at
 * the finish has each written and released before it ends the active script of its model. All
 * scripts share one log maker, and while none is installed a run keeps no logs.
 */
#include "action/Script.h"

#include "action/ActionManager.h"
#include "action/ApplicationActions.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/xml/jovXMLElement.h"

namespace vornik {

namespace {

Script::OutputLogMaker &outputLogMaker()
{
    // Built on first use, so a maker can be installed even during static initialization.
    static Script::OutputLogMaker maker;
    return maker;
}

} // namespace

void Script::setOutputLogMaker(OutputLogMaker maker)
{
    outputLogMaker() = std::move(maker);
}

Script::Script(jovTools::jovXMLElement *element, ActionOrigin origin)
    : jovTools::jovComboAction(element, origin), jovTools::Listener(nullptr)
{
    setScript(true);
    // Where a page's script writes is settled as it comes in: its output logs
    // write there, without following links, whenever they are written.
    if (origin == ActionOrigin::Page)
        mPageRoom = std::make_shared<const jovTools::pagefiles::WriteRoom>(appactions::pageWriteRoom());
    if (element) {
        mModel = element->getChildValue("Model");
        for (jovTools::jovXMLElement *child : element->getAllChildren()) {
            // Cloned so that the script owns its elements whatever becomes of the source tree; the
            // destructor deletes them.
            if (child->getName() == "OutputLog")
                mOutputLogElements.push_back(child->cloneElement());
        }
    }
    registerAsListener("comboactionstarted", "ALL_MODELS");
    registerAsListener("comboactionfinished", "ALL_MODELS");
}

Script::~Script()
{
    // A run killed before its end leaves its output logs here: release them now.
    releaseOutputLogs();
    for (jovTools::jovXMLElement *element : mOutputLogElements)
        delete element;
    mOutputLogElements.clear();
    jovTools::Listener::unregisterListener(this, "");
}

void Script::loadScripts(jovTools::jovXMLElement *element, const jovTools::jovString &file)
{
    if (!element)
        return;
    for (jovTools::jovXMLElement *child : element->getAllChildren()) {
        // Scripts loaded here take the default origin, Program, and so have no page room.
        if (child->getName() == "Script" && checkNesting(child, file))
            (new Script(child))->setSourceFile(file);
    }
}

void Script::releaseOutputLogs()
{
    std::vector<OutputLog> logs;
    // Emptied before the releases run, so a release that leads back here finds no log to release
    // twice.
    logs.swap(mOutputLogs);
    for (OutputLog &log : logs) {
        if (log.release)
            log.release();
    }
}

void Script::listen(ListenerEvent event, void *)
{
    if (!isCurrent())
        return;
    // The registration covers all models, so events of other combo actions arrive here as well.
    if (!(event.getArgumentValueForKey("ComboId") == getId()))
        return;
    if (event.isEvent("comboactionstarted")) {
        // Logs of an earlier run that never finished give way to the new ones.
        releaseOutputLogs();
        if (!outputLogMaker())
            return;
        for (jovTools::jovXMLElement *element : mOutputLogElements)
            mOutputLogs.push_back(outputLogMaker()(element, mPageRoom.get()));
    } else if (event.isEvent("comboactionfinished")) {
        std::vector<OutputLog> logs;
        logs.swap(mOutputLogs);
        for (OutputLog &log : logs) {
            // Written before it is released, as the action finds the log by its id. The origin is
            // Program even for a page's script; the room handed to the maker is what carries the
            // page's limits.
            ActionManager::PerformAction(ActionText("writeoutputlog").arg("id", log.id), nullptr, false,
                                         ActionOrigin::Program);
            if (log.release)
                log.release();
        }
        ActionManager::KillActiveScript(mModel);
    }
}

} // namespace vornik
