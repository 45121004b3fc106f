#pragma once
// The instrumentation event log: in memory, which actions the student
// performed in which scene and when. The log is process-wide: a list of
// scenes in the order they were entered, each with the events logged while it
// was the last one. Nothing is recorded until the first scene is entered.
//
// A block ("EventDataBlock") is built from the events a status selects: all of
// them, those not yet sent to the server, or those not yet written to a file.
// Marking flags the events once they have been sent or written, so that each
// goes out once each way. vornik::EventLogger adds the identity of the
// student, course, lab and experiment to the block.
//
// Main thread; the markings take the log's lock, since uploads end on other
// threads' behalf.

#include "jovTools/text/jovString.h"
#include "jovTools/text/jovTimestamp.h"

#include <QByteArray>
#include <QtGlobal>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace vornik {
class Action;
}

namespace jovTools {

// Which events a block takes.
enum EventLoggedStatus {
    ELS_ALL = 0,         // every event
    ELS_NOT_SENT = 1,    // events not yet sent to the server
    ELS_NOT_WRITTEN = 2  // events not yet written to a file
};

class jovLogEvent
{
public:
    // `arguments` are texts "name=value".
    jovLogEvent(const jovTimestamp &time, const jovString &kind, const std::vector<jovString> &arguments);

    // The "EventData" element of the event (the caller owns it): "sceneId",
    // "Time", "Duration" in whole seconds since the previous event (0 without
    // one) and, for an action, "Action" with its "actionId" and one
    // "Argument" (CDATA text) per other argument. Data-holder tags in the
    // argument texts are replaced now.
    jovXMLElement *toEventDataElement(const jovString &sceneId, const jovLogEvent *previous) const;

    bool isSelectedBy(int status) const;
    // The argument texts, in order.
    std::vector<jovString> argumentTexts() const;

    // Packing: each argument text after its length (four bytes); with the
    // name and value apart, the text is name "=" value.
    static int packedSize(const jovString &name, const jovString &value);
    static char *packArgument(char *to, const jovString &name, const jovString &value);
    // An event whose packed texts are kept elsewhere, alive at least as long
    // as the event (the log keeps both in its own blocks).
    jovLogEvent(const jovTimestamp &time, const jovString &kind, const char *packed, int size);
    jovLogEvent(const jovLogEvent &) = default;
    jovLogEvent &operator=(const jovLogEvent &) = default;

    jovTimestamp time;
    jovString kind;
    bool sentToServer = false;
    bool writtenToFile = false;
    // Counts the events of the process from 1; marks name the last event they reach.
    quint64 serial = 0;

private:
    // The texts of an event made from texts; shared by its copies.
    QByteArray mOwnArguments;
    const char *mArguments = nullptr;
    int mArgumentsSize = 0;
};

class jovEventScene
{
public:
    explicit jovEventScene(const jovString &id) : id(id) {}

    jovString id;
    // In logging order; the events live in the log's blocks.
    std::deque<jovLogEvent *> events;
};

class jovEventLogger
{
public:
    jovEventLogger() = delete;

    // Deletes every scene with its events; starts a scene with the id when
    // it is not empty.
    static void clear(const jovString &sceneId);
    // Appends a scene that receives the events logged from now on.
    static void enterScene(const jovString &sceneId);
    // Records an executed action in the last scene: every argument but
    // "record", as "name=value" with the value evaluated. False, with nothing
    // recorded, when no scene exists.
    static bool logEvent(vornik::Action *action);

    // Sets or clears the flag on every event logged so far, or on the events
    // up to the serial only (those of a block built earlier).
    static void markEventsAsSentToServer(bool flag, quint64 upToSerial = ~quint64(0));
    static void markEventsAsWrittenToFile(bool flag, quint64 upToSerial = ~quint64(0));

    // The "EventDataBlock" element (the caller owns it) with the attributes
    // names[j] = values[j], holding the "EventData" of each event the status
    // selects, in scene and logging order. Each event's duration counts from
    // the event logged before it, selected or not. None without a scene or
    // without a selected event. `lastSerial` receives the serial of the last
    // event logged so far.
    static jovXMLElement *createEventDataBlockElement(const std::vector<jovString> &names,
                                                      const std::vector<jovString> &values, int status,
                                                      quint64 *lastSerial = nullptr);

    // For reading the log (tests, diagnostics).
    static const std::vector<std::unique_ptr<jovEventScene>> &scenes() { return sEventScenes; }
    static size_t eventCount();

private:
    struct Block
    {
        std::unique_ptr<char[]> data;
        size_t size = 0;
    };
    // Room for an event and its packed texts, in the log's blocks.
    static char *reserveSpace(size_t size);
    // Destroys the events and keeps the blocks (up to a limit) for the
    // events to come: memory new to the process is slow to take into use.
    static void releaseEvents();

    static std::vector<std::unique_ptr<jovEventScene>> sEventScenes;
    // The logged events with their packed argument texts, block after block.
    static std::vector<Block> sBlocks;
    static size_t sCurrentBlock;
    static size_t sBlockUsed;
    static std::mutex sLogMutex;
    static quint64 sLastSerial;
};

} // namespace jovTools

namespace vornik {

class EventLogger
{
public:
    EventLogger() = delete;

    // The block of the status with the identity attributes: with a primary
    // student "folivantVersion" ("2"), then "userId", "userName" (property
    // "instrumentation.recordusername"), "courseID", "assignment" (data
    // holders "CURRENT_COURSE" and "CURRENT_ASSIGNMENT" of the group
    // "ContextMacroGroup"), "labName" and "experimentName", each when not
    // empty; without a primary student no attributes at all.
    static jovTools::jovXMLElement *createEventDataBlockElement(int status, quint64 *lastSerial = nullptr);
};

// Feeds the log: actions recorded by the action manager, scenes entered; a
// lab load (lab part "event log") and quitting clear it.
void installInstrumentationLog();

} // namespace vornik
