#include "online/instrumentation/EventLog.h"

#include "action/Action.h"
#include "app/lab/LabHost.h"
#include "app/lab/LabParts.h"
#include "app/lab/SceneServices.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/QuitReleases.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLElement.h"
#include "online/course/Student.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace jovTools {

std::vector<std::unique_ptr<jovEventScene>> jovEventLogger::sEventScenes;
std::mutex jovEventLogger::sLogMutex;
quint64 jovEventLogger::sLastSerial = 0;

namespace {

// The current UTC time as a timestamp. Many actions fall into one second, so
// the text of the last second is kept.
jovTimestamp currentUtcTimestamp()
{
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

jovLogEvent::jovLogEvent(const jovTimestamp &time, const jovString &kind, std::vector<jovString> arguments)
    : time(time), kind(kind), arguments(std::move(arguments))
{
}

bool jovLogEvent::isSelectedBy(int status) const
{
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
    const int duration = previous ? time.toSecs() - previous->time.toSecs() : 0;
    element->addElement(new jovXMLElement("Duration", jovString::stringFromInt(duration)));
    if (kind == "ACTION") {
        auto *action = new jovXMLElement("Action");
        for (const jovString &text : arguments) {
            const jovString argument = jovDataHolder::replaceDataTagsWithData(text);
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
    sEventScenes.clear();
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
    if (!action)
        return false;
    {
        std::lock_guard<std::mutex> lock(sLogMutex);
        if (sEventScenes.empty())
            return false;
    }
    std::vector<jovString> arguments;
    const auto &map = action->argumentMap();
    arguments.reserve(map.size());
    for (const auto &entry : map) {
        if (entry.first == "record")
            continue;
        arguments.push_back(entry.first + "=" + action->getArgumentValue(entry.first, true));
    }
    auto event = std::make_unique<jovLogEvent>(currentUtcTimestamp(), "ACTION", std::move(arguments));
    std::lock_guard<std::mutex> lock(sLogMutex);
    // Evaluating a value may have run actions that cleared the log.
    if (sEventScenes.empty())
        return false;
    event->serial = ++sLastSerial;
    sEventScenes.back()->events.push_back(std::move(event));
    return true;
}

void jovEventLogger::markEventsAsSentToServer(bool flag, quint64 upToSerial)
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    for (const auto &scene : sEventScenes) {
        for (const auto &event : scene->events) {
            if (event->serial <= upToSerial)
                event->sentToServer = flag;
        }
    }
}

void jovEventLogger::markEventsAsWrittenToFile(bool flag, quint64 upToSerial)
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    for (const auto &scene : sEventScenes) {
        for (const auto &event : scene->events) {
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
        for (const auto &event : scene->events) {
            if (event->isSelectedBy(status)) {
                block->addElement(event->toEventDataElement(scene->id, previous));
                selected = true;
            }
            previous = event.get();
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
    auto add = [&](const char *name, const jovString &value) {
        names.push_back(name);
        values.push_back(value);
    };
    if (Student *student = Student::getPrimaryStudent()) {
        add("folivantVersion", "2");
        if (!student->userId.IsEmpty())
            add("userId", student->userId);
        if (jovTools::jovProperty::getPropertyValueAsBool("instrumentation.recordusername") && !student->name.IsEmpty())
            add("userName", student->name);
        const jovString course = jovTools::jovDataHolder::getDataHolderValue("CURRENT_COURSE", "ContextMacroGroup");
        if (!course.IsEmpty())
            add("courseID", course);
        const jovString assignment =
            jovTools::jovDataHolder::getDataHolderValue("CURRENT_ASSIGNMENT", "ContextMacroGroup");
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
    appServices().logActionEvent = [](Action *action) { jovTools::jovEventLogger::logEvent(action); };
    sceneServices().enterLoggedScene = [](const jovString &sceneId) {
        jovTools::jovEventLogger::enterScene(sceneId);
    };
    LabPart part;
    part.order = laborder::EventLog;
    part.name = "event log";
    part.clear = [](LabContext &) { jovTools::jovEventLogger::clear(jovString()); };
    LabParts::add(part);
    QuitReleases::add(quitorder::EventLogger, "event logger", [] { jovTools::jovEventLogger::clear(jovString()); });
}

} // namespace vornik
