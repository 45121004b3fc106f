#pragma once
// Properties: configuration values held as data holders of the group
// "properties", read from property elements. Looking a key up asks the
// application settings first, then the properties, each first with the
// platform extension and then plain.

#include "jovTools/values/jovDataHolderImp.h"

namespace jovTools {

class jovXMLElement;

class jovProperty : public jovDataHolderImp
{
public:
    // Shows a message to the user (title, message). The prompt service
    // installs its alert; until then the text goes to standard output.
    using AlertFunction = void (*)(const jovString &title, const jovString &message);

    jovProperty(const jovString &name, const jovString &value);
    // Reads name and value from a property element (children "name"/"Name"
    // or the attribute "name", and likewise "value"); null stays unregistered.
    explicit jovProperty(jovXMLElement *element);
    ~jovProperty() override;

    static void loadProperties(jovXMLElement *element);

    static jovString getPropertyValue(const jovString &key, bool *found = nullptr);
    static bool getPropertyValueAsBool(const jovString &key);
    static int getPropertyValueAsInt(const jovString &key);
    static float getPropertyValueAsFloat(const jovString &key);
    // Refused (silently, or with an alert in development mode) while an
    // application setting of that name has a value, and (with a report) for
    // a key pages may not write while a page's scope is open. `pageText`:
    // the value took in a page's text, and is kept as the page's.
    static void setPropertyValue(const jovString &key, const jovString &value, bool pageText = false);

    static void setAlertFunction(AlertFunction alert);

    // Appended to keys with "."; "UNSET" until the properties file is loaded.
    static jovString sPropertyExtension;

private:
    static AlertFunction sAlert;
};

// The property value, or the default when the value is empty.
jovString getProp(const jovString &key, const jovString &defaultValue);
bool getPropAsBool(const jovString &key, bool defaultValue);

} // namespace jovTools
