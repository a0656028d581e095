/*
 * Turns analytics calls into JSON lines in one journal that a report service and an event log
 * share. AnalyticsServices gives the journal its path first, if an engine and a data directory
 * exist, and then builds both services on it. The report service drops events until Activate has
 * run, and the event log drops them while disabled. What remains meets in Append, whose mutex
 * keeps lines from different threads from mixing.
 */
#include "engine/platform/common/AnalyticsServices.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/Engine.h"

namespace engine {
namespace {
constexpr const char* TAG = "Analytics";

std::string UtcNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  // Milliseconds within the second, from the same clock reading as t: 1234567 ms since the epoch
  // leaves 567.
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  // gmtime_r fills the caller's own tm, so threads that log at the same time share no buffer.
  gmtime_r(&t, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

const char* AdTypeName(AnalyticsAdType t) { return t == AnalyticsAdType::Rewarded ? "rewarded" : "interstitial"; }
}  // namespace

const char* AvailabilityName(AnalyticsAvailability status) {
  switch (status) {
    case AnalyticsAvailability::Available: return "Available";
    case AnalyticsAvailability::UnavailableDisabled: return "UnavailableDisabled";
    case AnalyticsAvailability::UnavailableOther: return "UnavailableOther";
  }
  return "Unknown";
}

void AnalyticsJournal::SetPath(std::string path) {
  std::lock_guard lock(_mutex);
  _path = std::move(path);
  // A new path gets a fresh chance after an earlier one failed.
  _failed = false;
}

void AnalyticsJournal::Append(const std::string& service, const std::string& name,
                              const nlohmann::ordered_json& parameters) {
  // ordered_json keeps the keys in the order they are set here. The line is built before the lock
  // is taken, so lines from two threads may land slightly out of time order.
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["time"] = UtcNow();
  line["service"] = service;
  line["name"] = name;
  line["parameters"] = parameters.is_null() ? nlohmann::ordered_json::object() : parameters;
  std::lock_guard lock(_mutex);
  if (_path.empty() || _failed) return;
  std::ofstream f(_path, std::ios::app);
  f << line.dump() << '\n';
  // Flushing before the test brings buffered write errors to light; a failed open shows up in the
  // same test.
  f.flush();
  if (!f) {
    // One warning, then the run goes on without the file.
    _failed = true;
    Log::Warning(TAG, "cannot append to " + _path + "; analytics events of this run are not kept");
  }
}

void LocalAnalyticsReportService::Activate(const AnalyticsConfiguration& configuration) {
  _activated = true;
  // The key itself stays out of the file.
  _journal.Append(SERVICE, "activate", {{"firstActivationIsUpdate", configuration.firstActivationIsUpdate}});
}

void LocalAnalyticsReportService::ReportEvent(const std::string& name, const std::string& jsonParameters) {
  if (!_activated) return;
  nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
  if (!jsonParameters.empty()) {
    try {
      parameters = nlohmann::ordered_json::parse(jsonParameters);
    } catch (const nlohmann::json::exception& e) {
      Log::Warning(TAG, "event \"" + name + "\" came with parameters that are not JSON: " + e.what());
      // Text that does not parse drops the whole event, while empty text is logged with {} as its
      // parameters.
      return;
    }
  }
  _journal.Append(SERVICE, name, parameters);
}

void LocalAnalyticsReportService::ReportAdRevenue(const AdRevenueRecord& r) {
  if (!_activated) return;
  _journal.Append(SERVICE, "ad_revenue",
                  {{"revenue", r.revenue},
                   {"currency", r.currency},
                   {"adNetwork", r.adNetwork},
                   {"adPlacementName", r.adPlacementName},
                   {"adType", AdTypeName(r.adType)},
                   {"adUnitId", r.adUnitId},
                   {"adUnitName", r.adUnitName},
                   {"precision", r.precision}});
}

std::unique_ptr<AnalyticsAvailabilityCheck> LocalAnalyticsEventLog::CheckAvailability(CheckContinuation continuation) {
  // Switched off, the service never answers: its settings error has been told once already.
  if (_disabled) return nullptr;
#ifdef __EMSCRIPTEN__
  // The browser build has one thread: the check answers at once.
  if (continuation) continuation(AnalyticsAvailability::Available);
  // An empty thread is not joinable, so destroying this handle waits for nothing.
  return std::make_unique<AnalyticsAvailabilityCheck>(std::thread());
#else
  // The caller has to keep the handle: if it is discarded at once, its destructor joins the thread
  // and the call blocks until the continuation returns.
  return std::make_unique<AnalyticsAvailabilityCheck>(std::thread([continuation = std::move(continuation)] {
    if (continuation) continuation(AnalyticsAvailability::Available);
  }));
#endif
}

void LocalAnalyticsEventLog::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  if (_disabled) return;
  nlohmann::ordered_json p = nlohmann::ordered_json::object();
  // Each value keeps its own JSON type, so the integer 3 is written as 3 and the string as "3". A
  // repeated name keeps the last value.
  for (const auto& param : parameters) std::visit([&](const auto& v) { p[param.name] = v; }, param.value);
  _journal.Append(SERVICE, name, p);
}

AnalyticsServices::AnalyticsServices() {
  if (Engine::Exists()) {
    const std::string& dir = Engine::Get().GetSubsystem<PlatformServices>().dataDirectory();
    if (!dir.empty()) _journal.SetPath(dir + "/" + JOURNAL_FILE);
  }
  _report = std::make_unique<LocalAnalyticsReportService>(_journal);
  _events = std::make_unique<LocalAnalyticsEventLog>(_journal);
}

void AnalyticsServices::DisableLocalServices() {
  // The cast matches the local log only; one put in through SetEventLog stays as it is.
  if (auto* e = dynamic_cast<LocalAnalyticsEventLog*>(_events.get())) e->SetDisabled(true);
  // The report service simply stays unactivated.
}

}  // namespace engine
