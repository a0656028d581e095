#pragma once
// A linked GLSL ES 3.00 program with its uniform locations looked up once.
#include <GLES3/gl3.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Math.h"

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();

  // Compiles and links; false with the compiler's log in `error`.
  bool Build(const char* label, const char* vertexSource, const char* fragmentSource, std::string& error);
  // Deletes the program (nothing to draw with until the next Build).
  void Release();
  void Use() const { glUseProgram(_id); }
  GLuint id() const { return _id; }

  GLint Location(const char* name);
  void Set(const char* name, int v) { glUniform1i(Location(name), v); }
  void Set(const char* name, float v) { glUniform1f(Location(name), v); }
  void Set(const char* name, Vec2 v) { glUniform2f(Location(name), v.x, v.y); }
  void Set(const char* name, Vec3 v) { glUniform3f(Location(name), v.x, v.y, v.z); }
  void Set(const char* name, Vec4 v) { glUniform4f(Location(name), v.x, v.y, v.z, v.w); }
  void Set(const char* name, Color c) { glUniform4f(Location(name), c.r, c.g, c.b, c.a); }
  void Set(const char* name, const Mat4& m) { glUniformMatrix4fv(Location(name), 1, GL_FALSE, m.m); }

 private:
  GLuint _id = 0;
  // Looked up by the caller's text as it is (no string made per call).
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> _locations;
};

}  // namespace engine
