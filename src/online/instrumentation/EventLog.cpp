/*
 * Keeps the record of performed actions in memory and turns it into XML blocks on request.
 * Entering a scene appends it to a list, and logEvent evaluates an action's arguments, packs them
 * behind an event object in one piece of block memory and hangs the event on the last scene.
 * createEventDataBlockElement walks the scenes in order and builds elements for the events a
 * status selects; the mark methods then flag events up to a serial. The static lists are shared by
 * these methods under one lock. Events must be destroyed before their blocks are dropped or
 * reused, which releaseEvents takes care of. At the end, installInstrumentationLog connects the
 * log to the program's services.
 */
#include "online/instrumentation/EventLog.h"

#include "action/Action.h"
#include "app/lab/LabHost.h"
#include "app/lab/LabParts.h"
#include "app/lab/SceneServices.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/QuitReleases.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"
#include "online/course/Student.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <new>

namespace jovTools {

std::vector<std::unique_ptr<jovEventScene>> jovEventLogger::sEventScenes;
std::mutex jovEventLogger::sLogMutex;
// Not reset when the log is cleared, so serials stay unique for the process. A late marking for a
// block built before a clear therefore cannot reach events logged after it.
quint64 jovEventLogger::sLastSerial = 0;
std::vector<jovEventLogger::Block> jovEventLogger::sBlocks;
// Index of the block being filled; it has a meaning only while sBlocks is not empty. sBlockUsed
// counts the bytes taken from the start of that block.
size_t jovEventLogger::sCurrentBlock = 0;
size_t jovEventLogger::sBlockUsed = 0;

namespace {

// The current UTC time as a timestamp. Many actions fall into one second, so
// the text of the last second is kept.
jovTimestamp currentUtcTimestamp()
{
    // No lock guards this cache: the caller, logEvent, takes the time before locking and relies on
    // running on the main thread. The start value -1 makes the first call build the text.
    static qint64 cachedSecond = -1;
    static jovTimestamp cached = jovTimestamp::nullTimestamp();
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != cachedSecond) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::UTC);
        const QDate date = now.date();
        const QTime time = now.time();
        cached = jovTimestamp(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
        cachedSecond = second;
    }
    return cached;
}

} // namespace

// ---------------------------------------------------------------------------
// one event

namespace {

// Stores the length low byte first, one byte at a time, so the target needs no alignment. 300 is
// written as 2c 01 00 00. Returns the position after the four bytes.
char *writeLength(char *to, int length)
{
    const quint32 n = quint32(length);
    to[0] = char(n & 0xff);
    to[1] = char((n >> 8) & 0xff);
    to[2] = char((n >> 16) & 0xff);
    to[3] = char((n >> 24) & 0xff);
    return to + 4;
}

// Reads what writeLength wrote. The bytes are taken as unsigned because plain char may be signed:
// c8 must count as 200, not as -56, before it is shifted and combined.
int readLength(const char *bytes)
{
    const auto *u = reinterpret_cast<const unsigned char *>(bytes);
    return int(quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24));
}

// Copies the text without a terminating zero; the length written in front of it is what tells the
// reader where it ends.
char *writeBytes(char *to, const jovString &text)
{
    std::memcpy(to, text.toCString(), size_t(text.Length()));
    return to + text.Length();
}

// An event that needs more than this gets a block of its own exact size, see reserveSpace.
constexpr size_t kBlockSize = 256 * 1024;
// What clearing keeps of the blocks for the events to come.
constexpr size_t kKeptBlocks = 64;

} // namespace

// Must agree byte for byte with packArgument, since logEvent reserves the sum of these sizes and
// then packs without further checks. For "action" and "open" it is 4 + 6 + 1 + 4 = 15.
int jovLogEvent::packedSize(const jovString &name, const jovString &value)
{
    return 4 + name.Length() + 1 + value.Length();
}

// The stored length covers name, "=" and value but not its own four bytes: 11 for "action=open".
// Returns the place for the next argument.
char *jovLogEvent::packArgument(char *to, const jovString &name, const jovString &value)
{
    to = writeLength(to, name.Length() + 1 + value.Length());
    to = writeBytes(to, name);
    *to++ = '=';
    return writeBytes(to, value);
}

// Packs the texts into a buffer of the event's own, in two passes: the first adds up the size, the
// second fills it, so the buffer is sized once.
jovLogEvent::jovLogEvent(const jovTimestamp &time, const jovString &kind, const std::vector<jovString> &texts)
    : time(time), kind(kind)
{
    int size = 0;
    for (const jovString &text : texts)
        size += 4 + text.Length();
    mOwnArguments.resize(size);
    char *to = mOwnArguments.data();
    for (const jovString &text : texts)
        to = writeBytes(writeLength(to, text.Length()), text);
    // Copies of the event share this buffer and copy the pointer too, so the buffer must not be
    // changed from here on. A change would detach it and leave the pointer on the old bytes.
    mArguments = mOwnArguments.constData();
    mArgumentsSize = size;
}

// Takes no copy of the packed bytes. Copies of such an event also point into the log's blocks, so
// they must not be read after the log is cleared.
jovLogEvent::jovLogEvent(const jovTimestamp &time, const jovString &kind, const char *packed, int size)
    : time(time), kind(kind), mArguments(packed), mArgumentsSize(size)
{
}

std::vector<jovString> jovLogEvent::argumentTexts() const
{
    std::vector<jovString> texts;
    // Steps from length to length. With 15 packed bytes the first length is 11, so the next
    // position is 15 and the loop ends. Each text is a copy that may outlive the packed bytes.
    for (int at = 0; at + 4 <= mArgumentsSize;) {
        const int length = readLength(mArguments + at);
        texts.push_back(jovString(QByteArray(mArguments + at + 4, length)));
        at += 4 + length;
    }
    return texts;
}

bool jovLogEvent::isSelectedBy(int status) const
{
    // A status outside the enum selects nothing, so a block asked for with it comes out as null.
    switch (status) {
    case ELS_ALL: return true;
    case ELS_NOT_SENT: return !sentToServer;
    case ELS_NOT_WRITTEN: return !writtenToFile;
    default: return false;
    }
}

jovXMLElement *jovLogEvent::toEventDataElement(const jovString &sceneId, const jovLogEvent *previous) const
{
    auto *element = new jovXMLElement("EventData");
    element->setAttributeValue("sceneId", sceneId);
    element->addElement(new jovXMLElement("Time", time.text));
    // Both times are whole seconds: an event at 10:00:05 after one at 10:00:02 gets 3, and two
    // within the same second get 0.
    const int duration = previous ? time.toSecs() - previous->time.toSecs() : 0;
    element->addElement(new jovXMLElement("Duration", jovString::stringFromInt(duration)));
    if (kind == "ACTION") {
        auto *action = new jovXMLElement("Action");
        for (const jovString &text : argumentTexts()) {
            const jovString argument = jovDataHolder::replaceDataTagsWithData(text);
            // Splits at the first "=", so a value may contain more of them: "expr=a=b" gives the
            // name "expr" and the value "a=b". A text without "=" is left out. The tags were
            // replaced before the split.
            const int equals = argument.Find('=');
            if (equals < 0)
                continue;
            const jovString name = argument.Left(equals);
            const jovString value = argument.Sub(equals + 1);
            if (name == "action") {
                action->setAttributeValue("actionId", value);
                continue;
            }
            auto *child = new jovXMLElement("Argument", value);
            child->setValueIsCData(true);
            child->setAttributeValue("argumentName", name);
            action->addElement(child);
        }
        element->addElement(action);
    }
    return element;
}

// ---------------------------------------------------------------------------
// the log

void jovEventLogger::clear(const jovString &sceneId)
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    // releaseEvents takes no lock itself and counts on the caller holding it, as here. With an
    // empty id no scene is left, and logEvent records nothing until enterScene is called.
    releaseEvents();
    if (!sceneId.IsEmpty())
        sEventScenes.push_back(std::make_unique<jovEventScene>(sceneId));
}

void jovEventLogger::enterScene(const jovString &sceneId)
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    sEventScenes.push_back(std::make_unique<jovEventScene>(sceneId));
}

bool jovEventLogger::logEvent(vornik::Action *action)
{
    // Scenes are entered and cleared on the main thread only, where this runs.
    if (!action || sEventScenes.empty())
        return false;
    // The values evaluated first (evaluating may take a while), then packed
    // into one block.
    const auto &map = action->argumentMap();
    // Holds pointers to the keys in the action's argument map, so that map must stay unchanged
    // until packing is done. Up to 16 arguments fit without a heap allocation.
    QVarLengthArray<std::pair<const jovString *, jovString>, 16> values;
    int size = 0;
    for (const auto &entry : map) {
        if (entry.first == "record")
            continue;
        // Evaluated before the lock is taken: the mutex is not recursive, so an action run by the
        // evaluation that logs or clears would otherwise block on it.
        values.append({&entry.first, vornik::Action::argumentValueOf(entry.second, true)});
        size += jovLogEvent::packedSize(entry.first, values.last().second);
    }
    static const jovString kActionKind("ACTION");
    // Taken after the evaluation, so an event carries the time its values were ready, not the time
    // logEvent was called.
    const jovTimestamp now = currentUtcTimestamp();
    std::lock_guard<std::mutex> lock(sLogMutex);
    // Evaluating a value may have run actions that cleared the log.
    if (sEventScenes.empty())
        return false;
    const size_t eventSize = (sizeof(jovLogEvent) + alignof(jovLogEvent) - 1) / alignof(jovLogEvent)
                             * alignof(jovLogEvent);
    // One reservation holds the event first and its packed texts right behind it. The event needs
    // the alignment; the texts are plain bytes and need none.
    char *space = reserveSpace(eventSize + size_t(size));
    char *packed = space + eventSize;
    char *to = packed;
    for (const auto &value : values)
        to = jovLogEvent::packArgument(to, *value.first, value.second);
    // Built in place inside a block, so the event must not be deleted; releaseEvents calls its
    // destructor instead.
    auto *event = new (space) jovLogEvent(now, kActionKind, packed, size);
    // The first event gets 1, which leaves 0 free to mean that nothing has been logged yet.
    event->serial = ++sLastSerial;
    sEventScenes.back()->events.push_back(event);
    return true;
}

// Hands out memory front to back, with the lock held by the caller. The start is rounded up for
// the event: with an alignment of 8, 100 used bytes give position 104.
char *jovEventLogger::reserveSpace(size_t size)
{
    const size_t align = alignof(jovLogEvent);
    size_t at = (sBlockUsed + align - 1) / align * align;
    if (sBlocks.empty() || at + size > sBlocks[sCurrentBlock].size) {
        // The next kept block when the event fits, else a new one.
        size_t next = sBlocks.empty() ? 0 : sCurrentBlock + 1;
        if (next >= sBlocks.size() || sBlocks[next].size < size) {
            Block block;
            block.size = std::max(size, kBlockSize);
            block.data.reset(new char[block.size]);
            // A kept block that is too small is not dropped but moves one place back, for later
            // events. Inserting moves only the Block records; the memory they own stays put, so
            // pointers to earlier events remain valid.
            sBlocks.insert(sBlocks.begin() + std::ptrdiff_t(next), std::move(block));
        }
        sCurrentBlock = next;
        at = 0;
    }
    sBlockUsed = at + size;
    return sBlocks[sCurrentBlock].data.get() + at;
}

void jovEventLogger::releaseEvents()
{
    // The destructors must run first: the scenes hold the pointers to the events, and the events
    // lie in the blocks that are trimmed or reused below.
    for (const auto &scene : sEventScenes) {
        for (jovLogEvent *event : scene->events)
            event->~jovLogEvent();
    }
    sEventScenes.clear();
    if (sBlocks.size() > kKeptBlocks)
        sBlocks.resize(kKeptBlocks);
    sCurrentBlock = 0;
    sBlockUsed = 0;
}

void jovEventLogger::markEventsAsSentToServer(bool flag, quint64 upToSerial)
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    for (const auto &scene : sEventScenes) {
        for (jovLogEvent *event : scene->events) {
            // Suppose a block was built up to serial 40 and event 41 was logged during the upload.
            // Marking up to 40 leaves 41 for the next block.
            if (event->serial <= upToSerial)
                event->sentToServer = flag;
        }
    }
}

void jovEventLogger::markEventsAsWrittenToFile(bool flag, quint64 upToSerial)
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    for (const auto &scene : sEventScenes) {
        for (jovLogEvent *event : scene->events) {
            if (event->serial <= upToSerial)
                event->writtenToFile = flag;
        }
    }
}

jovXMLElement *jovEventLogger::createEventDataBlockElement(const std::vector<jovString> &names,
                                                           const std::vector<jovString> &values, int status,
                                                           quint64 *lastSerial)
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    // Set under the same lock that guards the walk, so it matches the events seen there. It is set
    // even when null is returned.
    if (lastSerial)
        *lastSerial = sLastSerial;
    if (sEventScenes.empty())
        return nullptr;
    auto *block = new jovXMLElement("EventDataBlock");
    for (size_t j = 0; j < names.size() && j < values.size(); ++j)
        block->setAttributeValue(names[j], values[j]);
    const jovLogEvent *previous = nullptr;
    bool selected = false;
    for (const auto &scene : sEventScenes) {
        for (const jovLogEvent *event : scene->events) {
            if (event->isSelectedBy(status)) {
                block->addElement(event->toEventDataElement(scene->id, previous));
                selected = true;
            }
            // Moves on for unselected events as well and across scene borders, so a duration may
            // count from an event that is not in the block.
            previous = event;
        }
    }
    if (!selected) {
        delete block;
        return nullptr;
    }
    return block;
}

size_t jovEventLogger::eventCount()
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    size_t count = 0;
    for (const auto &scene : sEventScenes)
        count += scene->events.size();
    return count;
}

} // namespace jovTools

namespace vornik {

using jovTools::jovString;

jovTools::jovXMLElement *EventLogger::createEventDataBlockElement(int status, quint64 *lastSerial)
{
    std::vector<jovString> names;
    std::vector<jovString> values;
    // Adds to both lists together, which keeps names[j] and values[j] a pair.
    auto add = [&](const char *name, const jovString &value) {
        names.push_back(name);
        values.push_back(value);
    };
    if (Student *student = Student::getPrimaryStudent()) {
        add("folivantVersion", "2");
        if (!student->userId.IsEmpty())
            add("userId", student->userId);
        if (jovTools::programkeys::flag("instrumentation.recordusername") && !student->name.IsEmpty())
            add("userName", student->name);
        const jovString course = jovTools::programkeys::holder("CURRENT_COURSE", "ContextMacroGroup");
        if (!course.IsEmpty())
            add("courseID", course);
        const jovString assignment =
            jovTools::programkeys::holder("CURRENT_ASSIGNMENT", "ContextMacroGroup");
        if (!assignment.IsEmpty())
            add("assignment", assignment);
        const jovString lab = LabHost::get()->getCurrentLab();
        if (!lab.IsEmpty())
            add("labName", lab);
        const jovString experiment = LabHost::get()->getCurrentExperiment();
        if (!experiment.IsEmpty())
            add("experimentName", experiment);
    }
    return jovTools::jovEventLogger::createEventDataBlockElement(names, values, status, lastSerial);
}

void installInstrumentationLog()
{
    // The result of logEvent is dropped: an action performed outside a scene simply goes
    // unrecorded.
    appServices().logActionEvent = [](Action *action) { jovTools::jovEventLogger::logEvent(action); };
    sceneServices().enterLoggedScene = [](const jovString &sceneId) {
        jovTools::jovEventLogger::enterScene(sceneId);
    };
    LabPart part;
    part.order = laborder::EventLog;
    part.name = "event log";
    // Clears with an empty id, so after a lab load recording resumes only when the next scene is
    // entered.
    part.clear = [](LabContext &) { jovTools::jovEventLogger::clear(jovString()); };
    LabParts::add(part);
    QuitReleases::add(quitorder::EventLogger, "event logger", [] { jovTools::jovEventLogger::clear(jovString()); });
}

} // namespace vornik
