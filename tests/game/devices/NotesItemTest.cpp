// The owner's note: using it opens its text panel, the panel's button closes it.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/devices/NotesItem.h"
#include "game/ui/HideShow.h"
#include "tests/game/kiosk/KioskFixture.h"

namespace kiosk_test {
namespace {

// The note refers to the panel and its button by their ids in the same JSON, and the panel starts
// inactive, as a closed note should.
struct NotesItemTest : KioskFixture {
  NotesItemTest() {
    Add(R"([
      {"id": "panel", "name": "NotePanel", "active": false, "rectTransform": {},
       "components": [{"type": "CanvasGroup"}, {"type": "HideShow", "_duration": 0.2}],
       "children": [{"id": "close", "name": "Close", "rectTransform": {}, "components": [{"type": "Image"}, {"type": "Button"}]}]},
      {"id": "note", "name": "Note", "transform": {"position": [0.5, 1.6, -2]},
       "components": [{"type": "BoxCollider", "size": [0.2, 0.3, 0.02]},
                      {"type": "NotesItem", "_timeForInteract": 0.3, "_notes": "panel", "_closeButton": "close"}]}])");
    Frame();
  }
  HideShow* panel() const { return Get<HideShow>("NotePanel"); }
};

TEST_F(NotesItemTest, UseOpensThePanelAndItsButtonClosesIt) {
  EXPECT_FALSE(panel()->isShow());
  LookAt({0.5f, 1.6f, -2});
  // The look ray needs a frame to find the note before the hold can count.
  Frame();
  // Matches the note's _timeForInteract.
  HoldUntilUsed(0.3f);
  EXPECT_TRUE(panel()->isShow());
  EXPECT_TRUE(Obj("NotePanel")->activeSelf());
  Obj("NotePanel/Close")->GetComponent<Button>()->onClick.Raise();
  // The shown state flips with the click, while the object stays active until the 0.2 s hide has
  // run; the 0.4 s wait below outlasts it.
  EXPECT_FALSE(panel()->isShow());
  Seconds(0.4f);
  EXPECT_FALSE(Obj("NotePanel")->activeSelf());
}

}  // namespace
}  // namespace kiosk_test
