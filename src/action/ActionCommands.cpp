#include "action/Commands.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/ApplicationActions.h"
#include "action/PageFiles.h"
#include "action/Script.h"
#include "action/jovComboAction.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/packets/jovDataFormatter.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace vornik {

namespace {

// The source of the events that "broadcastmessage" sends.
jovTools::Broadcaster &messageBroadcaster()
{
    static jovTools::Broadcaster broadcaster(jovTools::BroadcastTarget(3));
    return broadcaster;
}

// A page changes only the combo actions it brought into being (or an id not
// in use): true, or false after logging why (`change`: what it would do).
// `page`: the change is the page's (an action from a page, or a script read
// from where a page writes files).
bool pageMayChangeCombo(Action *action, const jovTools::jovString &id, const char *change, bool page)
{
    if (!page || jovTools::jovComboAction::pageMayRegister(id))
        return true;
    appactions::logRefusal(action, jovTools::jovString("a page may not ") + change + " the lab's combo action " + id);
    return false;
}

bool pageMayChangeCombo(Action *action, const jovTools::jovString &id, const char *change)
{
    return pageMayChangeCombo(action, id, change, action->getOrigin() == ActionOrigin::Page);
}

} // namespace

void registerActionCommands()
{
    Commands::add({
        // Runs the simulation of the model named by "model", else the caller's.
        {"runsimulation", Command::Handler(),
         [](Action *action, ZylModel::VisibleModel *callerModel) -> ZylModel::VisibleModel * {
             const jovTools::jovString id = action->getArgumentValue("model", true);
             if (!id.IsEmpty() && ActionManager::host()) {
                 if (ZylModel::VisibleModel *model = ActionManager::host()->getModel(id))
                     return model;
             }
             return callerModel;
         }},
        // Broadcasts the event named by "eventid" with its inline arguments
        // ("name::key=value::...") and every other argument of the action,
        // evaluated, for the model named by "model" or for all models. An
        // argument of the action replaces an inline one of the same key.
        {"broadcastmessage", [](Action *action) {
            // The name and the inline arguments are split where the action's
            // own words say: a page's text the id takes in is part of one
            // name, key or value, and what holds one is the page's.
            appactions::PageTextsAside aside;
            jovTools::jovString eventId;
            bool idTookIn = false;
            {
                const jovTools::jovDataHolder::PageTextWatch watch;
                const jovTools::jovDataHolder::PageValueFilter keepAside(aside.keeper());
                eventId = action->getArgumentValue("eventid", true);
                idTookIn = watch.tookIn();
            }
            // The word with the page's texts put back; `pages`: it held one.
            const auto putBack = [&aside](const jovTools::jovString &word, bool lower, bool *pages) {
                return jovTools::jovString(aside.putBack(word.toByteArray(), [lower, pages](const jovTools::jovString &value) {
                    *pages = true;
                    return (lower ? value.ToLower() : value).toByteArray();
                }));
            };
            const jovTools::jovString separator("::");
            bool namePages = false;
            jovTools::jovString name = putBack(eventId, false, &namePages);
            std::map<jovTools::jovString, jovTools::jovString> args;
            ListenerEventKeys pageArgs;
            const int suffixAt = eventId.Find(separator, true);
            if (suffixAt >= 0) {
                name = putBack(eventId.Left(suffixAt), false, &namePages);
                // Inline arguments are read as the broadcaster reads them: lower-cased.
                jovTools::jovString rest = eventId.Sub(suffixAt + separator.Length()).ToLower();
                for (;;) {
                    const int next = rest.Find(separator, true);
                    const jovTools::jovString word = next < 0 ? rest : rest.Left(next);
                    if (!word.IsEmpty()) {
                        const int equals = word.Find('=');
                        bool pages = false;
                        jovTools::jovString key;
                        jovTools::jovString value;
                        if (equals >= 0) {
                            key = putBack(word.Left(equals), true, &pages);
                            value = putBack(word.Sub(equals + 1), true, &pages);
                        }
                        args[key] = value;
                        // A text a page's read gave without a tag marks every one.
                        if (pages || (idTookIn && aside.empty()))
                            pageArgs.insert(key);
                        else
                            pageArgs.erase(key);
                    }
                    if (next < 0)
                        break;
                    rest = rest.Sub(next + separator.Length());
                }
            }
            for (const jovTools::jovString &key : action->getArguments()) {
                if (key == "eventid")
                    continue;
                const jovTools::jovDataHolder::PageTextWatch watch;
                args[key] = action->getArgumentValue(key, true);
                if (watch.tookIn())
                    pageArgs.insert(key);
                else
                    pageArgs.erase(key);
            }
            // The event's name is the page's when a page's text went into it.
            if (namePages)
                pageArgs.insert("eventid");
            else
                pageArgs.erase("eventid");
            jovTools::jovString model = action->getArgumentValue("model", true);
            if (model.IsEmpty())
                model = "ALL_MODELS";
            // The name is split here once, where the action's own words say:
            // a "::" a page's text brought into it gives no argument.
            messageBroadcaster().broadcastWholeName(name, model, args, jovTools::BroadcastTarget(0), pageArgs);
            return 0;
        }},
        {"comboaction", [](Action *action) {
            const jovTools::jovString id = action->getArgumentValue("id", true);
            jovTools::jovComboAction *combo = jovTools::jovComboAction::getComboAction(id);
            if (!combo) {
                if (ActionManager *manager = ActionManager::instance())
                    manager->noteUnknownComboId(action, id);
                return 1;
            }
            return ActionManager::DoComboAction(combo, action) ? 0 : 1;
        },
         // The model of the combo's actions.
         [](Action *action, ZylModel::VisibleModel *callerModel) -> ZylModel::VisibleModel * {
             jovTools::jovComboAction *combo = jovTools::jovComboAction::getComboAction(action->getArgumentValue("id", true));
             // A combo action that runs itself, directly or through others, is
             // looked into once only.
             static std::vector<const jovTools::jovComboAction *> visiting;
             if (!combo || std::find(visiting.begin(), visiting.end(), combo) != visiting.end())
                 return nullptr;
             visiting.push_back(combo);
             ZylModel::VisibleModel *model = ActionManager::GetModelForActions(combo->getTemplateActions(), callerModel);
             visiting.pop_back();
             return model;
         }},
        {"setcombolifespan", [](Action *action) {
            const jovTools::jovString lifespan = action->getArgumentValue("lifespan", true);
            if (!lifespan.IsEmpty())
            {
                // A whole number, the fraction cut off; text that is not a number gives 0.
                bool ok = false;
                const double value = lifespan.ToDouble(&ok);
                jovTools::jovComboAction::sComboLifespan =
                    !ok || std::isnan(value) ? 0
                    : value >= 2147483647.0  ? 2147483647
                    : value <= -2147483648.0 ? -2147483647 - 1
                                             : static_cast<int>(value);
            }
            return 0;
        }},
        {"deletecomboaction", [](Action *action) {
            const jovTools::jovString id = action->getArgumentValue("id", true);
            if (!pageMayChangeCombo(action, id, "delete"))
                return 1;
            jovTools::jovComboAction::deleteComboAction(id);
            return 0;
        }},
        // Runs a script read from a file: the root element, or its first "Script"
        // or "ComboAction" child. Without a file the user is asked for one.
        {"runscriptfromfile", [](Action *action) {
            const bool noAlerts = action->getArgumentValue("noalerts", true).ToBool(nullptr);
            if (ActionManager::sComboRunning && !noAlerts) {
                jovTools::jovPrompt::alert("Script in Progress",
                                           "Please wait until the current script is finished before starting a new one");
                return 1;
            }
            jovTools::jovString file = action->getArgumentValue("file", true);
            if (file.IsEmpty())
                file = jovTools::jovPrompt::askForFile(false, "Open Script File", "", "", false, false);
            if (file.IsEmpty())
                return 1;
            // A page reads its script only where pages read files, judged on
            // the file that was opened. A script read from where a page
            // writes files is the page's, whoever runs it.
            const bool pageAction = action->getOrigin() == ActionOrigin::Page;
            const bool fromPage = pageAction || appactions::pageCouldHaveWritten(file);
            if (pageAction && !appactions::pageMayReadFile(action, file))
                return 1;
            std::unique_ptr<jovTools::jovXMLElement> root;
            {
                appactions::PageReads reads(action);
                root.reset(jovTools::jovXMLElement::createFromFile(file, false, false));
                if (!reads.passed())
                    return 1;
            }
            jovTools::jovXMLElement *element = root.get();
            if (element && !(element->getName() == "Script") && !(element->getName() == "ComboAction")) {
                jovTools::jovXMLElement *child = element->getFirstChild("Script", "", "", false, false);
                element = child ? child : element->getFirstChild("ComboAction", "", "", false, false);
            }
            if (!element) {
                // Reported as not performed: nothing ran.
                if (!noAlerts)
                    jovTools::jovPrompt::alert("Script Load Error", jovTools::jovString("Not a valid script file") + file);
                return 1;
            }
            if (!jovTools::jovComboAction::checkNesting(element, file, !noAlerts))
                return 1;
            // A page's script is the page's for good; it never takes the
            // place of a combo action the lab defines.
            const jovTools::jovString id = element->getChildValue("Id");
            if (!pageMayChangeCombo(action, id, "replace", fromPage))
                return 1;
            // The files its output logs write are the page's to name: only
            // where a page writes files, whoever runs the script later, and
            // written then as the page writes (Script::OutputLog).
            if (fromPage) {
                for (jovTools::jovXMLElement *log : element->getChildren(jovTools::jovString("OutputLog"))) {
                    const jovTools::jovXMLElement *output = log->getFirstChild("OutputFile");
                    if (!output)
                        continue;
                    const jovTools::jovString target = output->getValue(false);
                    if (pageAction ? !appactions::pageMayWrite(action, target)
                                   : appactions::pageWriteRefusal(target) != nullptr) {
                        if (!pageAction)
                            appactions::logRefusal(action, jovTools::jovString(appactions::pageWriteRefusal(target))
                                                               + ": " + target);
                        return 1;
                    }
                }
            }
            auto *script = new Script(element, fromPage ? ActionOrigin::Page : action->getOrigin());
            script->setSourceFile(file);
            if (action->getArgumentValue("quitwhendone", true).ToLower().GetChar(0) == 't')
                script->appendTemplateAction(Action::actionFromUrl("action=quit"));
            if (ActionHost *host = ActionManager::host())
                host->stopSimulation(host->getModel(script->getModelId()));
            return ActionManager::DoComboAction(script, action) ? 0 : 1;
        }},
        // Writes the data of the formatter registered under "id"; 1 also
        // when its rows could not be written (they are kept for the next
        // write).
        {"writeoutputlog", [](Action *action) {
            jovTools::jovDataFormatter *formatter = appactions::outputLogOf(action);
            if (!formatter)
                return 1;
            return formatter->writeFormatterData() ? 0 : 1;
        }},
        {"killactivescript", [](Action *action) {
            ActionManager::KillActiveScript(action->getArgumentValue("model", true));
            return 0;
        }},
    });
    registerApplicationActions();
}

} // namespace vornik
