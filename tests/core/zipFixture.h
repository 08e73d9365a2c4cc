// Test-side helpers for zip volumes: an independent builder of raw volume bytes (so tests can
// make volumes the zip tool refuses to write: escaping names, over-long names, comments,
// broken sizes), raw deflate and inflate through zlib directly, temporary directories, and
// running the system zip tool.
#pragma once

#include <zlib.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace ZipFixture
{
inline std::string deflateRaw(const std::string& data)
{
   z_stream z = {};
   deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
   std::string out(deflateBound(&z, data.size()) + 16, '\0');
   z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
   z.avail_in = uInt(data.size());
   z.next_out = reinterpret_cast<Bytef*>(&out[0]);
   z.avail_out = uInt(out.size());
   deflate(&z, Z_FINISH);
   out.resize(z.total_out);
   deflateEnd(&z);
   return out;
}

/// Inflates raw deflate data; empty on error.
inline std::string inflateRaw(const std::string& data, size_t expected)
{
   z_stream z = {};
   inflateInit2(&z, -15);
   std::string out(expected + 1, '\0');
   z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
   z.avail_in = uInt(data.size());
   z.next_out = reinterpret_cast<Bytef*>(&out[0]);
   z.avail_out = uInt(out.size());
   const int result = inflate(&z, Z_FINISH);
   out.resize(z.total_out);
   inflateEnd(&z);
   return result == Z_STREAM_END ? out : std::string();
}

/// Deterministic bytes that compress somewhat (text-like with noise).
inline std::string sampleBytes(size_t n, uint32_t seed)
{
   std::string s(n, '\0');
   uint32_t x = seed * 2654435761u + 1;
   for (size_t i = 0; i < n; i++)
   {
      x = x * 1664525u + 1013904223u;
      s[i] = (x >> 28) < 12 ? char('a' + (i * 7 + (x >> 29)) % 26) : char(x >> 20);
   }
   return s;
}

struct Member
{
   std::string name;
   std::string data;
   bool deflated = false;
   std::string comment;         // file comment in the central entry
   int64_t offsetOverride = -1; // a local header offset to write instead of the real one
};

inline void put16(std::string& s, uint32_t v)
{
   s += char(v & 0xFF);
   s += char((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v)
{
   put16(s, v & 0xFFFF);
   put16(s, v >> 16);
}

/// The fields a local header and a central entry both carry, version needed to extra length.
inline void putMemberFields(std::string& s, const Member& m, uint32_t crc, uint32_t storedSize)
{
   put16(s, 20);
   put16(s, 0);
   put16(s, m.deflated ? 8 : 0);
   put16(s, 0);
   put16(s, 0x21);
   put32(s, crc);
   put32(s, storedSize);
   put32(s, uint32_t(m.data.size()));
   put16(s, uint32_t(m.name.size()));
   put16(s, 0);
}

struct Layout
{
   std::string archiveComment;
   int64_t centralDirOffsetOverride = -1;
   int64_t totalEntriesOverride = -1;
};

/// A volume of the given members, built byte by byte from the format's records.
inline std::string buildZip(const std::vector<Member>& members, const Layout& layout = Layout())
{
   std::string out, central;
   for (const Member& m : members)
   {
      const std::string stored = m.deflated ? deflateRaw(m.data) : m.data;
      const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), uInt(m.data.size())));
      const uint32_t offset = m.offsetOverride >= 0 ? uint32_t(m.offsetOverride) : uint32_t(out.size());
      put32(out, 0x04034b50);
      putMemberFields(out, m, crc, uint32_t(stored.size()));
      out += m.name;
      out += stored;

      put32(central, 0x02014b50);
      put16(central, 20);
      putMemberFields(central, m, crc, uint32_t(stored.size()));
      put16(central, uint32_t(m.comment.size()));
      put16(central, 0);
      put16(central, 0);
      put32(central, 0);
      put32(central, offset);
      central += m.name;
      central += m.comment;
   }
   const uint32_t centralOffset = uint32_t(out.size());
   out += central;
   const uint32_t entries = layout.totalEntriesOverride >= 0 ? uint32_t(layout.totalEntriesOverride)
                                                             : uint32_t(members.size());
   put32(out, 0x06054b50);
   put16(out, 0);
   put16(out, 0);
   put16(out, entries);
   put16(out, entries);
   put32(out, uint32_t(central.size()));
   put32(out, layout.centralDirOffsetOverride >= 0 ? uint32_t(layout.centralDirOffsetOverride) : centralOffset);
   put16(out, uint32_t(layout.archiveComment.size()));
   out += layout.archiveComment;
   return out;
}

inline void writeFile(const std::string& path, const std::string& data)
{
   std::ofstream f(path, std::ios::binary);
   f << data;
}

inline std::string readFile(const std::string& path)
{
   std::ifstream f(path, std::ios::binary);
   std::stringstream s;
   s << f.rdbuf();
   return s.str();
}

inline int run(const std::string& command)
{
   return std::system(command.c_str());
}

/// A fresh directory under /tmp, removed with everything in it.
struct TempDir
{
   std::string path;
   TempDir()
   {
      char pattern[] = "/tmp/velmarZipXXXXXX";
      path = mkdtemp(pattern);
   }
   ~TempDir() { run("rm -rf '" + path + "'"); }
   std::string operator/(const std::string& name) const { return path + "/" + name; }
};
} // namespace ZipFixture
