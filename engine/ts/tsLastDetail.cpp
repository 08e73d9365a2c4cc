// Billboard details: taking the pictures (the instance's snapshot into a framebuffer object),
// choosing the picture for a view, and drawing it on a camera-facing square.
#include "ts/tsLastDetail.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platformWindow.h"
#include "ts/tsMeshRender.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsShapeRenderScope.h"

#include <cmath>

namespace
{
const F32 Pi = 3.14159265f;
const F32 TwoPi = 6.2831855f;
const F32 HalfPi = 1.5707964f;
/// Steps of the polar angle in the packed settings.
const F32 PolarAngleStep = 0.024543693f;

// Same corner order as mPoints. The upper corners have t = 1 because glReadPixels delivers the
// bottom row first and combinePictures keeps the row order.
const Point2F sTexCoords[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
// In view space y runs away from the viewer, so these normals face the camera.
const Point3F sNormals[4] = {{0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};

// Clamps at both ends, since a difference of two renderings can fall below 0 and a colour divided
// by its coverage can pass 255.
U8 clampByte(S64 value) { return U8(value < 0 ? 0 : value > 255 ? 255 : value); }

/// An off-screen colour and depth target of w x h, bound while it lives; every GL state the
/// snapshot touches is put back when it goes.
class SnapshotTarget
{
public:
   // The old state is read before anything is changed. Needs a current GL context with framebuffer
   // objects, which snapshot() checks beforehand.
   SnapshotTarget(U32 width, U32 height)
   {
      glGetIntegerv(GL_VIEWPORT, mViewport);
      glGetFloatv(GL_COLOR_CLEAR_VALUE, mClearColor);
      glGetIntegerv(GL_PACK_ALIGNMENT, &mPackAlignment);
      mCull = glIsEnabled(GL_CULL_FACE) != 0;
      mLighting = glIsEnabled(GL_LIGHTING) != 0;
      mDepth = glIsEnabled(GL_DEPTH_TEST) != 0;
      glGetIntegerv(GL_DEPTH_FUNC, &mDepthFunc);
      glGenFramebuffersEXT(1, &mFramebuffer);
      glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFramebuffer);
      glGenRenderbuffersEXT(2, mRenderbuffers);
      glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mRenderbuffers[0]);
      glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, GLsizei(width), GLsizei(height));
      glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                   mRenderbuffers[0]);
      glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mRenderbuffers[1]);
      glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, GLsizei(width), GLsizei(height));
      glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                   mRenderbuffers[1]);
      glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
      // An incomplete target is only noted here. The viewport and matrix pushes still happen, so
      // the destructor's pops balance in either case.
      mComplete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
      glViewport(0, 0, GLsizei(width), GLsizei(height));
      // Rows must be packed without padding, since the read-back buffers hold exactly w * 3 bytes
      // per row. With an alignment of 4, a row of 33 samples would take 100 bytes instead of 99
      // and run past the end.
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
   }

   ~SnapshotTarget()
   {
      // Each stack has to be popped under its own matrix mode; modelview is the mode left current.
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      glPopMatrix();
      glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
      glDeleteRenderbuffersEXT(2, mRenderbuffers);
      glDeleteFramebuffersEXT(1, &mFramebuffer);
      glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
      glClearColor(mClearColor[0], mClearColor[1], mClearColor[2], mClearColor[3]);
      glPixelStorei(GL_PACK_ALIGNMENT, mPackAlignment);
      mCull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
      mLighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
      mDepth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
      glDepthFunc(GLenum(mDepthFunc));
   }

   // A copy would delete the same GL names and pop the matrix stacks a second time.
   SnapshotTarget(const SnapshotTarget&) = delete;
   SnapshotTarget& operator=(const SnapshotTarget&) = delete;

   bool isComplete() const { return mComplete; }

private:
   GLuint mFramebuffer = 0;
   GLuint mRenderbuffers[2] = {0, 0};
   GLint mViewport[4];
   GLfloat mClearColor[4];
   GLint mPackAlignment = 4;
   GLint mDepthFunc = GL_LESS;
   bool mCull, mLighting, mDepth;
   bool mComplete = false;
};
} // namespace

// ---- the shape's billboards ----

void TSShape::createBillboardDetails(TSShapeInstance* instance)
{
   // The pictures are taken once; later calls find the list filled and return.
   if (!billboardDetails.empty())
      return;
   // A negative subShapeNum marks a billboard detail. The list is indexed by detail number and
   // ends at the last such detail, so a user must check both its size and for null.
   S32 last = -1;
   for (U32 i = 0; i < details.size(); i++)
      if (details[i].subShapeNum < 0)
         last = S32(i);
   if (last < 0)
      return;
   billboardDetails.setSize(U32(last + 1));
   for (TSLastDetail*& billboard : billboardDetails)
      billboard = nullptr;
   for (S32 i = 0; i <= last; i++)
   {
      const Detail& d = details[U32(i)];
      if (d.subShapeNum >= 0)
         continue;
      // For a billboard detail this number is a bit field: equator views in bits 0-6, polar views
      // in 7-12, polar angle steps in 13-18, pictured detail in 19-22, picture size in 23-30 and
      // the pole flag in 31. 0xA00A0108 gives 8 equator views, 2 polar views, 16 steps (22.5
      // degrees), detail 1, 64 pixels and poles.
      const U32 packed = U32(d.objectDetailNum);
      const U32 equator = packed & 0x7F;
      const U32 polar = (packed >> 7) & 0x3F;
      const F32 polarAngle = F32((packed >> 13) & 0x3F) * PolarAngleStep;
      const S32 pictured = S32((packed >> 19) & 0xF);
      const S32 dimension = S32((packed >> 23) & 0xFF);
      const bool poles = (packed & 0x80000000u) != 0;
      // The constructor draws at once and the cost grows fast: 8 equator views, 2 polar views and
      // poles make 8 * 5 + 2 = 42 snapshots, each drawn twice.
      billboardDetails[U32(i)] = new TSLastDetail(instance, equator, polar, polarAngle, poles, pictured, dimension);
   }
}

// ---- taking the pictures ----

MatrixF TSLastDetail::pictureCamera(F32 z, F32 x)
{
   MatrixF turn;
   turn.set(Point3F(0.0f, 0.0f, z));
   MatrixF tilt;
   tilt.set(Point3F(x, 0.0f, 0.0f));
   // The tilt about x acts first and the turn about z second, so the tilt is about the camera's
   // own sideways axis at every heading.
   return turn * tilt;
}

TSLastDetail::TSLastDetail(TSShapeInstance* instance, U32 equatorViews, U32 polarViews, F32 polarAngle,
                           bool includePoles, S32 detail, S32 dimension)
   : mNumEquatorSteps(equatorViews), mNumPolarSteps(polarViews), mPolarAngle(polarAngle), mIncludePoles(includePoles)
{
   const TSShape& shape = *instance->getShape();
   const F32 equatorStep = equatorViews ? TwoPi / F32(equatorViews) : 0.0f;
   const F32 polarStep = polarViews ? (HalfPi - polarAngle) / F32(polarViews) : 0.0f;
   const U32 size = U32(getMax(dimension, 0));
   // The picture order is a contract with chooseView(): picture j of meridian e is at e * (2 *
   // polarViews + 1) + j, and the pole pictures come last. A failed snapshot still adds its null,
   // so that the later indices hold.
   for (U32 e = 0; e < equatorViews; e++)
   {
      const F32 z = F32(e) * equatorStep;
      // The tilt runs evenly from below the shape to above it, with the level view in the middle.
      // Two polar views and a polar angle of 22.5 degrees give -67.5, -33.75, 0, 33.75 and 67.5
      // degrees.
      F32 x = polarViews ? polarAngle - HalfPi : 0.0f;
      for (U32 j = 0; j < 2 * polarViews + 1; j++, x += polarStep)
         mBitmaps.push_back(instance->snapshot(size, size, true, pictureCamera(z - Pi, x), detail, 1.0f, true));
   }
   if (includePoles)
   {
      // The view from above goes first; chooseView() counts on this order.
      mBitmaps.push_back(instance->snapshot(size, size, true, pictureCamera(0.0f, HalfPi), detail, 1.0f, true));
      mBitmaps.push_back(instance->snapshot(size, size, true, pictureCamera(0.0f, -HalfPi), detail, 1.0f, true));
   }
   // Registered pictures belong to their textures; the list keeps pointing at them.
   mOwnBitmaps = !TextureManager::isCreated();
   // One entry per picture, null ones included, so that mBitmapIndex fits both lists.
   for (GBitmap* bitmap : mBitmaps)
      mTextures.push_back(bitmap && !mOwnBitmaps
                             ? new TextureHandle(TextureManager::registerTexture(nullptr, bitmap, true))
                             : nullptr);
   // The square spans the same -r to r as the snapshot's projection. It is built around the
   // origin; render() adds mCenter.
   const F32 r = shape.radius;
   mPoints[0].set(-r, 0.0f, r);
   mPoints[1].set(r, 0.0f, r);
   mPoints[2].set(r, 0.0f, -r);
   mPoints[3].set(-r, 0.0f, -r);
   mCenter = shape.center;
}

TSLastDetail::~TSLastDetail()
{
   for (TextureHandle* texture : mTextures)
      delete texture;
   // When the pictures were registered they went with their textures, and deleting them here would
   // free them twice.
   if (mOwnBitmaps)
      for (GBitmap* bitmap : mBitmaps)
         delete bitmap;
}

// Gives the samples per pixel side, 1 or 2. In a 1024 x 768 window a 64 x 64 picture gets 2, while
// one of 64 x 400 gets 1 because 800 rows do not fit.
U32 TSLastDetail::chooseScale(U32 width, U32 height, U32 windowWidth, U32 windowHeight, bool highQuality)
{
   if (!highQuality || 2 * width > windowWidth)
      return 1;
   U32 k = 1;
   while (k < 2 && 2 * k * width <= windowWidth && 2 * k * height <= windowHeight)
      k *= 2;
   return k;
}

GBitmap* TSLastDetail::combinePictures(const U8* black, const U8* white, U32 width, U32 height, U32 k,
                                       bool highQuality)
{
   GBitmap* out = new GBitmap(width, height, false, GBitmap::RGBA);
   // Both input buffers hold width * k by height * k samples of three bytes, without padding.
   const U32 rowSamples = width * k;
   for (U32 y = 0; y < height; y++)
      for (U32 x = 0; x < width; x++)
      {
         U8* pixel = out->getAddress(S32(x), S32(y));
         S64 sumD = 0;
         F32 coverage = 0.0f;
         S64 sum[3] = {0, 0, 0};
         U32 covered = 0;
         for (U32 sy = 0; sy < k; sy++)
            for (U32 sx = 0; sx < k; sx++)
            {
               // The sample's place in the enlarged picture. With width 64 and k = 2, pixel (3, 1)
               // with sx = 1 and sy = 0 is sample 2 * 128 + 7 = 263, at byte 789. The 64-bit sum
               // keeps large pictures from wrapping.
               const U64 at = (U64(y * k + sy) * rowSamples + x * k + sx) * 3;
               const U8* b = black + at;
               const U8* w = white + at;
               // Over black a sample shows its colour times its coverage; over white the uncovered
               // share is added to each channel. The difference therefore gives the coverage, from
               // 0 for background to 765 for opaque. Half-covered red, (128, 0, 0) over black and
               // (255, 127, 127) over white, gives 128 - 509 + 765 = 384.
               const S32 d = (S32(b[0]) + b[1] + b[2]) - (S32(w[0]) + w[1] + w[2]) + 765;
               sumD += d;
               coverage += F32(d) / 765.0f;
               if (d != 0)
               {
                  covered++;
                  for (U32 c = 0; c < 3; c++)
                     sum[c] += b[c];
               }
            }
         // This path relies on k being 1, which chooseScale() gives without high quality.
         if (!highQuality)
         {
            // One sample: colour undone from its coverage, alpha the coverage in bytes.
            if (sumD == 0)
            {
               // Background is written out as zero, which also keeps the division below from a
               // zero coverage.
               pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
               continue;
            }
            const F32 alpha = F32(sumD) / 765.0f;
            for (U32 c = 0; c < 3; c++)
               pixel[c] = clampByte(S64(F32(sum[c]) / alpha));
            pixel[3] = clampByte(sumD / 3);
            continue;
         }
         // The sums over black are already weighted by coverage, so dividing by the total coverage
         // gives the weighted mean colour. At 0.01 or less the quotient would be mostly rounding
         // noise, and black is stored.
         for (U32 c = 0; c < 3; c++)
            pixel[c] = coverage > 0.01f ? clampByte(S64(F32(sum[c]) / coverage)) : 0;
         // The mean is over the covered samples, not all k * k: one opaque sample out of four
         // gives 765 / 3 = 255.
         pixel[3] = covered ? clampByte(sumD / (3 * S64(covered))) : 0;
      }
   return out;
}

GBitmap* TSShapeInstance::snapshot(U32 width, U32 height, bool mip, const MatrixF& camera, S32 detail,
                                   F32 intraDetail, bool highQuality)
{
   // The detail is set before animate(), and the overload called next draws whatever detail is
   // current. The instance stays on this detail afterwards.
   setCurrentDetail(detail, intraDetail);
   animate();
   return snapshot(width, height, mip, camera, highQuality);
}

GBitmap* TSShapeInstance::snapshot(U32 width, U32 height, bool mip, const MatrixF& camera, bool highQuality)
{
   const Point2I window = Platform::getWindowSize();
   // Callers must expect null: without a window, a size, a shape or framebuffer objects no picture
   // is made.
   if (window.x <= 0 || window.y <= 0 || width == 0 || height == 0 || !mShape || !gGLCaps.framebufferObjects)
      return nullptr;
   const U32 k = TSLastDetail::chooseScale(width, height, U32(window.x), U32(window.y), highQuality);
   const U32 w = width * k;
   const U32 h = height * k;
   Vector<U8> black, white;
   black.setSize(w * h * 3);
   white.setSize(w * h * 3);
   {
      // Lives only in this block, so the caller's GL state is back before the pictures are
      // combined, and on the early return too.
      SnapshotTarget target(w, h);
      if (!target.isComplete())
      {
         Con::errorf("TSShapeInstance::snapshot - no framebuffer of %u x %u", w, h);
         return nullptr;
      }
      const F32 r = mShape->radius;
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      // The eye stands 10r from the centre, so the bounding sphere lies between 9r and 11r, inside
      // a far plane at 20r. For r = 2 that is 18 to 22 with the far plane at 40.
      dglSetFrustum(-r, r, -r, r, 1.0f, 20.0f * r, true);
      glMatrixMode(GL_MODELVIEW);
      MatrixF placed = camera;
      // Column 1 is the camera's viewing direction, so stepping back along it keeps the shape's
      // centre in the middle of the picture.
      placed.setPosition(mShape->center - camera.getColumn(1) * (10.0f * r));
      // The camera's placement in the shape's space has to be inverted to serve as the modelview
      // matrix.
      placed.inverse();
      dglLoadMatrix(placed);
      glDisable(GL_CULL_FACE);
      glDisable(GL_LIGHTING);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      smTakingSnapshot = true;
      // The two passes may differ in nothing but the background, or combinePictures() would take
      // the difference for transparency. Depth is cleared as well, so that the second pass is not
      // tested against the first.
      for (U32 pass = 0; pass < 2; pass++)
      {
         const F32 c = pass ? 1.0f : 0.0f;
         glClearColor(c, c, c, c);
         glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
         renderDetail(mCurrentDetail, mCurrentIntraDetail, nullptr);
         glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGB, GL_UNSIGNED_BYTE, pass ? white.address() : black.address());
      }
      smTakingSnapshot = false;
   }
   // The caller owns the returned bitmap; the TSLastDetail constructor either registers it with a
   // texture or keeps it to delete.
   GBitmap* picture = TSLastDetail::combinePictures(black.address(), white.address(), width, height, k, highQuality);
   if (mip)
      picture->extrudeMipLevels();
   return picture;
}

// ---- choosing and drawing ----

void TSLastDetail::chooseView(const MatrixF& m)
{
   const Point3F t = m.getPosition();
   // The camera-to-shape vector in the shape's frame (the transposed rotation times t).
   const Point3F v(m(0, 0) * t.x + m(1, 0) * t.y + m(2, 0) * t.z, m(0, 1) * t.x + m(1, 1) * t.y + m(2, 1) * t.z,
                   m(0, 2) * t.x + m(1, 2) * t.y + m(2, 2) * t.z);
   const F32 length = v.len();
   // The angle between the view vector and the shape's z axis: 0 looking straight up, pi looking
   // straight down. The clamp keeps rounding from pushing the quotient outside the range of the
   // arc cosine, and a zero-length vector leaves the angle at 0.
   F32 g = 0.0f;
   if ((mIncludePoles || mNumPolarSteps) && length > 0.0f)
      g = mAcos(mClampF(v.z / length, -1.0f, 1.0f));
   const U32 meridian = 2 * mNumPolarSteps + 1;
   const S32 last = S32(mBitmaps.size()) - 1;
   if (mIncludePoles && (g < mPolarAngle || g > Pi - mPolarAngle))
   {
      // Looking down at the shape (the vector points down, g near pi) shows the picture taken
      // from above, the first pole picture; looking up shows the second.
      mBitmapIndex = S32(meridian * mNumEquatorSteps) + (g > Pi - mPolarAngle ? 0 : 1);
      mRotY = mAtan(m(1, 1), m(1, 0));
   }
   else
   {
      // With no equator views a full turn serves as the step, which avoids a division by zero and
      // puts every heading in step 0.
      const F32 equatorStep = mNumEquatorSteps ? TwoPi / F32(mNumEquatorSteps) : TwoPi;
      // The 0.999 keeps a full turn inside the last step: with 8 views, a heading of pi gives 7.99
      // and so step 7 rather than 8.
      const S32 e = mClamp(S32(((mAtan(v.x, v.y) + Pi) * 0.999f) / equatorStep), 0,
                           S32(mNumEquatorSteps ? mNumEquatorSteps - 1 : 0));
      const S32 base = e * S32(meridian);
      if (!mNumPolarSteps)
         mBitmapIndex = base;
      else
      {
         const F32 polarStep = (HalfPi - mPolarAngle) / F32(mNumPolarSteps);
         // Steps count up from the lowest view. With a polar angle of 22.5 degrees and 2 polar
         // views, an angle of 100 degrees gives 77.5 / 33.75 = 2.3, the level picture.
         const F32 j = (g - mPolarAngle) / polarStep;
         // The j == j test is false only for NaN, which 0 / 0 would give if the polar angle
         // reached pi / 2. NaN and out-of-range values must be dealt with before the conversion to
         // an integer, where they are undefined.
         mBitmapIndex = base + mClamp(S32(j == j ? mClampF(j, 0.0f, F32(2 * mNumPolarSteps)) : 0.0f), 0,
                                      S32(2 * mNumPolarSteps));
      }
      // Column 2 is the shape's up axis in view space, so this is its lean across the screen, and
      // the square is rolled to match.
      mRotY = mAtan(m(0, 2), m(2, 2));
   }
   // An empty list ends at 0, not -1, so the index is valid only while there are pictures;
   // render() checks that first.
   mBitmapIndex = getMax(getMin(mBitmapIndex, last), 0);
}

// Texture, blending and material must already be set, and unit 0 active, which is how plainDraw()
// and foggedDraw() leave things.
void TSLastDetail::drawSquare() const
{
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_NORMAL_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glVertexPointer(3, GL_FLOAT, 0, mPoints);
   glNormalPointer(GL_FLOAT, 0, sNormals);
   glTexCoordPointer(2, GL_FLOAT, 0, sTexCoords);
   glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_NORMAL_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void TSLastDetail::plainDraw(F32 alpha) const
{
   const TSMeshRender::State& s = TSMeshRender::state();
   const GLfloat material[4] = {1.0f, 1.0f, 1.0f, alpha};
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   // Under lighting the fixed pipeline takes its alpha from the diffuse material, so the fade is
   // passed on here.
   glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glEnable(GL_TEXTURE_2D);
   const TextureHandle* picture = mTextures[U32(mBitmapIndex)];
   // An override texture takes the picture's place; render() lets a missing picture through only
   // when there is one.
   glBindTexture(GL_TEXTURE_2D, s.useOverrideTexture && s.overrideTexture ? s.overrideTexture->texGLName
                                                                         : (picture ? picture->getGLName() : 0));
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
   // The square's transparent parts would otherwise write depth and hide what is drawn behind them
   // later. render() turns depth writes back on.
   glDepthMask(GL_FALSE);
}

void TSLastDetail::foggedDraw(F32 alpha) const
{
   plainDraw(alpha);
   const ColorF& fog = TSShapeInstance::getFogColor();
   TSMeshRender::activeUnit(1);
   glEnable(GL_TEXTURE_2D);
   const GLfloat color[4] = {fog.red, fog.green, fog.blue, fog.alpha};
   glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
   // Interpolation yields fog * a + previous * (1 - a), with a the fog colour's alpha. For a =
   // 0.25, a fog red of 0.4 over a picture red of 0.8 gives 0.1 + 0.6 = 0.7.
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_INTERPOLATE_EXT);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, GL_CONSTANT_EXT);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_EXT, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_EXT, GL_PREVIOUS_EXT);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_EXT, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_EXT, GL_CONSTANT_EXT);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_EXT, GL_SRC_ALPHA);
   // Alpha passes through unchanged, so fog tints the picture without filling in its transparent
   // surround.
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_EXT, GL_REPLACE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_EXT, GL_PREVIOUS_EXT);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_EXT, GL_SRC_ALPHA);
   TSMeshRender::activeUnit(0);
}

void TSLastDetail::render(F32 alpha, bool fog)
{
   if (mBitmaps.empty())
      return;
   MatrixF m;
   dglGetModelview(&m);
   Point3F offset;
   // mulV only rotates the centre; adding it to the position moves the matrix origin from the
   // shape's origin to its centre, where the square is built.
   m.mulV(mCenter, &offset);
   m.setPosition(m.getPosition() + offset);
   chooseView(m);
   // A view never pictured (no window when the pictures were taken) draws nothing.
   const TSMeshRender::State& s = TSMeshRender::state();
   if (!mTextures[U32(mBitmapIndex)] && !(s.useOverrideTexture && s.overrideTexture))
      return;
   glPushMatrix();
   // A roll below about 0.01 radians is dropped. Either branch replaces the rotation and keeps the
   // position, which is what turns the square to the camera.
   if (mRotY * mRotY > 0.0001f)
   {
      F32 s, c;
      mSinCos(mRotY, s, c);
      m.setRow(0, Point3F(c, 0.0f, s));
      m.setRow(1, Point3F(0.0f, 1.0f, 0.0f));
      m.setRow(2, Point3F(-s, 0.0f, c));
   }
   else
   {
      m.setRow(0, Point3F(1.0f, 0.0f, 0.0f));
      m.setRow(1, Point3F(0.0f, 1.0f, 0.0f));
      m.setRow(2, Point3F(0.0f, 0.0f, 1.0f));
   }
   dglLoadMatrix(m);
   // Replacing the rows also removed any scale the modelview held, so the object's scale is
   // applied again after the load.
   if (const Point3F* scale = TSShapeRenderScope::getObjectScale())
      glScalef(scale->x, scale->y, scale->z);
   const bool fogInUnit = TSMeshRender::combineUsable();
   if (fog && fogInUnit)
      foggedDraw(alpha);
   else
      plainDraw(fog ? alpha * TSShapeInstance::getFogColor().alpha : alpha);
   drawSquare();
   // A unit left enabled in combine mode would go on fogging whatever is drawn next.
   if (fog && fogInUnit)
   {
      TSMeshRender::activeUnit(1);
      glDisable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      TSMeshRender::activeUnit(0);
   }
   // Undoes what plainDraw() set, on the fogged path too, since foggedDraw() starts with it.
   glDisable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
   glDepthMask(GL_TRUE);
   glDisable(GL_TEXTURE_2D);
   glPopMatrix();
}
