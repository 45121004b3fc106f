#pragma once
// A colour of four floats, red, green, blue and alpha, each meant to lie in
// 0..1 (not clamped); opaque black by default. Passed and stored by value.

namespace jovTools {

class jovColor
{
public:
    jovColor() = default;
    jovColor(float red, float green, float blue, float alpha = 1.0f)
        : red(red), green(green), blue(blue), alpha(alpha)
    {
    }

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
