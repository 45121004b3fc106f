#pragma once
// A lab's window controls connected as the program connects them, for tests
// that click a lab's button: viewables perform through the action manager
// (the view toolkit), the control commands are registered, and the combo
// actions and scripts of a lab description are loaded. The action manager is
// the test's. Everything is undone when the scope ends.

#include "action/Script.h"
#include "action/jovComboAction.h"
#include "app/lab/LabParts.h"
#include "app/runtime/QuitReleases.h"
#include "app/runtime/ViewToolkitConnection.h"
#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/commands/ControlCommands.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class LabControlsScope
{
public:
    explicit LabControlsScope(const std::string &labXml)
    {
        vornik::registerControlCommands();
        vornik::installViewToolkit();
        std::unique_ptr<jovTools::jovXMLElement> lab(
            jovTools::jovXMLElement::createFromString(jovTools::jovString(labXml.c_str()), false, false));
        jovTools::jovComboAction::loadComboActions(lab.get());
        vornik::Script::loadScripts(lab.get());
    }
    ~LabControlsScope()
    {
        mButtons.clear();
        jovTools::jovComboAction::deleteComboActions(0);
        jovTools::jovViewable::services() = jovTools::jovViewableServices();
        vornik::LabParts::remove("view registry");
        vornik::QuitReleases::reset();
    }
    LabControlsScope(const LabControlsScope &) = delete;
    LabControlsScope &operator=(const LabControlsScope &) = delete;

    // A push button of the lab, registered under the id, with one action.
    vornik::Button *addButton(const std::string &id, const std::string &pushAction)
    {
        const std::string xml = "<Button><ViewId>" + id
                                + "</ViewId><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>80</Width><Height>20</Height>"
                                  "</ScreenRect><PushAction>"
                                + pushAction + "</PushAction></Button>";
        std::unique_ptr<jovTools::jovXMLElement> element(
            jovTools::jovXMLElement::createFromString(jovTools::jovString(xml.c_str()), false, false));
        mButtons.push_back(std::make_unique<vornik::Button>(nullptr, &mTool, nullptr, element.get()));
        return mButtons.back().get();
    }

private:
    jovTools::jovGraphicsTool mTool;
    std::vector<std::unique_ptr<vornik::Button>> mButtons;
};

} // namespace testsupport
