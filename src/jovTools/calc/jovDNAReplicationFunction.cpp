/*
 * Gives a constant growth value while two inputs both lie below their thresholds, and 0 otherwise.
 * The constructor sets up five float roles and loads them from XML, and evaluate turns their
 * current values into the result.
 */
#include "jovTools/calc/jovDNAReplicationFunction.h"

namespace jovTools {

jovDNAReplicationFunction::jovDNAReplicationFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("dna replication"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("x1", 1.0f, &mX1);
    defineFloatRole("x2", 1.0f, &mX2);
    defineFloatRole("dna threshold", 1.0f, &mDnaThreshold);
    defineFloatRole("p53 threshold", 1.0f, &mP53Threshold);
    defineFloatRole("dna growth", 1.0f, &mDnaGrowth);
    jovDNAReplicationFunction::configureWithXML(element);
}

jovDNAReplicationFunction::~jovDNAReplicationFunction() = default;

void jovDNAReplicationFunction::configureWithXML(jovXMLElement *element)
{
    // With no element the roles keep their present values, which after construction are the
    // defaults of 1.
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"DNAReplication.X1", "x1"},
                               {"DNAReplication.X2", "x2"},
                               {"DNAReplication.DnaThreshold", "dna threshold"},
                               {"DNAReplication.P53Threshold", "p53 threshold"},
                               {"DNAReplication.DnaGrowth", "dna growth"}});
}

void jovDNAReplicationFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"x1", "x2", "dna threshold", "p53 threshold", "dna growth"});
}

bool jovDNAReplicationFunction::evaluate()
{
    const float x1 = readFloat(mX1);
    const float x2 = readFloat(mX2);
    const float dnaThreshold = readFloat(mDnaThreshold);
    const float p53Threshold = readFloat(mP53Threshold);
    const float growth = readFloat(mDnaGrowth);
    float result = 0.0f;
    // Both comparisons are strict, so reaching either threshold stops growth. With both thresholds
    // at 1 and growth 3, inputs 0.5 and 0.2 give 3, but 1 and 0.2 give 0. The defaults also give
    // 0, as 1 is not below 1.
    if (x1 < dnaThreshold && x2 < p53Threshold)
        result = growth;
    setResult(result);
    return result != 0.0f;
}

} // namespace jovTools
