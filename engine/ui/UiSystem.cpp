/*
 * Keeps a sorted list of root canvases and walks their trees depth first with different visitors:
 * one places rectangles, one gathers triangles for drawing, one finds what lies under a point.
 * Since the visitors share one walk, what is drawn last is also what a pointer hits first. In a
 * frame, layout runs before pointers are dispatched, and controller navigation comes last. Pointer
 * state lives in a map by finger id from press to release, with objects held as Ref because
 * handlers can destroy them. The root list and the layout are reused until version counters,
 * scenes, screen or scale change.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSend.h"

namespace engine {

namespace {

using ui_detail::FindHandler;
using ui_detail::Send;

// Lists the object and its ancestors, innermost first; null gives an empty list. UpdateHover
// compares two such lists to find where they meet.
std::vector<SceneObject*> Chain(SceneObject* o) {
  std::vector<SceneObject*> r;
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) r.push_back(&t->gameObject());
  return r;
}

// Folds an object's enabled groups into what it inherits. Alphas multiply, so 0.5 inside 0.5 gives
// 0.25, and the flags can only be turned off on the way down: a child group cannot make itself
// interactable again under a parent that is not.
CanvasGroup::Effective Combine(CanvasGroup::Effective e, const SceneObject& o) {
  for (auto& c : o.components()) {
    auto* g = dynamic_cast<CanvasGroup*>(c.get());
    if (!g || g->IsDestroyRequested() || !g->enabled()) continue;
    // Setting alpha to 0 here is enough to hide the subtree, since later steps only multiply it.
    if (g->hiddenForGamepad()) {
      e.alpha = 0;
      e.interactable = e.blocksRaycasts = false;
    }
    e.alpha *= g->alpha();
    e.interactable = e.interactable && g->interactable();
    e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts();
  }
  return e;
}

}  // namespace

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

// Callers must be ready for null: without an engine, or in the phases tested below when no system
// has been added yet. An existing system is returned in any phase.
UiSystem* UiSystem::Current() {
  if (!Engine::Exists()) return nullptr;
  Engine& e = Engine::Get();
  if (UiSystem* s = e.FindSubsystem<UiSystem>()) return s;
  // Adding a service while the engine walks the list of services would break the walk.
  auto ph = e.phase();
  if (ph == Engine::Phase::PreUpdate || ph == Engine::Phase::PostSequences || ph == Engine::Phase::Render)
    return nullptr;
  return &e.GetSubsystem<UiSystem>();
}

// The order matters: layout stores the screen size that Raycast uses and places the rectangles, so
// pointers are tested against this frame's screen. Navigation follows once the pointer handlers
// have run.
void UiSystem::PreUpdate(float, float unscaledDeltaTime) {
  UpdateLayout(Engine::Get().input().screenSize());
  DispatchPointers();
  _navigation.Update(*this, Engine::Get().input(), unscaledDeltaTime);
}

// ---------- walking the canvases ----------

const std::vector<UiSystem::RootCanvas>& UiSystem::RootCanvases() {
  if (!Engine::Exists()) {
    _roots.clear();
    return _roots;
  }
  Engine& e = Engine::Get();
  Scene* scenes[2] = {e.activeScene(), &e.persistentScene()};
  const uint64_t hierarchy = SceneObject::HierarchyVersion(), canvases = Canvas::Version();
  // The cached list holds raw Canvas pointers, so it is reused only while both counters and both
  // scenes are the ones it was built from.
  if (_rootsValid && hierarchy == _rootsHierarchy && canvases == _rootsCanvases && scenes[0] == _rootsScenes[0] &&
      scenes[1] == _rootsScenes[1])
    return _roots;

  // Rebuilt from the enabled canvases alone: each that no canvas sits above,
  // in hierarchy order (scene, root, then sibling indices down to it).
  struct Found {
    Canvas* canvas;
    int scene;
    Transform* root;
    std::vector<int> path;  // sibling indices from the root down; the root's own index goes first later
  };
  std::vector<Found> found;
  for (Canvas* c : Canvas::Enabled()) {
    if (c->IsDestroyRequested()) continue;
    SceneObject& o = c->gameObject();
    // Where an object carries several canvases, only the one GetComponent returns can be a root,
    // so the object is not walked twice.
    if (o.IsDestroyRequested() || o.GetComponent<Canvas>() != c) continue;
    int si = o.scene() == scenes[0] ? 0 : o.scene() == scenes[1] ? 1 : -1;
    if (si < 0 || !scenes[si]) continue;
    bool nested = false;
    // Looks for a Canvas component on any ancestor without testing whether it is enabled.
    for (Transform* t = o.transform().parent(); t && !nested; t = t->parent())
      nested = t->gameObject().GetComponent<Canvas>() != nullptr;
    if (nested) continue;  // drawn as part of the canvas above it
    Found f{c, si, &o.transform(), {}};
    // Climbs to the root, collecting indices from the canvas upwards, then reverses them. A canvas
    // that is sibling 2 under an object that is sibling 1 under the root collects 2, 1, then 0 for
    // the root, and ends as 0, 1, 2.
    for (Transform* t = &o.transform(); t->parent(); t = t->parent()) {
      f.path.push_back(t->GetSiblingIndex());
      f.root = t->parent();
    }
    f.path.push_back(0);
    std::reverse(f.path.begin(), f.path.end());
    found.push_back(std::move(f));
  }
  // Replaces the leading 0 with the root's place among its scene's live root objects. If that root
  // is the fourth, the path 0, 1, 2 becomes 3, 1, 2, so canvases under different roots compare
  // correctly.
  for (int si = 0; si < 2; ++si) {
    if (!scenes[si]) continue;
    int index = 0;
    for (auto& obj : scenes[si]->AllObjects()) {
      if (obj->transform().parent() || obj->IsDestroyRequested()) continue;
      for (Found& f : found)
        if (f.scene == si && f.root == &obj->transform()) f.path.front() = index;
      ++index;
    }
  }
  // Paths compare element by element, so 3, 1, 2 comes before 3, 2, 0. The active scene (0) goes
  // before the persistent one (1).
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.scene != b.scene) return a.scene < b.scene;
    return a.path < b.path;
  });
  _roots.clear();
  int order = 0;
  for (Found& f : found) {
    // New entries start with laid false, so after a rebuild UpdateLayout walks every root at least
    // once.
    RootCanvas rc{f.canvas, f.scene, order++};
    rc.rect = f.canvas->rectTransform();
    _roots.push_back(rc);
  }
  // The sort must be stable: canvases with equal sortingOrder keep the hierarchy order made above.
  std::stable_sort(_roots.begin(), _roots.end(), [](const RootCanvas& a, const RootCanvas& b) {
    return a.canvas->sortingOrder() < b.canvas->sortingOrder();
  });
  _rootsValid = true;
  _rootsHierarchy = hierarchy;
  _rootsCanvases = canvases;
  _rootsScenes[0] = scenes[0];
  _rootsScenes[1] = scenes[1];
  return _roots;
}

// Sets up the root and hands it to WalkNode. Drawing and hit testing place rectangles here too,
// but only the layout pass clears stale marks, and it skips the matrix and group work.
template <class F>
void UiSystem::WalkCanvas(Canvas& canvas, Vec2 screen, F&& visit) {
  RectTransform* rt = canvas.rectTransform();
  if (!rt) return;
  canvas.SetScreenSize(screen);
  RectTransform::Placement p = rt->ApplyLayout(UiRect{});
  Mat4 m;
  if constexpr (!std::is_same_v<std::decay_t<F>, LayoutOnly>) {
    float sf = canvas.scaleFactor();
    Vec2 pv = rt->pivot();
    // Maps canvas units around the pivot to screen pixels. With a 1280 by 720 screen, a centred
    // pivot and a scale factor of 2, the local point (10, 0) lands at (660, 360).
    m = Mat4::TRS({pv.x * screen.x, pv.y * screen.y, 0}, Quat::Identity(), {sf, sf, 1});
  }
  CanvasGroup::Effective group;
  // WalkNode combines groups for children only, so the root's starting value has to be supplied
  // here.
  if constexpr (!std::is_same_v<std::decay_t<F>, LayoutOnly>) group = CanvasGroup::For(canvas.gameObject());
  WalkNode(*rt, m, p.rect, group, visit);
  if constexpr (std::is_same_v<std::decay_t<F>, LayoutOnly>) rt->ClearLayoutStale();
}

// Visits a node's own graphics before its children, and children in sibling order, so a later
// visit lies on top of an earlier one. The matrix, rectangle and group passed in already belong to
// this node. An inactive child ends the walk for its whole subtree.
template <class F>
void UiSystem::WalkNode(Transform& node, const Mat4& matrix, const UiRect& rect, CanvasGroup::Effective group,
                        F& visit) {
  // The layout pass only places rectangles: no graphics to visit, no groups to combine.
  constexpr bool layoutOnly = std::is_same_v<std::decay_t<F>, LayoutOnly>;
  SceneObject& o = node.gameObject();
  if constexpr (!layoutOnly)
    for (auto& c : o.components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled() && !g->IsDestroyRequested())
        visit(*g, matrix, rect, group);
  for (Transform* child : node.children()) {
    SceneObject& co = child->gameObject();
    if (!co.activeSelf() || co.IsDestroyRequested()) continue;
    Mat4 cm;
    // Stays an empty rectangle at the origin below a plain transform, so RectTransforms under one
    // are placed in that.
    UiRect cr;
    auto* crt = dynamic_cast<RectTransform*>(child);
    if constexpr (layoutOnly) {
      // A subtree may be skipped only if nothing in it is marked stale and its parent rectangle is
      // unchanged. A plain transform needs just the first test, because the rectangle it passes on
      // does not depend on its parent's.
      if (!visit.everything && !child->layoutStale() && (!crt || crt->laidOutIn() == rect)) continue;
    }
    if (crt) {
      // Inside a canvas nothing is a root canvas: placed in the parent's rectangle.
      RectTransform::Placement p = crt->ApplyLayoutInParent(rect);
      if constexpr (!layoutOnly)
        cm = matrix * Mat4::TRS({p.pivotInParent.x, p.pivotInParent.y, crt->localPosition().z},
                                crt->localRotation(), crt->localScale());
      cr = p.rect;
    } else if constexpr (!layoutOnly) {
      // A plain transform inside a canvas places its children but has no rectangle.
      cm = matrix * Mat4::TRS(child->localPosition(), child->localRotation(), child->localScale());
    }
    if constexpr (layoutOnly) {
      WalkNode(*child, cm, cr, group, visit);
      // Cleared only after the children: placing one marks its parents again.
      child->ClearLayoutStale();
    } else
      WalkNode(*child, cm, cr, Combine(group, co), visit);
  }
}

// Does the least layout that brings every root up to date: everything after a change of hierarchy,
// canvases or scenes, otherwise just the roots with a new screen size or scale or with stale
// marks, and in those just the affected subtrees.
void UiSystem::UpdateLayout(Vec2 screen) {
  _screenSize = screen;
  RootCanvases();  // brings _roots up to date
  Scene* scenes[2] = {nullptr, nullptr};
  if (Engine::Exists()) {
    scenes[0] = Engine::Get().activeScene();
    scenes[1] = &Engine::Get().persistentScene();
  }
  const uint64_t hierarchy = SceneObject::HierarchyVersion(), canvases = Canvas::Version();
  LayoutOnly layout;
  layout.everything = !_laidValid || hierarchy != _laidHierarchy || canvases != _laidCanvases ||
                      scenes[0] != _laidScenes[0] || scenes[1] != _laidScenes[1];
  for (RootCanvas& rc : _roots) {
    Canvas& canvas = *rc.canvas;
    // The screen size must be set before the scale factor is read, as the scale is compared with
    // that of the last pass.
    canvas.SetScreenSize(screen);
    const float scale = canvas.scaleFactor();
    // A root placed for this screen and scale, with nothing below it marked
    // stale, would be laid out exactly as it stands.
    if (!layout.everything && rc.laid && rc.laidScreen == screen && rc.laidScale == scale &&
        (!rc.rect || !rc.rect->layoutStale()))
      continue;
    WalkCanvas(canvas, screen, layout);
    rc.laid = true;
    rc.laidScreen = screen;
    rc.laidScale = scale;
  }
  // Laying out shows, hides or moves nothing in the hierarchy, so these hold.
  _laidValid = true;
  _laidHierarchy = hierarchy;
  _laidCanvases = canvases;
  _laidScenes[0] = scenes[0];
  _laidScenes[1] = scenes[1];
}

// ---------- drawing ----------

const UiDrawList& UiSystem::BuildDrawList(Vec2 screen) {
  _screenSize = screen;
  // A bigger or denser screen than the glyphs were baked for bakes them again, larger.
  GlyphAtlas::EnsureSharpFor(screen.y);
  // Last frame's batches go back to the spares with their storage, to be filled again.
  for (UiBatch& b : _drawList.batches) _spareBatches.push_back(std::move(b));
  _drawList.batches.clear();
  UiDrawList& list = _drawList;
  UiBatch& local = _graphicBatch;
  // Runs once per visited graphic, in draw order. The shared local batch is reset first, because
  // Populate may change its texture and adds its vertices there.
  auto draw = [&](Graphic& g, const Mat4& m, const UiRect& rect, const CanvasGroup::Effective& group) {
    if (group.alpha <= 0) return;
    local.texture = WHITE_TEXTURE;
    local.vertices.clear();
    g.Populate(rect, local);
    if (auto* text = dynamic_cast<Text*>(&g)) ReportMissingGlyphs(*text);
    if (local.vertices.empty()) return;
    // Only the last batch can be extended, since joining an earlier one would change what covers
    // what. Textures 0, 0, 1, 0 therefore give three batches.
    if (list.batches.empty() || list.batches.back().texture != local.texture) {
      if (_spareBatches.empty()) {
        list.batches.push_back({local.texture, {}});
      } else {
        list.batches.push_back(std::move(_spareBatches.back()));
        _spareBatches.pop_back();
        list.batches.back().texture = local.texture;
        list.batches.back().vertices.clear();
      }
    }
    auto& out = list.batches.back().vertices;
    // Takes each vertex by value, moves it from canvas units to screen pixels and fades it by the
    // combined group alpha.
    for (UiVertex v : local.vertices) {
      Vec3 p = m.MultiplyPoint({v.position.x, v.position.y, 0});
      v.position = {p.x, p.y};
      v.color.a *= group.alpha;
      out.push_back(v);
    }
  };
  for (auto& rc : RootCanvases()) WalkCanvas(*rc.canvas, screen, draw);
  // Comes after all canvases so that the highlight lies over them.
  _navigation.AppendHighlight(list, screen.y);
  return list;
}

// Warns once per code point for the life of the system, not once per text, so a text drawn every
// frame does not flood the log. The code has at least four hex digits: 0x41 prints as U+0041.
void UiSystem::ReportMissingGlyphs(Text& text) {
  for (uint32_t cp : text.lastLayout().missing) {
    if (!_reportedGlyphs.insert(cp).second) continue;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", cp);
    Log::Warning("UI", "text on '" + text.name() + "' uses " + code +
                           ", which the game's font lacks; it shows as a replacement mark");
  }
}

const UiImage& UiSystem::FontAtlas() { return GlyphAtlas::Shared().image(); }
const UiImage& UiSystem::FontAtlasWithPixels() { return GlyphAtlas::Shared().ImageWithPixels(); }
void UiSystem::ReleaseFontPixels() { GlyphAtlas::Shared().ReleasePixels(); }

// ---------- pointer ----------

Graphic* UiSystem::Raycast(Vec2 screenPos) {
  // Walks every canvas and keeps the last hit, so there is no early exit. Alpha is not tested: a
  // faded graphic still catches the pointer unless its group stops blocking raycasts.
  Graphic* top = nullptr;
  auto hit = [&](Graphic& g, const Mat4& m, const UiRect& rect, const CanvasGroup::Effective& group) {
    if (!g.raycastTarget() || !group.blocksRaycasts || rect.width <= 0 || rect.height <= 0) return;
    // The point is taken into the graphic's own space rather than the rectangle to the screen, so
    // rotated and scaled elements are hit exactly.
    Vec3 l = m.Inverse().MultiplyPoint({screenPos.x, screenPos.y, 0});
    if (rect.Contains({l.x, l.y})) top = &g;  // later draws lie on top
  };
  for (auto& rc : RootCanvases()) WalkCanvas(*rc.canvas, _screenSize, hit);
  return top;
}

// A finger with no entry, such as one already lifted, is not over the interface.
bool UiSystem::IsFingerOverUi(int fingerId) const {
  auto it = _pointers.find(fingerId);
  return it != _pointers.end() && (it->second.pressedOnUi || it->second.overUi);
}

std::vector<int> UiSystem::FingersOverUi() const {
  std::vector<int> r;
  for (auto& [id, p] : _pointers)
    if (id != MOUSE_POINTER_ID && (p.pressedOnUi || p.overUi)) r.push_back(id);
  return r;
}

PointerEventData UiSystem::EventData(const Pointer& p, Vec2 delta) const {
  PointerEventData e;
  e.pointerId = p.id;
  e.position = p.position;
  e.delta = delta;
  e.pressPosition = p.pressPosition;
  return e;
}

// Sends exits and enters only to objects where the old and new chains differ. Going from a label
// in button A to button B of the same panel, the label and A get an exit, B gets an enter, and the
// panel hears nothing.
void UiSystem::UpdateHover(Pointer& p, Graphic* hit) {
  p.overUi = hit != nullptr;
  SceneObject* now = hit ? &hit->gameObject() : nullptr;
  SceneObject* old = p.hovered.Get();
  if (now == old) return;
  p.hovered = now;
  auto oldChain = Chain(old), newChain = Chain(now);
  // Both lists are complete before the first event goes out, and hold Refs, as a handler may
  // destroy an object further along.
  std::vector<Ref<SceneObject>> exits, enters;
  for (SceneObject* o : oldChain) {
    if (std::find(newChain.begin(), newChain.end(), o) != newChain.end()) break;
    exits.emplace_back(o);
  }
  for (SceneObject* o : newChain) {
    if (std::find(oldChain.begin(), oldChain.end(), o) != oldChain.end()) break;
    enters.emplace_back(o);
  }
  PointerEventData e = EventData(p, {});
  for (auto& r : exits) Send<IPointerExitHandler>(r.Get(), [&](IPointerExitHandler* h) { h->OnPointerExit(e); });
  for (auto& r : enters) Send<IPointerEnterHandler>(r.Get(), [&](IPointerEnterHandler* h) { h->OnPointerEnter(e); });
}

// Records the press and picks its receivers for the rest of the touch. pressedOnUi is set by any
// hit, even one without a handler, so the finger still belongs to the interface.
void UiSystem::Press(Pointer& p, Graphic* hit) {
  p.pressed = true;
  p.pressPosition = p.position;
  p.pressedOnUi = hit != nullptr;
  UpdateHover(p, hit);
  SceneObject* target = hit ? &hit->gameObject() : nullptr;
  SceneObject* down = FindHandler<IPointerDownHandler>(target);
  SceneObject* click = FindHandler<IPointerClickHandler>(target);
  // Release compares this object with the click handler it finds, so a press taken by one object's
  // down handler never clicks a different object.
  p.press = down ? down : click;
  p.drag = FindHandler<IDragHandler>(target);
  PointerEventData e = EventData(p, {});
  if (down) Send<IPointerDownHandler>(down, [&](IPointerDownHandler* h) { h->OnPointerDown(e); });
}

// The drag goes to the object chosen at the press, even after the pointer has left it. There is no
// threshold: any movement counts as a drag.
void UiSystem::Move(Pointer& p, Graphic* hit, Vec2 delta) {
  UpdateHover(p, hit);
  if (p.pressed && (delta.x != 0 || delta.y != 0))
    if (SceneObject* d = p.drag.Get()) {
      PointerEventData e = EventData(p, delta);
      Send<IDragHandler>(d, [&](IDragHandler* h) { h->OnDrag(e); });
    }
}

// The up event goes to the pressed object wherever the pointer is let go; the click needs the
// release to find that same object. A drag that ends back on it still clicks.
void UiSystem::Release(Pointer& p, Graphic* hit, bool canceled) {
  SceneObject* press = p.press.Get();
  // Cleared before any handler runs, so the pointer already counts as released during the up and
  // click events.
  p.pressed = false;
  p.pressedOnUi = false;
  p.press.Reset();
  p.drag.Reset();
  if (!press) return;
  PointerEventData e = EventData(p, {});
  Send<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
  if (canceled) return;
  SceneObject* click = FindHandler<IPointerClickHandler>(hit ? &hit->gameObject() : nullptr);
  if (click == press) Send<IPointerClickHandler>(press, [&](IPointerClickHandler* h) { h->OnPointerClick(e); });
}

void UiSystem::DispatchPointers() {
  Input& in = Engine::Get().input();
  // A copy: handlers must not see the list change under them.
  std::vector<Touch> touches = in.touches();
  std::set<int> present;
  for (const Touch& t : touches) {
    if (t.fingerId == MOUSE_POINTER_ID) continue;
    present.insert(t.fingerId);
    bool ending = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    bool canceled = t.phase == TouchPhase::Canceled;
    auto it = _pointers.find(t.fingerId);
    if (it == _pointers.end()) {
      // A new finger (possibly pressed and lifted within this one frame).
      Pointer& p = _pointers[t.fingerId];
      p.id = t.fingerId;
      p.position = t.position;
      // A finger not seen before is pressed whatever its phase, so a quick tap still gets its down
      // event. The release below casts again, since the press handlers may have changed what is
      // under the finger.
      Press(p, Raycast(t.position));
      if (ending) {
        Release(p, Raycast(t.position), canceled);
        UpdateHover(p, nullptr);
        _pointers.erase(t.fingerId);
      }
      continue;
    }
    Pointer& p = it->second;
    Vec2 delta = t.position - p.position;
    p.position = t.position;
    if (delta.x != 0 || delta.y != 0) Move(p, Raycast(t.position), delta);
    if (ending) {
      Release(p, Raycast(t.position), canceled);
      // Clearing the hover before the entry is erased sends the exits that match the earlier
      // enters.
      UpdateHover(p, nullptr);
      _pointers.erase(t.fingerId);
    }
  }
  // Fingers gone without an end (a focus loss drops them): released, no click.
  for (auto it = _pointers.begin(); it != _pointers.end();) {
    if (it->first != MOUSE_POINTER_ID && !present.count(it->first)) {
      Release(it->second, nullptr, true);
      UpdateHover(it->second, nullptr);
      it = _pointers.erase(it);
    } else {
      ++it;
    }
  }

  // The mouse, unless a finger is on the screen.
  if (!_mouseAsPointer) {
    // Switching the mouse off in the middle of a press ends that press with an up event but no
    // click.
    auto it = _pointers.find(MOUSE_POINTER_ID);
    if (it != _pointers.end()) {
      Release(it->second, nullptr, true);
      UpdateHover(it->second, nullptr);
      _pointers.erase(MOUSE_POINTER_ID);
    }
    return;
  }
  // The mouse's entry is left as it stands, so a press it had begun is taken up again once the
  // touches are gone.
  if (!touches.empty()) return;
  Vec2 pos = in.mousePosition();
  bool held = in.GetMouseButton(0), went = in.GetMouseButtonDown(0);
  if (!_mouseSeen) {
    Vec2 md = in.mouseDelta();
    if (md.x == 0 && md.y == 0 && !held && !went) return;
    _mouseSeen = true;
  }
  auto [it, inserted] = _pointers.try_emplace(MOUSE_POINTER_ID);
  Pointer& p = it->second;
  // Starting at the current position makes the first delta zero instead of a jump from the origin.
  if (inserted) {
    p.id = MOUSE_POINTER_ID;
    p.position = pos;
  }
  Vec2 delta = pos - p.position;
  p.position = pos;
  Graphic* hit = Raycast(pos);
  // Called even when the mouse is still, so hovering follows elements that move or appear under
  // it. A drag needs a nonzero delta.
  Move(p, hit, delta);
  // Testing both flags catches a button that went down and up between two frames: went is set
  // while held is not, so the press and its release both happen here.
  if (!p.pressed && (held || went)) {
    Press(p, hit);
    if (!held) Release(p, hit, false);  // clicked within one frame
  } else if (p.pressed && !held) {
    Release(p, hit, false);
  }
}

}  // namespace engine
