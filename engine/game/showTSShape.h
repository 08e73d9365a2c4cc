// The shape viewer: a tool for looking at ".dts" shapes inside the running game. Script loads
// shapes into the client scene (showShapeLoad), adds animation threads, picks sequences with or
// without transitions, scrubs positions, scales thread speeds, chooses details by hand or
// automatically, sets the light, and flies or orbits a camera around the current shape (the
// last one added). ShowTSShape is one viewed shape, ShowTSCtrl the 3D view that looks through
// the viewer's camera; the rest is console functions, bound variables and a per-tick update
// that the client tick runs.
//
// The viewer talks to its GUI only through controls found by name ("threadList",
// "sequenceList", "showScaleValue", "threadPosition", "showDetailSlider" and the rest) and does
// nothing for a control that does not exist. Each viewed shape keeps its own centre; the
// shared shape is never written.
#pragma once

#include "console/simObject.h"
#include "core/resManager.h"
#include "core/vector.h"
#include "gui/core/guiTSControl.h"
#include "sim/sceneObject.h"
#include "ts/tsShape.h"

class TSShapeInstance;
class TSThread;

class ShowTSShape : public SceneObject
{
   typedef SceneObject Parent;

public:
   ShowTSShape();
   /// Loads the shape (running the ".cs" of the same name first) and instances it; without a
   /// shape of that name the object has no instance and cannot be added.
   explicit ShowTSShape(const char* shapeName);
   ~ShowTSShape() override;
   DECLARE_CONOBJECT(ShowTSShape);

   /// Binds the viewer's variables (start-up).
   static void init();
   /// The per-tick update: threads, the light sliders, the camera (dt in ms).
   static void advanceTime(U32 dt);
   /// The shape most functions act on: the last one added.
   static ShowTSShape* getCurrent();
   /// The camera, light, movement inputs and orbit back to their start values.
   static void resetViewer();
   /// The set of every viewed shape ("showSet"), made on first use.
   static SimSet* getShowSet();
   /// The viewer's camera (camera to world).
   static MatrixF getCameraMatrix();
   static const Point3F& getCameraPosition();
   /// Refreshes "threadList", "sequenceList" and "showScaleValue".
   static void updateThreadControls();
   /// Sets "showDetailSlider" to the current shape's details.
   static void setDetailSlider();

   bool onAdd() override;
   void onRemove() override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   bool hasShape() const { return mShapeInstance != nullptr; }
   TSShapeInstance* getShapeInstance() const { return mShapeInstance; }
   const char* getShapeName() const { return mShapeName; }
   /// Places the shape (on the terrain's surface when it sticks to it).
   void setPosition(const Point3F& position);
   const Point3F& getCentre() const { return mCentre; }

   // ---- threads ----
   void newThread();
   void deleteThread(S32 index);
   U32 getThreadCount() const { return mThreads.size(); }
   TSThread* getThread(S32 index) const
   {
      return index >= 0 && U32(index) < mThreads.size() ? mThreads[U32(index)] : nullptr;
   }
   void setPlay(S32 index, bool play);
   bool getPlay(S32 index) const { return index >= 0 && U32(index) < mPlay.size() && mPlay[U32(index)]; }
   void setThreadScale(S32 index, F32 scale);
   F32 getThreadScale(S32 index) const
   {
      return index >= 0 && U32(index) < mThreadScales.size() ? mThreadScales[U32(index)] : 1.0f;
   }
   void setThreadPosition(S32 index, F32 position);
   /// The sequence on a thread at once or by transition, as the transition variables say.
   void selectSequence(S32 thread, S32 sequence);

   bool mAnimateRoot = false; ///< the animation's ground movement moves the shape
   bool mStick = true;        ///< the shape follows the terrain's height

private:
   void load(const char* shapeName);
   /// Advances the threads that play and animates the pose.
   void advance(U32 dt);
   void draw(SceneState* state);
   void updateDetailTexts(SceneState* state);

   char* mShapeName = nullptr;
   ResourceHandle<TSShape> mShape;
   TSShapeInstance* mShapeInstance = nullptr;
   Vector<TSThread*> mThreads;
   Vector<U8> mPlay;
   Vector<F32> mThreadScales;
   Point3F mShapeCentre = Point3F(0.0f, 0.0f, 0.0f); ///< the middle of the shape's bounds
   Point3F mCentre = Point3F(0.0f, 0.0f, 0.0f);      ///< the position plus the shape's centre
   bool mCounted = false; ///< counted among the viewed shapes that keep the environment map
   SceneState* mLastRenderState = nullptr;
   U32 mLastRenderKey = 0;
};

class ShowTSCtrl : public GuiTSCtrl
{
   typedef GuiTSCtrl Parent;

public:
   DECLARE_CONOBJECT(ShowTSCtrl);
   bool queryCamera(CameraQuery* query) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void renderWorld(const RectI& updateRect) override;
};
