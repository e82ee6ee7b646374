#include "app/openal_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Opens the default device with the sound libraries' own complaints silenced: on a machine
// without sound they print a page of errors, where the game has one calm line to say.
ALCdevice* OpenDeviceQuietly() {
  std::fflush(stderr);
  int saved = ::dup(STDERR_FILENO);
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  ALCdevice* device = alcOpenDevice(nullptr);
  std::fflush(stderr);
  if (saved >= 0) {
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
  if (null >= 0) ::close(null);
  return device;
}

}  // namespace

std::unique_ptr<OpenAlAudio> OpenAlAudio::Open() {
  ALCdevice* device = OpenDeviceQuietly();
  if (!device) {
    std::fprintf(stderr, "veinstrike: no sound device found; playing without sound\n");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio());
  audio->device_ = device;
  audio->context_ = context;
  alGenBuffers(sound_bank::kClipCount, audio->buffers_.data());
  for (int clip = 0; clip < sound_bank::kClipCount; clip++) {
    sound_bank::Pcm pcm = sound_bank::Synthesize(clip);
    alBufferData(audio->buffers_[size_t(clip)], AL_FORMAT_MONO16, pcm.samples.data(),
                 ALsizei(pcm.samples.size() * sizeof(int16_t)), pcm.sample_rate);
  }
  for (Voice& v : audio->voices_) alGenSources(1, &v.source);
  if (alGetError() != AL_NO_ERROR) return nullptr;  // the destructor releases what was made
  return audio;
}

OpenAlAudio::~OpenAlAudio() {
  for (Voice& v : voices_) {
    if (v.source) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
    }
  }
  alDeleteBuffers(sound_bank::kClipCount, buffers_.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

OpenAlAudio::Voice* OpenAlAudio::VoiceOf(const AudioSource& owner) {
  for (Voice& v : voices_) {
    if (v.owner == &owner) return &v;
  }
  return nullptr;
}

OpenAlAudio::Voice& OpenAlAudio::FreeVoice() {
  for (Voice& v : voices_) {
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) return v;
  }
  // All busy: cut the oldest-started one-shot rather than drop the new sound. Music loops are
  // never taken, there are only ever one or two of them.
  for (int tries = 0; tries < kVoices; tries++) {
    Voice& v = voices_[size_t(next_steal_)];
    next_steal_ = (next_steal_ + 1) % kVoices;
    ALint looping = AL_FALSE;
    alGetSourcei(v.source, AL_LOOPING, &looping);
    if (!looping) return v;
  }
  return voices_[0];
}

void OpenAlAudio::OnPlay(AudioSource& source) {
  if (source.clip < 0 || source.clip >= sound_bank::kClipCount) return;
  Voice* v = VoiceOf(source);
  if (!v) v = &FreeVoice();
  v->owner = &source;
  alSourceStop(v->source);
  alSourcei(v->source, AL_BUFFER, ALint(buffers_[size_t(source.clip)]));
  alSourcei(v->source, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
  alSourcef(v->source, AL_GAIN, source.volume);
  alSourcePlay(v->source);
}

void OpenAlAudio::OnStop(AudioSource& source) {
  if (Voice* v = VoiceOf(source)) {
    alSourceStop(v->source);
    v->owner = nullptr;
  }
}

void OpenAlAudio::OnVolume(AudioSource& source) {
  if (Voice* v = VoiceOf(source)) alSourcef(v->source, AL_GAIN, source.volume);
}
