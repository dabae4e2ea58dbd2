/*
 * Division, argument, power and square root for complex doubles; cexp builds on angle, so its
 * results follow that function's branch.
 */
#include "complex.h"

#include <cmath>

complex complex::operator/(const complex& c) const
{
    if (std::fabs(c.re) >= std::fabs(c.im))
    {
        const double r = c.im / c.re;
        const double d = c.re + r * c.im;
        return {(re + r * im) / d, (im - r * re) / d};
    }
    const double r = c.re / c.im;
    const double d = c.re * r + c.im;
    return {(re * r + im) / d, (im * r - re) / d};
}

double complex::angle() const
{
    if (im == 0.0)
        return re >= 0.0 ? 0.0 : 3.141592654;
    if (re == 0.0)
        return im >= 0.0 ? 1.570796327 : -1.570796327;
    // atan covers only the right half plane, so a negative real part adds pi: -1 - i gives 5pi/4.
    const double a = std::atan(im / re);
    return re < 0.0 ? a + 3.141592654 : a;
}

complex complex::cexp(double p) const
{
    const double magnitude = std::pow(std::hypot(re, im), p);
    const double a = p * angle();
    return {magnitude * std::cos(a), magnitude * std::sin(a)};
}

complex complex::csqrt() const
{
    const double magnitude = std::hypot(re, im);
    // The larger component comes first, avoiding a cancelling subtraction; the other follows by
    // division. For 3 + 4i, r is 2 and the result 2 + i.
    const double r = std::sqrt(0.5 * (magnitude + std::fabs(re)));
    if (r == 0.0)
        return {0.0, 0.0};
    if (re >= 0.0)
        return {r, im / (2.0 * r)};
    return {std::fabs(im) / (2.0 * r), im >= 0.0 ? r : -r};
}
