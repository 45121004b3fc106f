/*
 * Finds sound files in an ordered list of folders, keeps loaded ones by name and plays them
 * through a replaceable player. Configuring from XML adds the folders before it loads the sounds,
 * because loading searches just the folders known at that moment. Playing a name tries the loaded
 * sounds first, then falls back to a file of that name in the folders, which goes straight to the
 * player. The static entry point reaches the manager constructed last, for as long as that one
 * lives.
 */
#include "jovTools/ui/jovSoundManager.h"

#include "jovTools/xml/jovXMLElement.h"

#include <QAudioDeviceInfo>
#include <QFileInfo>
#include <QSound>

#include <algorithm>

namespace jovTools {

jovSoundManager *jovSoundManager::sSoundManager = nullptr;

namespace {

bool isFile(const jovString &path)
{
    // False for a folder too, so an empty file name, which leaves "folder/", finds nothing.
    return QFileInfo(path.toQString()).isFile();
}

// Whether an audio output exists; asked once, and said once when none does.
bool audioOutputAvailable()
{
    static const bool available = [] {
        const bool any = !QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty();
        if (!any)
            qWarning("No audio output device: sounds are not played.");
        return any;
    }();
    return available;
}

class QtSoundClip : public jovSoundClip
{
public:
    explicit QtSoundClip(const jovString &path) : mSound(path.toQString()) {}
    void play() override { mSound.play(); }

private:
    QSound mSound;
};

// Plays through Qt Multimedia; silent without an audio output. A file played
// once is kept until it has finished (looked at with each new one) or the
// manager goes: Qt's sounds must go while the application object exists.
class QtSoundPlayer : public jovSoundPlayer
{
public:
    std::unique_ptr<jovSoundClip> makeClip(const jovString &path) override
    {
        if (!audioOutputAvailable())
            return nullptr;
        return std::make_unique<QtSoundClip>(path);
    }
    void playFile(const jovString &path) override
    {
        // Destroying a QSound cuts off its playback, so just the finished ones are dropped here.
        mPlaying.erase(std::remove_if(mPlaying.begin(), mPlaying.end(),
                                      [](const std::unique_ptr<QSound> &sound) { return sound->isFinished(); }),
                       mPlaying.end());
        if (!audioOutputAvailable())
            return;
        // play() returns before the sound has ended, so the list must own the object beyond this
        // call.
        mPlaying.push_back(std::make_unique<QSound>(path.toQString()));
        mPlaying.back()->play();
    }
    void releasePlayedFiles() override { mPlaying.clear(); }

private:
    std::vector<std::unique_ptr<QSound>> mPlaying;
};

jovSoundPlayer *&installedPlayer()
{
    static jovSoundPlayer *player = nullptr;
    return player;
}

} // namespace

jovSoundClip::~jovSoundClip() = default;
jovSoundPlayer::~jovSoundPlayer() = default;

// ---------------------------------------------------------------------------
// one sound

jovSound::jovSound() = default;
jovSound::~jovSound() = default;

bool jovSound::load(const jovString &path)
{
    if (!isFile(path))
        return false;
    // Reached only once the file is known to exist; a failed load keeps the previous clip.
    mClip.reset();
    mClip = jovSoundManager::player()->makeClip(path);
    mPath = path;
    // Set even when the player gave no clip, so without an audio output play() still reports
    // success and is merely silent.
    mLoaded = true;
    return true;
}

bool jovSound::play()
{
    if (!mLoaded)
        return false;
    if (mClip)
        mClip->play();
    return true;
}

// ---------------------------------------------------------------------------
// the manager

jovSoundManager::jovSoundManager(const jovString &baseFolder) : mBaseFolder(baseFolder)
{
    sSoundManager = this;
}

jovSoundManager::~jovSoundManager()
{
    mSounds.clear();
    player()->releasePlayedFiles();
    // A manager constructed later may have taken the place already; it must stay reachable.
    if (sSoundManager == this)
        sSoundManager = nullptr;
}

void jovSoundManager::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    for (jovXMLElement *directory : element->getChildren(jovString("Directory"))) {
        const jovString folder = mBaseFolder + "/" + directory->getValue(false);
        if (QFileInfo(folder.toQString()).isDir())
            addSoundDir(folder);
    }
    for (jovXMLElement *sound : element->getChildren(jovString("Sound"))) {
        // Every declaration carries both; one without is skipped.
        jovXMLElement *name = sound->getFirstChild("Name", "", "", false, false);
        jovXMLElement *file = sound->getFirstChild("File", "", "", false, false);
        if (!name || !file)
            continue;
        // Only the first letter counts: "True" and "t" protect, "yes" and "1" do not.
        const char first = sound->getChildValue("Protected").GetChar(0);
        loadSound(name->getValue(false), file->getValue(false), first == 'T' || first == 't');
    }
}

void jovSoundManager::addSoundDir(const jovString &folder)
{
    mSoundDirs.push_back(folder);
}

void jovSoundManager::clearSoundDirs()
{
    mSoundDirs.clear();
}

void jovSoundManager::clearLoadedSounds()
{
    for (auto it = mSounds.begin(); it != mSounds.end();) {
        if (isProtectedName(it->first))
            ++it;
        else
            it = mSounds.erase(it);
    }
}

void jovSoundManager::loadSound(const jovString &name, const jovString &fileName, bool isProtected)
{
    // A protected name keeps its first sound; later loads under it are ignored.
    if (isProtectedName(name))
        return;
    std::unique_ptr<jovSound> sound;
    // Folder order decides: if the first and second folder both hold "beep.wav", the first one's
    // is loaded.
    for (const jovString &folder : mSoundDirs) {
        const jovString path = folder + "/" + fileName;
        if (!isFile(path))
            continue;
        auto candidate = std::make_unique<jovSound>();
        if (candidate->load(path)) {
            sound = std::move(candidate);
            break;
        }
    }
    if (!sound)
        return;
    // Replacing an entry destroys the old sound, so pointers getLoadedSound gave out for this name
    // become invalid.
    mSounds[name] = std::move(sound);
    // Marked only after a successful load, so a missing file does not block the name.
    if (isProtected)
        mProtected[name] = true;
}

bool jovSoundManager::playSound(const jovString &name)
{
    if (jovSound *sound = getLoadedSound(name)) {
        sound->play();
        return true;
    }
    for (const jovString &folder : mSoundDirs) {
        const jovString path = folder + "/" + name;
        if (isFile(path)) {
            player()->playFile(path);
            return true;
        }
    }
    return false;
}

jovSound *jovSoundManager::getLoadedSound(const jovString &name) const
{
    auto it = mSounds.find(name);
    return it == mSounds.end() ? nullptr : it->second.get();
}

bool jovSoundManager::sPlaySound(const jovString &name)
{
    return sSoundManager ? sSoundManager->playSound(name) : false;
}

void jovSoundManager::setPlayer(jovSoundPlayer *player)
{
    // The pointer is not owned, and the manager's destructor still calls the player, so it must
    // outlive the manager or be reset first. Null brings back the built-in player; sounds already
    // loaded keep their clips.
    installedPlayer() = player;
}

jovSoundPlayer *jovSoundManager::player()
{
    static QtSoundPlayer programPlayer;
    jovSoundPlayer *player = installedPlayer();
    return player ? player : &programPlayer;
}

} // namespace jovTools
