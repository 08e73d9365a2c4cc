// The wave and rider datablocks: their fields, labels and network form, and the creation of
// their modifiers.
#include "zph/xm/zphXM_Wave.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "math/mMathFn.h"
#include "math/mathTypes.h"
#include <cmath>

// Carries wave settings from script fields across the network and into running modifiers. A
// datablock is filled by script or by an incoming stream, and create passes it to createWith,
// which fetches the datablock for this effect, asks it for an interpolator and wraps both in a
// wave or a rider modifier. Each layer packs its parent first and then its own members, and the
// matching unpack reads the same sequence, so the two must change together. The templates at the
// end add scalar or colour end values to either branch.
IMPLEMENT_CO_DATABLOCK(zphXM_WaveScalarData);
IMPLEMENT_CO_DATABLOCK(zphXM_WaveRiderScalarData);
IMPLEMENT_CO_DATABLOCK(zphXM_WaveColorData);
IMPLEMENT_CO_DATABLOCK(zphXM_WaveRiderColorData);

namespace
{
// A value listed here has to fit in three bits, because packCommon masks the waveform with 7
// before sending it.
const EnumTable::Enums WaveformLabels[] = {
   {zphXM_Waveform::None, "none"},         {zphXM_Waveform::Sine, "sine"},   {zphXM_Waveform::Square, "square"},
   {zphXM_Waveform::Triangle, "triangle"}, {zphXM_Waveform::Sawtooth, "sawtooth"},
   {zphXM_Waveform::Noise, "noise"},       {zphXM_Waveform::One, "one"},
};
// The row count is a literal, so a row added above stays outside the table until the 7 is raised.
const EnumTable WaveformTable(7, WaveformLabels);

// Two labels share OpMultiply, so script may write either for the same stored value. The values
// must stay within 0 to 3, the range packCommon's mask keeps.
const EnumTable::Enums OpLabels[] = {
   {zphXM_WaveCommonData::OpAdd, "add"},
   {zphXM_WaveCommonData::OpMultiply, "multiply"},
   {zphXM_WaveCommonData::OpMultiply, "mult"},
   {zphXM_WaveCommonData::OpReplace, "replace"},
};
// The 4 counts rows, not operations: there are three operations and one is listed twice.
const EnumTable OpTable(4, OpLabels);

/// The first label of a value is the one read back.
const EnumTable::Enums ParameterLabels[] = {
   {0, "none"},          {1, "pos"},           {1, "position"},      {2, "pos.x"},         {3, "pos.y"},
   {4, "pos.z"},         {2, "position.x"},    {3, "position.y"},    {4, "position.z"},    {5, "ori"},
   {5, "orientation"},   {6, "pos2"},          {6, "position2"},     {7, "pos2.x"},        {8, "pos2.y"},
   {9, "pos2.z"},        {7, "position2.x"},   {8, "position2.y"},   {9, "position2.z"},   {10, "scale"},
   {11, "scale.x"},      {12, "scale.y"},      {13, "scale.z"},      {14, "color"},        {15, "color.red"},
   {16, "color.green"},  {17, "color.blue"},   {18, "color.alpha"},  {15, "color.r"},      {16, "color.g"},
   {17, "color.b"},      {18, "color.a"},      {19, "vis"},          {19, "visibility"},
};
// The count follows the rows by itself. The values end at 19 and may grow to 31 before
// packCommon's mask would cut them.
const EnumTable ParameterTable(sizeof(ParameterLabels) / sizeof(ParameterLabels[0]), ParameterLabels);

/// Low above high is read as the range between them.
void order(ByteRange& range)
{
   // A low of 5 with a high of 2 becomes 2 and 5; equal ends are left alone.
   if (range.low > range.high)
      std::swap(range.low, range.high);
}

U8 channelByte(F32 channel)
{
   // Clamping first keeps the product within a byte, and the added half rounds to the nearest step
   // instead of cutting down. A channel of 0.5 gives 127.5 + 0.5 = 128; 1.0 gives 255.5, cut to
   // 255, and 1.7 is sent as 255 too.
   return U8(mClampF(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void writeColor(BitStream* stream, const ColorF& color)
{
   // Nothing in the stream names the channels, so readColor relies on this order.
   for (const F32 channel : {color.red, color.green, color.blue, color.alpha})
      stream->write(channelByte(channel));
}

void readColor(BitStream* stream, ColorF& color)
{
   // The byte sent for 0.5 is 128 and comes back as about 0.502, so a channel within 0 to 1 may
   // shift by up to half a step, 1/510.
   for (F32* channel : {&color.red, &color.green, &color.blue, &color.alpha})
   {
      U8 byte = 0;
      stream->read(&byte);
      *channel = F32(byte) / 255.0f;
   }
}

// Builds the modifier for one effect. Data is the class whose create made the call, which settles
// at compile time whether a wave or a rider comes out. The result is null when the datablock
// yields no interpolator.
template <class Data> zphXM_Base* createWith(Data* self, zphEffectWrapper* wrapper)
{
   // This is self or a per-effect copy; from here on the code works with data, so evaluated
   // statements reach both the interpolator and the modifier.
   zphXM_WaveCommonData* data = self->dataForEffect(wrapper);
   zphXM_WaveInterp* interp = data->createInterp();
   if (!interp)
   {
      // With no modifier to take over the copy, it has to be deleted here. The shared datablock
      // itself must survive, hence the comparison with self.
      if (data != self)
         delete data;
      return nullptr;
   }
   typedef typename std::conditional<std::is_base_of<zphXM_WaveBaseData, Data>::value, zphXM_WaveBase,
                                     zphXM_WaveRiderBase>::type Modifier;
   typedef typename std::conditional<std::is_base_of<zphXM_WaveBaseData, Data>::value, zphXM_WaveBaseData,
                                     zphXM_WaveRiderBaseData>::type Base;
   // The cast is not checked at run time: it relies on dataForEffect returning an object of the
   // same branch as self. From here the modifier answers for a copy, which zphXM_Base's destructor
   // deletes.
   return new Modifier(static_cast<Base*>(data), wrapper, interp);
}
} // namespace

// ---- Shared by waves and riders ---------------------------------------------------------------------

zphXM_WaveCommonData::zphXM_WaveCommonData(const zphXM_WaveCommonData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), waveform(source.waveform), parameter(source.parameter), op(source.op),
     offDutyT(source.offDutyT), axis(source.axis), axisIsLocal(source.axisIsLocal)
{
}

// Puts the class and object name in front of the message, so that script authors can find the
// datablock. An unnamed one prints an empty name, as a null must not reach %s.
void zphXM_WaveCommonData::creationError(const char* what) const
{
   Con::errorf("%s::%s -- %s", getClassName(), getName() ? getName() : "", what);
}

void zphXM_WaveCommonData::packCommon(BitStream* stream)
{
   // The masks keep the low bits and drop the rest, so parameter 19 passes whole while 35 would
   // arrive as 3. The off-duty value is not part of this group; waves and riders each pack it
   // themselves.
   stream->writeInt(U32(waveform) & 7, WaveformBits);
   stream->writeInt(U32(parameter) & 31, ParameterBits);
   stream->writeInt(U32(op) & 3, OpBits);
}

void zphXM_WaveCommonData::unpackCommon(BitStream* stream)
{
   waveform = S32(stream->readInt(WaveformBits));
   parameter = S32(stream->readInt(ParameterBits));
   op = S32(stream->readInt(OpBits));
}

void zphXM_WaveCommonData::writeAxis(BitStream* stream)
{
   // The axis travels as set, at full float precision and without being normalized.
   stream->write(axis.x);
   stream->write(axis.y);
   stream->write(axis.z);
   stream->writeFlag(axisIsLocal);
}

void zphXM_WaveCommonData::readAxis(BitStream* stream)
{
   stream->read(&axis.x);
   stream->read(&axis.y);
   stream->read(&axis.z);
   axisIsLocal = stream->readFlag();
}

// ---- Waves ----------------------------------------------------------------------------------------

zphXM_WaveBaseData::zphXM_WaveBaseData(const zphXM_WaveBaseData& source, bool clone)
   : zphXM_WaveCommonData(source, clone), speed(source.speed), speedVariance(source.speedVariance),
     acceleration(source.acceleration), phaseShift(source.phaseShift), dutyCycle(source.dutyCycle),
     dutyShift(source.dutyShift), wavesPerPulse(source.wavesPerPulse), wavesPerRest(source.wavesPerRest),
     restDuration(source.restDuration), restDurationVariance(source.restDurationVariance)
{
}

// A new member needs more than a line here: it also belongs in the copy constructor, or per-effect
// copies lose its value, and in packData and unpackData at the same position.
void zphXM_WaveBaseData::registerFields()
{
   Parent::registerFields();
   typedef zphXM_WaveBaseData D;
   addField("waveform", TypeEnum, Offset(waveform, D), 1, &WaveformTable);
   addField("parameter", TypeEnum, Offset(parameter, D), 1, &ParameterTable);
   addField("op", TypeEnum, Offset(op, D), 1, &OpTable);
   addField("speed", TypeF32, Offset(speed, D));
   addField("speedVariance", TypeF32, Offset(speedVariance, D));
   addField("acceleration", TypeF32, Offset(acceleration, D));
   addField("phaseShift", TypeF32, Offset(phaseShift, D));
   addField("dutyCycle", TypeF32, Offset(dutyCycle, D));
   addField("dutyShift", TypeF32, Offset(dutyShift, D));
   addField("offDutyT", TypeF32, Offset(offDutyT, D));
   // With TypeByteRange2 a single number sets both ends, so "3" gives low 3 and high 3.
   addField("wavesPerPulse", TypeByteRange2, Offset(wavesPerPulse, D));
   addField("wavesPerRest", TypeByteRange2, Offset(wavesPerRest, D));
   addField("restDuration", TypeF32, Offset(restDuration, D));
   addField("restDurationVariance", TypeF32, Offset(restDurationVariance, D));
   addField("axis", TypePoint3F, Offset(axis, D));
   addField("axisIsLocal", TypeBool, Offset(axisIsLocal, D));
}

bool zphXM_WaveBaseData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Ordering waits until the parent has accepted the object; a refused datablock keeps its ranges
   // as written.
   order(wavesPerPulse);
   order(wavesPerRest);
   return true;
}

void zphXM_WaveBaseData::packData(BitStream* stream)
{
   Parent::packData(stream);
   packCommon(stream);
   // Seven floats, with the off-duty value last; unpackData lists the same members in the same
   // order.
   for (const F32 value : {speed, speedVariance, acceleration, phaseShift, dutyCycle, dutyShift, offDutyT})
      stream->write(value);
   for (const U8 value : {wavesPerPulse.low, wavesPerPulse.high, wavesPerRest.low, wavesPerRest.high})
      stream->write(value);
   stream->write(restDuration);
   stream->write(restDurationVariance);
   writeAxis(stream);
}

void zphXM_WaveBaseData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   unpackCommon(stream);
   for (F32* value : {&speed, &speedVariance, &acceleration, &phaseShift, &dutyCycle, &dutyShift, &offDutyT})
      stream->read(value);
   for (U8* value : {&wavesPerPulse.low, &wavesPerPulse.high, &wavesPerRest.low, &wavesPerRest.high})
      stream->read(value);
   // The ranges are sent as they stand, so this also covers a sender whose fields were changed
   // after its onAdd.
   order(wavesPerPulse);
   order(wavesPerRest);
   stream->read(&restDuration);
   stream->read(&restDurationVariance);
   readAxis(stream);
}

// The bool is ignored: server and client get the same kind of modifier.
zphXM_Base* zphXM_WaveBaseData::create(zphEffectWrapper* wrapper, bool)
{
   return createWith(this, wrapper);
}

// ---- Riders ---------------------------------------------------------------------------------------

void zphXM_WaveRiderBaseData::registerFields()
{
   Parent::registerFields();
   typedef zphXM_WaveRiderBaseData D;
   // Riders offer the shared members but no speed, duty cycle or rests of their own.
   addField("waveform", TypeEnum, Offset(waveform, D), 1, &WaveformTable);
   addField("offDutyT", TypeF32, Offset(offDutyT, D));
   addField("parameter", TypeEnum, Offset(parameter, D), 1, &ParameterTable);
   addField("op", TypeEnum, Offset(op, D), 1, &OpTable);
   addField("axis", TypePoint3F, Offset(axis, D));
   addField("axisIsLocal", TypeBool, Offset(axisIsLocal, D));
}

void zphXM_WaveRiderBaseData::packData(BitStream* stream)
{
   Parent::packData(stream);
   packCommon(stream);
   // Here the off-duty value follows the common group directly, whereas a wave sends it after its
   // timing floats.
   stream->write(offDutyT);
   writeAxis(stream);
}

void zphXM_WaveRiderBaseData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   unpackCommon(stream);
   stream->read(&offDutyT);
   readAxis(stream);
}

zphXM_Base* zphXM_WaveRiderBaseData::create(zphEffectWrapper* wrapper, bool)
{
   return createWith(this, wrapper);
}

// ---- Values ---------------------------------------------------------------------------------------

template <class Base, class Self> void zphXM_WaveScalarT<Base, Self>::registerFields()
{
   Parent::registerFields();
   typedef zphXM_WaveScalarT D;
   // The Parent:: prefix is required: the base depends on a template parameter, and an unqualified
   // addField would not be looked up in it.
   Parent::addField("a", TypeF32, Offset(ends.a, D));
   Parent::addField("b", TypeF32, Offset(ends.b, D));
   Parent::addField("aVariance", TypeF32, Offset(ends.aVariance, D));
   Parent::addField("bVariance", TypeF32, Offset(ends.bVariance, D));
   Parent::addField("syncVariances", TypeBool, Offset(ends.syncVariances, D));
}

template <class Base, class Self> void zphXM_WaveScalarT<Base, Self>::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(ends.a);
   stream->write(ends.b);
   // Without variances the ends cost two floats and one clear flag. The sync setting is dropped as
   // well in that case, since there is nothing to synchronize.
   if (stream->writeFlag(ends.aVariance != 0.0f || ends.bVariance != 0.0f))
   {
      stream->write(ends.aVariance);
      stream->write(ends.bVariance);
      stream->writeFlag(ends.syncVariances);
   }
}

template <class Base, class Self> void zphXM_WaveScalarT<Base, Self>::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&ends.a);
   stream->read(&ends.b);
   // Resetting first matters when the datablock already holds variances: a clear flag brings no
   // values to overwrite them.
   ends.aVariance = ends.bVariance = 0.0f;
   ends.syncVariances = false;
   if (stream->readFlag())
   {
      stream->read(&ends.aVariance);
      stream->read(&ends.bVariance);
      ends.syncVariances = stream->readFlag();
   }
}

template <class Base, class Self> zphXM_WaveInterp* zphXM_WaveScalarT<Base, Self>::createInterp()
{
   // createWith calls this on the datablock chosen for the effect, so ends already holds any
   // evaluated statements.
   return zphXM_createScalarInterp(*this, ends);
}

template <class Base, class Self> void zphXM_WaveColorT<Base, Self>::registerFields()
{
   Parent::registerFields();
   typedef zphXM_WaveColorT D;
   Parent::addField("a", TypeColorF, Offset(ends.a, D));
   Parent::addField("b", TypeColorF, Offset(ends.b, D));
   Parent::addField("aVariance", TypeColorF, Offset(ends.aVariance, D));
   Parent::addField("bVariance", TypeColorF, Offset(ends.bVariance, D));
   Parent::addField("syncVariances", TypeBool, Offset(ends.syncVariances, D));
}

template <class Base, class Self> void zphXM_WaveColorT<Base, Self>::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The variances go through the same byte form as the colours, so they too are limited to 0 to 1
   // and to steps of 1/255.
   for (const ColorF* color : {&ends.a, &ends.b, &ends.aVariance, &ends.bVariance})
      writeColor(stream, *color);
   // Unlike the scalar form, this is sent whether or not there are variances.
   stream->writeFlag(ends.syncVariances);
}

template <class Base, class Self> void zphXM_WaveColorT<Base, Self>::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   for (ColorF* color : {&ends.a, &ends.b, &ends.aVariance, &ends.bVariance})
      readColor(stream, *color);
   ends.syncVariances = stream->readFlag();
}

template <class Base, class Self> zphXM_WaveInterp* zphXM_WaveColorT<Base, Self>::createInterp()
{
   return zphXM_createColorInterp(*this, ends);
}

// The member templates are defined in this source file, so other sources can link to them just for
// the pairs instantiated here. A further pairing needs its own line here and a datablock macro at
// the top.
template class zphXM_WaveScalarT<zphXM_WaveBaseData, zphXM_WaveScalarData>;
template class zphXM_WaveScalarT<zphXM_WaveRiderBaseData, zphXM_WaveRiderScalarData>;
template class zphXM_WaveColorT<zphXM_WaveBaseData, zphXM_WaveColorData>;
template class zphXM_WaveColorT<zphXM_WaveRiderBaseData, zphXM_WaveRiderColorData>;
