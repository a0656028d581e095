#pragma once
// The two outside analytics services the game reports to, as interfaces, and
// their local stand-ins. The game talks to a report service (activated with an
// API key; named events with an optional JSON object text, ad revenue records)
// and to an event log (an availability check that answers asynchronously; named
// events with typed parameters). Locally both append one JSON line per event to
// analytics.jsonl in the user's data folder; nothing leaves the device.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Subsystem.h"

namespace engine {

struct AnalyticsConfiguration {
  std::string apiKey;
  // Whether the first activation on a device counts as an update of an older install.
  bool firstActivationIsUpdate = false;
};

enum class AnalyticsAdType { Rewarded, Interstitial };

struct AdRevenueRecord {
  double revenue = 0;
  std::string currency;
  std::string adNetwork;
  std::string adPlacementName;
  AnalyticsAdType adType = AnalyticsAdType::Interstitial;
  std::string adUnitId;
  std::string adUnitName;
  std::string precision;
};

struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, long long, double> value;
};

enum class AnalyticsAvailability { Available, UnavailableDisabled, UnavailableOther };
const char* AvailabilityName(AnalyticsAvailability status);

// One JSON Lines file shared by both local services: {"time", "service",
// "name", "parameters"} per line, flushed at once so a crash loses nothing
// already sent. Safe to call from any thread.
class AnalyticsJournal {
 public:
  // An empty path writes nothing (tests and runs without a data folder).
  void SetPath(std::string path);
  const std::string& path() const { return _path; }
  void Append(const std::string& service, const std::string& name, const nlohmann::ordered_json& parameters);

 private:
  std::mutex _mutex;
  std::string _path;
  bool _failed = false;
};

// The asynchronous check's handle: destroying it waits for the answer to have
// been delivered, so a continuation never outlives the one who asked.
class AnalyticsAvailabilityCheck {
 public:
  explicit AnalyticsAvailabilityCheck(std::thread worker) : _worker(std::move(worker)) {}
  ~AnalyticsAvailabilityCheck() {
    if (_worker.joinable()) _worker.join();
  }
  AnalyticsAvailabilityCheck(const AnalyticsAvailabilityCheck&) = delete;
  AnalyticsAvailabilityCheck& operator=(const AnalyticsAvailabilityCheck&) = delete;

 private:
  std::thread _worker;
};

class AnalyticsReportService {
 public:
  virtual ~AnalyticsReportService() = default;
  virtual void Activate(const AnalyticsConfiguration& configuration) = 0;
  // A named event; jsonParameters is empty or the text of one JSON object.
  virtual void ReportEvent(const std::string& name, const std::string& jsonParameters = "") = 0;
  virtual void ReportAdRevenue(const AdRevenueRecord& record) = 0;
};

class AnalyticsEventLog {
 public:
  using CheckContinuation = std::function<void(AnalyticsAvailability)>;
  virtual ~AnalyticsEventLog() = default;
  // The continuation runs on a worker thread. A null handle: no answer will come.
  virtual std::unique_ptr<AnalyticsAvailabilityCheck> CheckAvailability(CheckContinuation continuation) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) = 0;
};

class LocalAnalyticsReportService : public AnalyticsReportService {
 public:
  static constexpr const char* SERVICE = "report";
  explicit LocalAnalyticsReportService(AnalyticsJournal& journal) : _journal(journal) {}
  void Activate(const AnalyticsConfiguration& configuration) override;
  void ReportEvent(const std::string& name, const std::string& jsonParameters) override;
  void ReportAdRevenue(const AdRevenueRecord& record) override;
  bool activated() const { return _activated; }

 private:
  AnalyticsJournal& _journal;
  bool _activated = false;
};

class LocalAnalyticsEventLog : public AnalyticsEventLog {
 public:
  static constexpr const char* SERVICE = "events";
  explicit LocalAnalyticsEventLog(AnalyticsJournal& journal) : _journal(journal) {}
  std::unique_ptr<AnalyticsAvailabilityCheck> CheckAvailability(CheckContinuation continuation) override;
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
  // Switched off (bad settings): the check never answers and nothing is written.
  void SetDisabled(bool disabled) { _disabled = disabled; }

 private:
  AnalyticsJournal& _journal;
  std::atomic<bool> _disabled{false};
};

// The engine's handle on both services. By default the local stand-ins write
// to analytics.jsonl in the data folder; tests put their own in.
class AnalyticsServices : public Subsystem {
 public:
  static constexpr const char* JOURNAL_FILE = "analytics.jsonl";
  AnalyticsServices();
  AnalyticsReportService& report() { return *_report; }
  AnalyticsEventLog& events() { return *_events; }
  void SetReportService(std::unique_ptr<AnalyticsReportService> s) { _report = std::move(s); }
  void SetEventLog(std::unique_ptr<AnalyticsEventLog> s) { _events = std::move(s); }
  // Both local services off for this run: nothing is reported or logged.
  void DisableLocalServices();
  AnalyticsJournal& journal() { return _journal; }

 private:
  AnalyticsJournal _journal;
  std::unique_ptr<AnalyticsReportService> _report;
  std::unique_ptr<AnalyticsEventLog> _events;
};

}  // namespace engine
