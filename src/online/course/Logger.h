#pragma once
// A diagnostic log written as one small file per entry, grouped in sessions
// under a logs folder:
//
//   {logs}/{session}/{ms}-{n}        an entry, enciphered (Base64 text)
//   {logs}/{session}/{ms}-{n}__PT__  an entry in plain text
//
// {session} and {ms} are milliseconds since 1970 (UTC), {n} the entry number
// in the session. Entries are enciphered with the REST log key of the
// application settings unless the property "restservice.log.unencrypted" is
// set. Chosen sessions are collected into the zip archive {logs}/{base},
// which decryptLog turns into the readable {logs}/{base}.xml. Entries, the
// archive and the readable file are for their owner only (mode 0600) from
// their first byte (jovFileUtils::openPrivateFile). Main thread only; every
// operation is synchronous.

#include "jovTools/text/jovString.h"

#include <QDateTime>

namespace vornik {

class Logger
{
public:
    Logger(const jovTools::jovString &logsFolder, const jovTools::jovString &baseName);
    virtual ~Logger();

    // Later entries go into a new session named by the current time.
    void startNewLogSession();
    // Writes one entry; false (and nothing left at its path) when the file
    // could not be written. The entry number advances either way.
    bool log(const jovTools::jovString &text);
    // Collects the entries of the last `count` sessions, or, with a negative
    // count, of the sessions that started after `since`, into {logs}/{base}.
    bool collectLogs(const QDateTime &since, int count);
    // Writes {logs}/{base}.xml: "<LogEntries>", every collected entry in plain
    // text, "</LogEntries>". False without a collected archive or when the
    // output cannot be written.
    bool decryptLog();
    // Deletes the sessions that started before the time, and the temporary
    // folders of collecting and reading. Other sub-folders stay.
    void clearLogs(const QDateTime &before);

    const jovTools::jovString &getLogsFolder() const { return mLogsFolder; }
    const jovTools::jovString &getBaseName() const { return mBaseName; }
    const jovTools::jovString &getSessionName() const { return mSession; }
    jovTools::jovString getArchivePath() const { return mLogsFolder + "/" + mBaseName; }

private:
    jovTools::jovString collectFolder() const { return mLogsFolder + "/" + mBaseName + "__TEMP__"; }
    jovTools::jovString unpackFolder() const { return mLogsFolder + "/" + mBaseName + "_temp"; }

    jovTools::jovString mLogsFolder;
    jovTools::jovString mBaseName;
    int mEntryCounter = -1;
    jovTools::jovString mSession;
};

} // namespace vornik
