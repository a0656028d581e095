#pragma once
// What the game needs from an ad network that mediates between ad sources: an
// asynchronous start, and for each of the three formats loads, a readiness
// query, shows and the reports that follow (loaded, load failed, hidden,
// display failed, revenue paid, and for rewarded ads the reward). Every report
// arrives on the main thread, during a frame, never inside the call that
// caused it, so a handler may start sequences and touch scene objects.
//
// The game ships one implementation, LocalAdNetwork; tests script it.
#include <string>

#include "engine/core/Event.h"
#include "engine/platform/common/AdImpression.h"

namespace engine {

enum class AdFormat { Banner = 0, Interstitial = 1, Rewarded = 2 };
const char* AdFormatName(AdFormat format);  // "BANNER", "INTER", "REWARDED"

struct AdError {
  int code = 0;
  std::string message;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

// The reports of one format. The unit id comes first in each.
struct AdFormatEvents {
  Event<const std::string&> loaded;
  Event<const std::string&, const AdError&> loadFailed;
  // A full-screen ad is on the screen.
  Event<const std::string&> displayed;
  // A full-screen ad has left the screen (after it was displayed).
  Event<const std::string&> hidden;
  Event<const std::string&, const AdError&> displayFailed;
  Event<const std::string&, const AdImpression&> revenuePaid;
  Event<const std::string&, const AdReward&> rewardReceived;  // rewarded only
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  // Starts the network; `initialized` is raised once it is ready to load.
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  Event<> initialized;

  // The banner: created for its unit at the bottom centre and loaded at once;
  // shown and hidden on request; destroyed to load afresh.
  virtual void CreateBanner(const std::string& adUnitId) = 0;
  virtual void SetBannerBackgroundColor(float r, float g, float b, float a) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  virtual void DestroyBanner(const std::string& adUnitId) = 0;

  // Interstitial and rewarded ads.
  virtual void LoadAd(AdFormat format, const std::string& adUnitId) = 0;
  virtual bool IsAdReady(AdFormat format, const std::string& adUnitId) const = 0;
  virtual void ShowAd(AdFormat format, const std::string& adUnitId) = 0;

  // Delivers what has come due; the engine calls it once per frame with the
  // frame's real time.
  virtual void Tick(float realDeltaTime) {}

  AdFormatEvents& events(AdFormat format) { return _events[static_cast<int>(format)]; }

 private:
  AdFormatEvents _events[3];
};

}  // namespace engine
