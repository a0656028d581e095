#pragma once
// The one way a window backend (SDL, the browser's canvas) puts a renderer on
// the engine once its GL context is current.
namespace engine {
class Engine;

// Creates the renderer, starts it and makes it the engine's; a renderer that
// cannot start is logged and still set (it draws nothing). False if it failed.
bool StartRenderer(Engine& engine);
}  // namespace engine
