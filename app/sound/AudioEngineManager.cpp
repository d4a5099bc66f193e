/*
 * Creates the music record on first use; destroyInstance releases its reference, and the next
 * record starts at -1.
 */
#include "app/sound/AudioEngineManager.h"

namespace {
AudioEngineManager* g_manager = nullptr;
}

AudioEngineManager* AudioEngineManager::getInstance() {
    if (!g_manager) g_manager = new AudioEngineManager;
    return g_manager;
}

void AudioEngineManager::destroyInstance() {
    if (g_manager) g_manager->release();
    g_manager = nullptr;
}
