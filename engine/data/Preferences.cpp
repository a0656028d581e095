#include "engine/data/Preferences.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

#if defined(_WIN32)
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {
constexpr const char* TAG = "Preferences";
// Temporary files are named "<file>.tmp-XXXXXX" beside the real one.
constexpr const char* TMP_INFIX = ".tmp-";

#if !defined(_WIN32)
bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}
#endif

// Where the file cannot be read: a free name "<file>.corrupt-<UTC>" (with a
// counter if that is taken, so two bad files in one second don't collide).
std::string CorruptName(const std::string& path) {
  std::string base = path + ".corrupt-" + UtcTimestamp();
  std::string name = base;
  std::error_code ec;
  for (int i = 2; fs::exists(name, ec); ++i) name = base + "-" + std::to_string(i);
  return name;
}

// Leftovers of writes that were cut off (the process was killed between making
// the temporary file and renaming it). Only this store's own pattern is removed.
void RemoveStaleTemporaries(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::string prefix = p.filename().string() + TMP_INFIX;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      std::error_code rmEc;
      fs::remove(it->path(), rmEc);
    }
  }
}
}  // namespace

std::string UtcTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#if defined(_WIN32)
  gmtime_s(&tm, &now);
#else
  gmtime_r(&now, &tm);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

bool WriteFileAtomically(const std::string& path, const std::string& contents, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
#if defined(_WIN32)
  std::string tmp = path + TMP_INFIX + "000000";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return fail("cannot create " + tmp);
    f.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    f.flush();
    if (!f) return fail("cannot write " + tmp);
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return fail("cannot rename " + tmp + " to " + path);
  }
  return true;
#else
  std::string tmpl = path + TMP_INFIX + "XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return fail("cannot create a temporary file beside " + path + ": " + std::strerror(errno));
  std::string tmp(name.data());
  auto abandon = [&](const std::string& why) {
    int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(why + " " + tmp + ": " + std::strerror(saved));
  };
  if (!WriteAll(fd, contents)) return abandon("cannot write");
  // The data must be on disk before the rename makes it the file, or a power
  // cut could leave the new name pointing at an empty file.
  if (::fsync(fd) != 0) return abandon("cannot flush");
  if (::close(fd) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    return fail("cannot close " + tmp + ": " + std::strerror(saved));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    return fail("cannot rename " + tmp + " to " + path + ": " + std::strerror(saved));
  }
  // Make the rename itself durable. Not every file system allows this; the
  // file is already complete either way, so a failure here is not an error.
  fs::path dir = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
#endif
}

Preferences::~Preferences() {
  if (_dirty) Save();
}

void Preferences::SetFilePath(const std::string& path) {
  if (_dirty) Save();
  _path = path;
  _values.clear();
  _dirty = false;
  _writeFailed = false;
  _readOnly = false;
  if (!_path.empty()) Load();
}

void Preferences::Load() {
  RemoveStaleTemporaries(_path);
  std::error_code ec;
  if (!fs::exists(_path, ec)) return;  // first run

  std::ifstream f(_path, std::ios::binary);
  if (!f) {
    // Present but unreadable (permissions): not corrupt, so don't move it, and
    // don't overwrite it either.
    _readOnly = true;
    Log::Error(TAG, "cannot open " + _path + "; settings will not be kept this run");
    return;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  std::string text = ss.str();

  std::string problem;
  std::map<std::string, Value> values;
  try {
    nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) {
      problem = "the top level is not an object";
    } else {
      for (auto it = j.begin(); it != j.end() && problem.empty(); ++it) {
        if (it->is_string())
          values[it.key()] = it->get<std::string>();
        else if (it->is_number() && std::isfinite(it->get<float>()))
          values[it.key()] = it->get<float>();
        else if (it->is_number())
          problem = "the number under \"" + it.key() + "\" is out of range";
        else
          problem = "the value of \"" + it.key() + "\" is neither a text nor a number";
      }
    }
  } catch (const nlohmann::json::exception& e) {
    problem = std::string("not valid JSON (") + e.what() + ")";
  }

  if (problem.empty()) {
    _values = std::move(values);
    return;
  }
  std::string aside = CorruptName(_path);
  fs::rename(_path, aside, ec);
  if (ec) {
    _readOnly = true;
    Log::Error(TAG, _path + " cannot be read (" + problem + ") and could not be moved to " + aside + " (" +
                        ec.message() + "); starting from empty values, the file is left untouched");
    return;
  }
  Log::Warning(TAG, _path + " cannot be read (" + problem + "); kept as " + aside + ", starting from empty values");
}

bool Preferences::HasKey(const std::string& key) const { return _values.count(key) > 0; }

std::optional<std::string> Preferences::FindString(const std::string& key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

std::optional<float> Preferences::FindFloat(const std::string& key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return std::nullopt;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
  return FindString(key).value_or(defaultValue);
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
  return FindFloat(key).value_or(defaultValue);
}

void Preferences::SetString(const std::string& key, const std::string& value) {
  auto it = _values.find(key);
  if (it != _values.end() && it->second == Value(value)) return;
  _values[key] = value;
  MarkDirty();
}

void Preferences::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    Log::Warning(TAG, "refusing to store a non-finite number under \"" + key + "\"");
    return;
  }
  auto it = _values.find(key);
  if (it != _values.end() && it->second == Value(value)) return;
  _values[key] = value;
  MarkDirty();
}

void Preferences::DeleteKey(const std::string& key) {
  if (_values.erase(key)) MarkDirty();
}

std::vector<std::string> Preferences::Keys() const {
  std::vector<std::string> keys;
  for (auto& [k, v] : _values) keys.push_back(k);
  return keys;
}

void Preferences::DeleteAll() {
  if (_values.empty()) return;
  _values.clear();
  MarkDirty();
}

void Preferences::MarkDirty() {
  _dirty = true;
  _writeFailed = false;
}

std::string Preferences::Serialize() const {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : _values) {
    if (auto* s = std::get_if<std::string>(&v))
      j[k] = *s;
    else
      j[k] = std::get<float>(v);
  }
  // Invalid UTF-8 from outside becomes U+FFFD rather than a failed save.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool Preferences::Save() {
  if (_path.empty() || _readOnly) {
    _dirty = false;
    return !_readOnly;
  }
  std::string error;
  if (!WriteFileAtomically(_path, Serialize(), &error)) {
    Log::Error(TAG, "cannot save settings: " + error);
    _writeFailed = true;
    return false;
  }
  _dirty = false;
  _writeFailed = false;
  return true;
}

void Preferences::EndFrame() {
  if (_dirty && !_writeFailed) Save();
}

}  // namespace engine
