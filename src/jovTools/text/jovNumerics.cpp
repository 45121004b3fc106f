#include "jovTools/text/jovNumerics.h"

#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <limits>

using jovTools::jovString;

namespace {

// Truncation toward zero that stays defined for NaN and for magnitudes
// beyond the range of long.
long truncToLong(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<long>::max()))
        return std::numeric_limits<long>::max();
    if (v <= static_cast<double>(std::numeric_limits<long>::min()))
        return std::numeric_limits<long>::min();
    return static_cast<long>(v);
}

} // namespace

long jovRound(float value)
{
    const float sign = value < 0.0f ? -1.0f : 1.0f;
    const float y = value * sign;
    long n = truncToLong(y);
    if (n < std::numeric_limits<long>::max() && y - static_cast<float>(n) >= 0.5f)
        ++n;
    return n * static_cast<long>(sign);
}

long jovCeil(float value)
{
    const long n = truncToLong(value);
    if (n < std::numeric_limits<long>::max() && value - static_cast<float>(n) > 0.0f)
        return n + 1;
    return n;
}

float jovPow(float base, float power)
{
    if (power == 0.0f)
        return 1.0f;
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(power)));
}

jovString jovDecPlaces(float value, int decimals)
{
    // A negative count of decimals means none.
    if (decimals < 0)
        decimals = 0;
    const double v = static_cast<double>(value);
    char small[32];
    const int needed = std::snprintf(small, sizeof small, "%.*f", decimals, v);
    if (needed < 0)
        return jovString();
    if (needed < static_cast<int>(sizeof small))
        return jovString(QByteArray(small, needed));
    QByteArray big(needed + 1, '\0');
    std::snprintf(big.data(), static_cast<size_t>(needed) + 1, "%.*f", decimals, v);
    big.truncate(needed);
    return jovString(big);
}

jovString jovSigFig(float value, int figures)
{
    if (std::isnan(value))
        return jovString("NaN");
    const float v = static_cast<float>(static_cast<double>(value) * 1.0000001);
    if (figures < 0)
        return jovDecPlaces(v, -figures);
    if (std::isinf(v))
        return jovString(v < 0.0f ? "-inf" : "inf");
    if (figures == 0)
        return jovString::stringFromLong(jovRound(v));
    if (v == 0.0f) {
        QByteArray zero("0");
        if (figures >= 2) {
            zero.append('.');
            zero.append(QByteArray(figures - 1, '0'));
        }
        return jovString(zero);
    }

    const float a = std::fabs(v);
    int e = static_cast<int>(std::floor(std::log10(static_cast<double>(a))));
    const double g = static_cast<double>(a) * std::pow(10.0, static_cast<double>(figures - 1 - e));
    const long r = jovRound(static_cast<float>(g));
    if (r > 0 && std::floor(std::log10(static_cast<double>(r))) > std::floor(std::log10(g)))
        ++e;
    const QByteArray digits = QByteArray::number(static_cast<qlonglong>(r));

    QByteArray out;
    if (v < 0.0f)
        out.append('-');
    const int first = e < 0 ? e : 0;
    const int end = (e + 1 > figures) ? e + 1 : figures;
    for (int j = first; j < end; ++j) {
        out.append((j >= 0 && j < digits.size()) ? digits.at(j) : '0');
        if (j == e && j != end - 1)
            out.append('.');
    }
    return jovString(out);
}

void jovSleep(int milliseconds)
{
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(milliseconds < 0 ? 0 : milliseconds);
    loop.exec();
}

jovString getPlatform()
{
    return jovString("mac");
}

void jovDebugPrint(const jovString &)
{
}
