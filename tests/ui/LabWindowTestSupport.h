#pragma once
// Shared by the lab window's tests: description elements from text, the lab
// window installed for the life of a scope (and everything it left behind
// taken away afterwards), captured output, and a record of performed actions.

#include "JovStringPrinting.h"

#include "app/lab/LabParts.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/QuitReleases.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"
#include "ui/shell/LabWindowConnection.h"
#include "ui/shell/MainFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace labwindowtest {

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

inline std::string screenRect(int x, int y, int width, int height)
{
    return "<ScreenRect><MinX>" + std::to_string(x) + "</MinX><MinY>" + std::to_string(y) + "</MinY><Width>"
           + std::to_string(width) + "</Width><Height>" + std::to_string(height) + "</Height></ScreenRect>";
}

// "left,right,top,bottom" of a widget's geometry, or of its place in the
// coordinates of a widget it lies in.
inline std::string edges(const QWidget *widget, const QWidget *ancestor = nullptr)
{
    const QRect g = ancestor ? QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size()) : widget->geometry();
    return std::to_string(g.left()) + "," + std::to_string(g.left() + g.width()) + "," + std::to_string(g.top())
           + "," + std::to_string(g.top() + g.height());
}

inline QWidget *widgetOf(const char *viewId)
{
    jovViewable *viewable = jovViewable::getViewableForId(viewId);
    return viewable ? viewable->getWidget() : nullptr;
}

// How many pixels of the image the test takes (it is given each pixel's colour).
template <class Test>
int countPixels(const QImage &image, Test test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// Runs the deletions the event loop would run.
inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Records alerts instead of showing them, while it lives.
class AlertLog : public jovTools::jovPromptSink
{
public:
    AlertLog() : mPrevious(jovTools::jovPrompt::sink()) { jovTools::jovPrompt::setSink(this); }
    ~AlertLog() override { jovTools::jovPrompt::setSink(mPrevious); }
    AlertLog(const AlertLog &) = delete;
    AlertLog &operator=(const AlertLog &) = delete;

    bool showAlert(const jovString &title, const jovString &message) override
    {
        alerts.push_back(str(title) + "|" + str(message));
        return true;
    }
    bool askYesNo(const jovString &, const jovString &, bool, bool *yes) override
    {
        *yes = false;
        return true;
    }
    bool askDiscrete(const jovString &, const std::vector<jovString> &, const jovString &, bool, bool,
                     jovString *answer) override
    {
        *answer = jovString();
        return true;
    }
    bool askForString(const jovString &, const jovString &, const jovString &, QWidget *, jovString *answer) override
    {
        *answer = jovString();
        return true;
    }
    bool askForFile(bool, const jovString &, const jovString &, const jovString &, bool, bool,
                    jovString *path) override
    {
        *path = jovString();
        return true;
    }

    std::vector<std::string> alerts;

private:
    jovTools::jovPromptSink *mPrevious;
};

// The lab window installed as the program installs it; afterwards the main
// window, the drawing tool, the registrations and the process-wide state it
// touched are gone again.
class LabWindowScope
{
public:
    LabWindowScope()
    {
        vornik::installLabWindow();
        jovTools::jovProperty::sPropertyExtension = "UNSET";
    }
    ~LabWindowScope()
    {
        // The views go before the tool they paint with.
        vornik::MainFrame::release();
        runDeferredDeletes();
        vornik::DrawTool::release();
        vornik::InterfaceLoader::clearRegistrations();
        vornik::AbstractInterfacePanel::setChildBuilder({});
        vornik::MainFrame::extensions() = vornik::MainFrameExtensions();
        vornik::appServices() = vornik::AppServices();
        vornik::LabParts::clear();
        vornik::QuitReleases::reset();
        jovViewable::clearViewables();
        jovViewable::services() = jovTools::jovViewableServices();
        jovTools::jovProperty::setPropertyValue("dev.mode", "false");
        jovTools::jovProperty::setPropertyValue("fullscreen", "false");
        jovTools::jovProperty::setPropertyValue("mainframe.statusbar", "false");
    }
    LabWindowScope(const LabWindowScope &) = delete;
    LabWindowScope &operator=(const LabWindowScope &) = delete;

    vornik::DrawTool *tool() const { return vornik::DrawTool::getDrawTool(); }
};

// Records the action strings viewables perform, while it lives.
class PerformedActions
{
public:
    PerformedActions()
    {
        jovViewable::services().performAction = [this](const jovString &action, vornik::ActionQueueKey *) {
            actions.push_back(str(action));
            pageTexts.push_back(jovTools::jovDataHolder::PageTextsHandover::take(action));
            return 0;
        };
    }
    ~PerformedActions() { jovViewable::services().performAction = nullptr; }
    PerformedActions(const PerformedActions &) = delete;
    PerformedActions &operator=(const PerformedActions &) = delete;

    std::vector<std::string> actions;
    // The page's texts handed over with each (null for none).
    std::vector<jovTools::SharedPageTexts> pageTexts;
};

} // namespace labwindowtest
