#pragma once
// The files a save that replaces a file whole finds beside its target: the
// user's own files whose names begin with the target's (hidden ones of a
// number and ".tmp" among them), which it must keep; temporaries an earlier
// save of the program's, killed before its rename, left, which it removes;
// and a link of the temporary's shape, which it neither follows nor removes. Used by the tests of every such saver.

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

namespace testsupport {

class SaveNeighbours
{
public:
    // The names beside `target` (a file name in `folder`); the link leads to
    // `outside`/victim, a file in a folder of its own.
    SaveNeighbours(const QString &folder, const QString &target, const QString &outside)
        : mFolder(folder), mTarget(target), mOutside(outside)
    {
        const char *const own[] = {"myCopy", "OldRun", "BigRun", "iPhone", "QiZyaL", "toDoIt", "DayTen", "SnailA",
                                   "myNote", "backup", "BACKUP", "kULPwF"};
        for (const char *tail : own)
            mRows.push_back({target + "." + tail, false});
        // The program's own leftovers carry its word; a name of the target's
        // name, a number and ".tmp" alone is one a person may have chosen.
        mRows.push_back({"." + target + ".vornik-save-1f3a9c07.tmp", true});
        mRows.push_back({"." + target + ".vornik-save-e.tmp", true});
        mRows.push_back({"." + target + ".1f3a9c07.tmp", false});
        mRows.push_back({"." + target + ".1a2b.tmp", false});
        mRows.push_back({"." + target + ".ff.tmp", false});
        mRows.push_back({"." + target + ".abc.tmp", false});
        mRows.push_back({"." + target + ".vornik-save-backup.tmp", false}); // not a number the program draws
        mRows.push_back({"." + target + ".vornik-save-1f3a9c07a.tmp", false});
        mRows.push_back({"." + target + ".backup.tmp", false});
        mRows.push_back({target + ".vornik-save-1f3a9c07.tmp", false}); // not hidden
        mRows.push_back({".other.vornik-save-1f3a9c07.tmp", false});    // another file's
    }

    // Writes every file and the link; false when one could not be made.
    bool make() const
    {
        for (const Row &row : mRows)
            if (!writeAll(mFolder + "/" + row.name, "the user's " + row.name.toUtf8()))
                return false;
        return writeAll(mOutside + "/victim", "victim") && QFile::link(mOutside + "/victim", linkPath());
    }

    // What differs from a save that kept the user's files, removed its own
    // leftover and left the link alone: one line per name; empty when all is
    // well.
    std::vector<std::string> faults() const
    {
        std::vector<std::string> found;
        for (const Row &row : mRows) {
            const QString path = mFolder + "/" + row.name;
            if (row.removed ? QFileInfo::exists(path) : readAll(path) != "the user's " + row.name.toUtf8())
                found.push_back((row.removed ? "left: " : "lost: ") + row.name.toStdString());
        }
        if (!QFileInfo(linkPath()).isSymLink())
            found.push_back("link removed");
        if (readAll(mOutside + "/victim") != "victim")
            found.push_back("link followed");
        return found;
    }

private:
    struct Row
    {
        QString name;
        bool removed;
    };
    QString linkPath() const { return mFolder + "/." + mTarget + ".vornik-save-77.tmp"; }

    QString mFolder;
    QString mTarget;
    QString mOutside;
    std::vector<Row> mRows;
};

} // namespace testsupport
