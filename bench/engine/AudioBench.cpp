// The sound set through SDL_mixer on SDL's dummy driver: decoding every shipped file (what a
// full cache of decoded sounds would hold), starting a cached effect, and a frame of ducking
// with many effects sounding.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "engine/audio/SdlAudioBackend.h"

using namespace eng;

namespace {

// MJ_SOURCE_DIR names the source tree; without it the paths are relative to the working directory,
// which then has to contain res.
std::string root() {
    const char* src = getenv("MJ_SOURCE_DIR");
    return src ? src : ".";
}

std::vector<std::string> shippedSounds() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root() + "/res"))
        if (e.is_regular_file() && e.path().extension() == ".mp3") out.push_back(e.path().string());
    return out;
}

// Sets up playback once, on the first call, and returns the same backend afterwards. The driver
// variable has to be set before playback is enabled, since SDL reads it when audio starts; the 1
// overrides a value already in the environment.
SdlAudioBackend* mixer() {
    static SdlAudioBackend* m = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return enableAudioPlayback(true);
    }();
    return m;
}

void BM_DecodeTheSoundSet(benchmark::State& state) {
    // The directory walk stays outside the timed loop, so the time covers decoding alone.
    const auto files = shippedSounds();
    double seconds = 0, bytes = 0;
    for (auto _ : state) {
        // Cleared on each pass, so the counters describe the sound set once and do not grow with
        // the number of iterations.
        seconds = bytes = 0;
        for (const auto& f : files) {
            auto pcm = mixer()->decode(f);
            if (!pcm)
                state.SkipWithError(("cannot decode " + f).c_str());
            else
                seconds += pcm->seconds(), bytes += double(pcm->samples.size() * sizeof(int16_t));
        }
    }
    state.counters["files"] = double(files.size());
    state.counters["sound_s"] = seconds;
    state.counters["decoded_MB"] = bytes / 1048576.0;
}
BENCHMARK(BM_DecodeTheSoundSet)->Unit(benchmark::kMillisecond);

void BM_StartACachedEffect(benchmark::State& state) {
    const std::string tile = root() + "/res/BQT/SoundEffect_Common/OUT_CARD0.mp3";
    // Loads the sound ahead of the loop, so the first iteration does not pay for decoding.
    mixer()->preloadEffect(tile);
    int id = 1;
    for (auto _ : state) {
        mixer()->playEffect(id, tile, false, 1.0f);
        // Each start is stopped again under its own id, so sounding effects do not pile up and the
        // next start uses a fresh id.
        mixer()->stopEffect(id++);
    }
}
BENCHMARK(BM_StartACachedEffect);

void BM_DuckingFrameWithManyEffects(benchmark::State& state) {
    AudioEngine* audio = AudioEngine::getInstance();
    // Called for its effect, not its result: playback has to be enabled before the effects below
    // are started.
    mixer();
    const std::string line = root() + "/res/BQT/SoundEffect_PUTONG/man/PT_M_quyu_1.mp3";
    std::vector<int> ids;
    // Looped, so the effects do not run out during the measurement; the count is 8 or 32, from the
    // registration below.
    for (int i = 0; i < state.range(0); ++i) ids.push_back(audio->playEffect(line, true));
    bool down = true;
    for (auto _ : state) {
        // One frame of a duck moving: every sounding effect gets its new level.
        const int hold = audio->beginDucking(down ? 0.1f : 1.0f, 0.25f);
        audio->update(1.0f / 60);
        // Releases the hold taken in this iteration, so holds do not accumulate.
        audio->endDucking(hold, 0);
        // Alternates the target between 0.1 and 1.0, so the level keeps having somewhere to move.
        down = !down;
    }
    // The engine instance outlives this function, and looped effects left sounding would add to
    // the load of the next run.
    for (int id : ids) audio->stopEffect(id);
}
BENCHMARK(BM_DuckingFrameWithManyEffects)->Arg(8)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
