// The 3D view's frustum for the part of the control being drawn: the field of view gives the
// half-width at the near plane, and a part of the view is exactly that part of the full frustum.
#include "gui/core/guiTSControl.h"
#include <gtest/gtest.h>

namespace
{
CameraQuery perspective(F32 fovDegrees)
{
   CameraQuery camera;
   camera.nearPlane = 0.5f;
   camera.farPlane = 100.0f;
   camera.fov = fovDegrees * 3.1415927f / 180.0f;
   return camera;
}
} // namespace

TEST(GuiTSFrustum, NinetyDegreesGiveAHalfWidthEqualToTheNearPlane)
{
   F32 f[4];
   GuiTSCtrl::computeFrustum(perspective(90), Point2I(0, 0), Point2I(400, 200), RectI(0, 0, 400, 200), f);
   EXPECT_FLOAT_EQ(f[0], -0.5f);
   EXPECT_FLOAT_EQ(f[1], 0.5f);
   // The height follows the control's shape.
   EXPECT_FLOAT_EQ(f[2], -0.25f);
   EXPECT_FLOAT_EQ(f[3], 0.25f);
}

TEST(GuiTSFrustum, APartOfTheViewIsThatPartOfTheFullFrustum)
{
   const CameraQuery camera = perspective(70);
   const Point2I offset(100, 50);
   const Point2I extent(400, 300);
   F32 full[4];
   F32 rightHalf[4];
   F32 bottomStrip[4];
   GuiTSCtrl::computeFrustum(camera, offset, extent, RectI(offset, extent), full);
   GuiTSCtrl::computeFrustum(camera, offset, extent, RectI(300, 50, 200, 300), rightHalf);
   GuiTSCtrl::computeFrustum(camera, offset, extent, RectI(100, 275, 400, 75), bottomStrip);
   EXPECT_NEAR(rightHalf[0], 0.0f, 1e-6f);
   EXPECT_FLOAT_EQ(rightHalf[1], full[1]);
   EXPECT_FLOAT_EQ(rightHalf[2], full[2]);
   EXPECT_FLOAT_EQ(rightHalf[3], full[3]);
   EXPECT_FLOAT_EQ(bottomStrip[2], full[2]);
   EXPECT_FLOAT_EQ(bottomStrip[3], full[2] + (full[3] - full[2]) / 4.0f);
}

TEST(GuiTSFrustum, AnOrthographicCameraUsesItsHalfSizesAndAZeroExtentDividesNothing)
{
   CameraQuery camera;
   camera.ortho = true;
   camera.leftRight = 8.0f;
   camera.topBottom = 6.0f;
   F32 f[4];
   GuiTSCtrl::computeFrustum(camera, Point2I(0, 0), Point2I(0, 0), RectI(0, 0, 10, 10), f);
   EXPECT_EQ(f[0], -8.0f);
   EXPECT_EQ(f[1], 8.0f);
   EXPECT_EQ(f[2], -6.0f);
   EXPECT_EQ(f[3], 6.0f);
   GuiTSCtrl::computeFrustum(perspective(90), Point2I(0, 0), Point2I(0, 0), RectI(0, 0, 0, 0), f);
   for (F32 v : f)
      EXPECT_TRUE(std::isfinite(v));
}
