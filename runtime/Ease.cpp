#include "runtime/Ease.h"

#include <cmath>
#include <numbers>

namespace rt {

double easeLinear(double t, double b, double c, double d) { return d <= 0 ? b + c : c * t / d + b; }

// The classic elastic ease-in: with amplitude a = 1 >= |c| the phase shift is
// s = p / (2π) · asin(c / a); otherwise the amplitude becomes c and s = p / 4.
double easeElasticIn(double t, double b, double c, double d) {
    if (t <= 0) return b;
    if (d <= 0) return b + c;
    t /= d;
    if (t >= 1) return b + c;
    const double p = d * 0.3;
    double a = 1.0;
    double s;
    if (a < std::abs(c)) {
        a = c;
        s = p / 4;
    } else {
        s = p / (2 * std::numbers::pi) * std::asin(c / a);
    }
    t -= 1;
    return -(a * std::pow(2.0, 10 * t) * std::sin((t * d - s) * (2 * std::numbers::pi) / p)) + b;
}

double easeExpoOut(double t, double b, double c, double d) {
    if (d <= 0 || t >= d) return b + c;
    return c * (-std::pow(2.0, -10 * t / d) + 1) + b;
}

double applyEase(Ease ease, double t, double b, double c, double d) {
    switch (ease) {
        case Ease::Linear:
            return easeLinear(t, b, c, d);
        case Ease::ElasticIn:
            return easeElasticIn(t, b, c, d);
        case Ease::ExpoOut:
            return easeExpoOut(t, b, c, d);
    }
    return b + c;
}

}  // namespace rt
