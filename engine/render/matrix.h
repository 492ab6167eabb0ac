#pragma once
// The few 4x4 matrix operations the renderer needs. Column-major, as GL reads them.
// Kept private to the render module so it does not depend on when a shared matrix type lands.
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine::render {

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Matrix4 identity() { return {}; }
    // Translation * rotation * scale.
    static Matrix4 trs(Vec3 t, Quat q, Vec3 s) {
        Matrix4 r;
        Vec3 cx = q * Vec3{s.x, 0, 0};
        Vec3 cy = q * Vec3{0, s.y, 0};
        Vec3 cz = q * Vec3{0, 0, s.z};
        r.m[0] = cx.x; r.m[1] = cx.y; r.m[2] = cx.z; r.m[3] = 0;
        r.m[4] = cy.x; r.m[5] = cy.y; r.m[6] = cy.z; r.m[7] = 0;
        r.m[8] = cz.x; r.m[9] = cz.y; r.m[10] = cz.z; r.m[11] = 0;
        r.m[12] = t.x; r.m[13] = t.y; r.m[14] = t.z; r.m[15] = 1;
        return r;
    }
    Matrix4 operator*(const Matrix4& b) const {
        Matrix4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(row, k) * b.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }
    Vec4 operator*(Vec4 v) const {
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
                at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
                at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
    }
    Vec3 transform_point(Vec3 p) const {
        Vec4 r = (*this) * Vec4{p.x, p.y, p.z, 1};
        return {r.x, r.y, r.z};
    }
    Vec3 transform_direction(Vec3 d) const {
        Vec4 r = (*this) * Vec4{d.x, d.y, d.z, 0};
        return {r.x, r.y, r.z};
    }
};

}  // namespace engine::render
