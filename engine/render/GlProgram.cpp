/*
 * Compiles and links a vertex and fragment shader pair, then serves uniform locations from a cache
 * keyed by name. Build swaps the new program in only after a successful link, so a failure leaves
 * the previous one usable. The Set overloads write to whichever program is current, so Use must
 * come before them.
 */
#include "engine/render/GlProgram.h"

#include <vector>

namespace engine {
namespace {
GLuint Compile(GLenum type, const char* src, std::string& log) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    // At least one zeroed byte, so an empty log still reads as a terminated string.
    std::vector<char> buf(static_cast<size_t>(n > 1 ? n : 1));
    glGetShaderInfoLog(s, n, nullptr, buf.data());
    log = buf.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GlProgram::~GlProgram() {
  if (_id) glDeleteProgram(_id);
}

bool GlProgram::Build(const char* label, const char* vs, const char* fs, std::string& error) {
  std::string log;
  GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
  if (!v) {
    error = std::string(label) + " vertex shader: " + log;
    return false;
  }
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
  if (!f) {
    // The vertex shader compiled already and has no program to hold it, so it is freed before
    // leaving.
    glDeleteShader(v);
    error = std::string(label) + " fragment shader: " + log;
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  // Fixed attribute slots shared by every mesh layout.
  glBindAttribLocation(p, 0, "aPos");
  glBindAttribLocation(p, 1, "aNormal");
  glBindAttribLocation(p, 2, "aUv");
  glBindAttribLocation(p, 3, "aColor");
  // Attribute slots take effect only at link time, so they have to be bound before this call.
  glLinkProgram(p);
  // Detached, the shader objects go at once: the driver keeps their compiled
  // form only while something holds them.
  glDetachShader(p, v);
  glDetachShader(p, f);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
    std::vector<char> buf(static_cast<size_t>(n > 1 ? n : 1));
    glGetProgramInfoLog(p, n, nullptr, buf.data());
    error = std::string(label) + " link: " + buf.data();
    glDeleteProgram(p);
    return false;
  }
  if (_id) glDeleteProgram(_id);
  _id = p;
  // Locations belong to one linked program, and the old numbers could address other uniforms in
  // the new one.
  _locations.clear();
  return true;
}

void GlProgram::Release() {
  if (_id) glDeleteProgram(_id);
  _id = 0;
  _locations.clear();
}

GLint GlProgram::Location(const char* name) {
  auto it = _locations.find(std::string_view(name));
  if (it != _locations.end()) return it->second;
  GLint l = glGetUniformLocation(_id, name);
  // A missing uniform is cached as -1 too, which glUniform calls silently ignore.
  _locations.emplace(name, l);
  return l;
}

}  // namespace engine
