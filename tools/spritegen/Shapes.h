#pragma once
// Signed distances to simple shapes (negative inside), in whatever unit the
// caller draws in. Icons are unions, cuts and strokes of these, so their edges
// can be anti-aliased from the distance alone.
#include <algorithm>
#include <cmath>
#include <vector>

namespace spritegen {

constexpr float PI = 3.14159265358979f;

struct V2 {
  float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
inline float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float Len(V2 a) { return std::sqrt(Dot(a, a)); }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Turns p by -deg about c, i.e. draws the shape turned by +deg (counter-clockwise).
inline V2 Rotate(V2 p, float deg, V2 c = {}) {
  float a = -deg * PI / 180.0f, s = std::sin(a), k = std::cos(a);
  V2 q = p - c;
  return V2{q.x * k - q.y * s, q.x * s + q.y * k} + c;
}

inline float Circle(V2 p, V2 c, float r) { return Len(p - c) - r; }
inline float Ring(V2 p, V2 c, float r, float halfWidth) { return std::fabs(Len(p - c) - r) - halfWidth; }

// Box of half size h centred on c with corners rounded by r.
inline float Box(V2 p, V2 c, V2 h, float r = 0) {
  V2 q{std::fabs(p.x - c.x) - h.x + r, std::fabs(p.y - c.y) - h.y + r};
  V2 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Len(m) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

inline float Segment(V2 p, V2 a, V2 b) {
  V2 pa = p - a, ba = b - a;
  float h = Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-12f));
  return Len(pa - ba * h);
}
// A stroke with round ends.
inline float Capsule(V2 p, V2 a, V2 b, float halfWidth) { return Segment(p, a, b) - halfWidth; }
inline float Polyline(V2 p, const std::vector<V2>& pts, float halfWidth) {
  float d = 1e9f;
  for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, Segment(p, pts[i - 1], pts[i]));
  return d - halfWidth;
}

// Any simple polygon (winding either way).
inline float Polygon(V2 p, const std::vector<V2>& v) {
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    V2 e = v[j] - v[i], w = p - v[i];
    V2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
    d = std::min(d, Dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Part of a ring from angle a0 to a1 (degrees, counter-clockwise from +x), round ends.
inline float Arc(V2 p, V2 c, float r, float a0, float a1, float halfWidth) {
  V2 q = p - c;
  float ang = std::atan2(q.y, q.x) * 180.0f / PI;
  float span = a1 - a0;
  float rel = std::fmod(ang - a0 + 720.0f, 360.0f);
  if (rel <= span) return std::fabs(Len(q) - r) - halfWidth;
  auto end = [&](float a) {
    float t = a * PI / 180.0f;
    return Len(q - V2{std::cos(t) * r, std::sin(t) * r});
  };
  return std::min(end(a0), end(a1)) - halfWidth;
}

// Ellipse, close enough to a true distance near the edge for anti-aliasing.
inline float Ellipse(V2 p, V2 c, V2 r) {
  V2 q{(p.x - c.x) / r.x, (p.y - c.y) / r.y};
  return (Len(q) - 1) * std::min(r.x, r.y);
}

// Heart with its point at the origin, about 1.1 tall.
inline float Heart(V2 p) {
  p.x = std::fabs(p.x);
  auto d2 = [](V2 v) { return Dot(v, v); };
  if (p.y + p.x > 1.0f) return std::sqrt(d2(p - V2{0.25f, 0.75f})) - std::sqrt(2.0f) / 4.0f;
  float m = 0.5f * std::max(p.x + p.y, 0.0f);
  float d = std::min(d2(p - V2{0, 1}), d2(p - V2{m, m}));
  return std::sqrt(d) * (p.x - p.y > 0 ? 1.0f : -1.0f);
}

inline float Union(float a, float b) { return std::min(a, b); }
inline float Cut(float a, float b) { return std::max(a, -b); }
inline float Intersect(float a, float b) { return std::max(a, b); }
// Union that fillets the joint over about k.
inline float SmoothUnion(float a, float b, float k) {
  float h = Clamp01(0.5f + 0.5f * (b - a) / k);
  return Lerp(b, a, h) - k * h * (1 - h);
}

}  // namespace spritegen
