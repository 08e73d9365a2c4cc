// TSLastDetail: a billboard detail of a shape. When the first instance with materials is made,
// it takes pictures of the shape from a ring of directions around it (and optionally from
// straight above and below), keeps them as textures, and at draw time shows the picture taken
// nearest the camera's direction on one camera-facing square of the shape's radius.
//
// Pictures come in this order: for each equator view e, the 2m + 1 views of its meridian from
// the lowest to the highest (index e x (2m + 1) + j), then with poles the view from above and
// the view from below. Each picture is the instance's snapshot: the detail drawn off-screen on
// black and on white, its alpha derived from the difference. Without a window or GL
// framebuffer objects no picture is taken and the billboard draws nothing.
#pragma once

#include "core/vector.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

class GBitmap;
class TextureHandle;
class TSShapeInstance;

class TSLastDetail
{
public:
   TSLastDetail(TSShapeInstance* instance, U32 equatorViews, U32 polarViews, F32 polarAngle, bool includePoles,
                S32 detail, S32 dimension);
   ~TSLastDetail();
   TSLastDetail(const TSLastDetail&) = delete;
   TSLastDetail& operator=(const TSLastDetail&) = delete;

   /// Chooses the picture and the square's turn for a modelview already moved to the centre.
   void chooseView(const MatrixF& modelview);
   /// Draws the chosen picture at the current modelview with the alpha, fogged when asked (the
   /// drawing instance's override texture, through the render state, replaces the picture).
   void render(F32 alpha, bool fog);

   S32 getChosenView() const { return mBitmapIndex; }
   F32 getRotation() const { return mRotY; }
   U32 getPictureCount() const { return mBitmaps.size(); }
   const GBitmap* getPicture(U32 index) const { return index < mBitmaps.size() ? mBitmaps[index] : nullptr; }

   /// The camera of picture (equator view e, polar step j): rotation about Z by e x step - pi
   /// times rotation about X by the polar angle of j.
   static MatrixF pictureCamera(F32 z, F32 x);
   /// The pixels of a picture from its black and white renderings (RGB bytes of kw x kh, rows
   /// bottom-up): w x h RGBA, one pixel per k x k block of samples, averaged by coverage when
   /// high quality, else one sample undone by its own coverage.
   static GBitmap* combinePictures(const U8* black, const U8* white, U32 width, U32 height, U32 k, bool highQuality);
   /// The window-size rule of high-quality snapshots: the largest power of two k, at most 2,
   /// with k x width and k x height inside the window (1 unless 2 x width fits its width).
   static U32 chooseScale(U32 width, U32 height, U32 windowWidth, U32 windowHeight, bool highQuality);

private:
   void plainDraw(F32 alpha) const;
   void foggedDraw(F32 alpha) const;
   void drawSquare() const;

   U32 mNumEquatorSteps;
   U32 mNumPolarSteps;
   F32 mPolarAngle;
   bool mIncludePoles;
   Point3F mCenter;
   S32 mBitmapIndex = -1;
   F32 mRotY = 0.0f;
   Vector<GBitmap*> mBitmaps;
   Vector<TextureHandle*> mTextures;
   bool mOwnBitmaps = true; ///< the pictures are not (yet) their textures' own
   Point3F mPoints[4];
};
