#include "model/rule/InfoGetter.h"

#include "model/core/ZylModelException.h"
#include "model/param/StringParameters.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

namespace {
InfoGetter::Loader sInfoGetterLoader = nullptr;
}

InfoGetter::InfoGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model)
    : ParameterOwnerImp(nickname, model), mGetterName(name)
{
    mIdParameter = addStringParameter("Value identifier", jovTools::jovString());
}

InfoGetter::~InfoGetter()
{
    delete mIdParameter;
}

const jovTools::jovString &InfoGetter::getID() const
{
    return mIdParameter->getString();
}

void InfoGetter::setID(const jovTools::jovString &id)
{
    jovTools::jovString value = id;
    mIdParameter->setValue(&value, "string");
}

int InfoGetter::getInfoType()
{
    throw ZylModelException("Illegal call of base class method");
}

jovTools::jovXMLElement *InfoGetter::makeXMLRepresentation()
{
    auto *element = new jovTools::jovXMLElement("InfoGetter");
    if (!mGetterName.IsEmpty())
        element->addElement(new jovTools::jovXMLElement("InfoGetterName", mGetterName));
    addParameterXMLElements(element);
    return element;
}

InfoGetter *InfoGetter::loadGetter(jovTools::jovXMLElement *element, VisibleModel *model,
                                   std::vector<TempLinkedParamValue> &pendingLinks,
                                   std::vector<jovTools::jovString> *errors)
{
    if (!element || !sInfoGetterLoader)
        return nullptr;
    return sInfoGetterLoader(element, model, pendingLinks, errors);
}

void InfoGetter::setLoader(Loader loader)
{
    sInfoGetterLoader = loader;
}

} // namespace ZylModel
