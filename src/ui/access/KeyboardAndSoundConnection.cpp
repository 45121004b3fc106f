/*
 * Connects the key bindings, the audible graphs and the magnifier to the program by filling in
 * hooks that other modules call later. installKeyboardAndSound stores factories and callbacks, so
 * the key handler, the graphs and the magnifier come into being only when those hooks are called.
 * The lab parts carry a change of lab: the old graph list and bindings are emptied, the new
 * bindings are read and the menu is updated. uninstallKeyboardAndSound takes the hooks out again,
 * so a hook added to the one needs its counterpart in the other.
 */
#include "ui/access/KeyboardAndSoundConnection.h"

#include "action/Action.h"
#include "action/Commands.h"
#include "app/lab/LabParts.h"
#include "app/runtime/AppServices.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/access/AudioGraph.h"
#include "ui/access/KeystrokeHandler.h"
#include "ui/access/Loupe.h"
#include "ui/access/NavigationMenuWindow.h"
#include "ui/access/SpeechSoundCommands.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"
#include "ui/shell/MainFrame.h"

#include <QPointer>

using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

// The main window's view of its magnifier.
class FrameLoupe : public MainFrameLoupe
{
public:
    // The Loupe is square and is a child of the frame, so Qt deletes it if the frame goes first.
    // The QPointer then reads null: open and isOpen answer false, close and refresh do nothing,
    // and the destructor has nothing to delete.
    FrameLoupe(MainFrame *frame, int size, float magnification) : mLoupe(new Loupe(frame, size, size, magnification))
    {
    }
    ~FrameLoupe() override { delete mLoupe.data(); }
    bool open() override { return mLoupe && mLoupe->openLoupe(); }
    void close() override
    {
        if (mLoupe)
            mLoupe->closeLoupe();
    }
    bool isOpen() const override { return mLoupe && mLoupe->isOpen(); }
    void refresh() override
    {
        if (mLoupe)
            mLoupe->updateLoupe();
    }

private:
    QPointer<Loupe> mLoupe;
};

} // namespace

void installKeyboardAndSound()
{
    // The object passed in becomes the handler's next filter, not its Qt parent, so Qt does not
    // delete the handler along with it.
    appServices().createKeystrokeHandler = [](QObject *parent) -> QObject * { return new KeystrokeHandler(parent); };

    LabParts::add({laborder::AudioGraphs, "audio graphs", true, [](LabContext &) { AudioGraph::clearAudioGraphs(); },
                   {}});
    LabParts::add({laborder::Keystrokes, "keystrokes", true,
                   [](LabContext &) {
                       if (KeystrokeHandler *handler = KeystrokeHandler::instance())
                           handler->clear();
                   },
                   [](LabContext &lab) {
                       if (KeystrokeHandler *handler = KeystrokeHandler::instance()) {
                           // The bindings of all roots go into one map, so a key bound under a
                           // later root replaces the same key from an earlier one.
                           for (jovXMLElement *root : lab.roots)
                               handler->loadActions(root);
                       }
                   }});
    LabParts::add({laborder::AudibleMenu, "audible menu", true, {},
                   [](LabContext &) { AudioGraph::configureAudibleMenu(MainFrame::existingFrame()); }});

    InterfaceLoader::registerView("AudioGraph", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new AudioGraph(
            loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
    });
    InterfaceLoader::registerView("NavigationMenuWindow", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new NavigationMenuWindow(
            MainFrame::getMainFrame(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
    });

    MainFrame::extensions().configureAudibleMenu = [](MainFrame *frame) { AudioGraph::configureAudibleMenu(frame); };
    MainFrame::extensions().makeLoupe = [](MainFrame *frame, int size, float magnification) {
        return std::unique_ptr<MainFrameLoupe>(new FrameLoupe(frame, size, magnification));
    };

    registerSpeechSoundCommands();
    // Result 0 means the graph was selected, 1 that no registered graph has the given ViewId.
    Commands::add({{"selectactiveaudiograph", [](Action *action) {
                        return AudioGraph::selectAudioGraph(action->getArgumentValue("graph", true)) ? 0 : 1;
                    }}});
}

void uninstallKeyboardAndSound()
{
    appServices().createKeystrokeHandler = nullptr;
    // Parts are removed by name, so these texts have to match the ones given to LabParts::add.
    for (const char *name : {"audio graphs", "keystrokes", "audible menu"})
        LabParts::remove(name);
    InterfaceLoader::unregisterView("AudioGraph");
    InterfaceLoader::unregisterView("NavigationMenuWindow");
    MainFrame::extensions().configureAudibleMenu = nullptr;
    MainFrame::extensions().makeLoupe = nullptr;
    unregisterSpeechSoundCommands();
    Commands::remove("selectactiveaudiograph");
    AudioGraph::releaseAudibleMenu();
    AudioGraph::clearAudioGraphs();
}

} // namespace vornik
