#pragma once
// What the window backends (SDL, the browser's canvas) share about their GL
// context: the one way they put a renderer on the engine once it is current,
// and the one way they write what the back buffer holds to a picture.
#include <string>

namespace engine {
class Engine;

// Creates the renderer, starts it and makes it the engine's; a renderer that
// cannot start is logged and still set (it draws nothing). False if it failed.
bool StartRenderer(Engine& engine);

// Writes the back buffer (width x height pixels) to a PNG, opaque; false if it
// cannot be read or written.
bool WriteBackBufferPng(const std::string& path, int width, int height);
}  // namespace engine
