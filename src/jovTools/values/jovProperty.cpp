/*
 * Reads and writes named text values kept as data holders in two groups, the application settings
 * and the properties, with settings taking precedence in both directions. A read asks the settings
 * first, and a write is dropped where a setting already holds text. Three server keys bypass both
 * groups and are computed from a JSON list, which is itself read through the same lookup. The
 * typed getters and the free functions at the end all go through getPropertyValue and differ in
 * how they answer for a missing or empty value.
 */
#include "jovTools/base/jovPrompt.h"
#include "jovTools/values/jovProperty.h"

#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"
#include "jovTools/values/jovValueHelpers.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdio>

namespace jovTools {

// While this is not empty, getPropertyValue asks for the extended key first; with the initial
// value, "dev.mode" is tried as "dev.mode.UNSET" before the plain name.
jovString jovProperty::sPropertyExtension = "UNSET";

namespace {

// Uses find at both levels, so asking for an unknown group or id gives null and adds no entry to
// the shared maps.
jovDataHolder *findHolder(const jovString &id, const char *group)
{
    auto &maps = jovDataHolder::sDataHolderMaps();
    auto git = maps.find(group);
    if (git == maps.end())
        return nullptr;
    auto it = git->second.find(id);
    return it == git->second.end() ? nullptr : it->second;
}

// Value of the first child of either name, else of the attribute.
jovString readField(jovXMLElement *element, const char *lower, const char *upper)
{
    // A child element wins over the attribute even when its value is empty, and the attribute is
    // asked for under the first name alone.
    if (jovXMLElement *child = element->getFirstChild(lower))
        return child->getValue(false);
    if (jovXMLElement *child = element->getFirstChild(upper))
        return child->getValue(false);
    return element->getAttributeValue(lower);
}

// The three server keys come from the entry of the environment list chosen
// by "server.id".
bool isServerKey(const jovString &key)
{
    return key == "cache.container" || key == "runtime.update.url" || key == "rest.server";
}

jovString serverValue(const jovString &key)
{
    // These two reads go back through getPropertyValue; neither key is a server key, so the
    // recursion ends there.
    const jovString list = programkeys::text("server.environment.list");
    const jovString serverId = programkeys::text("server.id");
    if (list.IsEmpty())
        return jovString();
    const QJsonDocument doc = QJsonDocument::fromJson(list.toByteArray());
    const QJsonArray entries = doc.isArray() ? doc.array() : QJsonArray();
    const char *member = key == "cache.container"      ? "container"
                         : key == "runtime.update.url" ? "runtimeupdateurl"
                                                       : "url";
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        // With no "server.id" the first entry is taken. With one, entries are skipped until the id
        // matches, and an id that matches none gives an empty text rather than the first entry.
        if (!serverId.IsEmpty() && jovString(object.value("id").toString()) != serverId)
            continue;
        return jovString(object.value(member).toString());
    }
    return jovString();
}

} // namespace

jovProperty::AlertFunction jovProperty::sAlert = &jovPrompt::alert;

jovProperty::jovProperty(const jovString &name, const jovString &value)
    : jovDataHolderImp(name, kPropertiesGroup, value)
{
}

// The base starts with an empty id because the name is known only after the element is read; the
// value is set before the holder is registered under that name. A null element leaves the id
// unset.
jovProperty::jovProperty(jovXMLElement *element) : jovDataHolderImp(jovString(), kPropertiesGroup, jovString())
{
    if (!element)
        return;
    const jovString name = readField(element, "name", "Name");
    jovString value = readField(element, "value", "Value");
    if (name.Contains("SliderCss"))
        value = replaceDataTagsWithData(value);
    setData(value);
    registerDataHolder(name, jovString());
}

jovProperty::~jovProperty() = default;

void jovProperty::loadProperties(jovXMLElement *element)
{
    if (!element)
        return;
    for (jovXMLElement *child : element->getAllChildren()) {
        const jovString name = child->getName().ToLower();
        // The name was lowered above, so "Property" and "props" both pass, while comment nodes are
        // skipped even if their name contains "prop".
        if (name.StartsWith("!--") || !name.Contains("prop"))
            continue;
        auto *property = new jovProperty(child);
        // An element that gave no name is discarded; the others stay allocated, and no pointer to
        // them is kept here.
        if (property->getDataHolderId().IsEmpty())
            delete property;
    }
}

jovString jovProperty::getPropertyValue(const jovString &key, bool *found)
{
    // This return leaves `found` untouched, so a caller that passes it must set it beforehand, as
    // the typed getters do.
    if (isServerKey(key))
        return serverValue(key);

    const bool extended = !sPropertyExtension.IsEmpty();
    const jovString extendedKey = key + "." + sPropertyExtension;
    jovDataHolder *holder = nullptr;
    // The group outranks the extension: with the extension "mac", a plain "dev.mode" in the
    // settings is used before "dev.mode.mac" in the properties. Within one group the extended key
    // comes first.
    for (const char *group : {kSettingsGroup, kPropertiesGroup}) {
        if (extended)
            holder = findHolder(extendedKey, group);
        if (!holder)
            holder = findHolder(key, group);
        if (holder)
            break;
    }
    // A holder with an empty value still counts as found and ends the search.
    if (found)
        *found = holder != nullptr;
    return holder ? expandedData(holder) : jovString();
}

bool jovProperty::getPropertyValueAsBool(const jovString &key)
{
    bool found = isServerKey(key);
    const jovString value = getPropertyValue(key, &found);
    return found && value.ToBool();
}

int jovProperty::getPropertyValueAsInt(const jovString &key)
{
    bool found = isServerKey(key);
    const jovString value = getPropertyValue(key, &found);
    // The sentinel tells a key that does not exist from one whose value is 0.
    return found ? valuehelpers::textToInt(value) : -999999;
}

float jovProperty::getPropertyValueAsFloat(const jovString &key)
{
    bool found = isServerKey(key);
    const jovString value = getPropertyValue(key, &found);
    return found ? static_cast<float>(value.ToDouble()) : -1000000.0f;
}

void jovProperty::setPropertyValue(const jovString &key, const jovString &value, bool pageText)
{
    // Must come before the lookups, so that a refused page changes nothing and raises no alert.
    if (!pageaccess::pageMayWriteKey(key))
        return;
    jovDataHolder *setting = findHolder(key, kSettingsGroup);
    // A setting blocks the write just when it holds text; the alert is shown in development mode,
    // otherwise the write is dropped silently.
    if (setting && !setting->getData().IsEmpty()) {
        if (programkeys::flag("dev.mode") && sAlert) {
            sAlert("Don't Do It!",
                   "You cannot set the value of a property that has a corresponding application setting.");
        }
        return;
    }
    if (jovDataHolder *property = findHolder(key, kPropertiesGroup)) {
        property->setData(value);
        property->markWriter(pageText);
    } else if (!key.IsEmpty()) {
        (new jovProperty(key, value))->markWriter(pageText);
    }
}

void jovProperty::setAlertFunction(AlertFunction alert)
{
    // Passing null restores the standard prompt.
    sAlert = alert ? alert : &jovPrompt::alert;
}

jovString getProp(const jovString &key, const jovString &defaultValue)
{
    const jovString value = jovProperty::getPropertyValue(key);
    // An empty value counts as missing here, unlike in the `found` result of getPropertyValue.
    return value.IsEmpty() ? defaultValue : value;
}

bool getPropAsBool(const jovString &key, bool defaultValue)
{
    const jovString value = jovProperty::getPropertyValue(key);
    return value.IsEmpty() ? defaultValue : value.ToBool();
}

} // namespace jovTools
