#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "engine/Log.h"

namespace eng {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 2;
}  // namespace

struct SdlAudioBackend::Impl {
    struct Voice {
        std::shared_ptr<const std::vector<int16_t>> pcm;
        size_t pos = 0;
        bool loop = false, paused = false;
        float volume = 1;
    };
    SDL_AudioDeviceID device = 0;
    std::map<std::string, std::shared_ptr<const std::vector<int16_t>>> decoded;
    std::set<std::string> undecodable;
    Voice music;
    bool hasMusic = false;
    std::map<int, Voice> effects;
    float musicVolume = 1, effectsVolume = 1;

    // Interleaved 16-bit stereo at the device rate; null when the file is no WAV.
    std::shared_ptr<const std::vector<int16_t>> load(const std::string& path) {
        if (auto it = decoded.find(path); it != decoded.end()) return it->second;
        if (undecodable.count(path)) return nullptr;
        SDL_AudioSpec spec;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV(path.c_str(), &spec, &buf, &len)) {
            ENG_LOGW("audio %s: cannot decode (%s); it plays nothing", path.c_str(), SDL_GetError());
            undecodable.insert(path);
            return nullptr;
        }
        SDL_AudioStream* st =
            SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kChannels, kRate);
        auto pcm = std::make_shared<std::vector<int16_t>>();
        if (st && SDL_AudioStreamPut(st, buf, int(len)) == 0 && SDL_AudioStreamFlush(st) == 0) {
            pcm->resize(size_t(SDL_AudioStreamAvailable(st)) / sizeof(int16_t));
            SDL_AudioStreamGet(st, pcm->data(), int(pcm->size() * sizeof(int16_t)));
        }
        if (st) SDL_FreeAudioStream(st);
        SDL_FreeWAV(buf);
        decoded[path] = pcm;
        return pcm;
    }

    static void mixVoice(Voice& v, float gain, int32_t* acc, size_t samples, bool& finished) {
        finished = false;
        if (!v.pcm || v.paused || v.pcm->empty()) return;
        const auto& pcm = *v.pcm;
        for (size_t i = 0; i < samples; ++i) {
            if (v.pos >= pcm.size()) {
                if (!v.loop) {
                    finished = true;
                    return;
                }
                v.pos = 0;
            }
            acc[i] += int32_t(float(pcm[v.pos++]) * gain);
        }
    }

    void mix(int16_t* out, size_t samples) {
        std::vector<int32_t> acc(samples, 0);
        bool done = false;
        if (hasMusic) {
            mixVoice(music, musicVolume * music.volume, acc.data(), samples, done);
            if (done) hasMusic = false;
        }
        for (auto it = effects.begin(); it != effects.end();) {
            mixVoice(it->second, effectsVolume * it->second.volume, acc.data(), samples, done);
            it = done ? effects.erase(it) : std::next(it);
        }
        for (size_t i = 0; i < samples; ++i) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
    }

    static void callback(void* self, Uint8* stream, int len) {
        static_cast<Impl*>(self)->mix(reinterpret_cast<int16_t*>(stream), size_t(len) / sizeof(int16_t));
    }
};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_LOGW("audio: no audio system (%s)", SDL_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = &Impl::callback;
    want.userdata = impl.get();
    impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (impl->device == 0) {
        ENG_LOGW("audio: no output device (%s)", SDL_GetError());
        return nullptr;
    }
    SDL_PauseAudioDevice(impl->device, 0);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(impl)));
}

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlAudioBackend::~SdlAudioBackend() {
    if (impl_ && impl_->device) SDL_CloseAudioDevice(impl_->device);
}

namespace {
struct Lock {
    explicit Lock(SDL_AudioDeviceID d) : d_(d) { SDL_LockAudioDevice(d_); }
    ~Lock() { SDL_UnlockAudioDevice(d_); }
    SDL_AudioDeviceID d_;
};
}  // namespace

void SdlAudioBackend::playMusic(const std::string& path, bool loop, float volume) {
    auto pcm = impl_->load(path);  // decode outside the lock
    Lock l(impl_->device);
    impl_->hasMusic = pcm != nullptr;
    impl_->music = Impl::Voice{pcm, 0, loop, false, 1};
    impl_->musicVolume = volume;
}

void SdlAudioBackend::stopMusic() {
    Lock l(impl_->device);
    impl_->hasMusic = false;
}

void SdlAudioBackend::pauseMusic() {
    Lock l(impl_->device);
    impl_->music.paused = true;
}

void SdlAudioBackend::resumeMusic() {
    Lock l(impl_->device);
    impl_->music.paused = false;
}

void SdlAudioBackend::setMusicVolume(float v) {
    Lock l(impl_->device);
    impl_->musicVolume = v;
}

void SdlAudioBackend::playEffect(int id, const std::string& path, bool loop, float volume) {
    auto pcm = impl_->load(path);
    if (!pcm) return;
    Lock l(impl_->device);
    impl_->effects[id] = Impl::Voice{pcm, 0, loop, false, 1};
    impl_->effectsVolume = volume;
}

void SdlAudioBackend::stopEffect(int id) {
    Lock l(impl_->device);
    impl_->effects.erase(id);
}

void SdlAudioBackend::pauseEffect(int id) {
    Lock l(impl_->device);
    if (auto it = impl_->effects.find(id); it != impl_->effects.end()) it->second.paused = true;
}

void SdlAudioBackend::resumeEffect(int id) {
    Lock l(impl_->device);
    if (auto it = impl_->effects.find(id); it != impl_->effects.end()) it->second.paused = false;
}

void SdlAudioBackend::setEffectsVolume(float v) {
    Lock l(impl_->device);
    impl_->effectsVolume = v;
}

bool audioPlaybackRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::string(argv[i]) == "--sound") return true;
    const char* env = getenv("MJ_SOUND");
    return env && std::string(env) == "1";
}

bool enableAudioPlayback(bool wanted) {
    if (!wanted) return false;
    auto backend = SdlAudioBackend::open();
    if (!backend) return false;
    AudioEngine::getInstance()->setBackend(std::move(backend));
    ENG_LOGI("audio: playing through the sound device");
    return true;
}

}  // namespace eng
