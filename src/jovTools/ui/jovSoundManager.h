#pragma once
// Short sound effects played by name. A lab declares its sounds in
// "LabSounds" elements; a name that was never declared still plays when a
// file of that name lies in one of the sound folders.
//
// The manager keeps an ordered list of sound folders, searched in order, and
// a table of loaded sounds by exact name. A protected sound stays loaded for
// the rest of the run: clearing the loaded sounds (at each lab load) keeps
// it, and a later sound of the same name does not replace it.
//
// The noise itself is made by a sound player: the program's plays through
// Qt Multimedia; without an audio device it says so once and stays silent.
// Main thread only.

#include "jovTools/text/jovString.h"

#include <map>
#include <memory>
#include <vector>

namespace jovTools {

class jovXMLElement;

// One sound kept ready to play again and again.
class jovSoundClip
{
public:
    virtual ~jovSoundClip();
    // Starts playing without waiting for the end.
    virtual void play() = 0;
};

// What plays sound files.
class jovSoundPlayer
{
public:
    virtual ~jovSoundPlayer();
    // A clip of the file; null when nothing can play it.
    virtual std::unique_ptr<jovSoundClip> makeClip(const jovString &path) = 0;
    // Plays the file once, at once, without keeping it.
    virtual void playFile(const jovString &path) = 0;
    // Lets go of the files still playing once; the manager calls it when it
    // goes, while the application still runs.
    virtual void releasePlayedFiles() {}
};

// One loaded sound.
class jovSound
{
public:
    jovSound();
    virtual ~jovSound();

    jovSound(const jovSound &) = delete;
    jovSound &operator=(const jovSound &) = delete;

    // False when the file does not exist; otherwise the sound now plays that
    // file (whether it is a playable sound is the player's business).
    bool load(const jovString &path);
    // False when nothing is loaded; otherwise starts playing.
    bool play();
    // The file loaded last; empty when none.
    const jovString &getPath() const { return mPath; }

private:
    std::unique_ptr<jovSoundClip> mClip;
    jovString mPath;
    bool mLoaded = false;
};

class jovSoundManager
{
public:
    // Folders named by "Directory" elements are relative to the base folder.
    // The newest manager is the registered one.
    explicit jovSoundManager(const jovString &baseFolder);
    // Deletes the loaded sounds; the registered manager leaves its place.
    virtual ~jovSoundManager();

    jovSoundManager(const jovSoundManager &) = delete;
    jovSoundManager &operator=(const jovSoundManager &) = delete;

    // A "LabSounds" element: every "Directory" (a folder relative to the
    // base folder, added when it exists), then every "Sound" ("Name", "File",
    // "Protected"), each in document order. Nothing for null.
    void configureWithXML(jovXMLElement *element);

    // Appends the folder, without checking that it exists.
    void addSoundDir(const jovString &folder);
    void clearSoundDirs();
    // Deletes every loaded sound that is not protected.
    void clearLoadedSounds();
    // Loads the file from the first folder that holds it under the name;
    // a protected name is never replaced, and a file found in no folder
    // leaves the table as it was.
    void loadSound(const jovString &name, const jovString &fileName, bool isProtected);
    // The loaded sound of that name, else the first file of that name in
    // the folders, played once without being kept; false when neither.
    bool playSound(const jovString &name);

    const std::vector<jovString> &getSoundDirs() const { return mSoundDirs; }
    // Null when no sound of that name is loaded.
    jovSound *getLoadedSound(const jovString &name) const;
    bool isProtectedName(const jovString &name) const { return mProtected.count(name) > 0; }
    const jovString &getBaseFolder() const { return mBaseFolder; }

    // playSound of the registered manager; false when there is none.
    static bool sPlaySound(const jovString &name);
    static jovSoundManager *getRegisteredManager() { return sSoundManager; }

    // The player every sound plays through (not owned); null restores the
    // program's player.
    static void setPlayer(jovSoundPlayer *player);
    static jovSoundPlayer *player();

private:
    std::vector<jovString> mSoundDirs;
    std::map<jovString, std::unique_ptr<jovSound>> mSounds;
    std::map<jovString, bool> mProtected;
    jovString mBaseFolder;

    static jovSoundManager *sSoundManager;
};

} // namespace jovTools
