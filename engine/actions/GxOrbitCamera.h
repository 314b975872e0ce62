// Moves the eye of the target's camera over a sphere about the camera's centre, the radius (in
// units of the camera's eye distance) and two angles (degrees: zenith from the z axis, azimuth
// from the x axis) changing linearly. A NaN radius or angle stands for the camera's own, taken at
// the first start.
#pragma once

#include "engine/actions/GxActionCamera.h"

namespace g2d {

class GxOrbitCamera : public GxActionCamera {
public:
    GxOrbitCamera();
    ~GxOrbitCamera() override;

    static GxOrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX);
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);

    // Radius in eye-distance units, zenith and azimuth in radians, of the target camera's eye
    // about its centre. An eye on the centre or on its axis divides by FLT_EPSILON, not zero.
    void sphericalRadius(float* newRadius, float* zenith, float* azimuth);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;

protected:
    friend struct GxOrbitCameraTestAccess;

    float m_fRadius;
    float m_fDeltaRadius;
    float m_fAngleZ;
    float m_fDeltaAngleZ;
    float m_fAngleX;
    float m_fDeltaAngleX;
    float m_fRadZ;
    float m_fRadDeltaZ;
    float m_fRadX;
    float m_fRadDeltaX;
};

}  // namespace g2d
