/*
 * Orbits the eye of a node's camera around the camera's centre. initWithDuration stores the radius
 * and angles in degrees and converts the angle deltas to radians once. startWithTarget fills any
 * NaN radius or angle from the camera's present eye via sphericalRadius, then converts the start
 * angles. Each update computes the eye on the sphere for progress t and sets it. A filled value
 * replaces the NaN, so later starts and copies keep the value found at the first start.
 */
#include "engine/actions/GxOrbitCamera.h"

#include <cfloat>
#include <cmath>

#include "engine/actions/GxActionConstants.h"
#include "engine/scene/GxCamera.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxOrbitCamera::GxOrbitCamera()
    : m_fRadius(0.0f), m_fDeltaRadius(0.0f), m_fAngleZ(0.0f), m_fDeltaAngleZ(0.0f), m_fAngleX(0.0f),
      m_fDeltaAngleX(0.0f), m_fRadZ(0.0f), m_fRadDeltaZ(0.0f), m_fRadX(0.0f), m_fRadDeltaX(0.0f)
{
}

GxOrbitCamera::~GxOrbitCamera() {}

GxOrbitCamera* GxOrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ,
                                     float deltaAngleZ, float angleX, float deltaAngleX)
{
    GxOrbitCamera* action = new GxOrbitCamera();
    if (!action->initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxOrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                     float deltaAngleZ, float angleX, float deltaAngleX)
{
    // Only a failing base init makes this fail; create then deletes the action and returns null.
    if (!GxActionInterval::initWithDuration(duration))
        return false;
    m_fRadius = radius;
    m_fDeltaRadius = deltaRadius;
    m_fAngleZ = angleZ;
    m_fDeltaAngleZ = deltaAngleZ;
    m_fAngleX = angleX;
    m_fDeltaAngleX = deltaAngleX;
    // Only the deltas are converted here, because the start angles may still be NaN until the
    // first start.
    m_fRadDeltaZ = m_fDeltaAngleZ * kGxDegreesToRadians;
    m_fRadDeltaX = m_fDeltaAngleX * kGxDegreesToRadians;
    return true;
}

GxObject* GxOrbitCamera::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxOrbitCamera* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxOrbitCamera*>(zone->m_pCopyObject);
    } else {
        copy = new GxOrbitCamera();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // Values a start took from the camera are copied as they now are.
    copy->initWithDuration(m_fDuration, m_fRadius, m_fDeltaRadius, m_fAngleZ, m_fDeltaAngleZ, m_fAngleX,
                           m_fDeltaAngleX);
    delete newZone;
    return copy;
}

void GxOrbitCamera::startWithTarget(GxNode* target)
{
    GxActionCamera::startWithTarget(target);

    float r, zenith, azimuth;
    sphericalRadius(&r, &zenith, &azimuth);
    // isnan is the test because NaN never compares equal to anything, itself included.
    if (std::isnan(m_fRadius))
        m_fRadius = r;
    if (std::isnan(m_fAngleZ))
        m_fAngleZ = zenith * kGxRadiansToDegrees;
    if (std::isnan(m_fAngleX))
        m_fAngleX = azimuth * kGxRadiansToDegrees;

    m_fRadZ = m_fAngleZ * kGxDegreesToRadians;
    m_fRadX = m_fAngleX * kGxDegreesToRadians;
}

void GxOrbitCamera::update(float t)
{
    if (!m_pTarget)
        return;
    // The radius is kept in eye-distance units and scaled to world units here. Example: radius 1
    // with delta 1 at t 0.5 is 1.5 eye distances.
    const float r = (m_fRadius + m_fDeltaRadius * t) * GxCamera::getZEye();
    const float za = m_fRadZ + m_fRadDeltaZ * t;
    const float xa = m_fRadX + m_fRadDeltaX * t;

    // Spherical to Cartesian about the centre fields. Example: zenith pi/2, azimuth 0 and r 10
    // give (10, 0, 0) plus the centre.
    const float i = sinf(za) * cosf(xa) * r + m_fCenterXOrig;
    const float j = sinf(za) * sinf(xa) * r + m_fCenterYOrig;
    const float k = cosf(za) * r + m_fCenterZOrig;

    m_pTarget->getCamera()->setEyeXYZ(i, j, k);
}

void GxOrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth)
{
    float ex, ey, ez, cx, cy, cz;
    GxCamera* camera = m_pTarget->getCamera();
    camera->getEyeXYZ(&ex, &ey, &ez);
    camera->getCenterXYZ(&cx, &cy, &cz);

    const float x = ex - cx;
    const float y = ey - cy;
    const float z = ez - cz;

    float r = sqrtf(powf(x, 2) + powf(y, 2) + powf(z, 2));
    float s = sqrtf(powf(x, 2) + powf(y, 2));
    // An eye on the centre's z axis has s 0, and an eye on the centre has r 0; epsilon keeps the
    // divisions below finite.
    if (s == 0.0f)
        s = FLT_EPSILON;
    if (r == 0.0f)
        r = FLT_EPSILON;

    *zenith = acosf(z / r);
    // asinf only yields -pi/2 .. pi/2, so an eye with negative x is mirrored into the other half.
    // Example: x -1, y 0 gives pi.
    if (x < 0.0f)
        *azimuth = kGxPi - asinf(y / s);
    else
        *azimuth = asinf(y / s);
    *newRadius = r / GxCamera::getZEye();
}

}  // namespace g2d
