/*
 * Reads "Parameter" elements into parameters and writes parameters back as such elements. Loading
 * has two phases: loadParameters finds each parameter by name and either reads its value at once
 * or, when the element names a link, adds it to a group in the caller's pending list.
 * joinPendingLinks must run afterwards, because only then are the group members tied together and
 * the shared value read. The groups have to be in that list before loading starts. Pending groups
 * and id holders both keep life tokens, so a parameter deleted in the meantime is passed over.
 */
#include "model/param/ParameterElement.h"

#include "model/core/VisibleModel.h"
#include "model/param/ParameterBase.h"
#include "model/param/ParameterSupport.h"

#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovValue;
using jovTools::jovXMLElement;
using paramsupport::report;

namespace {

// Whether a child of a "Parameter" element holds its value.
bool isValueChild(const jovXMLElement *child)
{
    // Loading and writing both depend on these names: a parameter that wrote its value under
    // another one would be dropped by addParameterXMLElements and reported as having no value on
    // load.
    return child->namedBy("ParameterValue") || child->namedBy("SpeciesTraitParameterValue") ||
           child->namedBy("SiteTraitParameterValue");
}

// The children a "Parameter" element is read by, each the first of its name
// (as getFirstChild finds it), found in one walk over the children.
struct ParameterChildren
{
    // Null when the child is absent. The pointers are borrowed from the element and serve only
    // while it keeps its children.
    jovXMLElement *name = nullptr;
    jovXMLElement *id = nullptr;
    jovXMLElement *link = nullptr;
    // Whether there is a value child.
    bool value = false;
};

ParameterChildren parameterChildren(const jovXMLElement *element)
{
    ParameterChildren found;
    const std::size_t count = element->childCount();
    for (std::size_t i = 0; i < count; ++i) {
        jovXMLElement *child = element->childAt(i);
        if (!child)
            continue;
        if (child->namedBy("ParameterName")) {
            if (!found.name)
                found.name = child;
        } else if (isValueChild(child)) {
            found.value = true;
        } else if (child->namedBy("ParameterID")) {
            if (!found.id)
                found.id = child;
        } else if (child->namedBy("LinkParameterName")) {
            if (!found.link)
                found.link = child;
        }
    }
    return found;
}

// False comes only from a group refusing the parameter. An undefined link name or a missing value
// adds an error but still returns true, so loadParameters goes on to read the bounds.
bool loadValue(jovXMLElement *element, const ParameterChildren &children, jovValue *parameter, VisibleModel *model,
               std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    if (jovXMLElement *linkElement = children.link) {
        const jovString linkName = linkElement->getValue(false);
        bool result = true;
        bool found = false;
        for (TempLinkedParamValue &link : pendingLinks) {
            if (link.getLinkName() == linkName) {
                result = link.addParam(parameter, errors);
                found = true;
                break;
            }
        }
        if (!found)
            report(errors, "Link Parameter Error: " + linkName + " not defined.");
        // Runs after loadParameters has applied any "ParameterID", so the link name is the last id
        // set.
        parameter->setId(linkName);
        return result;
    }
    if (!children.value)
        report(errors, "No value found for parameter '" + parameter->getName() + "'");
    // Gets the whole "Parameter" element rather than the value child, and is called even when no
    // value child was found.
    parameter->setValueFromXML(element, model);
    return true;
}

// The data holder of a parameter id: the parameter read and written as text,
// for as long as the parameter exists. A text that may be a page's
// (VisibleModel::holdsPageTextIn) reads as a page's text, however it came
// into the parameter; a page's text written through the holder leaves the
// model holding one (VisibleModel::noteTextWritten).
class ParameterIdHolder : public jovTools::jovDataHolder
{
public:
    ParameterIdHolder(const jovString &id, jovValue *parameter, VisibleModel *model)
        : jovTools::jovDataHolder(id, jovString(), true), mParameter(parameter), mModel(model)
    {
        if (ParameterBase *base = ParameterBase::of(parameter))
            mLife = base->lifeToken();
        else
            mParameter = nullptr; // only parameters get id holders
    }

    // Gives empty text once the parameter is gone, and for a parameter that is not a string.
    jovString getData() override
    {
        jovValue *parameter = live();
        jovString text;
        if (parameter && parameter->isType("string")) {
            parameter->getValue(&text, "string", 4);
            if (mModel && mModel->holdsPageTextIn(parameter))
                notePageTextRead();
        }
        return text;
    }

    // Its writer marked the holder before the text came in.
    void setData(jovString data) override
    {
        jovValue *parameter = live();
        if (parameter && parameter->isType("string")) {
            parameter->setValue(&data, JOV_TYPE_WORD("string"));
            if (mModel)
                mModel->noteTextWritten(parameter, writtenByPage());
        }
    }

private:
    jovValue *live() const
    {
        // Locking alone proves nothing: other code may hold the token after the parameter is
        // deleted. The destructor of ParameterBase clears the object pointer, so both are tested.
        // The token does not keep the parameter alive, so the answer has to be asked for again at
        // each use.
        const std::shared_ptr<LifeToken> life = mLife.lock();
        return life && life->object ? mParameter : nullptr;
    }

    jovValue *mParameter;
    // The parameter's model, used while the parameter lives; may be null.
    VisibleModel *mModel;
    std::weak_ptr<LifeToken> mLife;
};

} // namespace

// The element is read in joinPendingLinks, so it must still exist then; null means the group has
// no value of its own to read.
TempLinkedParamValue::TempLinkedParamValue(const jovString &linkName, jovXMLElement *element)
    : mLinkName(linkName), mElement(element)
{
}

std::vector<jovValue *> TempLinkedParamValue::getParams() const
{
    std::vector<jovValue *> alive;
    for (const Member &member : mMembers) {
        // Values that are not parameters have no token and are returned unchecked; the rest keep
        // the order in which they joined.
        if (member.tracked) {
            const std::shared_ptr<LifeToken> life = member.life.lock();
            if (!life || !life->object)
                continue;
        }
        alive.push_back(member.value);
    }
    return alive;
}

bool TempLinkedParamValue::addParam(jovValue *parameter, std::vector<jovString> *errors)
{
    if (!parameter)
        return false;
    const std::vector<jovValue *> members = getParams();
    // The first member still alive fixes the type: after a "species vector", an "individual" is
    // refused. If all earlier members are gone, any type may start the group again.
    if (!members.empty() && members.front()->getNativeType() != parameter->getNativeType()) {
        report(errors, "Model load error: Link parameter type mismatch");
        return false;
    }
    Member member{parameter, std::weak_ptr<LifeToken>(), false};
    if (ParameterBase *base = ParameterBase::of(parameter)) {
        member.life = base->lifeToken();
        member.tracked = true;
    }
    mMembers.push_back(member);
    return true;
}

namespace ParameterElement {

// For a parameter the caller already has: the name, id and bounds in the element are not applied.
bool loadParamValueXML(jovXMLElement *element, jovValue *parameter, VisibleModel *model,
                       std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    if (!element || !parameter)
        return false;
    return loadValue(element, parameterChildren(element), parameter, model, pendingLinks, errors);
}

bool loadParameters(const std::vector<jovXMLElement *> &elements, const ParameterLookup &lookup, VisibleModel *model,
                    std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    bool result = true;
    for (jovXMLElement *element : elements) {
        if (!element)
            continue;
        // Declared outside the try block so that the handler can name the parameter; it is still
        // empty if reading the name itself threw.
        jovString name;
        try {
            const ParameterChildren children = parameterChildren(element);
            if (jovXMLElement *nameElement = children.name)
                name = nameElement->getValue(false);
            jovValue *parameter = lookup ? lookup(name) : nullptr;
            if (!parameter) {
                report(errors, "Parameter name not recognized: " + name);
                result = false;
                continue;
            }
            if (jovXMLElement *idElement = children.id) {
                const jovString id = idElement->getValue(false);
                parameter->setId(id);
                registerIdHolder(id, parameter, model);
            }
            if (loadValue(element, children, parameter, model, pendingLinks, errors))
                parameter->setBoundsFromXML(element);
            else
                result = false;
        } catch (...) {
            // One failing element does not stop the others, but the final result stays false. What
            // was applied before the exception, such as the id and its holder, remains.
            report(errors, "Error loading parameter " + name);
            result = false;
        }
    }
    return result;
}

void addParameterXMLElements(jovXMLElement *parent, const std::vector<jovValue *> &parameters)
{
    if (!parent)
        return;
    for (jovValue *parameter : parameters) {
        if (!parameter)
            continue;
        auto *element = new jovXMLElement("Parameter");
        element->addElement(new jovXMLElement("ParameterName", parameter->getName()));
        parameter->addXMLElements(element);
        // A parameter that wrote no value leaves no trace in the file. An IndividualParameter, for
        // example, adds nothing, so its element holds just the name and is deleted here, before
        // the parent has taken it over.
        if (!parameterChildren(element).value) {
            delete element;
            continue;
        }
        if (!parameter->getId().IsEmpty())
            element->addElement(new jovXMLElement("ParameterID", parameter->getId()));
        parent->addElement(element);
    }
}

bool linkParameters(jovValue *first, jovValue *second, std::vector<jovString> *errors)
{
    if (!first || !second)
        return false;
    std::vector<jovString> scratch;
    std::vector<jovString> &list = errors ? *errors : scratch;
    // Both directions are tried before either result is tested, so the errors of both sides are
    // collected. linkValue needs a real list, hence the scratch one when the caller passes null.
    const bool forward = first->linkValue(second, list, true);
    const bool backward = second->linkValue(first, list, true);
    if (!forward || !backward)
        return false;
    first->setLinkedValues();
    return true;
}

void joinPendingLinks(std::vector<TempLinkedParamValue> &pendingLinks, VisibleModel *model,
                      std::vector<jovString> *errors)
{
    for (TempLinkedParamValue &link : pendingLinks) {
        const std::vector<jovValue *> members = link.getParams();
        if (members.empty())
            continue;
        jovValue *first = members.front();
        // Members are linked in a star around the first: A, B and C give A-B and A-C, not B-C. A
        // repeated entry of the first is skipped so that it is not linked to itself.
        for (size_t i = 1; i < members.size(); ++i) {
            if (members[i] && members[i] != first)
                linkParameters(first, members[i], errors);
        }
        // Only the first member reads the shared value, and only after its links exist.
        if (link.getElement())
            first->setValueFromXML(link.getElement(), model);
    }
    // A second call finds nothing left to join.
    pendingLinks.clear();
}

// An empty id gets no holder. A value that is not a parameter does get one, but it reads as empty
// text and ignores writes.
void registerIdHolder(const jovString &id, jovValue *parameter, VisibleModel *model)
{
    if (id.IsEmpty() || !parameter)
        return;
    // Owned by the registry, which deletes the holder it replaces.
    new ParameterIdHolder(id, parameter, model);
}

} // namespace ParameterElement

} // namespace ZylModel
