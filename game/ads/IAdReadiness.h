#pragma once
// What analytics asks the ad side at the moment it reports a video-ad event:
// is an ad of that kind loaded and ready to show? The ad formats register
// their answer here; with nothing registered, no ad is ever ready.
class IAdReadiness {
 public:
  virtual ~IAdReadiness() = default;
  virtual bool IsRewardedReady() const = 0;
  virtual bool IsInterstitialReady() const = 0;

  // The registered answer, or null. Whoever registers unregisters before it dies.
  static IAdReadiness* Current() { return _current; }
  static void Register(IAdReadiness* readiness) { _current = readiness; }
  static void Unregister(IAdReadiness* readiness) {
    if (_current == readiness) _current = nullptr;
  }

 private:
  static inline IAdReadiness* _current = nullptr;
};
