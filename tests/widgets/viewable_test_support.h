#pragma once
// Small stand-ins for the view toolkit's tests: a concrete viewable, a prompt
// presenter that answers as scripted, XML made from text and a compact
// outline of saved elements.

#include "JovStringPrinting.h"

#include "jovTools/base/jovGlobals.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/xml/jovXMLElement.h"

#include <memory>
#include <string>
#include <vector>

namespace viewtest {

using jovTools::jovString;
using jovTools::jovViewable;
using jovTools::jovXMLElement;

inline std::string str(const jovString &text)
{
    return std::string(text.toCString(), static_cast<size_t>(text.Length()));
}

inline std::unique_ptr<jovXMLElement> xml(const std::string &text)
{
    return std::unique_ptr<jovXMLElement>(jovXMLElement::createFromString(jovString(text.c_str()), false, false));
}

// A viewable of a chosen save type that records the context-menu options it
// is asked to answer.
class TestViewable : public jovViewable
{
public:
    TestViewable(jovViewable *parent, QWidget *widget, const char *saveType = "Panel")
        : jovViewable(parent, widget, nullptr), saveType(saveType)
    {
    }

    jovString getSpeakableText(bool *ready) override
    {
        if (!speakReady)
            *ready = false;
        return speakable;
    }
    void saveViewableSubclassData(jovXMLElement *element, jovTools::jovSavedImages *) override
    {
        if (!subclassData.IsEmpty())
            element->addElement(new jovXMLElement("Data", subclassData));
    }
    jovString getViewableSaveType() override { return saveType; }
    void onContextMenu(jovString option, jovViewable *source) override
    {
        chosen.push_back(option);
        chosenSource = source;
    }

    jovString saveType;
    jovString subclassData;
    jovString speakable;
    bool speakReady = true;
    std::vector<jovString> chosen;
    jovViewable *chosenSource = nullptr;
};

// Answers questions as the test says, records alerts and what was asked.
class ScriptedPrompt : public jovTools::jovPromptSink
{
public:
    bool showAlert(const jovString &title, const jovString &message) override
    {
        alerts.push_back(title.IsEmpty() ? str(message) : str(title) + " / " + str(message));
        return true;
    }
    bool askYesNo(const jovString &, const jovString &, bool, bool *yes) override
    {
        *yes = yesAnswer;
        return true;
    }
    bool askDiscrete(const jovString &question, const std::vector<jovString> &choices, const jovString &defaultChoice,
                     bool, bool, jovString *answer) override
    {
        asked.push_back(str(question) + "|" + str(defaultChoice));
        askedChoices = choices;
        *answer = textAnswer;
        return true;
    }
    bool askForString(const jovString &title, const jovString &label, const jovString &defaultText, QWidget *,
                      jovString *answer) override
    {
        asked.push_back(str(title) + "|" + str(label) + "|" + str(defaultText));
        *answer = textAnswer;
        return true;
    }
    bool askForFile(bool, const jovString &title, const jovString &startFolder, const jovString &filter, bool, bool,
                    jovString *path) override
    {
        asked.push_back(str(title) + "|" + str(startFolder) + "|" + str(filter));
        *path = textAnswer;
        return true;
    }

    std::vector<std::string> alerts;
    std::vector<std::string> asked;
    std::vector<jovString> askedChoices;
    bool yesAnswer = false;
    jovString textAnswer;
};

// Installs a scripted presenter for the life of the object.
class PromptScope
{
public:
    PromptScope() { jovTools::jovPrompt::setSink(&prompt); }
    ~PromptScope() { jovTools::jovPrompt::setSink(nullptr); }
    PromptScope(const PromptScope &) = delete;
    PromptScope &operator=(const PromptScope &) = delete;
    ScriptedPrompt prompt;
};

// Lets the prompt presenter show its dialogs for the life of the object.
class GuiScope
{
public:
    GuiScope() : mWas(jovGlobals::gHasGui) { jovGlobals::gHasGui = true; }
    ~GuiScope() { jovGlobals::gHasGui = mWas; }
    GuiScope(const GuiScope &) = delete;
    GuiScope &operator=(const GuiScope &) = delete;

private:
    bool mWas;
};

// "Name(child child ...)" for elements with children, "Name=value" for the rest.
inline std::string outline(const jovXMLElement *element)
{
    const std::vector<jovXMLElement *> children = element->getAllChildren();
    if (children.empty())
        return str(element->getName()) + "=" + str(element->getValue(false));
    std::string text = str(element->getName()) + "(";
    for (size_t i = 0; i < children.size(); ++i)
        text += (i ? " " : "") + outline(children[i]);
    return text + ")";
}

} // namespace viewtest
