#pragma once
// The interface service: lays out every canvas, turns touches (and the mouse,
// on desktop) into pointer events on interface elements, and builds the draw
// list the renderer draws.
//
// Each frame, in PreUpdate (before Start and Update): the canvases are laid out
// for the screen size, then each finger and the mouse are dispatched: press,
// move, release, enter and exit, click, drag (see PointerHandlers.h). Handlers
// run inside that phase; one that throws is logged and the dispatch goes on.
//
// While any finger touches the screen the mouse is ignored, so a backend that
// reports a mouse both as a touch and as a mouse never clicks twice.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/RenderTargetIds.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Subsystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas;
class Graphic;
class Text;
class RectTransform;
class Scene;
class SceneObject;
class Transform;

class UiSystem : public Subsystem {
 public:
  static constexpr int WHITE_TEXTURE = SpriteLibrary::WHITE_TEXTURE;
  static constexpr int FONT_TEXTURE = 1;
  // Render targets shown by images get ids from here up (the renderer's table).
  static constexpr int RENDER_TARGET_BASE = RenderTargetIds::FIRST_ID;

  UiSystem();
  ~UiSystem() override;
  // The running engine's interface system, created on first use; null without
  // an engine, or while another service's hook is running (it cannot be added then).
  static UiSystem* Current();
  int Order() const override { return -100; }
  void PreUpdate(float deltaTime, float unscaledDeltaTime) override;

  // --- drawing ---
  // Every root canvas of the active and the persistent scene, by sortingOrder
  // then hierarchy order; triangles in screen pixels, colours with the canvas
  // groups' alpha applied. Consecutive draws with one texture share a batch.
  // The list is the system's own and is rebuilt in place by the next call, so
  // that a steady frame allocates nothing.
  const UiDrawList& BuildDrawList(Vec2 screenSize);
  // The single-channel font atlas (texture id FONT_TEXTURE).
  const UiImage& FontAtlas();
  // The atlas with its pixels (drawn again if a renderer let them go), and
  // letting them go once a renderer holds its own copy.
  const UiImage& FontAtlasWithPixels();
  void ReleaseFontPixels();
  // RGBA sprite images by id (null for ids that are not sprites).
  const UiImage* SpriteImage(int id) { return _sprites.Image(id); }
  // The renderer's upload path: the image with its pixels (decoded again if
  // they were freed), and freeing them once it has its own copy.
  const UiImage* SpriteImageWithPixels(int id) { return _sprites.ImageWithPixels(id); }
  void ReleaseSpritePixels(int id) { _sprites.ReleasePixels(id); }
  int SpriteId(const std::string& name) { return _sprites.Id(name); }
  const std::string* SpriteName(int id) const { return _sprites.Name(id); }
  // Render targets by name, for images that show a camera.
  static int RenderTargetId(const std::string& name) { return RenderTargetIds::IdOf(name); }
  static std::string RenderTargetName(int id) { return RenderTargetIds::NameOf(id); }
  static bool IsRenderTargetId(int id) { return RenderTargetIds::IsRenderTargetId(id); }

  // --- layout ---
  // Lays out every canvas for the screen size (PreUpdate and BuildDrawList do it too).
  void UpdateLayout(Vec2 screenSize);
  Vec2 screenSize() const { return _screenSize; }

  // --- pointer ---
  // The top-most graphic under a screen point that catches the pointer, or null.
  Graphic* Raycast(Vec2 screenPos);
  bool IsPointerOverUi(Vec2 screenPos) { return Raycast(screenPos) != nullptr; }
  // A finger belongs to the interface while it is over an element that catches
  // the pointer, and for the whole touch if it went down on one (a drag that
  // starts on the joystick never turns the view). Known as of this frame's dispatch.
  bool IsFingerOverUi(int fingerId) const;
  std::vector<int> FingersOverUi() const;
  // Whether the mouse drives pointer events (desktop controls). On by default.
  bool mouseAsPointer() const { return _mouseAsPointer; }
  void SetMouseAsPointer(bool v) { _mouseAsPointer = v; }

  // --- game controller ---
  UiNavigation& navigation() { return _navigation; }

 private:
  struct Pointer {
    int id = 0;
    Vec2 position;
    Vec2 pressPosition;
    Ref<SceneObject> hovered;
    Ref<SceneObject> press;
    Ref<SceneObject> drag;
    bool pressed = false;
    bool pressedOnUi = false;
    bool overUi = false;
  };
  struct DrawContext;
  // The visitor of the layout pass: places, draws nothing. Unless told to lay
  // out everything, it passes over subtrees that nothing marked stale and
  // whose parent rectangle is the one they were laid out in.
  struct LayoutOnly {
    bool everything = true;
  };
  struct RootCanvas {
    Canvas* canvas;
    int sceneIndex;
    int order;
    RectTransform* rect = nullptr;  // the canvas's own, looked up when the list is built
    // The screen and scale its last layout pass was for.
    bool laid = false;
    Vec2 laidScreen;
    float laidScale = 0;
  };
  // Every root canvas of the active and the persistent scene in draw order,
  // kept until the hierarchy or the set of enabled canvases changes.
  const std::vector<RootCanvas>& RootCanvases();
  // Walks one canvas in draw order; for each drawable graphic calls visit.
  template <class F>
  void WalkCanvas(Canvas& canvas, Vec2 screenSize, F&& visit);
  template <class F>
  void WalkNode(Transform& node, const Mat4& parentMatrix, const UiRect& parentRect, CanvasGroup::Effective group,
                F& visit);

  void DispatchPointers();
  PointerEventData EventData(const Pointer& p, Vec2 delta) const;
  void Press(Pointer& p, Graphic* hit);
  void Move(Pointer& p, Graphic* hit, Vec2 delta);
  void Release(Pointer& p, Graphic* hit, bool canceled);
  void UpdateHover(Pointer& p, Graphic* hit);
  void ReportMissingGlyphs(Text& text);

  SpriteLibrary _sprites;
  UiNavigation _navigation;
  std::map<int, Pointer> _pointers;  // by finger id; the mouse under MOUSE_POINTER_ID
  Vec2 _screenSize{1280, 720};
  bool _mouseAsPointer = true;
  std::set<uint32_t> _reportedGlyphs;
  bool _mouseSeen = false;  // no hovering by a mouse that never moved (phones, headless runs)
  UiDrawList _drawList;
  std::vector<UiBatch> _spareBatches;  // batches of earlier lists, their storage kept for reuse
  UiBatch _graphicBatch;               // one graphic's triangles before they are placed
  std::vector<RootCanvas> _roots;
  bool _rootsValid = false;
  uint64_t _rootsHierarchy = 0;
  uint64_t _rootsCanvases = 0;
  Scene* _rootsScenes[2] = {nullptr, nullptr};
  // What the last layout pass saw; another hierarchy (an object shown, hidden,
  // moved or destroyed) or another set of canvases lays out everything again.
  bool _laidValid = false;
  uint64_t _laidHierarchy = 0;
  uint64_t _laidCanvases = 0;
  Scene* _laidScenes[2] = {nullptr, nullptr};
};

}  // namespace engine
