// jovFunction::createFunction: the kind named by a function element's "Type".

#include "jovTools/calc/jovFunction.h"
#include "jovTools/xml/jovXMLNesting.h"

#include "jovTools/calc/jovAPCSynthesisFunction.h"
#include "jovTools/calc/jovBevertonHoltFunction.h"
#include "jovTools/calc/jovComboFunction.h"
#include "jovTools/calc/jovCycADecayFunction.h"
#include "jovTools/calc/jovCycASynthesisFunction.h"
#include "jovTools/calc/jovCycDSynthesisFunction.h"
#include "jovTools/calc/jovDNAReplicationFunction.h"
#include "jovTools/calc/jovDiscreteExponentialFunction.h"
#include "jovTools/calc/jovDiscreteLogisticFunction.h"
#include "jovTools/calc/jovDulmFlowTempFunction.h"
#include "jovTools/calc/jovExponentialFunction.h"
#include "jovTools/calc/jovGaussianFunction.h"
#include "jovTools/calc/jovInverseExponentialFunction.h"
#include "jovTools/calc/jovLinearCappedFunction.h"
#include "jovTools/calc/jovLogFunction.h"
#include "jovTools/calc/jovLogisticFunction.h"
#include "jovTools/calc/jovPolynomialFlexFunction.h"
#include "jovTools/calc/jovPolynomialFunction.h"
#include "jovTools/calc/jovPolynomialFunctionXY.h"
#include "jovTools/calc/jovQuadraticFunction.h"
#include "jovTools/calc/jovRandomNormalFunction.h"
#include "jovTools/calc/jovRandomUniformFunction.h"
#include "jovTools/calc/jovRbSynthesisFunction.h"
#include "jovTools/calc/jovRepairDamageFunction.h"
#include "jovTools/calc/jovRickerFunction.h"
#include "jovTools/calc/jovSigmoidFunction.h"
#include "jovTools/calc/jovSimpleDecayFunction.h"
#include "jovTools/calc/jovSinFunction.h"
#include "jovTools/calc/jovSynthesisFunction.h"
#include "jovTools/calc/jovVonBertalanffyFunction.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QtGlobal>

namespace jovTools {

namespace {

// Gives every kind's constructor the same pointer type, so that the table can hold them side by
// side. A kind used here needs a public constructor taking the manager and then the element, the
// reverse of createFunction's order, and must convert to jovFunction.
template <typename Kind>
jovFunction *make(jovValueManager *manager, jovXMLElement *element)
{
    return new Kind(manager, element);
}

typedef jovFunction *(*Maker)(jovValueManager *, jovXMLElement *);

// One table row. The name is compared with an already lower-cased type, so a row with a capital
// letter would not match, and a row starting with "poly", "sin", "combo" or "exp" would not be
// reached, because the prefix tests return first.
struct ExactName
{
    const char *name;
    Maker maker;
};

// Whole lower-cased names, tried after the prefix tests.
const ExactName kExactNames[] = {
    {"discrete exponential", &make<jovDiscreteExponentialFunction>},
    {"inverse exponential", &make<jovInverseExponentialFunction>},
    {"logistic", &make<jovLogisticFunction>},
    {"discrete logistic", &make<jovDiscreteLogisticFunction>},
    {"sigmoid", &make<jovSigmoidFunction>},
    {"quadratic", &make<jovQuadraticFunction>},
    {"gaussian", &make<jovGaussianFunction>},
    {"von bertalanffy", &make<jovVonBertalanffyFunction>},
    {"beverton holt", &make<jovBevertonHoltFunction>},
    {"ricker", &make<jovRickerFunction>},
    {"dulm flow temp", &make<jovDulmFlowTempFunction>},
    {"linear capped", &make<jovLinearCappedFunction>},
    {"simple decay", &make<jovSimpleDecayFunction>},
    {"synthesis", &make<jovSynthesisFunction>},
    {"cycd synthesis", &make<jovCycDSynthesisFunction>},
    {"apc synthesis", &make<jovAPCSynthesisFunction>},
    {"rb synthesis", &make<jovRbSynthesisFunction>},
    {"cyca synthesis", &make<jovCycASynthesisFunction>},
    {"dna replication", &make<jovDNAReplicationFunction>},
    {"repair damage", &make<jovRepairDamageFunction>},
    {"cyca decay", &make<jovCycADecayFunction>},
    {"random uniform", &make<jovRandomUniformFunction>},
    {"random normal", &make<jovRandomNormalFunction>},
};

} // namespace

// Picks the kind in two passes, first by prefix for the families whose names may carry a suffix,
// then by whole name in the table. The chosen constructor gets the element and reads its own
// settings from it, so the function comes back configured.
jovFunction *jovFunction::createFunction(jovXMLElement *element, jovValueManager *manager)
{
    if (!element)
        return nullptr;
    // Functions hold functions (combinations, roles): one level per function
    // read, so a file cannot decide how deep the reading goes.
    const jovXMLNesting level;
    // The level object stays in scope until this call returns, so it still counts while a
    // constructor below reads the functions nested in its element. Past the limit the caller gets
    // null, as it does for an unknown type.
    if (!level.entered()) {
        qWarning("A function nested more than %d levels deep is not read.", jovXMLNesting::kMaxDepth);
        return nullptr;
    }
    jovXMLElement *typeElement = element->getFirstChild(jovString("Type"));
    if (!typeElement)
        return nullptr;
    const jovString type = typeElement->getValue(false).ToLower();

    // The longer prefixes must be tested before the general case, which takes whatever else starts
    // with "poly". With the order reversed, "polyxy" and "polyflex" would both become plain
    // polynomials.
    if (type.Left(4) == "poly") {
        if (type.Left(6) == "polyxy")
            return new jovPolynomialFunctionXY(manager, element);
        if (type.Left(8) == "polyflex")
            return new jovPolynomialFlexFunction(manager, element);
        return new jovPolynomialFunction(manager, element);
    }
    // Three letters are enough to keep "simple decay" out, since it starts with "sim" and goes on
    // to the table.
    if (type.Left(3) == "sin")
        return new jovSinFunction(manager, element);
    if (type.Left(5) == "combo")
        return new jovComboFunction(manager, element);
    // Five characters are compared with a three-letter word, so longer names starting with "log"
    // do not match. "logistic" yields "logis" and goes on to its own row in the table; a
    // three-character test would make it a logarithm.
    if (type.Left(5) == "log")
        return new jovLogFunction(manager, element);
    // Only names that begin with "exp" stop here; "discrete exponential" and "inverse exponential"
    // begin otherwise and are found in the table.
    if (type.Left(3) == "exp")
        return new jovExponentialFunction(manager, element);
    // The whole name must be equal, so "synthesis" does not catch "rb synthesis" and the order of
    // the rows does not matter.
    for (const ExactName &entry : kExactNames) {
        if (type == entry.name)
            return entry.maker(manager, element);
    }
    return nullptr;
}

} // namespace jovTools
