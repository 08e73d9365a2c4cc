// The OpenAL configuration of every test that starts the audio driver: a config file of the
// project's own, named by ALSOFT_CONF before the library loads (a machine's own device or
// config never takes part). Logic runs on the null back end; where output is measured, the wave
// back end writes what it mixes, in real time, to a file that is read back with the engine's
// own chunk walker once the driver is shut down.
#pragma once

#include "audio/wavFile.h"
#include "core/fileStream.h"
#include "platform/types.h"
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

/// The config of tests/audio/data by name ("alsoft-null.conf"), found from the test program's
/// own data folder (tests/<folder>/data, an absolute path).
inline std::string audioTestConfig(const char* name)
{
   const std::string folderData = VELMAR_TEST_DATA;
   const std::string folder = folderData.substr(0, folderData.rfind('/'));
   return folder.substr(0, folder.rfind('/')) + "/audio/data/" + name;
}

inline void useAudioConfig(const char* name)
{
   unsetenv("ALSOFT_DRIVERS");
   setenv("ALSOFT_CONF", audioTestConfig(name).c_str(), 1);
}

/// Writes a wave back-end config (22050 Hz 16-bit, mono or stereo, no dither) that records to
/// recording, and points OpenAL at it. A period size (in samples) other than 0 sets how often
/// the device mixes, and so how finely the start of a sound falls in the recording.
inline void useWaveConfig(const std::string& config, const std::string& recording, bool stereo, U32 periodSize = 0)
{
   std::ofstream(config) << "[general]\ndrivers = wave\nfrequency = 22050\nchannels = " << (stereo ? "stereo" : "mono")
                         << "\nsample-type = int16\ndither = false\n"
                         << (periodSize ? "period_size = " + std::to_string(periodSize) + "\n" : std::string())
                         << "[wave]\nfile = " << recording << "\n";
   unsetenv("ALSOFT_DRIVERS");
   setenv("ALSOFT_CONF", config.c_str(), 1);
}

/// The 16-bit samples of a recording (interleaved when stereo); empty when it cannot be read.
inline std::vector<S16> readRecording(const std::string& path, U32* channels = nullptr)
{
   std::vector<S16> samples;
   FileStream file;
   if (!file.open(path.c_str(), FileStream::Read))
      return samples;
   WavLayout layout;
   Vector<U8> bytes;
   if (!readWavLayout(file, layout, &bytes) || layout.bitsPerSample != 16)
      return samples;
   samples.resize(bytes.size() / 2);
   for (size_t i = 0; i < samples.size(); i++)
      samples[i] = S16(U16(bytes[U32(2 * i)]) | U16(bytes[U32(2 * i + 1)]) << 8);
   if (channels)
      *channels = layout.channels;
   return samples;
}
