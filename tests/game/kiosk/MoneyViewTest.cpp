/*
 * These tests check that the money label follows both of its sources, the account and the current
 * language. The account and the label are added and one frame is run before anything is checked.
 * After that, changes reach the label through the two events directly, so the texts are compared
 * without another frame.
 */
#include "engine/data/Localization.h"
#include "tests/game/kiosk/MoneyFixture.h"

using namespace moneytest;

TEST_F(MoneyFixture, LabelFollowsTheAccountInTheSameFrame) {
  StoreBeforeStart(R"({"MoneyInMap":"40"})");
  ResourcesManager *rm = AddStoreAndManager();
  Text *text = nullptr;
  AddLabel(&text);
  Frames();
  EXPECT_EQ(text->text(), "Your income: 40");
  rm->AddResource(EResourceType::Money, 150);
  EXPECT_EQ(text->text(), "Your income: 190") << "no frame needed";
  // 190 - 1000 would be -810; the account stops at 0 and the label shows that.
  rm->SubtractResource(EResourceType::Money, 1000);
  EXPECT_EQ(text->text(), "Your income: 0");
}

TEST_F(MoneyFixture, LanguageChangeRewritesTheLabelWithoutMoneyChange) {
  ResourcesManager *rm = AddStoreAndManager();
  Text *text = nullptr;
  AddLabel(&text);
  Frames();
  rm->AddResource(EResourceType::Money, 150);
  int changes = 0;
  // Subscribed after the 150 was added, so the count covers only the language switches.
  rm->ResourceChanged.Subscribe([&](EResourceType) { ++changes; });
  engine->GetSubsystem<Localization>().SetLanguage("Russian");
  EXPECT_EQ(text->text(), "Ваш доход: 150");
  engine->GetSubsystem<Localization>().SetLanguage("German");
  EXPECT_EQ(text->text(), "Deine Einnahmen: 150");
  EXPECT_EQ(changes, 0);
}

TEST_F(MoneyFixture, DestroyedLabelStopsListening) {
  ResourcesManager *rm = AddStoreAndManager();
  MoneyView *view = AddLabel();
  Frames();
  EXPECT_EQ(rm->ResourceChanged.SubscriberCount(), 1u);
  auto &lang = engine->GetSubsystem<Localization>().LanguageChangedHandler;
  // The language event may have other subscribers, so the later check expects one fewer than this
  // count, not zero.
  size_t languageListeners = lang.SubscriberCount();
  SceneObject::Destroy(&view->gameObject());
  // Runs a frame so that the destruction has taken effect before the subscribers are counted.
  Frames();
  EXPECT_EQ(rm->ResourceChanged.SubscriberCount(), 0u);
  EXPECT_EQ(lang.SubscriberCount(), languageListeners - 1);
  rm->AddResource(EResourceType::Money,
                  10); // must not reach the destroyed label
  engine->GetSubsystem<Localization>().SetLanguage("Spanish");
}
