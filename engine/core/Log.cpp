#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
Log::Sink g_sink;
bool g_quiet = false;
std::vector<LogCapture*> g_captures;
// Lines may come from a worker thread (an outside service answering); one at a time.
std::recursive_mutex g_mutex;
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Message: return "message";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log::Message(std::string_view tag, std::string_view text) { Write(LogLevel::Message, tag, text); }
void Log::Warning(std::string_view tag, std::string_view text) { Write(LogLevel::Warning, tag, text); }
void Log::Error(std::string_view tag, std::string_view text) { Write(LogLevel::Error, tag, text); }

void Log::Write(LogLevel level, std::string_view tag, std::string_view text) {
  LogLine line{level, std::string(tag), std::string(text)};
  std::lock_guard lock(g_mutex);
  if (!g_quiet) {
    std::fprintf(stderr, "[%s] [%.*s] %.*s\n", LevelName(level), (int)tag.size(), tag.data(), (int)text.size(),
                 text.data());
  }
  if (!g_captures.empty()) g_captures.back()->_lines.push_back(line);
  if (g_sink) g_sink(line);
}

void Log::SetSink(Sink sink) {
  std::lock_guard lock(g_mutex);
  g_sink = std::move(sink);
}
void Log::SetQuiet(bool quiet) { g_quiet = quiet; }

LogCapture::LogCapture() {
  std::lock_guard lock(g_mutex);
  g_captures.push_back(this);
}
LogCapture::~LogCapture() {
  std::lock_guard lock(g_mutex);
  std::erase(g_captures, this);
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (auto& l : _lines)
    if (l.level == level && (l.text.find(fragment) != std::string::npos || l.tag.find(fragment) != std::string::npos))
      return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (auto& l : _lines) n += l.level == level;
  return n;
}

}  // namespace engine
