#pragma once
// Our own ad network, run inside the game: no outside service is asked. It
// behaves like a mediating network towards the game: it starts and loads after
// a delay (real time, so a frozen game still gets its ads), fills a load with
// a configurable chance, reports failures, shows one full-screen ad at a time,
// pays revenue per impression and grants rewards. The ads themselves are the
// game's house ads, drawn by the game's ad screens, which follow the show that
// is running here (activeShow) and close it through CloseAd.
//
// How a show ends is its display policy: Manual waits for the player's close
// (windowed runs, and tests that press the button), AutoComplete plays the ad
// to its end and closes it (headless runs), AutoClose leaves it at once without
// a reward. Tests can also script the outcome of each load and show.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/data/Fields.h"
#include "engine/platform/common/AdNetwork.h"

namespace engine {

enum class AdDisplayPolicy { Manual = 0, AutoComplete = 1, AutoClose = 2 };

struct LocalAdNetworkSettings {
  std::string bannerAdUnitId;
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;
  float initializeDelay = 0.5f;      // seconds of real time
  float loadDelay = 1.0f;            // seconds of real time per load
  float fillRate = 1.0f;             // chance that a load finds an ad
  float interstitialSeconds = 5.0f;  // before the close button shows
  float rewardedSeconds = 8.0f;      // watched to earn the reward
  double interstitialRevenue = 0.004;  // US dollars per impression
  double rewardedRevenue = 0.012;

  // The "ads" object of the services file. False with a message naming the
  // member that is wrong.
  static bool FromJson(const Json& ads, LocalAdNetworkSettings& out, std::string& error);
};

// How a scripted show goes.
enum class AdShowOutcome {
  Display,      // on screen, then as the display policy says
  DisplayFail,  // the network reports a display failure
  Silent,       // the network swallows the request and never reports back
};

class LocalAdNetwork : public AdNetwork {
 public:
  static constexpr const char* NETWORK_NAME = "LastOrderHouse";
  static constexpr int ERROR_NO_FILL = 204;
  static constexpr int ERROR_NO_NETWORK = -1009;
  static constexpr int ERROR_NOT_READY = -24;

  // `seed` drives the fill draws only (the game's own random source is left alone).
  LocalAdNetwork(LocalAdNetworkSettings settings, uint64_t seed);

  void Initialize() override;
  bool IsInitialized() const override { return _initialized; }
  void CreateBanner(const std::string& adUnitId) override;
  void SetBannerBackgroundColor(float r, float g, float b, float a) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;
  void DestroyBanner(const std::string& adUnitId) override;
  void LoadAd(AdFormat format, const std::string& adUnitId) override;
  bool IsAdReady(AdFormat format, const std::string& adUnitId) const override;
  void ShowAd(AdFormat format, const std::string& adUnitId) override;

  void Tick(float realDeltaTime) override;

  // The full-screen ad on screen now.
  struct Show {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    int creative = 0;          // which house ad (counts up per show)
    float length = 0;          // seconds until it may be closed
    float elapsed = 0;         // seconds on screen
    bool rewardGranted = false;
    float secondsLeft() const { return length > elapsed ? length - elapsed : 0; }
    bool canClose() const { return elapsed >= length; }
  };
  const std::optional<Show>& activeShow() const { return _show; }
  // The player's close button: only once the countdown is over. False if there
  // is nothing to close yet.
  bool CloseAd();
  // Leaves the ad at once (the phone's back key): no reward.
  void DismissAd();

  bool bannerVisible() const { return _banner.created && _banner.loaded && _banner.showing; }
  const std::string& bannerAdUnitId() const { return _banner.adUnitId; }
  int bannerCreative() const { return _banner.creative; }
  float bannerBackground(int channel) const { return _banner.background[channel]; }

  AdDisplayPolicy displayPolicy() const { return _policy; }
  void SetDisplayPolicy(AdDisplayPolicy p) { _policy = p; }
  LocalAdNetworkSettings& settings() { return _settings; }

  // Outcomes of the next loads (true: filled) and shows of a format, used in
  // order before the fill rate decides again.
  void ScriptLoads(AdFormat format, std::vector<bool> filled);
  void ScriptShows(AdFormat format, std::vector<AdShowOutcome> outcomes);
  int loadRequests(AdFormat format) const { return _loadRequests[static_cast<int>(format)]; }

 private:
  enum class UnitState { Idle, Loading, Ready, Showing };
  void After(float seconds, std::function<void()> fn);
  bool DrawFill(AdFormat format);
  void StartLoad(AdFormat format, const std::string& adUnitId);
  void EndShow();
  float LengthOf(AdFormat format) const;
  double RevenueOf(AdFormat format) const;
  static bool NetworkReachable();

  LocalAdNetworkSettings _settings;
  std::mt19937_64 _random;
  AdDisplayPolicy _policy = AdDisplayPolicy::Manual;
  bool _initializing = false;
  bool _initialized = false;
  double _now = 0;
  uint64_t _order = 0;
  struct Pending {
    double due;
    uint64_t order;
    std::function<void()> fn;
  };
  std::vector<Pending> _pending;

  struct Banner {
    std::string adUnitId;
    bool created = false, loading = false, loaded = false, showing = false;
    int creative = 0;
    float background[4] = {0, 0, 0, 1};
    uint64_t generation = 0;  // a destroyed banner's load never lands on a new one
  } _banner;
  std::map<std::pair<int, std::string>, UnitState> _units;
  std::optional<Show> _show;
  bool _showDisplayed = false;
  int _creativeCounter = 0;
  std::deque<bool> _scriptedLoads[3];
  std::deque<AdShowOutcome> _scriptedShows[3];
  int _loadRequests[3] = {0, 0, 0};
};

}  // namespace engine
