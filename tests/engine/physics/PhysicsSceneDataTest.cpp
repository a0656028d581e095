/*
 * Loads scenes from JSON text and checks that collider, body and settings fields take effect in
 * the running physics, not just in the components. Good data is probed with raycasts, stepped
 * frames and world queries. Bad data has to throw a SceneDataError whose message names the file,
 * and for components the field as well. The file name is only a label passed to LoadJsonInto,
 * since the documents are parsed from strings here.
 */
#include "PhysicsFixture.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSettings.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

using PhysicsSceneDataTest = PhysicsFixture;

TEST_F(PhysicsSceneDataTest, CollidersAndBodiesComeFromSceneData) {
  const Json doc = Json::parse(R"({
    "name": "Kiosk",
    "objects": [
      {"id": "floor", "name": "Floor", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"id": "street", "name": "Street", "layer": 9, "transform": {"position": [0, 0.25, -10]},
       "components": [{"type": "BoxCollider", "size": [4, 0.5, 4], "center": [0, -0.25, 0]}]},
      {"id": "zone", "name": "Zone", "transform": {"position": [5, 1, 0]},
       "components": [{"type": "SphereCollider", "radius": 1, "isTrigger": true}]},
      {"id": "cola", "name": "Cola", "transform": {"position": [0, 2, 0]},
       "components": [{"type": "CapsuleCollider", "radius": 0.05, "height": 0.2, "direction": 1},
                      {"type": "Rigidbody", "mass": 0.3, "isKinematic": true, "useGravity": true}]}
    ]})");
  SceneLoader::LoadJsonInto(*scene, doc, "kiosk.json");
  // The street's centre offset puts its top at y = 0.25.
  auto hit = world().Raycast({0, 5, -10}, {0, -1, 0}, 10, 1 << 9);
  // The mask 1 << 9 lets the ray see layer 9 alone, so a hit also proves that the object's layer
  // was read from the data.
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, 0.25f, 1e-3f);
  // Collide asks for triggers explicitly, because the zone is a trigger sphere.
  EXPECT_TRUE(world()
                  .Raycast({5, 5, 0}, {0, -1, 0}, 10, LayerMask::ALL_LAYERS, QueryTriggerInteraction::Collide)
                  ->collider->isTrigger);
  // Kinematic from the file: it stays up.
  Frames(30);
  // An exact comparison is fine here, as a kinematic body must not move at all, even with
  // useGravity set.
  EXPECT_EQ(scene->Find("Cola")->transform().position().y, 2.0f);
  scene->Find("Cola")->GetComponent<Rigidbody>()->SetIsKinematic(false);
  Frames(90);
  // The capsule is 0.2 high and stands along y, so it rests on the floor at y = 0 with its centre
  // at 0.1.
  EXPECT_NEAR(scene->Find("Cola")->transform().position().y, 0.1f, 0.02f);
}

TEST_F(PhysicsSceneDataTest, BadValuesNameTheFileAndTheField) {
  struct Case {
    const char* component;
    const char* expected;
  };
  // Each entry breaks one field, and the second string must occur in the error. In the
  // CharacterBody case with radius 0.5 the two round ends alone need a height of 1.0, more than
  // the 0.6 given, and the error names height.
  const Case cases[] = {
      {R"({"type": "Rigidbody", "mass": 0})", "mass"},
      {R"({"type": "CapsuleCollider", "direction": 3})", "direction"},
      {R"({"type": "BoxCollider", "size": [1, 1]})", "size"},
      {R"({"type": "CharacterBody", "radius": 0.5, "height": 0.6})", "height"},
      {R"({"type": "CharacterBody", "jumpImpulse": -1})", "jumpImpulse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    Json doc =
        Json::parse(std::string(R"({"objects": [{"id": "a", "name": "Thing", "components": [)") + c.component + "]}]}");
    try {
      SceneLoader::LoadJsonInto(*scene, doc, "broken.json");
      // Reached only when loading did not throw, which would otherwise let a bad value pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const SceneDataError& e) {
      EXPECT_NE(std::string(e.what()).find("broken.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace

namespace {

using PhysicsSettingsTest = PhysicsFixture;

TEST_F(PhysicsSettingsTest, SceneSettingsReachTheWorld) {
  const Json doc = Json::parse(R"({"objects": [{"id": "p", "name": "Physics", "components": [
      {"type": "PhysicsSettings", "gravity": [0, -5, 0], "queriesHitTriggers": false,
       "layerNames": {"Street": 9}, "ignoreCollisions": [[3, 4]]}]}]})");
  SceneLoader::LoadJsonInto(*scene, doc, "settings.json");
  EXPECT_EQ(world().gravity(), Vec3(0, -5, 0));
  EXPECT_FALSE(world().queriesHitTriggers);
  EXPECT_EQ(LayerMask::NameToLayer("Street"), 9);
  // The data lists the pair as [3, 4]; asking for (4, 3) shows that the order doesn't matter.
  EXPECT_TRUE(world().GetIgnoreLayerCollision(4, 3));
  EXPECT_FALSE(world().GetIgnoreLayerCollision(3, 3));
  // Layer names are set through a static call rather than on the scene, so the test overwrites its
  // entry before it ends.
  LayerMask::SetLayerName(9, "");
}

TEST_F(PhysicsSettingsTest, BadSettingsNameTheFile) {
  // The three faults are a layer number too high, a negative layer number and a time step of zero.
  for (const char* bad : {R"({"type": "PhysicsSettings", "ignoreCollisions": [[3, 40]]})",
                          R"({"type": "PhysicsSettings", "layerNames": {"Sky": -1}})",
                          R"({"type": "PhysicsSettings", "fixedTimeStep": 0})"}) {
    SCOPED_TRACE(bad);
    Json doc = Json::parse(std::string(R"({"objects": [{"id": "p", "name": "P", "components": [)") + bad + "]}]}");
    EXPECT_THROW(
        {
          try {
            SceneLoader::LoadJsonInto(*scene, doc, "settings.json");
          } catch (const SceneDataError& e) {
            EXPECT_NE(std::string(e.what()).find("settings.json"), std::string::npos);
            // Rethrown after the message check, so that EXPECT_THROW still sees the exception and
            // its type.
            throw;
          }
        },
        SceneDataError);
  }
}

}  // namespace
