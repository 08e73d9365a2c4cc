// The meshes' writers against the independent writer: every mesh of the golden files with a
// side file (standard, skinned, sorted and decal meshes) is assembled, written back, and its
// values compared part by part with what the test-shape writer put into the file. Encoded
// normals are the one exception: the test-shape writer writes 0 there (readers pass over
// them), so each of the engine's bytes is checked to name the nearest normal of its table.
#include "shapeTestFixture.h"

#include "ts/tsShapeAlloc.h"

namespace
{
struct MeshRecord
{
   std::string tag; ///< "mesh N" or "skin N"
   S32 type = 0;
   S32 guards[3] = {0, 0, 0};
   std::vector<U32> words;
   std::vector<U16> halves;
   std::vector<U8> bytes;
};

template <class T> std::vector<T> hexValues(const std::string& line)
{
   std::vector<T> values;
   std::istringstream in(line.substr(line.find(':') + 1));
   for (std::string token; in >> token;)
      values.push_back(T(std::stoul(token, nullptr, 16)));
   return values;
}

std::vector<MeshRecord> readSideFile(const std::string& name)
{
   std::vector<MeshRecord> records;
   std::istringstream in(goldenText(name));
   for (std::string line; std::getline(in, line);)
   {
      if (line.rfind("32:", 0) == 0)
         records.back().words = hexValues<U32>(line);
      else if (line.rfind("16:", 0) == 0)
         records.back().halves = hexValues<U16>(line);
      else if (line.rfind("8:", 0) == 0)
         records.back().bytes = hexValues<U8>(line);
      else
      {
         MeshRecord record;
         std::istringstream fields(line);
         std::string kind, index, typeWord, guardsWord;
         fields >> kind >> index >> typeWord >> record.type >> guardsWord >> record.guards[0] >> record.guards[1] >>
            record.guards[2];
         record.tag = kind + " " + index;
         records.push_back(record);
      }
   }
   return records;
}

/// Whether the byte names the table normal with the largest dot product with n (the first on ties).
bool encodesNearest(U8 code, const Point3F& n)
{
   const Point3F* table = TSMesh::getNormalTable();
   U32 best = 0;
   for (U32 i = 1; i < 256; i++)
      if (mDot(table[i], n) > mDot(table[best], n))
         best = i;
   return code == best;
}

struct SideFile
{
   const char* sideFile;
   const char* shapeFile;
   S32 version;
};

void PrintTo(const SideFile& file, std::ostream* out) { *out << file.sideFile; }

const SideFile sSideFiles[] = {
   {"box_v24.meshes", "box_v24.dts", 24},          {"box_v25.meshes", "box_v25.dts", 25},
   {"skin_v23.meshes", "skin_v23.dts", 23},        {"skin_v21.meshes", "skin_v21.dts", 21},
   {"sorted25_v25.meshes", "sorted25.dts", 25},    {"decal20_v20.meshes", "decal20.dts", 20},
   {"anim_v24.meshes", "anim.dts", 24},            {"quad_v24.meshes", "quad.dts", 24},
};
} // namespace

class TSMeshWriteTest : public ShapeTest, public ::testing::WithParamInterface<SideFile>
{
};

TEST_P(TSMeshWriteTest, WritesEveryMeshBackAsTheWriterWroteIt)
{
   const SideFile& file = GetParam();
   std::unique_ptr<TSShape> shape = readGolden(file.shapeFile);
   ASSERT_TRUE(shape) << errors();
   const std::vector<MeshRecord> records = readSideFile(file.sideFile);
   ASSERT_FALSE(records.empty());
   U32 skins = 0;
   for (const MeshRecord& record : records)
      skins += record.tag.rfind("skin", 0) == 0;
   for (const MeshRecord& record : records)
   {
      SCOPED_TRACE(record.tag);
      const U32 index = U32(std::stoul(record.tag.substr(5)));
      // Skins of files below 23 became the meshes behind the regular ones.
      const U32 at = record.tag.rfind("skin", 0) == 0 ? shape->meshes.size() - skins + index : index;
      ASSERT_LT(at, shape->meshes.size());
      const TSMesh* mesh = shape->meshes[at];
      ASSERT_NE(mesh, nullptr);
      EXPECT_EQ(S32(mesh->getMeshType()), record.type);

      TSShapeAlloc out;
      out.setWrite(file.version);
      out.setWriteGuards(record.guards[0], record.guards[1], record.guards[2]);
      mesh->writeAssembly(out);
      const Vector<S32>& words = out.getBuffer32();
      EXPECT_EQ(std::vector<U32>(words.begin(), words.end()), record.words);
      const Vector<S16>& halves = out.getBuffer16();
      std::vector<U16> writtenHalves;
      for (S16 h : halves)
         writtenHalves.push_back(U16(h));
      EXPECT_EQ(writtenHalves, record.halves);

      // The 8-bit part: guards as written; encoded normals where the file has zeros.
      const Vector<S8>& bytes = out.getBuffer8();
      ASSERT_EQ(bytes.size(), record.bytes.size());
      std::vector<const TSFixedArray<Point3F>*> normalRuns;
      if (file.version >= 22 && mesh->mParentMesh < 0 && mesh->getMeshType() != TSMesh::DecalMeshType)
      {
         normalRuns.push_back(&mesh->mNorms);
         if (mesh->getMeshType() == TSMesh::SkinMeshType)
            normalRuns.push_back(&static_cast<const TSSkinMesh*>(mesh)->mInitialNorms);
      }
      U32 pos = 0;
      for (const TSFixedArray<Point3F>* run : normalRuns)
      {
         EXPECT_EQ(U8(bytes[pos]), record.bytes[pos]) << "guard at byte " << pos;
         pos++;
         for (const Point3F& n : *run)
         {
            EXPECT_TRUE(encodesNearest(U8(bytes[pos]), n)) << "encoded normal at byte " << pos;
            pos++;
         }
      }
      for (; pos < bytes.size(); pos++)
         EXPECT_EQ(U8(bytes[pos]), record.bytes[pos]) << "byte " << pos;
   }
}

INSTANTIATE_TEST_SUITE_P(Golden, TSMeshWriteTest, ::testing::ValuesIn(sSideFiles),
                         [](const ::testing::TestParamInfo<SideFile>& info) {
                            std::string name = info.param.sideFile;
                            return name.substr(0, name.find('.'));
                         });

TEST(TSShapeAllocTest, WriteArraysGrowByWholeThousandsPastTheRequest)
{
   EXPECT_EQ(TSShapeAlloc::grownCapacity(1, 0), 1024u);
   EXPECT_EQ(TSShapeAlloc::grownCapacity(1, 1024), 2048u);
   EXPECT_EQ(TSShapeAlloc::grownCapacity(3000, 1024), 4096u);
   TSShapeAlloc out;
   out.setWrite(25);
   for (S32 i = 0; i < 1500; i++)
      out.set32(i);
   EXPECT_EQ(out.getBuffer32().size(), 1500u);
   EXPECT_EQ(out.getBuffer32().capacity(), 2048u);
   EXPECT_EQ(out.getBuffer32()[1499], 1499);
}
