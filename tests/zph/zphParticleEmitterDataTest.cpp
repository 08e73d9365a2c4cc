// The kit's particle emitter datablocks: the cone's repairs, the path name texts of both kinds,
// what a local client reads after the network form, and crafted packets.
#include "kitTest.h"

#include "zph/ce/zphPathData.h"
#include "zph/ce/zphParticleEmitterData.h"

#include <memory>
#include <string>

namespace
{
// Declares a particle and three paths for every test, because the emitters name them in their own
// declarations.
class EmitterDataTest : public KitTest
{
protected:
   // The base set-up has to come first, since run depends on what it prepares. Emitters resolve
   // path names when they are declared, so the paths must exist before any test body runs.
   void SetUp() override
   {
      KitTest::SetUp();
      run("datablock ParticleData(Mote) { lifetimeMS = 500; };"
          "datablock zphPathData(PathOne) { points = \"0 0 0 1 0 0\"; };"
          "datablock zphPathData(PathTwo) { points = \"0 0 0 0 1 0\"; };"
          "datablock zphPathData(PathThree) { points = \"0 0 0 0 0 1\"; };");
   }

   static std::vector<U8> packed(SimDataBlock* data)
   {
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      data->packData(&out);
      bytes.resize(out.getPosition() + 1);
      return bytes;
   }

   /// A fresh datablock of the class that read the bytes and preloaded as a client; the
   /// preload's error text in *error ("" when it loaded).
   template <class T> static std::unique_ptr<T> received(std::vector<U8> bytes, std::string* error = nullptr)
   {
      // The bytes are taken by value, which gives the stream a writable buffer without touching
      // the caller's.
      std::unique_ptr<T> data(new T);
      BitStream in(bytes.data(), S32(bytes.size()));
      data->unpackData(&in);
      char buffer[256] = "";
      // A packet refused by unpackData is reported here, through the preload's result and text.
      const bool loaded = data->preload(false, buffer);
      if (error)
         *error = loaded ? "" : buffer;
      return data;
   }

   template <class T> static T* declared(const char* name) { return dynamic_cast<T*>(Sim::findObject(name)); }
};

// One declaration of the cone's angles, the warning it must give, and both angles as script reads
// them afterwards.
struct ConeRepair
{
   const char* spread;
   const char* message; ///< "" for none
   const char* reads;
};

TEST_F(EmitterDataTest, TheConesSpreadIsBroughtIntoItsRange)
{
   // In the first row spreadMax 200 is brought to 179.5, and spreadMin 190, now above it, follows
   // to 179.5. In the second only the minimum moves and 90 is the default maximum. In the third
   // the minimum drops to the maximum. In the last, 179.8 does not pass 180, so it is lowered to
   // 179.5 without a warning.
   const ConeRepair rows[] = {
      {"spreadMin = 190; spreadMax = 200;", "ParticleEmitterData(Fan) spreadMax > 180.0f", "179.5 179.5"},
      {"spreadMin = -5;", "ParticleEmitterData(Fan) spreadMin < 0.0", "0 90"},
      {"spreadMin = 60; spreadMax = 30;", "ParticleEmitterData(Fan) spreadMin > spreadMax", "30 30"},
      {"spreadMin = 10; spreadMax = 179.8;", "", "10 179.5"},
   };
   for (const ConeRepair& row : rows)
   {
      // Without this a warning from an earlier row could satisfy or spoil the checks of this one.
      sLines.clear();
      run(std::string("datablock zphParticleEmitterConeData(Fan) { particles = \"Mote\"; ") + row.spread + " };");
      EXPECT_EQ(eval("Fan.spreadMin SPC Fan.spreadMax"), row.reads) << row.spread;
      if (row.message[0])
      {
         EXPECT_TRUE(printed(row.message, ConsoleLogEntry::Warning)) << row.spread;
      }
      else
      {
         EXPECT_FALSE(printedPrefix("ParticleEmitterData(Fan)")) << row.spread;
      }
      // Each row declares the same name, so the old object has to go before the next.
      run("Fan.delete();");
   }
}

struct NamesCase
{
   const char* label;
   std::string text;
   S32 level; ///< of the case's message
   // Whether the datablock is registered at all; a refused declaration leaves no object to find.
   bool added;
   // How many of the names resolved to a path.
   U32 found;
};

/// The two texts of names: the transform paths of every kind and the path kind's emission paths.
struct NamesField
{
   const char* label;
   const char* className;
   const char* field;
   const char* prefix; ///< the messages' class text
   const char* noun;   ///< "transform path" or "path"
   const char* textNoun; ///< "transform paths" or "paths"
   bool transform;       ///< the text of every kind, else the path kind's own
};

TEST_F(EmitterDataTest, PathNameTextsResolveOrSayWhyNot)
{
   const NamesField fields[] = {
      {"transform", "zphParticleEmitterData", "pathsTransform", "ParticleEmitterData", "transform path",
       "transform paths", true},
      {"emission", "zphParticleEmitterPathData", "paths", "zphParticleEmitterPathData", "path", "paths", false},
   };
   for (const NamesField& field : fields)
   {
      // 255 characters is the longest text accepted, so this passes the length check and fails
      // only in the lookup. It also shows that the message prints the name uncut.
      const std::string unknownLong(255, 'q');
      const std::string head = std::string(field.prefix) + "(Spray) ";
      // One resolved name is enough for the datablock to be added, and the unknown ones are
      // skipped with a warning. If none resolves it is refused. In the last row a tab followed by
      // a space separates names without producing an empty one.
      const NamesCase cases[] = {
         {"too long", std::string(256, 'q'), ConsoleLogEntry::Error, false, 0},
         {"blanks", "   ", ConsoleLogEntry::Warning, false, 0},
         {"one unknown", "PathOne Nope", ConsoleLogEntry::Warning, true, 1},
         {"long unknown", unknownLong, ConsoleLogEntry::Warning, false, 0},
         {"tabs", "PathOne\tPathTwo\t PathThree", ConsoleLogEntry::Warning, true, 3},
      };
      // Matched to the cases by index, so the two arrays must keep the same order. An empty text
      // means no message is looked for.
      const std::string expected[] = {
         head + field.textNoun + " string too long [> 255 chars].",
         head + "invalid " + field.textNoun + " string.  No datablocks found",
         head + "unable to find " + field.noun + " datablock: Nope",
         head + "unable to find any " + field.noun + " datablocks",
         "",
      };
      for (U32 i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
      {
         const NamesCase& row = cases[i];
         sLines.clear();
         run(std::string("datablock ") + field.className + "(Spray) { particles = \"Mote\"; " + field.field +
             " = \"" + row.text + "\"; };");
         const std::string where = std::string(field.label) + ": " + row.label;
         if (!expected[i].empty())
         {
            EXPECT_TRUE(printed(expected[i], row.level)) << where;
         }
         // Index 3 is the long unknown name, which gives two warnings: one for the name itself and
         // one because nothing was found.
         if (i == 3)
         {
            EXPECT_TRUE(printed(head + "unable to find " + field.noun + " datablock: " + unknownLong)) << where;
         }
         zphParticleEmitterData* data = declared<zphParticleEmitterData>("Spray");
         EXPECT_EQ(data != nullptr, row.added) << where;
         if (!data)
            continue;
         // The cast is valid because the emission row declares the path kind; the transform list
         // belongs to the base class.
         const zphPathList& list = field.transform ? data->transformPaths
                                      : static_cast<zphParticleEmitterPathData*>(data)->emissionPaths;
         EXPECT_EQ(list.paths.size(), row.found) << where;
         EXPECT_EQ(list.ids.size(), row.found) << where;
         // Frees the name Spray for the next case. Cases that were refused left nothing to delete.
         data->deleteObject();
      }
   }
}

TEST_F(EmitterDataTest, ThePathKindTakesAnEmptyTextAndCountsItsPaths)
{
   run("datablock zphParticleEmitterPathData(Bare) { particles = \"Mote\"; };"
       "datablock zphParticleEmitterPathData(Trio) { particles = \"Mote\"; paths = \"PathOne PathTwo PathThree\";"
       " pathOrigin = \"tangent\"; groundConform = true; groundConformHeight = 0.5; };");
   // Leaving the text out is accepted, unlike the text of blanks, which is refused.
   ASSERT_NE(declared<zphParticleEmitterPathData>("Bare"), nullptr);
   zphParticleEmitterPathData* trio = declared<zphParticleEmitterPathData>("Trio");
   ASSERT_NE(trio, nullptr);
   EXPECT_EQ(eval("Trio.pathOrigin"), "tangent");

   std::string error;
   std::unique_ptr<zphParticleEmitterPathData> arrived = received<zphParticleEmitterPathData>(packed(trio), &error);
   EXPECT_EQ(error, "");
   ASSERT_EQ(arrived->emissionPaths.paths.size(), 3u);
   EXPECT_EQ(arrived->emissionPaths.paths[1], declared<zphPathData>("PathTwo"));
   // The source count is worked out from the paths that resolved, as the second reading below
   // shows when it falls to 2.
   EXPECT_EQ(arrived->emissionSourceCount, 3);
   EXPECT_EQ(arrived->pathOrigin, zphParticleEmitterPathData::OriginTangent);
   EXPECT_TRUE(arrived->groundConform);
   EXPECT_EQ(arrived->groundConformHeight, 0.5f);
   // Only ids are sent, so the client has the resolved paths but not the text they came from.
   EXPECT_STREQ(arrived->paths, "");

   // An id that is no path on the client is skipped with its warning; the lists stay in step.
   declared<zphPathData>("PathTwo")->deleteObject();
   sLines.clear();
   arrived = received<zphParticleEmitterPathData>(packed(trio), &error);
   EXPECT_EQ(arrived->emissionPaths.paths.size(), 2u);
   EXPECT_EQ(arrived->emissionPaths.ids.size(), 2u);
   EXPECT_EQ(arrived->emissionSourceCount, 2);
   EXPECT_TRUE(printed("zphParticleEmitterPathData() unable to find path datablock: " +
                       std::to_string(trio->emissionPaths.ids[1])));
}

TEST_F(EmitterDataTest, ALocalClientReadsTheShapesInTheirWireSteps)
{
   // The values are chosen to fall between wire steps or outside their range, except 2.25, which
   // is an exact number of hundredths.
   run("datablock zphParticleEmitterConeData(Fan) { particles = \"Mote\"; spreadMin = 30.7; spreadMax = 44.9; };"
       "datablock zphParticleEmitterDiscData(Ring) { particles = \"Mote\"; radiusMin = 0.017; radiusMax = 700; };"
       "datablock zphParticleEmitterDiscData(Under) { particles = \"Mote\"; radiusMin = -1; radiusMax = 2.25; };"
       "datablock zphParticleEmitterVectorData(Jet) { particles = \"Mote\"; vector = \"1 0 0\"; fadeOffset = true;"
       " pathsTransform = \"PathOne\"; };");
   connectLocally();
   mServer->transmitDataBlocks(0);
   // Cone angles cross as whole degrees with the fraction dropped, so 44.9 becomes 44 and not 45.
   // Script sees this because the local transfer changes the declared datablock itself.
   EXPECT_EQ(eval("Fan.spreadMin SPC Fan.spreadMax"), "30 44");
   // Radii cross in hundredths, also cut down: 0.017 becomes 0.01. The largest value is 65535
   // hundredths, so 700 arrives as 655.35, and a negative radius arrives as 0.
   EXPECT_EQ(eval("Ring.radiusMin SPC Ring.radiusMax"), "0.01 655.35");
   EXPECT_EQ(eval("Under.radiusMin SPC Under.radiusMax"), "0 2.25");
   EXPECT_EQ(eval("Jet.vector SPC Jet.fadeOffset SPC Jet.fadeVelocity"), "1 0 0 1 0");
   zphParticleEmitterVectorData* jet = declared<zphParticleEmitterVectorData>("Jet");
   // Asserted, not expected, because the next line indexes the list.
   ASSERT_EQ(jet->transformPaths.paths.size(), 1u);
   EXPECT_EQ(jet->transformPaths.paths[0], declared<zphPathData>("PathOne"));
}

// The values one crafted packet differs in; the first row is acceptable and proves that the
// hand-written layout matches the reader.
struct CraftedList
{
   const char* label;
   U32 transformCount;
   U32 pathCount;
   U32 origin;
   F32 height;
};

TEST_F(EmitterDataTest, CraftedPacketsMarkTheDatablockBad)
{
   run("datablock zphParticleEmitterPathData(Trio) { particles = \"Mote\"; paths = \"PathOne\"; };");
   zphParticleEmitterPathData* trio = declared<zphParticleEmitterPathData>("Trio");
   ASSERT_NE(trio, nullptr);
   // The bytes up to the kit's own: the engine emitter's form of the same datablock.
   std::vector<U8> bytes(4096);
   BitStream head(bytes.data(), S32(bytes.size()));
   // The qualified call bypasses the virtual override, so only the engine's part is written and
   // the kit's part can be crafted after it.
   trio->ParticleEmitterData::packData(&head);
   const S32 headBits = head.getBitPosition();

   const CraftedList rows[] = {
      {"sound", 0, 1, 0, 0.0f},
      {"256 transform ids", 256, 0, 0, 0.0f},
      {"more path ids than bytes", 0, 100000, 0, 0.0f},
      {"origin 4", 0, 1, 4, 0.0f},
   };
   for (const CraftedList& row : rows)
   {
      std::vector<U8> crafted = bytes;
      BitStream out(crafted.data(), S32(crafted.size()));
      // The engine's part may end inside a byte, so writing has to resume at the exact bit.
      out.setBitPosition(headBits);
      out.writeFlag(false);
      out.writeFlag(false);
      for (int i = 0; i < 3; i++)
         out.write(0.0f);
      out.writeFlag(false);
      out.write(row.transformCount);
      // All 256 ids are really written, so the packet is not short and the count alone is the
      // reason for refusal.
      for (U32 i = 0; i < row.transformCount; i++)
         out.write(trio->emissionPaths.ids[0]);
      out.write(row.pathCount);
      // The ids are left out for the huge count, so the reader meets a number that the remaining
      // bytes cannot satisfy.
      if (row.pathCount < 10)
         for (U32 i = 0; i < row.pathCount; i++)
            out.write(trio->emissionPaths.ids[0]);
      out.write(row.origin);
      out.writeFlag(false);
      out.writeFlag(true);
      out.writeFlag(true);
      out.write(row.height);
      crafted.resize(out.getPosition() + 1);
      std::string error;
      std::unique_ptr<zphParticleEmitterPathData> arrived = received<zphParticleEmitterPathData>(crafted, &error);
      // The valid row is known by the first letter of its label, so no other label may begin with
      // s.
      const bool sound = row.label[0] == 's';
      // The text names the base emitter class even when the bad value is in the path kind's own
      // fields.
      EXPECT_EQ(error, sound ? "" : "Invalid packet zphParticleEmitterData::unpackData()") << row.label;
      if (sound)
      {
         EXPECT_EQ(arrived->emissionSourceCount, 1) << row.label;
      }
   }
}
} // namespace
