// The per-format mip kernels that the bitmap code calls to build each mip level by box
// filtering, chosen once at processor initialisation so no call tests the processor. A mip
// kernel takes the source level's bits, the destination (the next level: half the width and
// height, each at least 1) and the source height and width in pixels; rows are packed. The
// plain kernels round ((sum + 2) / 4, or (sum + 1) / 2 for a level one pixel high or wide); the
// processor kernel for RGB truncates (sum >> 2) and hands small levels to the plain one.
// Pixel formats: RGB and RGBA bytes in that order, one-byte (alpha, luminance), and RGB5551:
// U16 with red in bits 11-15, green 6-10, blue 1-5 and the alpha flag in bit 0.
#pragma once

#include "platform/types.h"

namespace BitmapKernels
{
typedef void (*MipKernel)(const U8* src, U8* dst, U32 height, U32 width);
typedef void (*ConvertKernel)(U8* bits, U32 count);

/// The kernel table, in its fixed order.
struct Table
{
   MipKernel mip5551;
   MipKernel mipRGB;
   MipKernel mipRGBA;
   MipKernel mipOneByte;
   ConvertKernel convertRGBto5551; ///< in place
};
extern Table gTable;

/// Chooses the kernels for the processor's property bits (ProcessorProperty): the RGB5551
/// kernel always, with MMX the truncating RGB kernel.
void install(U32 processorProperties);

// Plain kernels.
void mipRGB(const U8* src, U8* dst, U32 height, U32 width);
void mipRGBA(const U8* src, U8* dst, U32 height, U32 width);
void mipOneByte(const U8* src, U8* dst, U32 height, U32 width);
/// count RGB pixels into count U16 RGB5551 values, alpha set, in place. The processor variant
/// gives the same values, so this one loop serves both.
void convertRGBto5551(U8* bits, U32 count);

/// RGB5551: per channel the block's sum divided by its pixel count, truncated; alpha 0.
void mip5551(const U8* src, U8* dst, U32 height, U32 width);
/// RGB with each channel (2x2 sum) >> 2; levels one pixel high or wide, or under 4 pixels
/// wide, go to mipRGB.
void mipRGB_MMX(const U8* src, U8* dst, U32 height, U32 width);
} // namespace BitmapKernels
