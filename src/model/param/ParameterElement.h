#pragma once
// The "Parameter" element through which owners read and write their
// parameters, parameter ids with the data holders they register, and the
// pending links through which parameters of different owners come to share
// one value while a model file loads.

#include "jovTools/text/jovString.h"

#include <functional>
#include <memory>
#include <vector>

namespace jovTools {
class jovValue;
class jovXMLElement;
}

namespace ZylModel {

class VisibleModel;
struct LifeToken;

// One pending link, read from a "LinkedParameterValue" element: its name, the
// parameters that joined it (not owned) and the element carrying the shared
// value (owned by the parsed document). A parameter destroyed while the link
// is pending drops out of it.
class TempLinkedParamValue
{
public:
    TempLinkedParamValue(const jovTools::jovString &linkName, jovTools::jovXMLElement *element);

    const jovTools::jovString &getLinkName() const { return mLinkName; }
    jovTools::jovXMLElement *getElement() const { return mElement; }

    // An empty link takes any parameter; otherwise the parameter's native type
    // must equal the first one's ("Model load error: Link parameter type
    // mismatch" and false when not). The same parameter may join twice.
    bool addParam(jovTools::jovValue *parameter, std::vector<jovTools::jovString> *errors);
    // The members still alive, in joining order.
    std::vector<jovTools::jovValue *> getParams() const;

private:
    struct Member
    {
        jovTools::jovValue *value;
        std::weak_ptr<LifeToken> life;
        bool tracked;
    };
    jovTools::jovString mLinkName;
    jovTools::jovXMLElement *mElement;
    std::vector<Member> mMembers;
};

namespace ParameterElement {

// Finds a parameter by name for an owner (its own first, then its sub-owners').
using ParameterLookup = std::function<jovTools::jovValue *(const jovTools::jovString &name)>;

// Reads every "Parameter" element into the parameter of its name; reports
// each problem in errors and goes on; true when every element loaded cleanly.
bool loadParameters(const std::vector<jovTools::jovXMLElement *> &elements, const ParameterLookup &lookup,
                    VisibleModel *model, std::vector<TempLinkedParamValue> &pendingLinks,
                    std::vector<jovTools::jovString> *errors);

// Reads one element's link or value into one parameter.
bool loadParamValueXML(jovTools::jovXMLElement *element, jovTools::jovValue *parameter, VisibleModel *model,
                       std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors);

// Appends one "Parameter" element per parameter that writes a value.
void addParameterXMLElements(jovTools::jovXMLElement *parent, const std::vector<jovTools::jovValue *> &parameters);

// Links both ways; on success the first pushes its value to everything linked to it.
bool linkParameters(jovTools::jovValue *first, jovTools::jovValue *second, std::vector<jovTools::jovString> *errors);

// Joins every pending link once the model file is read: each later member is
// linked to the first, then the first reads the shared value from the link's
// element and that set reaches every member. The links are then discarded.
void joinPendingLinks(std::vector<TempLinkedParamValue> &pendingLinks, VisibleModel *model,
                      std::vector<jovTools::jovString> *errors);

// Registers the data holder of a parameter id in the empty group (replacing an
// earlier holder of that id). The holder reads and writes the parameter as
// text, a text the model (may be null) may hold of a page's as a page's;
// once the parameter is destroyed it reads empty and ignores writes.
void registerIdHolder(const jovTools::jovString &id, jovTools::jovValue *parameter, VisibleModel *model);

} // namespace ParameterElement

} // namespace ZylModel
