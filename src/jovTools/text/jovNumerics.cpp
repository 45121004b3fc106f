/*
 * Turns floats and doubles into whole numbers and into text with a chosen count of decimals or
 * significant figures, and offers a wait that keeps events flowing. Rounding goes through
 * truncToLong, so NaN and huge values give defined results. Both significant-figure formatters
 * reduce a value to a row of digits and the power of ten of the first one, then share sigFigLayout
 * and sigFigZero for the text. jovSigFig gets its digits by scaling and rounding, jovSigFigPrecise
 * by working on printed decimal digits.
 */
#include "jovTools/text/jovNumerics.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using jovTools::jovString;

namespace {

// Truncation toward zero that stays defined for NaN and for magnitudes
// beyond the range of long.
long truncToLong(double v)
{
    if (std::isnan(v))
        return 0;
    // The greatest 64-bit long has no exact double and becomes 2^63, so equality is already out of
    // range and must be caught here.
    if (v >= static_cast<double>(std::numeric_limits<long>::max()))
        return std::numeric_limits<long>::max();
    if (v <= static_cast<double>(std::numeric_limits<long>::min()))
        return std::numeric_limits<long>::min();
    return static_cast<long>(v);
}

// The digits of a value with the given count of significant figures laid
// out: `e` is the power of ten of the first digit; missing digits are zeros.
jovString sigFigLayout(bool negative, const QByteArray &digits, int e, int figures)
{
    // Index j counts places from the first digit, and the point follows place e. Digits "123" with
    // 3 figures give "12.3" for e = 1, "12300" for e = 4 and "0.0123" for e = -2, where j starts
    // at -2.
    QByteArray out;
    if (negative)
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

// Zero with the given count of significant figures: "0", "0.0", "0.00" ...
jovString sigFigZero(int figures)
{
    return figures >= 2 ? jovString(QByteArray("0.") + QByteArray(figures - 1, '0')) : jovString("0");
}

} // namespace

long jovRound(float value)
{
    const float sign = value < 0.0f ? -1.0f : 1.0f;
    const float y = value * sign;
    long n = truncToLong(y);
    // Adding is skipped at the top of the range, where it would overflow. Halves go away from zero
    // because the magnitude is rounded and the sign put back afterwards.
    if (n < std::numeric_limits<long>::max() && y - static_cast<float>(n) >= 0.5f)
        ++n;
    return n * static_cast<long>(sign);
}

long jovCeil(float value)
{
    // Truncation is already the ceiling of a negative value (-2.5 gives -2), so only a positive
    // remainder adds one.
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
    // snprintf returns the full length without the closing zero, so up to 31 characters fit;
    // longer texts are printed again into a buffer of the right size.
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
    // A tiny push away from zero, for decimal halves stored slightly low: 2.675f is held as about
    // 2.67499995 and would print as 2.67 with two decimals, but gives 2.68 after it.
    const float v = static_cast<float>(static_cast<double>(value) * 1.0000001);
    if (figures < 0)
        return jovDecPlaces(v, -figures);
    if (std::isinf(v))
        return jovString(v < 0.0f ? "-inf" : "inf");
    if (figures == 0)
        return jovString::stringFromLong(jovRound(v));
    if (v == 0.0f)
        return sigFigZero(figures);

    const float a = std::fabs(v);
    int e = static_cast<int>(std::floor(std::log10(static_cast<double>(a))));
    const double g = static_cast<double>(a) * std::pow(10.0, static_cast<double>(figures - 1 - e));
    const long r = jovRound(static_cast<float>(g));
    // Rounding can add a digit: 9.996 to 3 figures gives g of about 999.6 and r = 1000, so e goes
    // from 0 to 1 and the text is "10.0".
    if (r > 0 && std::floor(std::log10(static_cast<double>(r))) > std::floor(std::log10(g)))
        ++e;
    return sigFigLayout(v < 0.0f, QByteArray::number(static_cast<qlonglong>(r)), e, figures);
}

jovString jovSigFigPrecise(double value, int figures)
{
    if (std::isnan(value))
        return jovString("NaN");
    if (std::isinf(value))
        return jovString(value < 0.0 ? "-inf" : "inf");
    constexpr int kMostFigures = 350;
    figures = std::max(-kMostFigures, std::min(figures, kMostFigures));
    // The value as 15 significant decimal digits and the power of ten of the first.
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
    QByteArray digits;
    int i = 0;
    for (; text[i] != '\0' && text[i] != 'e'; ++i) {
        if (text[i] != '.')
            digits.append(text[i]);
    }
    const int exponent = text[i] == 'e' ? std::atoi(text + i + 1) : 0;
    // The value is digits * 10^place; it is rounded to the place of the last
    // figure asked for.
    int place = exponent - (digits.size() - 1);
    const int last = figures > 0 ? exponent - figures + 1 : figures < 0 ? figures : 0;
    if (last > place) {
        const int dropped = last - place;
        // The first dropped digit decides. If more digits are dropped than exist, the value is
        // under a tenth of the place and becomes zero.
        const bool up = dropped <= digits.size() && digits.at(digits.size() - dropped) >= '5';
        digits.chop(std::min(dropped, int(digits.size())));
        place = last;
        if (up) {
            int at = digits.size() - 1;
            // The carry runs left through the nines; if it passes the front, a new first digit is
            // added, so "999" becomes "1000".
            while (at >= 0 && digits.at(at) == '9')
                digits[at--] = '0';
            if (at >= 0)
                digits[at] = char(digits.at(at) + 1);
            else
                digits.prepend('1');
        }
    }
    // A whole number, or that many decimals, is written to the last place.
    if (figures <= 0 && place > last) {
        digits.append(QByteArray(place - last, '0'));
        place = last;
    }
    while (digits.size() > 1 && digits.at(0) == '0')
        digits.remove(0, 1);
    const bool zero = digits.isEmpty() || digits == "0";
    // A negative value that rounds to zero loses its sign: -0.001 to two decimals gives "0.00".
    const bool negative = value < 0.0 && !zero;
    if (figures > 0) {
        if (zero)
            return sigFigZero(figures);
        return sigFigLayout(negative, digits, place + digits.size() - 1, figures);
    }
    if (zero)
        digits = "0";
    const QByteArray out = negative ? QByteArray("-") : QByteArray();
    if (place == 0)
        return jovString(out + digits);
    const int decimals = -place;
    // Pads until one digit stands before the point: 0.05 to two decimals has digits "5", padded to
    // "005".
    if (digits.size() <= decimals)
        digits.prepend(QByteArray(decimals - digits.size() + 1, '0'));
    return jovString(out + digits.left(digits.size() - decimals) + '.' + digits.right(decimals));
}

void jovSleep(int milliseconds)
{
    // The nested loop runs other handlers while it waits, so the caller's objects may have changed
    // when this returns.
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
