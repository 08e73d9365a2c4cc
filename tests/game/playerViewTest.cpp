// The player's eye and cameras without a window: the eye turned by the head, the first-person
// camera at the eye, the third-person camera behind the camera node that a wall pulls in (to
// the eye when the wall is too close, hiding the body once it is inside it), and the muzzle
// stopped by a wall in front of the weapon.
#include "playerAnimWorld.h"
#include "../sim/testBox.h"

namespace
{
class PlayerViewTest : public PlayerAnimWorld
{
protected:
   void SetUp() override
   {
      PlayerAnimWorld::SetUp();
      run("Guy.cameraMinDist = 0; Guy.cameraMaxDist = 3;" + spawn("Player", "P", "0 0 0"));
      tick(2);
   }

   static MatrixF camera(F32 position)
   {
      MatrixF transform;
      player("P")->getCameraTransform(&position, &transform);
      return transform;
   }

   static Point3F eye()
   {
      MatrixF transform;
      player("P")->getRenderEyeTransform(&transform);
      return transform.getPosition();
   }
};
} // namespace

TEST_F(PlayerViewTest, TheEyeTurnsWithTheHead)
{
   Player* p = player("P");
   MatrixF transform;
   p->getEyeTransform(&transform);
   // The eye node of the writer's player stands at (0, 0.1, 2.1).
   EXPECT_EQ(transform.getPosition(), Point3F(0.0f, 0.1f, 2.1f));
   p->setHeadRotation(Point3F(0.5f, 0.0f, 0.25f));
   p->getEyeTransform(&transform);
   Point3F forward;
   transform.getColumn(1, &forward);
   // The free-look yaw turns the view about z, the pitch about x.
   EXPECT_NEAR(std::fabs(forward.z), std::sin(0.5f), 1e-5f);
   EXPECT_NEAR(std::atan2(forward.x, forward.y), 0.25f, 1e-5f);
   EXPECT_EQ(transform.getPosition(), Point3F(0.0f, 0.1f, 2.1f)) << "the head does not move the eye";
}

TEST_F(PlayerViewTest, TheFirstPersonCameraIsTheEye)
{
   const MatrixF view = camera(0.0f);
   EXPECT_EQ(view.getPosition(), eye());
}

TEST_F(PlayerViewTest, TheThirdPersonCameraStandsBehindTheCameraNode)
{
   // The camera node stands at (0, -2, 2.3); the camera 3 behind it along the view.
   const MatrixF view = camera(1.0f);
   EXPECT_NEAR(view.getPosition().x, 0.0f, 1e-5f);
   EXPECT_NEAR(view.getPosition().y, -5.0f, 1e-5f);
   EXPECT_NEAR(view.getPosition().z, 2.3f, 1e-5f);
   Point3F forward;
   view.getColumn(1, &forward);
   EXPECT_NEAR(forward.y, 1.0f, 1e-5f);
   EXPECT_EQ(player("P")->getCloakLevel(), 0.0f);
}

TEST_F(PlayerViewTest, AWallBehindPullsTheCameraInAndHidesTheBodyInsideIt)
{
   struct Case
   {
      const char* name;
      F32 wallFace; // y of the wall's front face
      F32 share;    // of the way back the camera stops at; 0: at the eye
      F32 cloak;
   };
   // From the camera node at y -2, 3 units back: a wall met squarely at fraction t keeps the
   // camera at t - 0.2 of the way; below 0.1 it goes to the eye, below 0.25 it hides the body.
   const Case cases[] = {
       {"far wall", -4.0f, 2.0f / 3.0f - 0.2f, 0.0f},
       {"near wall", -3.2f, 0.4f - 0.2f, 1.0f},
       {"wall 0.2 behind", -2.2f, 0.0f, 1.0f},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      // An interior: a wall of the world rather than a game object.
      TestBox* wall = new TestBox(Box3F(-5.0f, c.wallFace - 1.0f, 0.0f, 5.0f, c.wallFace, 10.0f), InteriorObjectType);
      ASSERT_TRUE(wall->registerObject());
      const MatrixF view = camera(1.0f);
      if (c.share == 0.0f)
         EXPECT_EQ(view.getPosition(), eye());
      else
         EXPECT_NEAR(view.getPosition().y, -2.0f - 3.0f * c.share, 1e-4f);
      EXPECT_EQ(player("P")->getCloakLevel(), c.cloak);
      wall->deleteObject();
   }
   camera(1.0f);
   EXPECT_EQ(player("P")->getCloakLevel(), 0.0f) << "out in the open the body shows again";
}
