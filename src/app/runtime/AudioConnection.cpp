/*
 * Hooks sounds, speech and MIDI into the runtime's service tables. The two install functions only
 * store callbacks, so no sound manager, speech object or player is made while they run. Later,
 * each lab load refills the manager from that lab's folders and declared sounds. On quitting, the
 * MIDI release (400) runs before the speech release (700).
 */
#include "app/runtime/AudioConnection.h"

#include "app/lab/LabHost.h"
#include "app/lab/LabParts.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/QuitReleases.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/ui/jovMidiPlayer.h"
#include "jovTools/ui/jovSoundManager.h"
#include "jovTools/ui/jovSpeech.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/xml/jovXMLElement.h"

namespace vornik {

using jovTools::jovSoundManager;
using jovTools::jovString;

namespace {

// The lab's sounds: the folders of this lab and the sounds it declares.
void loadLabSounds(LabContext &lab)
{
    jovSoundManager *manager = LabHost::get()->getSoundManager();
    if (!manager)
        return;
    // Emptying comes first: done after the loops below, it would wipe the folders and sounds just
    // added.
    manager->clearSoundDirs();
    manager->clearLoadedSounds();
    for (const jovString &folder : labcontent::soundFolders(lab, LabHost::get()->getBaseDir()))
        manager->addSoundDir(folder);
    for (jovTools::jovXMLElement *root : lab.roots)
        manager->configureWithXML(root->getFirstChild("LabSounds"));
}

} // namespace

void installSoundAndSpeech()
{
    AppServices &services = appServices();
    // A matching pair: the application's destructor gives its manager back through
    // destroySoundManager instead of deleting it itself.
    services.createSoundManager = [](const jovString &baseDir) { return new jovSoundManager(baseDir); };
    services.destroySoundManager = [](jovSoundManager *manager) { delete manager; };
    services.playSound = [](jovSoundManager *manager, const jovString &name) { return manager->playSound(name); };

    LabParts::add({laborder::Sounds, "sounds", true, {}, &loadLabSounds});
    // Views play their own sounds ("Copy") through the application's manager.
    jovTools::jovView::extensions().playSound = [](const jovString &name) {
        // Looked up at each call, so a view that plays a sound while no application object exists
        // does nothing.
        if (VornikApp::app)
            VornikApp::app->playSound(name);
    };

    jovTools::jovViewable::services().speak = [](const jovString &text) {
        jovTools::jovSpeech::init()->speakText(text);
    };
    QuitReleases::add(quitorder::Speech, "speech", [] { jovTools::jovSpeech::release(); });
}

void installMidiPlayer()
{
    QuitReleases::add(quitorder::MidiPlayer, "midi player", [] { jovTools::jovMidiPlayer::releaseMidiPlayer(); });
}

} // namespace vornik
