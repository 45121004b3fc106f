#pragma once
// Whatever keeps values by id (the model is one). Also makes values and
// curve functions from XML.

#include "jovTools/text/jovString.h"

namespace jovTools {

class jovValue;
class jovXMLElement;

class jovValueManager
{
public:
    // Makes the curve function described by a "Function" element; null for a
    // kind it does not know. Installed by the curve-function code; until then
    // no function is made.
    using FunctionMaker = jovValue *(*)(jovXMLElement *functionElement, jovValueManager *manager);

    virtual ~jovValueManager() = default;
    virtual jovValue *getValueForId(jovString id) = 0;
    virtual bool addValueForId(jovString id, jovValue *value) = 0;
    // Forgets every id under which the value is filed (it is about to be
    // deleted). By default nothing is filed, so nothing is forgotten.
    virtual void forgetValue(jovValue *value);
    // A "Function" child makes a curve function; otherwise a child "jovValue"
    // with a "Type" makes a typed value configured from that element. Null
    // when neither applies. The caller owns the result.
    virtual jovValue *createValueFromXML(jovXMLElement *element);

    static void setFunctionMaker(FunctionMaker maker);
    static FunctionMaker getFunctionMaker();

private:
    static FunctionMaker sFunctionMaker;
};

} // namespace jovTools
