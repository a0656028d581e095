/*
 * Links a current GL context to the engine and to disk. StartRenderer hands over the renderer even
 * after a failed start, and WriteBackBufferPng reads framebuffer 0 into memory and encodes it.
 * Both need the GL context to be current.
 */
#include "engine/render/RendererStart.h"

#include <GLES3/gl3.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC  // private to this file: nobody else links against it
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"

namespace engine {

bool StartRenderer(Engine& engine) {
  auto renderer = std::make_unique<Renderer>();
  std::string error;
  bool ok = renderer->Initialize(error);
  if (!ok) Log::Error("Render", "the renderer could not start: " + error);
  // The move leaves `renderer` null, so the outcome was kept in `ok` beforehand.
  engine.SetSubsystem(std::move(renderer));
  return ok;
}

bool WriteBackBufferPng(const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  std::vector<unsigned char> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Rows must come without padding to fit `px`: under an alignment of 8, a width of 3 would take
  // 16 bytes a row instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // The picture is opaque whatever the blending left in alpha.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  stbi_flip_vertically_on_write(1);  // GL's rows run bottom to top
  return stbi_write_png(path.c_str(), width, height, 4, px.data(), width * 4) != 0;
}

}  // namespace engine
