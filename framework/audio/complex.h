#pragma once

// A complex number of two doubles: the value type of a filter's frequency response.
class complex
{
public:
    complex() = default;
    complex(double real, double imaginary) : re(real), im(imaginary) {}

    // Divides with the larger component of the divisor as scale, so that neither product
    // overflows before the quotient would.
    complex operator/(const complex& c) const;
    // The argument in radians, -pi/2..3pi/2.
    double angle() const;
    // The power z^p, through the polar form.
    complex cexp(double p) const;
    // The principal square root.
    complex csqrt() const;

    double re = 0.0;
    double im = 0.0;
};
