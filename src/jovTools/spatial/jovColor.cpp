/*
 * Converts colours from and to comma-separated text and XML elements. Element reading goes through
 * read, which checks the required children before it writes anything, so the constructor built on
 * it can rely on the member defaults when reading fails.
 */
#include "jovTools/spatial/jovColor.h"

#include "jovTools/xml/jovXMLElement.h"

#include <QList>

namespace jovTools {

jovColor::jovColor(const jovXMLElement *element)
{
    // The result can be ignored because a failed read leaves the defaults, opaque black, in place.
    read(element, this);
}

// The initialisers override the member defaults, above all alpha 1, so a text with too few parts
// ends up fully transparent.
jovColor::jovColor(const jovString &text) : red(0.0f), green(0.0f), blue(0.0f), alpha(0.0f)
{
    const QList<QByteArray> parts = text.toByteArray().split(',');
    if (parts.size() < 3)
        return;
    // Alpha starts at 1 for texts of three parts: "1,0.5,0" becomes (1, 0.5, 0, 1). Parts after
    // the fourth are ignored.
    float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        jovString part(parts.at(i));
        values[i] = float(part.TrimSurroundingWhitespace().ToDouble());
    }
    red = values[0];
    green = values[1];
    blue = values[2];
    alpha = values[3];
}

bool jovColor::read(const jovXMLElement *element, jovColor *color)
{
    if (!element || !color)
        return false;
    const jovXMLElement *r = element->getFirstChild("R");
    const jovXMLElement *g = element->getFirstChild("G");
    const jovXMLElement *b = element->getFirstChild("B");
    // Checked before the first assignment, so a failure cannot leave the colour half changed.
    if (!r || !g || !b)
        return false;
    const jovXMLElement *a = element->getFirstChild("A");
    color->red = float(r->getFloatValue());
    color->green = float(g->getFloatValue());
    color->blue = float(b->getFloatValue());
    color->alpha = a ? float(a->getFloatValue()) : 1.0f;
    return true;
}

jovString jovColor::toRgbaString() const
{
    return jovString::stringFromFloat(red) + "," + jovString::stringFromFloat(green) + ","
           + jovString::stringFromFloat(blue) + "," + jovString::stringFromFloat(alpha);
}

jovXMLElement *jovColor::toXmlElement(const jovString &name) const
{
    auto *element = new jovXMLElement(name);
    element->addElement(new jovXMLElement("R", jovString::stringFromFloat(red)));
    element->addElement(new jovXMLElement("G", jovString::stringFromFloat(green)));
    element->addElement(new jovXMLElement("B", jovString::stringFromFloat(blue)));
    // Alpha is written even when it is 1, so the output does not lean on the reader's default.
    element->addElement(new jovXMLElement("A", jovString::stringFromFloat(alpha)));
    return element;
}

} // namespace jovTools
