#pragma once
// A colour of four floats, red, green, blue and alpha, each meant to lie in
// 0..1 (not clamped); opaque black by default. Passed and stored by value.
//
// Read from an element with the children "R", "G", "B" and an optional "A"
// (1 when absent), or from a text of three or four comma-separated floats.
// The conversions to and from the native colour type are defined in the
// widget library (jovTools/ui), the only code that draws: this library stays
// headless and only names the type.

#include "jovTools/text/jovString.h"

class QColor;

namespace jovTools {

class jovXMLElement;

class jovColor
{
public:
    jovColor() = default;
    jovColor(float red, float green, float blue, float alpha = 1.0f)
        : red(red), green(green), blue(blue), alpha(alpha)
    {
    }
    // Reads the element as read() does; opaque black when it is null or
    // lacks "R", "G" or "B".
    explicit jovColor(const jovXMLElement *element);
    // The text form: all four components start at 0; with fewer than three
    // comma-separated parts the colour stays (0, 0, 0, 0); otherwise the
    // parts (each trimmed) are red, green, blue and, when there is a fourth,
    // alpha (else 1). A part that is no number reads 0.
    explicit jovColor(const jovString &text);
    // The native colour's components as fractions (widget library).
    explicit jovColor(const QColor &color);

    // Reads "R", "G", "B" and "A" (default 1) as floats into *color. False,
    // leaving *color untouched, when the element is null or lacks "R", "G"
    // or "B": such an element is skipped by its readers.
    static bool read(const jovXMLElement *element, jovColor *color);

    // "r,g,b,a", each written with the string's float formatting; the text
    // constructor reads it back.
    jovString toRgbaString() const;
    // A new element of that name with the children "R", "G", "B" and "A",
    // written as by toRgbaString; the caller owns it.
    jovXMLElement *toXmlElement(const jovString &name) const;
    // Each component times 255, truncated toward zero (widget library).
    QColor toNativeColor() const;

    bool operator==(const jovColor &other) const
    {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
    bool operator!=(const jovColor &other) const { return !(*this == other); }

    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
};

} // namespace jovTools
