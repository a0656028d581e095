#include "engine/render/RendererStart.h"

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"

namespace engine {

bool StartRenderer(Engine& engine) {
  auto renderer = std::make_unique<Renderer>();
  std::string error;
  bool ok = renderer->Initialize(error);
  if (!ok) Log::Error("Render", "the renderer could not start: " + error);
  engine.SetSubsystem(std::move(renderer));
  return ok;
}

}  // namespace engine
