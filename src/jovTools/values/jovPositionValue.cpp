/*
 * Holds a pair of coordinates and exchanges it through untyped pointers, either as a jovPosition
 * or as text such as "3,4". The type name passed with the pointer decides which cast is made, so
 * the caller's memory must really be of that type. A null pointer or a type that isType refuses
 * gives false and leaves both sides unchanged.
 */
#include "jovTools/values/jovPositionValue.h"

#include "jovTools/values/jovValueHelpers.h"

namespace jovTools {

jovPositionValue::jovPositionValue(const jovPosition &value) : mValue(value.x, value.y)
{
    addValueType(JOV_TYPE_WORD("position"));
    addValueType(JOV_TYPE_WORD("string"));
}

bool jovPositionValue::getValue(void *data, jovString type, int)
{
    if (!data || !isType(type))
        return false;
    if (type.ToLower() == "string") {
        *static_cast<jovString *>(data) =
            jovString::stringFromFloat(mValue.x) + "," + jovString::stringFromFloat(mValue.y);
    } else {
        static_cast<jovPosition *>(data)->x = mValue.x;
        static_cast<jovPosition *>(data)->y = mValue.y;
    }
    return true;
}

bool jovPositionValue::setValue(void *data, jovString type)
{
    if (!data || !isType(type))
        return false;
    // The cast follows the type name alone: "string" must come with a jovString, and what else
    // isType accepted is treated as a jovPosition.
    if (type.ToLower() == "string") {
        const jovString &text = *static_cast<jovString *>(data);
        // x is the number before the first ",", or the whole text without one.
        mValue.x = valuehelpers::textToFloat(text.BeforeFirst(',', false));
        mValue.y = valuehelpers::textToFloat(text.AfterFirst(',', true));
    } else {
        const jovPosition *p = static_cast<jovPosition *>(data);
        mValue.x = p->x;
        mValue.y = p->y;
    }
    return true;
}

// Orders by x and looks at y just when the x values are equal, so (1,5) comes before (2,0).
int jovPositionValue::compareTo(jovValue *other)
{
    jovPosition theirs(0.0f, 0.0f);
    if (!other || !other->getValue(&theirs, "position", 4))
        return kNotComparable;
    if (mValue.x != theirs.x)
        return mValue.x < theirs.x ? kBefore : kAfter;
    if (mValue.y != theirs.y)
        return mValue.y < theirs.y ? kBefore : kAfter;
    return kEqual;
}

} // namespace jovTools
