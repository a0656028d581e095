#pragma once
// Three tiers, named by intent: a message is information, a warning is bad
// content with a safe fallback, an error ends the current operation. Lines go to
// stderr as "[level] [tag] text"; tests can capture them.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Message = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string tag;
  std::string text;
};

class Log {
 public:
  static void Message(std::string_view tag, std::string_view text);
  static void Warning(std::string_view tag, std::string_view text);
  static void Error(std::string_view tag, std::string_view text);
  static void Write(LogLevel level, std::string_view tag, std::string_view text);

  // Every line also goes to the sink, if one is set (tests read it).
  using Sink = std::function<void(const LogLine&)>;
  static void SetSink(Sink sink);
  // Silences stderr (the sink still receives lines).
  static void SetQuiet(bool quiet);
};

// Collects log lines for the lifetime of the object; restores the previous sink.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<LogLine>& Lines() const { return _lines; }
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { _lines.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> _lines;
};

// Thrown where the game's rules say a failure "ends the current operation":
// a timed sequence or an event handler that throws is stopped and logged.
struct OperationError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace engine
