// A window's content as the X server shows it, for window tests that check what reaches the
// screen (the gamma ramp included) rather than what GL drew: the window named by an xdotool
// search is captured with ImageMagick's import as an 8-bit PPM and read back.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct Rgb
{
   int r, g, b;
   bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

/// A binary PPM picture (P6, 8 bits per channel) as rows of pixels; empty when unreadable.
struct Picture
{
   int width = 0, height = 0;
   std::vector<unsigned char> rgb;

   Rgb at(int x, int y) const
   {
      const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
      return {rgb[i], rgb[i + 1], rgb[i + 2]};
   }
};

inline Picture readPpm(const std::string& path)
{
   Picture picture;
   std::ifstream in(path, std::ios::binary);
   std::string magic;
   int maxValue = 0;
   in >> magic >> picture.width >> picture.height >> maxValue;
   in.get();
   if (!in || magic != "P6" || maxValue != 255 || picture.width <= 0 || picture.height <= 0)
      return {};
   picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
   in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
   return in ? picture : Picture{};
}

/// The first window that the xdotool search (for instance "search --name '^Velmar$'") finds,
/// captured into file; empty when the capture failed.
inline Picture captureWindow(const std::string& search, const std::string& file)
{
   const std::string command =
      "import -depth 8 -window \"$(timeout 20 xdotool " + search + " | head -n 1)\" '" + file + "' 2>/dev/null";
   if (std::system(command.c_str()) != 0)
      return {};
   return readPpm(file);
}
