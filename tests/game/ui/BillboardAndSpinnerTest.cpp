/*
 * Checks two small components. Rotate turns an object about its own axes as game time passes, and
 * LookAtCamera gives an object the main camera's world rotation. The tests load a scene from JSON
 * text, run some frames or seconds, and compare rotations by the angle between them within a small
 * tolerance.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Transform.h"
#include "game/ui/LookAtCamera.h"
#include "game/ui/Rotate.h"
#include "tests/game/ui/UiHelpersFixture.h"

namespace uihelpers {
namespace {

struct SpinCase {
  const char* name;
  // Pasted right after the component's type, so a non-empty text has to begin with a comma.
  const char* fields;  // extra Rotate fields
  Vec3 startEuler;
  float seconds;
  Vec3 selfEulerTurn;  // expected turn about the object's own axes
};

TEST_F(UiHelpersFixture, RotateTurnsAboutItsOwnAxesByAxisTimesSpeed) {
  // The expected turn is axis times speed times seconds: 1 x 45 x 2 gives 90 degrees about x. The
  // last axis is 2 long and is not normalised, so 2 x 10 x 1.5 gives 30 about z.
  const std::vector<SpinCase> cases = {
      {"defaults: one degree per second about up", "", {0, 0, 0}, 1, {0, 1, 0}},
      {"defaults on a tilted object", "", {90, 0, 0}, 2, {0, 2, 0}},
      {"axis and speed", R"(, "rotationAxis": [1, 0, 0], "speed": 45)", {0, 30, 0}, 2, {90, 0, 0}},
      {"a longer axis turns faster", R"(, "rotationAxis": [0, 0, 2], "speed": 10)", {0, 0, 0}, 1.5f, {0, 0, 30}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // A name of its own for each case keeps the lookup from finding an earlier spinner.
    std::string name = "Spinner" + std::to_string(i);
    Load(R"({"objects": [{"id": "s", "name": ")" + name + R"(", "transform": {"rotation": [)" +
         std::to_string(c.startEuler.x) + "," + std::to_string(c.startEuler.y) + "," + std::to_string(c.startEuler.z) +
         R"(]}, "components": [{"type": "Rotate")" + c.fields + "}]}]}");
    Transform& t = Obj(name)->transform();
    Quat start = t.localRotation();
    Seconds(c.seconds);
    // Multiplying on the right applies the turn about the object's own axes. For the object tilted
    // by 90 degrees, the other order would turn it about the world's up.
    EXPECT_LT(Angle(t.localRotation(), start * Quat::Euler(c.selfEulerTurn)), 0.05f) << c.name;
    SceneObject::Destroy(&t.gameObject());
    Frames(1);
  }
}

TEST_F(UiHelpersFixture, RotateStandsStillWhileTimeIsFrozen) {
  Load(R"({"objects": [{"id": "s", "name": "Spinner", "components": [{"type": "Rotate", "speed": 90}]}]})");
  // At 90 degrees per second, a Rotate running on unscaled time would show a clear turn after the
  // second below.
  Time::SetTimeScale(0);
  Seconds(1);
  EXPECT_LT(Angle(Obj("Spinner")->transform().localRotation(), Quat::Identity()), 1e-3f);
}

TEST_F(UiHelpersFixture, LookAtCameraCopiesTheCameraRotationInWorldSpace) {
  Load(R"({"objects": [
    {"id": "cam", "name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 1.7, 0], "rotation": [10, 40, 0]}},
    {"id": "other", "name": "NotTheCamera", "tag": "Untagged", "transform": {"rotation": [0, 180, 0]}},
    {"id": "sign", "name": "Sign", "transform": {"rotation": [0, 90, 0]}, "children": [
      {"id": "label", "name": "Label", "transform": {"position": [0, 2, 0]}, "components": [{"type": "LookAtCamera"}]}]}
  ]})");
  // The label's parent is turned by 90 degrees, so copying the camera's rotation into the local
  // rotation would leave the label off by the parent's turn.
  Transform& label = Obj("Sign/Label")->transform();
  Frames(1);
  EXPECT_LT(Angle(label.rotation(), Quat::Euler(10, 40, 0)), 0.05f);
  // Turning the camera after the first check shows that its rotation is followed, not copied once.
  Obj("Camera")->transform().SetRotation(Quat::Euler(-20, 200, 0));
  Frames(1);
  EXPECT_LT(Angle(label.rotation(), Quat::Euler(-20, 200, 0)), 0.05f);
  EXPECT_EQ(label.localPosition(), (Vec3{0, 2, 0}));  // it only turns
}

TEST_F(UiHelpersFixture, LookAtCameraFindsACameraThatCameLater) {
  Load(R"({"objects": [{"id": "label", "name": "Label", "components": [{"type": "LookAtCamera"}]}]})");
  Frames(2);  // started with no camera: nothing to follow yet
  EXPECT_LT(Angle(Obj("Label")->transform().rotation(), Quat::Identity()), 1e-3f);
  SceneObject* cam = scene->CreateObject("PlayerCamera");
  // The object's name is not "Camera", so the tag is what identifies it.
  cam->tag = "MainCamera";
  cam->transform().SetRotation(Quat::Euler(0, -60, 0));
  Frames(1);
  EXPECT_LT(Angle(Obj("Label")->transform().rotation(), Quat::Euler(0, -60, 0)), 0.05f);
}

}  // namespace
}  // namespace uihelpers
