/*
 * Turns named interface actions into calls on the speech service, the application's sound player
 * and the main window's magnifier. Each handler reads its arguments as text from the Action it is
 * given and answers with a status number. The handlers keep no state between calls. Registering
 * places them in Commands under their names, and unregistering removes the same names.
 */
#include "ui/access/SpeechSoundCommands.h"

#include "action/Action.h"
#include "action/Commands.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/ui/jovSpeech.h"
#include "jovTools/ui/jovViewable.h"
#include "ui/html/HtmlViewWebEngine.h"
#include "ui/shell/MainFrame.h"

#include <QEventLoop>
#include <QTimer>

using jovTools::jovSpeech;
using jovTools::jovString;
using jovTools::jovViewable;

namespace vornik {

namespace {

jovString argument(Action *action, const char *key)
{
    return action->getArgumentValue(key, true);
}

// Serves events in 250 ms slices until the speech has ended.
void waitWhileSpeaking(jovSpeech *speech)
{
    // The state is polled, so the end is noticed up to 250 ms late. Other events, among them
    // further actions, can run inside this loop before the caller goes on.
    while (speech->isSpeaking()) {
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

int speakText(Action *action)
{
    jovSpeech *speech = jovSpeech::init();
    const jovString mode = argument(action, "mode").ToLower();
    const jovString text = argument(action, "text");
    if (mode == "stop") {
        speech->stopSpeaking();
        return 0;
    }
    if (mode == "pause") {
        speech->pauseSpeaking();
        return 0;
    }
    if (mode == "testvoices") {
        const jovString sample = text.IsEmpty() ? jovString("I want a new drug.") : text;
        for (const jovString &voice : speech->availableVoices()) {
            speech->setVoice(voice);
            speech->speakText(voice + " says " + sample);
            // Without this wait the next pass would change the voice while the sentence is still
            // being spoken.
            waitWhileSpeaking(speech);
        }
        return 0;
    }
    if (mode == "setvoice") {
        const jovString voices = argument(action, "voice");
        const QStringList names = voices.toQString().split(',');
        for (const QString &name : names) {
            // Names are passed on just as split, so a space after a comma is part of the name. If
            // none is accepted, the action still reports 0.
            if (speech->setVoice(jovString(name)))
                break;
        }
        return 0;
    }
    if (!text.IsEmpty()) {
        speech->speakText(text);
        return 0;
    }
    if (jovViewable *view = jovViewable::getViewableForId(argument(action, "view"))) {
        view->speak();
        return 0;
    }
    speech->stopSpeaking();
    return 1;
}

int speakViewText(Action *action)
{
    jovViewable *view = jovViewable::getViewableForId(argument(action, "view"));
    if (!view)
        return 1;
    bool ready = false;
    const jovString text = view->getSpeakableText(&ready);
    // An HTML page that is not ready drops this text and speaks by itself later. Another kind of
    // view that is not ready is spoken with whatever text it gave.
    if (!ready && view->isViewableType("HtmlView")) {
        if (auto *page = dynamic_cast<HtmlViewWebEngine *>(view)) {
            page->speakWhenReady();
            return 0;
        }
    }
    jovSpeech::init()->speakText(text);
    return 0;
}

int toggleLoupe(Action *action)
{
    MainFrame *frame = MainFrame::getMainFrame();
    if (argument(action, "updateonly").ToBool()) {
        frame->updateLoupe();
        return 0;
    }
    const jovString magText = argument(action, "mag");
    const float magnification = magText.IsEmpty() ? 2.0f : float(magText.ToDouble());
    const jovString sizeText = argument(action, "size");
    // Integer division: a frame 801 high gives 400, one 800 high gives 399.
    const int size = sizeText.IsEmpty() ? (frame->height() - 1) / 2 : int(sizeText.ToDouble());
    const jovString on = argument(action, "on");
    // An absent "on" has to be tested first, since it means toggle and not false.
    if (on.IsEmpty())
        frame->toggleLoupe(size, magnification);
    else if (on.ToBool())
        frame->startLoupe(size, magnification);
    else
        frame->endLoupe();
    return 0;
}

} // namespace

void registerSpeechSoundCommands()
{
    Commands::add({
        {"speaktext", &speakText},
        {"speakviewtext", &speakViewText},
        {"pausespeaking",
         [](Action *) {
             jovSpeech::init()->pauseSpeaking();
             return 0;
         }},
        {"playsound",
         [](Action *action) {
             if (VornikApp::app)
                 VornikApp::app->playSound(argument(action, "sound"));
             return 0;
         }},
        // No view of this program carries the type "VideoView" or "VlcView".
        {"videoplayback", [](Action *) { return 1; }},
        {"toggleloupe", &toggleLoupe},
    });
}

void unregisterSpeechSoundCommands()
{
    // Keep this list equal to the names registered above, or a handler stays behind in Commands.
    for (const char *name : {"speaktext", "speakviewtext", "pausespeaking", "playsound", "videoplayback", "toggleloupe"})
        Commands::remove(name);
}

} // namespace vornik
