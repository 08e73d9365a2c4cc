// Shared pieces of the shape tests: the golden files the writer made in the build tree, the
// hand listing of min24.dts, a fixture with a started console, simulation and resource manager
// (the shape preferences at their defaults), and a canonical dump of a loaded shape that
// compares shapes read from files of different versions.
#pragma once

#include "../console/simTestFixture.h"
#include "../printedLines.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"
#include "ts/tsSortedMesh.h"
#include "ts/tsDecalMesh.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

/// The bytes of a file the writer made.
inline std::vector<U8> goldenBytes(const std::string& name)
{
   // Binary mode keeps the bytes as they are on disk, with no line-end translation. A file that
   // can't be opened fails the test here but doesn't stop it: the caller goes on with an empty
   // vector.
   std::ifstream in(std::string(VELMAR_SHAPES_DIR) + "/" + name, std::ios::binary);
   EXPECT_TRUE(in.good()) << name;
   return std::vector<U8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string goldenText(const std::string& name)
{
   const std::vector<U8> bytes = goldenBytes(name);
   return std::string(bytes.begin(), bytes.end());
}

/// The bytes a listing describes: lines of a kind and its values (w 32-bit integers, f 32-bit
/// floats, h 16-bit integers, b bytes, t the bytes of a text), '#' starting a comment.
inline std::vector<U8> listingBytes(const std::string& path)
{
   std::ifstream in(path);
   std::vector<U8> out;
   // Values are appended as they lie in memory, in the host's byte order and with no padding
   // between them, so a listing must spell out any alignment bytes itself.
   const auto put = [&](const void* p, size_t n) {
      out.insert(out.end(), static_cast<const U8*>(p), static_cast<const U8*>(p) + n);
   };
   for (std::string line; std::getline(in, line);)
   {
      // With no '#' find() gives npos and substr() keeps the whole line. The cut comes before the
      // kind is known, so the text of a t line can't hold a '#' either.
      line = line.substr(0, line.find('#'));
      std::istringstream fields(line);
      std::string kind;
      if (!(fields >> kind))
         continue;
      if (kind == "t")
      {
         // One word only: reading stops at white space, and neither a length nor a closing zero is
         // added. A line "t abc" gives three bytes.
         std::string text;
         fields >> text;
         put(text.data(), text.size());
         continue;
      }
      for (std::string token; fields >> token;)
      {
         if (kind == "f")
         {
            const F32 v = std::stof(token);
            put(&v, 4);
            continue;
         }
         // Base 0 takes decimal, 0x hexadecimal and, after a leading 0, octal, so 010 is 8. The
         // wide type holds both -1 and 0xFFFFFFFF, which a w line turns into the same four bytes.
         // A token that is no number throws.
         const long long v = std::stoll(token, nullptr, 0);
         if (kind == "w")
         {
            const U32 w = U32(v);
            put(&w, 4);
         }
         else if (kind == "h")
         {
            const U16 h = U16(v);
            put(&h, 2);
         }
         else
         {
            const U8 b = U8(v);
            put(&b, 1);
         }
      }
   }
   return out;
}

inline std::unique_ptr<TSShape> readShape(const std::vector<U8>& bytes)
{
   // Owned from the start, so a shape that read() refuses is freed when null is returned. The
   // caller has to test for null before using the result.
   std::unique_ptr<TSShape> shape(new TSShape);
   if (!shape->read(bytes.data(), U32(bytes.size())))
      return nullptr;
   return shape;
}

inline std::unique_ptr<TSShape> readGolden(const std::string& name) { return readShape(goldenBytes(name)); }

class ShapeTest : public SimTest, public PrintedLines
{
protected:
   /// Every error line printed so far, one a line (for failure messages).
   static std::string errors()
   {
      std::string all;
      for (const std::string& line : texts(ConsoleLogEntry::Error))
         all += line + "\n";
      return all;
   }

   void SetUp() override
   {
      // The base comes up first and goes down last; the capture of printed lines starts after it
      // and stops before it, so it runs only while the base is up.
      SimTest::SetUp();
      // These are statics shared by every test in the process. They are set here and put back in
      // TearDown, so a test may change them without passing the change on to the next.
      TSShapeInstance::smNumSkipLoadDetails = 0;
      TSShapeInstance::smUseTriangles = false;
      PrintedLines::start();
   }
   void TearDown() override
   {
      PrintedLines::stop();
      TSShapeInstance::smNumSkipLoadDetails = 0;
      TSShapeInstance::smUseTriangles = false;
      SimTest::TearDown();
   }
};

// ---- the canonical dump ----

inline std::string fmt(F32 v)
{
   // Nine significant digits are enough to tell any two different finite floats apart, so equal
   // text means equal values and not just close ones; 0.1f prints as 0.100000001. The longest
   // results are about 15 characters, well inside the buffer.
   char text[32];
   std::snprintf(text, sizeof(text), "%.9g", double(v));
   return text;
}

inline std::string fmt(const Point3F& p) { return fmt(p.x) + "," + fmt(p.y) + "," + fmt(p.z); }

inline std::string fmt(const TSShape::Quat16& q)
{
   return std::to_string(q.x) + "," + std::to_string(q.y) + "," + std::to_string(q.z) + "," + std::to_string(q.w);
}

inline std::string fmt(const TSMemberSet& set)
{
   std::string text;
   // Relies on first() and next() giving Capacity or more once no member is left, so an empty set
   // prints as {}. Members 0 and 3 print as {0 3 }.
   for (U32 i = set.first(); i < TSMemberSet::Capacity; i = set.next(i))
      text += std::to_string(i) + " ";
   return "{" + text + "}";
}

/// Everything a loaded shape holds that does not depend on the file's version: records, rest
/// pose, sequences with their keys decoded through their bases, meshes with every assembled
/// array, and the materials.
inline std::string dumpShape(const TSShape& s)
{
   std::ostringstream out;
   out << "shape r " << fmt(s.radius) << " tube " << fmt(s.tubeRadius) << " c " << fmt(s.center) << " b "
       << fmt(s.bounds.min) << " " << fmt(s.bounds.max) << " smallest " << fmt(s.smallestVisibleSize) << " "
       << s.smallestVisibleDL << "\n";
   for (U32 i = 0; i < s.names.size(); i++)
      out << "name " << i << " " << lowerCase(s.names[i]) << "\n";
   for (U32 i = 0; i < s.nodes.size(); i++)
      out << "node " << s.nodes[i].nameIndex << " parent " << s.nodes[i].parentIndex << " first "
          << s.nodes[i].firstObject << "/" << s.nodes[i].firstChild << "/" << s.nodes[i].nextSibling << " rot "
          << fmt(s.defaultRotations[i]) << " trans " << fmt(s.defaultTranslations[i]) << "\n";
   for (const TSShape::Object& o : s.objects)
      out << "object " << o.nameIndex << " meshes " << o.startMeshIndex << "+" << o.numMeshes << " node "
          << o.nodeIndex << " " << o.nextSibling << " " << o.firstDecal << "\n";
   for (const TSShape::Decal& d : s.decals)
      out << "decal " << d.nameIndex << " meshes " << d.startMeshIndex << "+" << d.numMeshes << " object "
          << d.objectIndex << "\n";
   for (const TSShape::IflMaterial& f : s.iflMaterials)
      out << "ifl " << f.nameIndex << " slot " << f.materialSlot << "\n";
   for (U32 i = 0; i < s.subShapeFirstNode.size(); i++)
      out << "subshape " << s.subShapeFirstNode[i] << "+" << s.subShapeNumNodes[i] << " "
          << s.subShapeFirstObject[i] << "+" << s.subShapeNumObjects[i] << " " << s.subShapeFirstDecal[i] << "+"
          << s.subShapeNumDecals[i] << " translucent " << s.subShapeFirstTranslucentObject[i] << "\n";
   for (U32 i = 0; i < s.details.size(); i++)
   {
      const TSShape::Detail& d = s.details[i];
      out << "detail " << d.nameIndex << " " << d.subShapeNum << " " << d.objectDetailNum << " " << fmt(d.size) << " "
          << fmt(d.averageError) << " " << fmt(d.maxError) << " polys " << d.polyCount << " alpha "
          << fmt(s.alphaIn[i]) << " " << fmt(s.alphaOut[i]) << "\n";
   }
   // The first objects.size() entries of objectStates are the default states, one per object. The
   // states of the sequences are reached through baseObjectState further down.
   for (U32 i = 0; i < s.objects.size(); i++)
      out << "object state " << fmt(s.objectStates[i].vis) << " " << s.objectStates[i].frameIndex << " "
          << s.objectStates[i].matFrameIndex << "\n";
   for (U32 i = 0; i < s.decals.size(); i++)
      out << "decal state " << s.decalStates[i] << "\n";
   for (const TSShape::Sequence& q : s.sequences)
   {
      // The base indices of the keys are not printed. Two shapes that store the same keys at
      // different places therefore dump alike, as the keys are looked up and printed by value
      // below.
      out << "sequence " << q.nameIndex << " flags " << q.flags << " dirty " << q.dirtyFlags << " keys "
          << q.numKeyframes << " duration " << fmt(q.duration) << " priority " << q.priority << " tool "
          << fmt(q.toolBegin) << "\n  rot " << fmt(q.rotationMatters) << " trans " << fmt(q.translationMatters)
          << " scale " << fmt(q.scaleMatters) << " vis " << fmt(q.visMatters) << " frame " << fmt(q.frameMatters)
          << " mat " << fmt(q.matFrameMatters) << " decal " << fmt(q.decalMatters) << " ifl " << fmt(q.iflMatters)
          << "\n";
      const S32 K = q.numKeyframes;
      // m is the rank of a node among the members of the set, not its number: only members have
      // keys, K in a row for each. With members 2 and 5 and K = 3, key 1 of node 5 is at base + 1
      // * 3 + 1 = base + 4. m has to start again at 0 for each set.
      U32 m = 0;
      for (U32 n = q.rotationMatters.first(); n < 192; n = q.rotationMatters.next(n), m++)
         for (S32 k = 0; k < K; k++)
            out << "  rot key " << n << " " << k << " " << fmt(s.nodeRotations[q.baseRotation + m * K + k]) << "\n";
      m = 0;
      for (U32 n = q.translationMatters.first(); n < 192; n = q.translationMatters.next(n), m++)
         for (S32 k = 0; k < K; k++)
            out << "  trans key " << n << " " << k << " " << fmt(s.nodeTranslations[q.baseTranslation + m * K + k])
                << "\n";
      m = 0;
      for (U32 n = q.scaleMatters.first(); n < 192; n = q.scaleMatters.next(n), m++)
         for (S32 k = 0; k < K; k++)
         {
            const U32 at = q.baseScale + m * K + k;
            out << "  scale key " << n << " " << k << " ";
            // The flags choose which array the index is for, and a sequence with neither flag is
            // read as arbitrary. That kind needs two entries at the same index, a rotation and the
            // factors.
            if (q.testFlags(TSShape::Sequence::UniformScale))
               out << fmt(s.nodeUniformScales[at]);
            else if (q.testFlags(TSShape::Sequence::AlignedScale))
               out << fmt(s.nodeAlignedScales[at]);
            else
               out << fmt(s.nodeArbitraryScaleRots[at]) << " " << fmt(s.nodeArbitraryScaleFactors[at]);
            out << "\n";
         }
      m = 0;
      // One ObjectState carries visibility, frame and material frame together, so the rows are
      // numbered by this one set and not by the three sets one by one.
      const TSMemberSet objects = q.objectMatters();
      for (U32 o = objects.first(); o < 192; o = objects.next(o), m++)
         for (S32 k = 0; k < K; k++)
         {
            const TSShape::ObjectState& st = s.objectStates[q.baseObjectState + m * K + k];
            out << "  object key " << o << " " << k << " " << fmt(st.vis) << " " << st.frameIndex << " "
                << st.matFrameIndex << "\n";
         }
      m = 0;
      for (U32 d = q.decalMatters.first(); d < 192; d = q.decalMatters.next(d), m++)
         for (S32 k = 0; k < K; k++)
            out << "  decal key " << d << " " << k << " " << s.decalStates[q.baseDecalState + m * K + k] << "\n";
      // Ground frames and triggers are plain runs counted from their first index, with no member
      // set, so g and t are added directly.
      for (S32 g = 0; g < q.numGroundFrames; g++)
         out << "  ground " << g << " " << fmt(s.groundTranslations[q.firstGroundFrame + g]) << " "
             << fmt(s.groundRotations[q.firstGroundFrame + g]) << "\n";
      for (S32 t = 0; t < q.numTriggers; t++)
         out << "  trigger " << s.triggers[q.firstTrigger + t].state << " " << fmt(s.triggers[q.firstTrigger + t].pos)
             << "\n";
   }
   for (U32 i = 0; i < s.meshes.size(); i++)
   {
      const TSMesh* m = s.meshes[i];
      if (!m)
      {
         // An empty slot still gets its line, since objects and decals name their meshes by index
         // and the numbering must keep its gaps.
         out << "mesh " << i << " none\n";
         continue;
      }
      out << "mesh " << i << " type " << m->getMeshType() << " flags " << m->getFlags() << " frames " << m->mNumFrames
          << "/" << m->mNumMatFrames << " vpf " << m->mVertsPerFrame << " parent " << m->mParentMesh << " bounds "
          << fmt(m->mBounds.min) << " " << fmt(m->mBounds.max) << " c " << fmt(m->mCenter) << " r " << fmt(m->mRadius)
          << " merge base " << m->mMergeBufferStart << "\n";
      for (U32 v = 0; v < m->mVerts.size(); v++)
         out << "  v " << fmt(m->mVerts[v]) << " n " << fmt(m->mNorms[v]) << "\n";
      for (const Point2F& t : m->mTVerts)
         out << "  t " << fmt(t.x) << "," << fmt(t.y) << "\n";
      for (const TSMesh::Primitive& p : m->mPrimitives)
         out << "  p " << p.start << " " << p.numElements << " " << p.matIndex << "\n";
      out << "  i";
      for (U16 index : m->mIndices)
         out << " " << index;
      out << "\n  m";
      for (U16 index : m->mMergeIndices)
         out << " " << index;
      out << "\n";
      if (m->getMeshType() == TSMesh::DecalMeshType)
      {
         const TSDecalMesh* d = static_cast<const TSDecalMesh*>(m);
         out << "  decal material " << d->mMaterialIndex << " starts";
         for (S32 start : d->mStartPrimitive)
            out << " " << start;
         out << "\n";
      }
   }
   if (s.materialList)
      for (U32 i = 0; i < s.materialList->size(); i++)
      {
         const TSMaterialList& l = *s.materialList;
         // The name may be null, and a null pointer can't be made into a string, so it prints as
         // (none).
         const char* name = l.getMaterialName(i);
         out << "material " << (name ? lowerCase(name) : "(none)") << " flags " << l.getFlags(i) << " maps "
             << l.getReflectanceMap(i) << " " << l.getBumpMap(i) << " " << l.getDetailMap(i) << " " << l.getLightMap(i)
             << " " << fmt(l.getDetailScale(i)) << " " << fmt(l.getReflectionAmount(i)) << "\n";
      }
   return out.str();
}
