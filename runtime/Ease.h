#pragma once

namespace rt {

// Easing curves in the classic form f(t, b, c, d): time t of duration d, start b, change c.
enum class Ease { Linear, ElasticIn, ExpoOut };

double easeLinear(double t, double b, double c, double d);
// Elastic ease-in with amplitude 1 and period 0.3 of the duration.
double easeElasticIn(double t, double b, double c, double d);
double easeExpoOut(double t, double b, double c, double d);
double applyEase(Ease ease, double t, double b, double c, double d);

}  // namespace rt
