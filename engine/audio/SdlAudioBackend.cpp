/*
 * Plays music and sound effects through SDL_mixer, falling back to SDL's dummy driver when no
 * device opens. open() starts SDL audio and the mixer and hands both to an Impl, whose destructor
 * shuts them down again. Effects are decoded whole into a size-bounded cache and put on numbered
 * mixer channels; music is kept as open streams, one playing at a time. Two tables tie effect ids
 * to channels, and the per-effect calls go through them, so a late call for a finished effect does
 * not touch the sound that took its channel.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "engine/Log.h"

namespace eng {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Counted in sample frames: at 44100 Hz each mixed block is about 23 ms of sound.
constexpr int kChunkSamples = 1024;
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 64;
// Decoded effects kept for reuse; the least recently played go first past this.
constexpr size_t kChunkCacheBytes = 24u << 20;

// Set by open() and cleared in ~Impl, so another mixer can be opened once the first is gone.
bool g_mixerOpen = false;

// Clamps first, then rounds to SDL_mixer's 0..128 scale: 0.3 gives 38.4 and so 38, and 1.5 gives
// 128.
int toMixVolume(float v) {
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The 0 for allowed changes makes SDL convert to the device's own format, so the mixer stays at
// 16-bit stereo; decode() relies on that sample size.
bool openMixer() {
    return Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, kChunkSamples, nullptr, 0) == 0;
}
}  // namespace

// Samples are interleaved, so 88200 of them in 2 channels at 44100 Hz last 1 second. An empty or
// unset sound gives 0 rather than dividing by zero.
double DecodedSound::seconds() const {
    return rate > 0 && channels > 0 ? double(samples.size()) / channels / rate : 0;
}

// Widened to int before abs, because -32768 has no positive counterpart in 16 bits; it gives
// exactly 1.0.
double DecodedSound::peak() const {
    int m = 0;
    for (int16_t s : samples) m = std::max(m, std::abs(int(s)));
    return m / 32768.0;
}

// Squares are summed as double to avoid integer overflow. The samples 16384 and -16384 give a root
// of 16384, which is 0.5 of full scale.
double DecodedSound::rms() const {
    if (samples.empty()) return 0;
    double sum = 0;
    for (int16_t s : samples) sum += double(s) * s;
    return std::sqrt(sum / double(samples.size())) / 32768.0;
}

struct SdlAudioBackend::Impl {
    struct Cached {
        Mix_Chunk* chunk = nullptr;
        // Value of `uses` at the last request; the smallest is evicted first.
        uint64_t lastUse = 0;
    };
    std::string driver;
    std::map<std::string, Cached> chunks;
    // Sum of alen over `chunks`. Stereo 16-bit sound at 44100 Hz takes 176400 bytes a second, so
    // the limit holds about 142 seconds.
    size_t chunkBytes = 0;
    // Paths that failed once, so later requests are counted without reading the file again.
    std::set<std::string> undecodable;
    std::map<std::string, Mix_Music*> musics;
    std::vector<int> owner;        // channel -> effect id playing on it (0: none)
    std::map<int, int> channelOf;  // effect id -> channel
    uint64_t uses = 0;
    Stats stats;

    // Sounds are halted before their data is freed, and the data is freed before the mixer closes.
    // The audio subsystem goes last, since the mixer runs on it.
    ~Impl() {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& c : chunks) Mix_FreeChunk(c.second.chunk);
        for (auto& m : musics) Mix_FreeMusic(m.second);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_mixerOpen = false;
    }

    // The channel effect `id` plays on, or -1 when its channel went to another effect.
    int channel(int id) const {
        // Both tables must agree. If effect 7 ended on channel 3 and effect 9 now owns it,
        // owner[3] is 9 and a lookup of 7 gives -1.
        auto it = channelOf.find(id);
        if (it == channelOf.end()) return -1;
        const int ch = it->second;
        return ch < int(owner.size()) && owner[size_t(ch)] == id ? ch : -1;
    }

    // Takes the lowest idle channel, otherwise doubles the pool (16, 32, 64) and scans again; -1
    // once all 64 are busy. Mix_Playing also reports paused channels, so a paused effect keeps its
    // place.
    int freeChannel() {
        for (;;) {
            for (int ch = 0; ch < int(owner.size()); ++ch)
                if (!Mix_Playing(ch)) return ch;
            if (int(owner.size()) >= kMaxChannels) return -1;
            const int n = std::min(kMaxChannels, std::max(kFirstChannels, int(owner.size()) * 2));
            owner.resize(size_t(Mix_AllocateChannels(n)), 0);
        }
    }

    bool chunkInUse(const Mix_Chunk* c) const {
        for (int ch = 0; ch < int(owner.size()); ++ch)
            if (Mix_Playing(ch) && Mix_GetChunk(ch) == c) return true;
        return false;
    }

    // Drops the least recently requested chunks until the total fits. Chunks on a busy channel are
    // passed over, because freeing one would cut its sound off; if only those remain, the cache
    // stays above its limit.
    void evict() {
        while (chunkBytes > kChunkCacheBytes) {
            auto victim = chunks.end();
            for (auto it = chunks.begin(); it != chunks.end(); ++it)
                if (!chunkInUse(it->second.chunk) &&
                    (victim == chunks.end() || it->second.lastUse < victim->second.lastUse))
                    victim = it;
            if (victim == chunks.end()) return;
            // The size is read from the chunk, so it must be subtracted before the chunk is freed.
            chunkBytes -= victim->second.chunk->alen;
            Mix_FreeChunk(victim->second.chunk);
            chunks.erase(victim);
        }
    }

    Mix_Chunk* chunk(const std::string& path) {
        if (auto it = chunks.find(path); it != chunks.end()) {
            it->second.lastUse = ++uses;
            return it->second.chunk;
        }
        if (undecodable.count(path)) {
            ++stats.undecodable;
            return nullptr;
        }
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c) {
            ENG_LOGW("audio %s: cannot decode (%s); it plays nothing", path.c_str(), Mix_GetError());
            undecodable.insert(path);
            ++stats.undecodable;
            return nullptr;
        }
        chunks[path] = Cached{c, ++uses};
        chunkBytes += c->alen;
        evict();
        return c;
    }

    // Opened music stays here until the backend is destroyed; it is neither evicted nor counted in
    // chunkBytes.
    Mix_Music* music(const std::string& path) {
        if (auto it = musics.find(path); it != musics.end()) return it->second;
        if (undecodable.count(path)) {
            ++stats.undecodable;
            return nullptr;
        }
        Mix_Music* m = Mix_LoadMUS(path.c_str());
        if (!m) {
            ENG_LOGW("audio %s: cannot decode (%s); it plays nothing", path.c_str(), Mix_GetError());
            undecodable.insert(path);
            ++stats.undecodable;
            return nullptr;
        }
        musics[path] = m;
        return m;
    }
};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() {
    if (g_mixerOpen) {
        ENG_LOGW("audio: a mixer is open already");
        return nullptr;
    }
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (ok && !openMixer()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ok = false;
    }
    if (!ok) {
        // No device here: SDL's dummy driver consumes the mix at the device's pace.
        ENG_LOGI("audio: no sound device (%s); mixing on SDL's dummy driver", SDL_GetError());
        // Our own hold was given back above, so audio still running belongs to someone else.
        // Another init would only add a reference and leave the driver unchanged.
        if (SDL_WasInit(SDL_INIT_AUDIO)) {
            ENG_LOGW("audio: SDL's audio is held elsewhere on another driver; sounds are not played");
            return nullptr;
        }
        // Override priority beats an SDL_AUDIODRIVER environment setting. The hint is reset right
        // after the init, so it does not steer later ones.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (ok && !openMixer()) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            ok = false;
        }
        if (!ok) {
            ENG_LOGW("audio: SDL's audio cannot start (%s); sounds are not played", SDL_GetError());
            return nullptr;
        }
    }
    g_mixerOpen = true;
    auto impl = std::make_unique<Impl>();
    const char* driver = SDL_GetCurrentAudioDriver();
    impl->driver = driver ? driver : "";
    // A missing mp3 decoder is only logged, as WAV files still play.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        ENG_LOGW("audio: no mp3 decoder (%s); mp3 files play nothing", Mix_GetError());
    // Sized from what the mixer really allocated, since `owner` must have one entry per mixer
    // channel.
    impl->owner.assign(size_t(Mix_AllocateChannels(kFirstChannels)), 0);
    ENG_LOGI("audio: SDL_mixer on the %s driver", impl->driver.c_str());
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(impl)));
}

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because destroying impl_ needs the complete Impl type.
SdlAudioBackend::~SdlAudioBackend() = default;

const std::string& SdlAudioBackend::driver() const {
    return impl_->driver;
}

SdlAudioBackend::Stats SdlAudioBackend::stats() const {
    return impl_->stats;
}

// Loads its own copy, leaving the cache and the counters alone.
std::optional<DecodedSound> SdlAudioBackend::decode(const std::string& path) const {
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) return std::nullopt;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Mix_LoadWAV converts to the mixer's format, so the mixer's spec also describes these
    // samples.
    Mix_QuerySpec(&rate, &format, &channels);
    DecodedSound d;
    d.rate = rate;
    d.channels = channels;
    d.samples.resize(c->alen / sizeof(int16_t));
    SDL_memcpy(d.samples.data(), c->abuf, d.samples.size() * sizeof(int16_t));
    Mix_FreeChunk(c);
    return d;
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop, float volume) {
    Mix_Music* m = impl_->music(path);
    // The old music stops even when the new file cannot be decoded.
    Mix_HaltMusic();
    if (!m) return;
    Mix_VolumeMusic(toMixVolume(volume));
    // For music the count is the number of plays, so 1 plays once; for channels in playEffect it
    // is the number of extra repeats, so 0 does. In both, -1 repeats without end.
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
        ENG_LOGW("audio %s: cannot play (%s)", path.c_str(), Mix_GetError());
        return;
    }
    ++impl_->stats.musicStarted;
}

void SdlAudioBackend::stopMusic() {
    Mix_HaltMusic();
}
void SdlAudioBackend::pauseMusic() {
    Mix_PauseMusic();
}
void SdlAudioBackend::resumeMusic() {
    Mix_ResumeMusic();
}
void SdlAudioBackend::setMusicVolume(float v) {
    Mix_VolumeMusic(toMixVolume(v));
}
void SdlAudioBackend::preloadMusic(const std::string& path) {
    impl_->music(path);
}

bool SdlAudioBackend::isMusicPlaying() const {
    // Mix_PlayingMusic stays true while paused, hence the second test.
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}
int SdlAudioBackend::musicVolumeNow() const {
    // A volume of -1 only queries the level.
    return Mix_VolumeMusic(-1);
}

void SdlAudioBackend::playEffect(int id, const std::string& path, bool loop, float volume) {
    Mix_Chunk* c = impl_->chunk(path);
    if (!c) return;
    const int ch = impl_->freeChannel();
    if (ch < 0) {
        ++impl_->stats.dropped;
        ENG_LOGW("audio %s: every channel is busy; not played", path.c_str());
        return;
    }
    // The level is set before the sound starts, so it never plays a moment too loud.
    Mix_Volume(ch, toMixVolume(volume));
    if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0) {
        ENG_LOGW("audio %s: cannot play (%s)", path.c_str(), Mix_GetError());
        return;
    }
    // A finished effect leaves its id on the channel until here, where the stale mapping is
    // dropped.
    if (const int previous = impl_->owner[size_t(ch)]) impl_->channelOf.erase(previous);
    impl_->owner[size_t(ch)] = id;
    impl_->channelOf[id] = ch;
    ++impl_->stats.effectsStarted;
}

void SdlAudioBackend::stopEffect(int id) {
    const int ch = impl_->channel(id);
    impl_->channelOf.erase(id);
    // This return matters: Mix_HaltChannel(-1) would stop every channel.
    if (ch < 0) return;
    impl_->owner[size_t(ch)] = 0;
    Mix_HaltChannel(ch);
}

void SdlAudioBackend::pauseEffect(int id) {
    // The same guard as in stopEffect: -1 would pause all channels, and likewise for resume and
    // volume below.
    if (const int ch = impl_->channel(id); ch >= 0) Mix_Pause(ch);
}

void SdlAudioBackend::resumeEffect(int id) {
    if (const int ch = impl_->channel(id); ch >= 0) Mix_Resume(ch);
}

void SdlAudioBackend::setEffectVolume(int id, float v) {
    if (const int ch = impl_->channel(id); ch >= 0) Mix_Volume(ch, toMixVolume(v));
}

// A paused effect still counts as playing.
bool SdlAudioBackend::isEffectPlaying(int id) const {
    const int ch = impl_->channel(id);
    return ch >= 0 && Mix_Playing(ch);
}

int SdlAudioBackend::effectVolumeNow(int id) const {
    const int ch = impl_->channel(id);
    return ch >= 0 && Mix_Playing(ch) ? Mix_Volume(ch, -1) : -1;
}

void SdlAudioBackend::preloadEffect(const std::string& path) {
    impl_->chunk(path);
}

// Does nothing while the sound is on a channel; the chunk then stays cached for a later unload or
// eviction.
void SdlAudioBackend::unloadEffect(const std::string& path) {
    auto it = impl_->chunks.find(path);
    if (it == impl_->chunks.end() || impl_->chunkInUse(it->second.chunk)) return;
    impl_->chunkBytes -= it->second.chunk->alen;
    Mix_FreeChunk(it->second.chunk);
    impl_->chunks.erase(it);
}

bool audioPlaybackRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::string(argv[i]) == "--sound") return true;
    const char* env = getenv("MJ_SOUND");
    return env && std::string(env) == "1";
}

SdlAudioBackend* enableAudioPlayback(bool wanted) {
    if (!wanted) return nullptr;
    auto backend = SdlAudioBackend::open();
    if (!backend) return nullptr;
    // Taken before the move, which leaves `backend` empty.
    SdlAudioBackend* raw = backend.get();
    AudioEngine::getInstance()->setBackend(std::move(backend));
    return raw;
}

}  // namespace eng
