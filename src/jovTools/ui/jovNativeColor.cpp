// The colour's conversions to and from the native colour type; they live in
// the widget library so that the headless library never needs it.
#include "jovTools/spatial/jovColor.h"

#include <QColor>

namespace jovTools {

jovColor::jovColor(const QColor &color)
    : red(float(color.redF())), green(float(color.greenF())), blue(float(color.blueF())),
      alpha(float(color.alphaF()))
{
}

QColor jovColor::toNativeColor() const
{
    // Components outside 0..1 are held at the nearer end: the native type
    // refuses them.
    auto channel = [](float value) {
        const int v = int(value * 255.0f);
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    return QColor(channel(red), channel(green), channel(blue), channel(alpha));
}

} // namespace jovTools
