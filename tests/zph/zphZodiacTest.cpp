
namespace
{
class ZodiacPlaneTest : public KitTest
{
protected:
   /// A registered plane of the datablock, placed at the position.
   static zphZodiacPlane* plane(const char* data, const Point3F& position = Point3F(0, 0, 0))
   {
      zphZodiacPlane* object = new zphZodiacPlane;
      object->setDataBlock(dynamic_cast<zphZodiacPlaneData*>(Sim::findObject(data)));
      MatrixF transform(true);
      transform.setPosition(position);
      object->setTransform(transform);
      EXPECT_TRUE(object->registerObject());
      return object;
   }
};

struct PlaneBoxCase
{
   const char* face;
   Point3F min, max;
};

TEST_F(ZodiacPlaneTest, BoxFollowsTheFacingWhileTheQuadFollowsTheRadius)
{
   const PlaneBoxCase cases[] = {
      {"up", Point3F(-2, -2, -0.01f), Point3F(2, 2, 0.01f)},
      {"down", Point3F(-2, -2, -0.01f), Point3F(2, 2, 0.01f)},
      {"front", Point3F(-2, -0.01f, -2), Point3F(2, 0.01f, 2)},
      {"back", Point3F(-2, -0.01f, -2), Point3F(2, 0.01f, 2)},
      {"left", Point3F(-0.01f, -2, -2), Point3F(0.01f, 2, 2)},
   };
   for (const PlaneBoxCase& c : cases)
   {
      const std::string name = std::string("Glyph") + c.face;
      run("datablock zphZodiacPlaneData(" + name + ") { radius = 2; faceDir = " + c.face + "; };");
      zphZodiacPlane* object = plane(name.c_str());
      EXPECT_TRUE(object->isGhost()) << "client only";
      EXPECT_EQ(object->getObjectBox().min, c.min) << c.face;
      EXPECT_EQ(object->getObjectBox().max, c.max) << c.face;
      object->currentRadius = 3;
      EXPECT_EQ(object->getObjectBox().max, c.max) << "the box keeps the datablock's radius";
      object->deleteObject();
   }
}

TEST_F(ZodiacPlaneTest, SortPointIsTheNearestPointOfTheQuad)
{
   run("datablock zphZodiacPlaneData(GlyphSort) { radius = 2; faceDir = up; };");
   zphZodiacPlane* object = plane("GlyphSort", Point3F(0, 0, 100));
   object->currentRadius = 2;
   // Above the disc: straight down onto the plane; beside it: the rim towards the camera.
   EXPECT_EQ(object->sortPoint(Point3F(1, 0.5f, 110)), Point3F(1, 0.5f, 100));
   const Point3F rim = object->sortPoint(Point3F(30, 0, 120));
   EXPECT_NEAR(rim.x, 2.0f, 1e-5f);
   EXPECT_NEAR(rim.y, 0.0f, 1e-5f);
   EXPECT_NEAR(rim.z, 100.0f, 1e-5f);
   // Scaled to nothing: the nearest point of its box, no division by zero.
   object->setScale(Point3F(0, 0, 0));
   const Point3F flat = object->sortPoint(Point3F(30, 0, 120));
   EXPECT_TRUE(std::isfinite(flat.x) && std::isfinite(flat.y) && std::isfinite(flat.z));
   object->deleteObject();
}

TEST_F(ZodiacPlaneTest, WireCarriesTheLookAndRefusesAFacingBeyondTheTable)
{
   run("datablock zphZodiacPlaneData(GlyphSent) { radius = 2.5; faceDir = right; doubleSided = false;"
       " useFullTransform = true; blend = additive; trackOrientConstraint = true; color = \"1 0 0 0.5\"; };");
   zphZodiacPlaneData* sent = dynamic_cast<zphZodiacPlaneData*>(Sim::findObject("GlyphSent"));
   ASSERT_TRUE(sent);
   U8 bytes[1024];
   BitStream out(bytes, sizeof(bytes));
   sent->packData(&out);
   const U32 endBit = out.getCurPos();
   {
      zphZodiacPlaneData received;
      BitStream in(bytes, S32(out.getPosition() + 1));
      received.unpackData(&in);
      char error[256] = "";
      EXPECT_TRUE(received.preload(false, error)) << error;
      EXPECT_EQ(received.radius, 2.5f);
      EXPECT_EQ(received.faceDir, zphZodiacPlaneData::FaceRight);
      EXPECT_FALSE(received.doubleSided);
      EXPECT_TRUE(received.useFullTransform);
      EXPECT_EQ(received.blend, 1);
      EXPECT_TRUE(received.trackOrientConstraint);
      EXPECT_EQ(received.color.alpha, 128 / 255.0f);
   }
   // The facing is the last three bits.
   for (U32 face : {6u, 7u})
   {
      U8 copy[1024];
      std::memcpy(copy, bytes, sizeof(copy));
      for (U32 i = 0; i < 3; i++)
      {
         const U32 at = endBit - 3 + i;
         copy[at >> 3] = U8((copy[at >> 3] & ~(1u << (at & 7))) | (((face >> i) & 1) << (at & 7)));
      }
      zphZodiacPlaneData received;
      BitStream in(copy, S32(out.getPosition() + 1));
      received.unpackData(&in);
      char error[256] = "";
      EXPECT_FALSE(received.preload(false, error)) << face;
      EXPECT_STREQ(error, "Invalid packet zphZodiacPlaneData::unpackData()");
   }
}
} // namespace
