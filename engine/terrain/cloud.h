// Cloud: one of the sky's three cloud layers, a 5 x 5 grid of points under the sky box whose
// centre rises highest and whose border sinks toward the horizon, textured with a picture that
// repeats four times across it and drifts with the wind, and fading out toward its edge. A
// layer is drawn cell by cell, each cell clipped against the four planes of the fog bands'
// cone so that no cloud shows below the bands.
//
// Storm clouds move the layers one after another: coming in, a layer slides in from the side
// the wind blows from and fades in before the next one starts; going out, the top layer fades
// out first and slides away. That state (and the sky radius it moves over) is shared by every
// layer: one storm runs at a time. Main thread only.
#pragma once

#include "dgl/gTexManager.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

class Cloud
{
public:
   enum
   {
      PointsPerSide = 5,
      PointCount = 25,
      MaxClipPoints = 128, ///< a clipped cell keeps at most this many points
   };
   enum StormDirection
   {
      StormIn = 1,
      StormOut = 2,
   };

   /// Resets the shared storm state and the shared sky radius.
   Cloud();

   void setTexture(const TextureHandle& texture) { mTexture = texture; }
   const TextureHandle& getTexture() const { return mTexture; }
   /// Texture units moved per tick along u and v.
   void setSpeed(const Point2F& speed) { mSpeed = speed; }
   const Point2F& getSpeed() const { return mSpeed; }
   /// Heights of the centre, the ring around it and the border, as fractions of the sky radius.
   void setHeights(F32 centre, F32 inner, F32 outer);
   /// The grid and its alphas for a sky radius (also the shared one).
   void setPoints(F32 radius);
   const Point3F* getPoints() const { return mPoints; }
   const F32* getAlphas() const { return mAlphas; }
   const Point2F& getTextureOffset() const { return mOffset; }
   const F32* getStormAlphas() const { return mStormAlphas; }
   const Point2F& getStormOffset() const { return mStormOffset; }

   /// Draws the layer at a time in milliseconds, clipped by the four planes; layerCount is the
   /// number of layers being drawn.
   void render(F32 timeMs, U32 layer, U32 layerCount, const PlaneF planes[4]);
   /// Advances the texture drift by the ticks since the last call (1 the first time) and, for
   /// the current storm layer, the storm; what render does before drawing. False when the
   /// layer is not drawn (no texture, or not yet reached by an incoming storm).
   bool advance(F32 timeMs, U32 layer, U32 layerCount);

   /// Clips a polygon of points with texture coordinates and two alphas to the front of the
   /// plane; false (and no points) when it lies wholly behind, or when clipping would pass
   /// MaxClipPoints.
   struct Winding
   {
      U32 count = 0;
      Point3F points[MaxClipPoints];
      Point2F coords[MaxClipPoints];
      F32 alphas[MaxClipPoints];
      F32 stormAlphas[MaxClipPoints];
   };
   static bool clipToPlane(Winding& winding, const PlaneF& plane);

   // ---- Storm clouds, shared by every layer ------------------------------------------------------

   /// Starts a storm over that many layers: in (from layer 0) or out (from the top layer).
   static void setStormState(StormDirection direction, U32 layerCount);
   /// The layer's part of the storm: where it starts, how far it moves per tick (along the wind
   /// at the given speed), and the fade speed per tick.
   void startStorm(F32 movement, F32 fadeSpeed);
   static bool isStormActive() { return smStormActive; }
   static S32 getStormLayer() { return smStormLayer; }
   static U32 getLayerCount() { return smLayerCount; }
   static F32 getSkyRadius() { return smRadius; }

private:
   static F32 calcAlpha(const Point3F& point, F32 radius);
   void updateCoord();
   void updateStorm();
   void updateStormAlpha();
   void drawCell(U32 row, U32 column, const PlaneF planes[4]) const;

   Point3F mPoints[PointCount];
   Point2F mSpeed = Point2F(1.0f, 1.0f);
   F32 mCentreHeight = 0.5f, mInnerHeight = 0.45f, mOuterHeight = 0.4f;
   F32 mAlphas[PointCount];
   F32 mLastTime = 0.0f;
   bool mRendered = false; ///< the first render counts one tick
   F32 mTicks = 0.0f;
   Point2F mOffset = Point2F(0.0f, 0.0f);
   Point2F mCoords[PointCount];
   Point2F mScale = Point2F(1.0f, 1.0f);
   TextureHandle mTexture;
   Point2F mStormOffset = Point2F(0.0f, 0.0f);
   Point2F mStormMove = Point2F(0.0f, 0.0f);
   F32 mStormAlphas[PointCount];
   F32 mMinStormAlphas[PointCount];

   static bool smStormActive;
   static S32 smStormDirection;
   static S32 smStormLayer;
   static char smStormAxis;
   static U32 smLayerCount;
   static F32 smFadeSpeed;
   static bool smFadingIn;
   static bool smFadingOut;
   static F32 smRadius;
};
