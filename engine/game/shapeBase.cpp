// ShapeBase: the camera, the control chain and the levels sent to the controlling client.
#include "game/shapeBase.h"
#include "console/consoleTypes.h"
#include "math/mMathFn.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_DATABLOCK(ShapeBaseData);
IMPLEMENT_CO_NETOBJECT(ShapeBase);

namespace
{
/// The field of view's limits without a datablock, in degrees.
const F32 MinFovDegrees = 1.0f;
const F32 MaxFovDegrees = 179.0f;
const F32 DefaultFovDegrees = 90.0f;

/// Puts what the scene graph finds in scope for one connection.
class ConnectionScopeSink : public SceneScopeSink
{
public:
   explicit ConnectionScopeSink(NetConnection* connection) : mConnection(connection) {}
   void objectInScope(NetObject* object) override { mConnection->objectInScope(object); }

private:
   NetConnection* mConnection;
};
} // namespace

void ShapeBaseData::registerFields()
{
   Parent::registerFields();
   addField("firstPersonOnly", TypeBool, Offset(firstPersonOnly, ShapeBaseData));
   addField("useEyePoint", TypeBool, Offset(useEyePoint, ShapeBaseData));
   addField("cameraDefaultFov", TypeF32, Offset(cameraDefaultFov, ShapeBaseData));
   addField("cameraMinFov", TypeF32, Offset(cameraMinFov, ShapeBaseData));
   addField("cameraMaxFov", TypeF32, Offset(cameraMaxFov, ShapeBaseData));
   addField("cameraMaxDist", TypeF32, Offset(cameraMaxDist, ShapeBaseData));
}

ShapeBase::ShapeBase()
{
   mTypeMask |= ShapeBaseObjectType;
}

ShapeBase::~ShapeBase() = default;

bool ShapeBase::onNewDataBlock(GameBaseData* dataBlock)
{
   ShapeBaseData* shapeData = dynamic_cast<ShapeBaseData*>(dataBlock);
   if (!shapeData || !Parent::onNewDataBlock(dataBlock))
      return false;
   mShapeData = shapeData;
   return true;
}

void ShapeBase::onRemove()
{
   setControlObject(nullptr);
   if (ShapeBase* controller = mControllingObject)
      controller->setControlObject(nullptr);
   Parent::onRemove();
}

void ShapeBase::scopeForCamera(NetConnection* connection, CameraScopeQuery* query)
{
   F32 eyePosition = 0.0f;
   MatrixF eye;
   getCameraTransform(&eyePosition, &eye);
   query->camera = this;
   query->pos = eye.getPosition();
   eye.getColumn(1, &query->orientation);
   if (isGhostable())
      connection->objectInScope(this);
   SceneGraph* graph = gServerSceneGraph;
   if (!graph)
   {
      Parent::scopeForCamera(connection, query);
      return;
   }
   query->visibleDistance = graph->getVisibleDistance();
   ConnectionScopeSink sink(connection);
   graph->scopeScene(query->pos, query->visibleDistance, sink);
}

F32 ShapeBase::getDefaultCameraFov() const
{
   return mShapeData ? mShapeData->cameraDefaultFov : DefaultFovDegrees;
}

bool ShapeBase::isValidCameraFov(F32 fov) const
{
   const F32 low = mShapeData ? mShapeData->cameraMinFov : MinFovDegrees;
   const F32 high = mShapeData ? mShapeData->cameraMaxFov : MaxFovDegrees;
   return fov >= low && fov <= high;
}

void ShapeBase::setCameraFov(F32 fov)
{
   const F32 low = mShapeData ? mShapeData->cameraMinFov : MinFovDegrees;
   const F32 high = mShapeData ? mShapeData->cameraMaxFov : MaxFovDegrees;
   mCameraFov = mClampF(fov, low, high);
}

void ShapeBase::getCameraTransform(F32* position, MatrixF* transform)
{
   *transform = getRenderTransform();
   const F32 distance = mShapeData ? mShapeData->cameraMaxDist * *position : 0.0f;
   if (distance > 0.0f)
   {
      // Straight back from the eye along the object's forward axis.
      Point3F forward;
      transform->getColumn(1, &forward);
      transform->setPosition(transform->getPosition() - forward * distance);
   }
}

void ShapeBase::setControlObject(ShapeBase* object)
{
   ShapeBase* const old = mControlObject;
   if (old == object)
      return;
   if (old && old->mControllingObject.getObject() == this)
      old->mControllingObject = nullptr;
   mControlObject = object;
   if (!object)
      return;
   ShapeBase* const previousController = object->mControllingObject;
   if (previousController && previousController != this)
      previousController->setControlObject(nullptr);
   object->mControllingObject = this;
}

void ShapeBase::setDamageFlash(F32 level)
{
   mDamageFlash = mClampF(level, 0.0f, 1.0f);
}

void ShapeBase::setWhiteOut(F32 level)
{
   mWhiteOut = mClampF(level, 0.0f, 1.5f);
}
