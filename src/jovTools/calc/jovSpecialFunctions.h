#pragma once
// Special functions used by the statistics and the random generator's callers.
// Every function answers NaN for arguments outside its domain; none throws.

namespace jovTools {

// Regularised incomplete beta function I_x(a, b), for a > 0, b > 0 and x in [0, 1].
double jovIncompleteBeta(double a, double b, double x);

// Natural logarithm of the absolute value of the gamma function; x must not be
// zero or a negative whole number.
double jovLogGamma(double x);

// Upper-tail probability P(F >= f) of the F distribution with (dof1, dof2)
// degrees of freedom, for f >= 0 and positive degrees of freedom.
double jovFDistributionUpperTail(double f, double dof1, double dof2);

} // namespace jovTools
