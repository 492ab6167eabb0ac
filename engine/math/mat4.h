#pragma once
// 4x4 float matrix, column-major (m[column * 4 + row]) so it uploads to GL without a transpose.
// Vectors are columns: M * v, and A * B applies B first.
//
// View space follows the world axes: X right, Y up, +Z forward (left-handed). perspective()
// and orthographic() map that to GL clip space (depth -1 at the near plane, +1 at the far
// plane); a point in front of the camera ends with clip w = its view depth > 0, a point
// behind it with w < 0.
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

#include <cmath>

namespace engine {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return Mat4{}; }
    static Mat4 zero() {
        Mat4 r;
        for (float& v : r.m) v = 0.0f;
        return r;
    }

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Vec4 column(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
    Vec4 row(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
    const float* data() const { return m; }

    Mat4 operator*(const Mat4& b) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0.0f;
                for (int k = 0; k < 4; ++k) s = s + at(rr, k) * b.at(k, c);
                r.at(rr, c) = s;
            }
        return r;
    }
    Vec4 operator*(Vec4 v) const {
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
                at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
                at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
    }

    // Point with the full projective divide (w = 0 leaves the point undivided).
    Vec3 multiply_point(Vec3 p) const {
        Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
        if (r.w == 0.0f) return {r.x, r.y, r.z};
        return {r.x / r.w, r.y / r.w, r.z / r.w};
    }
    // Point through an affine matrix (bottom row ignored): cheaper, for TRS matrices.
    Vec3 multiply_point3x4(Vec3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    // Direction: rotation and scale only, no translation.
    Vec3 multiply_vector(Vec3 v) const {
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
                at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
    }

    Vec3 get_position() const { return {m[12], m[13], m[14]}; }

    Mat4 transpose() const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) r.at(rr, c) = at(c, rr);
        return r;
    }

    float determinant() const {
        const float* a = m;
        float b00 = a[0] * a[5] - a[1] * a[4], b01 = a[0] * a[6] - a[2] * a[4];
        float b02 = a[0] * a[7] - a[3] * a[4], b03 = a[1] * a[6] - a[2] * a[5];
        float b04 = a[1] * a[7] - a[3] * a[5], b05 = a[2] * a[7] - a[3] * a[6];
        float b06 = a[8] * a[13] - a[9] * a[12], b07 = a[8] * a[14] - a[10] * a[12];
        float b08 = a[8] * a[15] - a[11] * a[12], b09 = a[9] * a[14] - a[10] * a[13];
        float b10 = a[9] * a[15] - a[11] * a[13], b11 = a[10] * a[15] - a[11] * a[14];
        return b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;
    }

    // General inverse by cofactors. A singular matrix gives the zero matrix (never NaN).
    Mat4 inverse() const {
        const float* a = m;
        float b00 = a[0] * a[5] - a[1] * a[4], b01 = a[0] * a[6] - a[2] * a[4];
        float b02 = a[0] * a[7] - a[3] * a[4], b03 = a[1] * a[6] - a[2] * a[5];
        float b04 = a[1] * a[7] - a[3] * a[5], b05 = a[2] * a[7] - a[3] * a[6];
        float b06 = a[8] * a[13] - a[9] * a[12], b07 = a[8] * a[14] - a[10] * a[12];
        float b08 = a[8] * a[15] - a[11] * a[12], b09 = a[9] * a[14] - a[10] * a[13];
        float b10 = a[9] * a[15] - a[11] * a[13], b11 = a[10] * a[15] - a[11] * a[14];
        float det = b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;
        if (det == 0.0f || !std::isfinite(det)) return zero();
        float inv = 1.0f / det;
        Mat4 r;
        float* o = r.m;
        o[0] = (a[5] * b11 - a[6] * b10 + a[7] * b09) * inv;
        o[1] = (a[2] * b10 - a[1] * b11 - a[3] * b09) * inv;
        o[2] = (a[13] * b05 - a[14] * b04 + a[15] * b03) * inv;
        o[3] = (a[10] * b04 - a[9] * b05 - a[11] * b03) * inv;
        o[4] = (a[6] * b08 - a[4] * b11 - a[7] * b07) * inv;
        o[5] = (a[0] * b11 - a[2] * b08 + a[3] * b07) * inv;
        o[6] = (a[14] * b02 - a[12] * b05 - a[15] * b01) * inv;
        o[7] = (a[8] * b05 - a[10] * b02 + a[11] * b01) * inv;
        o[8] = (a[4] * b10 - a[5] * b08 + a[7] * b06) * inv;
        o[9] = (a[1] * b08 - a[0] * b10 - a[3] * b06) * inv;
        o[10] = (a[12] * b04 - a[13] * b02 + a[15] * b00) * inv;
        o[11] = (a[9] * b02 - a[8] * b04 - a[11] * b00) * inv;
        o[12] = (a[5] * b07 - a[4] * b09 - a[6] * b06) * inv;
        o[13] = (a[0] * b09 - a[1] * b07 + a[2] * b06) * inv;
        o[14] = (a[13] * b01 - a[12] * b03 - a[14] * b00) * inv;
        o[15] = (a[8] * b03 - a[9] * b01 + a[10] * b00) * inv;
        return r;
    }

    static Mat4 translate(Vec3 t) {
        Mat4 r;
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        return r;
    }
    static Mat4 scale(Vec3 s) {
        Mat4 r;
        r.m[0] = s.x;
        r.m[5] = s.y;
        r.m[10] = s.z;
        return r;
    }
    // Rotation matrix of a quaternion (normalised first; a zero quaternion gives identity).
    static Mat4 rotate(Quat q) {
        q = q.normalized();
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        Mat4 r;
        r.at(0, 0) = 1.0f - 2.0f * (yy + zz);
        r.at(0, 1) = 2.0f * (xy - wz);
        r.at(0, 2) = 2.0f * (xz + wy);
        r.at(1, 0) = 2.0f * (xy + wz);
        r.at(1, 1) = 1.0f - 2.0f * (xx + zz);
        r.at(1, 2) = 2.0f * (yz - wx);
        r.at(2, 0) = 2.0f * (xz - wy);
        r.at(2, 1) = 2.0f * (yz + wx);
        r.at(2, 2) = 1.0f - 2.0f * (xx + yy);
        return r;
    }
    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Mat4 trs(Vec3 position, Quat rotation, Vec3 s) {
        Mat4 r = rotate(rotation);
        for (int rr = 0; rr < 3; ++rr) {
            r.at(rr, 0) *= s.x;
            r.at(rr, 1) *= s.y;
            r.at(rr, 2) *= s.z;
        }
        r.m[12] = position.x;
        r.m[13] = position.y;
        r.m[14] = position.z;
        return r;
    }

    // Perspective projection. fov_y_degrees: vertical field of view; aspect = width / height;
    // near and far are positive distances along +Z in view space. GL clip range [-1, 1].
    static Mat4 perspective(float fov_y_degrees, float aspect, float near_z, float far_z) {
        float f = 1.0f / std::tan(fov_y_degrees * kDeg2Rad * 0.5f);
        Mat4 r = zero();
        r.at(0, 0) = aspect != 0.0f ? f / aspect : f;
        r.at(1, 1) = f;
        r.at(2, 2) = (far_z + near_z) / (far_z - near_z);
        r.at(2, 3) = -2.0f * far_z * near_z / (far_z - near_z);
        r.at(3, 2) = 1.0f;
        return r;
    }
    // Orthographic projection of the box [left, right] x [bottom, top] x [near, far] (view
    // space, +Z forward) onto GL clip space.
    static Mat4 orthographic(float left, float right, float bottom, float top, float near_z,
                             float far_z) {
        Mat4 r;
        r.at(0, 0) = 2.0f / (right - left);
        r.at(1, 1) = 2.0f / (top - bottom);
        r.at(2, 2) = 2.0f / (far_z - near_z);
        r.at(0, 3) = -(right + left) / (right - left);
        r.at(1, 3) = -(top + bottom) / (top - bottom);
        r.at(2, 3) = -(far_z + near_z) / (far_z - near_z);
        return r;
    }

    // World-to-view matrix of a camera at `eye` looking at `target`: the target ends on +Z.
    // eye == target gives a camera looking along +Z; `up` parallel to the view picks
    // another up (never NaN), as look_rotation does.
    static Mat4 look_at(Vec3 eye, Vec3 target, Vec3 up = Vec3::up()) {
        Quat q = look_rotation(target - eye, up);
        // The view matrix is the inverse of the camera's rigid placement.
        Mat4 r = rotate(q).transpose();
        Vec3 t = r.multiply_vector(eye);
        r.m[12] = -t.x;
        r.m[13] = -t.y;
        r.m[14] = -t.z;
        return r;
    }
};

}  // namespace engine
