// The conversations at the window: how lines are paced and faded, what the
// message line says (labels, the order), questions and their two answers.
// Headless, fixed 1/60 s steps, seeded random source; a small language table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Localization.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/visitors/DialogManager.h"
#include "game/visitors/DialogsUI.h"
#include "game/visitors/Human.h"
#include "game/visitors/HumansSpawner.h"
#include "game/visitors/OrderTicket.h"

namespace {

using namespace engine;

constexpr float DT = 1.0f / 60;

// The tests' expected strings are built from these cells. Speaker labels come from the Dialogs
// rows, spoken lines from the T rows, and item names from rows whose key is the item's own name. A
// cell changed here must change in the expectations too, and a new language in a test needs its
// own column.
const char* TABLE =
    "Key,English,Russian,Spanish,Turkish,German\n"
    "Dialogs.You,You,Вы,Tú,Sen,Du\n"
    "Dialogs.Client,Customer,Клиент,Cliente,Müşteri,Kunde\n"
    "Cola,Cola,Кола,Cola,Kola,Cola\n"
    "Coffee,Coffee,Кофе,Café,Kahve,Kaffee\n"
    "Shawarma,Shawarma,Шаурма,Shawarma,Döner,Schawarma\n"
    "T.Hello,Evening.,Добрый вечер.,Buenas noches.,İyi akşamlar.,Guten Abend.\n"
    "T.What,What'll it be?,Что будете?,¿Qué le pongo?,Ne alırsınız?,Was darf's sein?\n"
    "T.Order,I'll take:,Мне:,Para mí:,Bana:,Ich nehme:\n"
    "T.Thanks,Thanks.,Спасибо.,Gracias.,Teşekkürler.,Danke.\n"
    "T.Bye,Bye.,Пока.,Adiós.,Hoşça kal.,Tschüss.\n"
    "T.Open,Open up!,Откройте!,¡Abra!,Açın!,Aufmachen!\n"
    "T.Later,Later then.,Тогда позже.,Luego entonces.,Sonra o zaman.,Dann später.\n"
    "T.Question,Still open?,Ещё открыто?,¿Sigue abierto?,Hâlâ açık mı?,Noch offen?\n";

// One conversation per pool, so every draw is known; the after-sale and
// after-shutter ones end on the visitor's line, where an order line would go.
const char* SCENE = R"({"objects": [
  {"id": "dialogs", "name": "Dialogs", "components": [{"type": "DialogManager",
    "_dialogs": [{"dialogs": [{"Speaker": "Client", "Words": "T.Hello"}, {"Speaker": "Player", "Words": "T.What"},
                              {"Speaker": "Client", "Words": "T.Order"}]}],
    "_dialogsAfterBuySawarma": [{"dialogs": [{"Speaker": "Player", "Words": "T.Bye"},
                                             {"Speaker": "Client", "Words": "T.Thanks"}]}],
    "_dialogsAfterCloseShutter": [{"dialogs": [{"Speaker": "Player", "Words": "T.Later"},
                                               {"Speaker": "Client", "Words": "T.Open"}]}],
    "_questionDialogs": ["T.Question"],
    "_dialogsUI": "ui"}]},
  {"id": "ui", "name": "DialogCanvas", "rectTransform": {},
   "components": [{"type": "Canvas"},
     {"type": "DialogsUI", "QuestionAgreeButton": "agree", "QuestionRefuseButton": "refuse",
      "_humansSpawner": "spawner", "_words": "words", "MessageCanvasGroup": "panel", "_orderTicket": "ticket"}],
   "children": [
     {"id": "panel", "name": "Panel", "active": false, "rectTransform": {}, "components": [{"type": "CanvasGroup"}],
      "children": [{"id": "words", "name": "Words", "rectTransform": {}, "components": [{"type": "Text"}]}]},
     {"id": "agree", "name": "Agree", "active": false, "rectTransform": {},
      "components": [{"type": "Image"}, {"type": "Button"}]},
     {"id": "refuse", "name": "Refuse", "active": false, "rectTransform": {},
      "components": [{"type": "Image"}, {"type": "Button"}]},
     {"id": "ticket", "name": "Ticket", "rectTransform": {},
      "components": [{"type": "OrderTicket", "_card": "card", "_items": "items"}],
      "children": [{"id": "card", "name": "Card", "active": false, "rectTransform": {},
                    "components": [{"type": "CanvasGroup"}, {"type": "HideShow"}],
                    "children": [{"id": "items", "name": "Items", "rectTransform": {},
                                  "components": [{"type": "Text"}]}]}]}]},
  {"id": "street", "name": "Street", "children": [
    {"id": "spawn", "name": "Spawn", "transform": {"position": [-20, 0, 7]}},
    {"id": "spot", "name": "Spot", "transform": {"position": [0, 0, 1]}},
    {"id": "exit", "name": "Exit", "transform": {"position": [20, 0, 7]}}]},
  {"id": "spawner", "name": "Spawner", "components": [{"type": "HumansSpawner",
    "_dialogManager": "dialogs", "_spawnPosition": "spawn", "_kioskPosition": "spot", "_moveAwayPositions": ["exit"],
    "_humanTemplate": ["templates/dialog_visitor.json"], "_variantsToBuy": ["Cola", "Coffee", "Shawarma"]}]}
]})";

// Writes the visitor template that the spawner in SCENE names by relative path, and returns the
// folder to add as an asset root.
std::string FixtureRoot() {
  // One folder per process: ctest runs these cases side by side, and a file
  // rewritten by one while another reads it would be half a template.
  std::string root = std::string(LO_TEST_BINARY_DIR) + "/dialogs-fixture-" + std::to_string(::getpid());
  // Creates the parent folder too and accepts one that already exists, which matters because each
  // test in the process comes through here again.
  std::filesystem::create_directories(root + "/templates");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything can load the template.
  std::ofstream(root + "/templates/dialog_visitor.json")
      << R"({"objects": [{"id": "root", "name": "DialogVisitor", "components": [{"type": "Human"}]}]})";
  return root;
}

// Each test gets a fresh engine and scene, while the asset roots, log switch and time scale are
// static and outlive it, so the destructor puts those back. The constructor adds the asset root
// before SetUp loads the scene, whose spawner needs the template.
struct DialogsFixture : ::testing::Test {
  // Captured by a member initialiser, which runs before the constructor body adds the fixture
  // folder, so restoring it in the destructor drops that folder again.
  std::vector<std::string> savedRoots = Assets::Roots();
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("dialogs", 1);
  DialogManager* manager = nullptr;
  // Counts how often the manager raised its refuse event; SetUp subscribes the counter.
  int refusals = 0;

  DialogsFixture() {
    Random::Seed(5);
    // Setting LO_TEST_VERBOSE to anything, even an empty value, keeps the log on.
    Log::SetQuiet(getenv("LO_TEST_VERBOSE") == nullptr);
    Assets::AddRootFront(FixtureRoot());
  }
  ~DialogsFixture() override {
    // One test sets the scale to 0. Resetting it here covers a test that ends early, which would
    // otherwise leave game time standing for the next one.
    Time::SetTimeScale(1);
    Log::SetQuiet(false);
    Assets::SetRoots(savedRoots);
  }
  // The language table goes in before the scene, and the refuse counter is subscribed before the
  // first frame, so a test body starts with one frame already run.
  void SetUp() override {
    engine.GetSubsystem<Localization>().LoadFromText(TABLE, "dialogs-test.csv");
    SceneLoader::LoadJsonInto(*scene, Json::parse(SCENE), "dialogs-fixture.json");
    manager = scene->Find("Dialogs")->GetComponent<DialogManager>();
    manager->Init();
    manager->PlayerRefuseQuestionHandler.Subscribe([this] { ++refusals; });
    engine.Frame(DT);
  }

  void Seconds(float s) {
    // Rounds to whole frames, because a division such as 0.1 / DT can land just under 6 and a
    // plain cast would lose a frame. It counts frames, not game time: at time scale 0 the same
    // number runs while the conversation stands still.
    for (int i = 0, n = static_cast<int>(std::lround(s / DT)); i < n; ++i) engine.Frame(DT);
  }
  // Waits for the spawner's first visitor and gives it `order`.
  Human* VisitorWanting(std::vector<std::string> order) {
    auto* spawner = scene->Find("Spawner")->GetComponent<HumansSpawner>();
    // Gives up after 180 frames, 3 s.
    for (int i = 0; i < 180 && !spawner->curClient(); ++i) engine.Frame(DT);
    Human* h = spawner->curClient();
    // An ASSERT cannot be used in a function that returns a value, so a missing visitor is
    // recorded as a failure and null is returned. Callers that use the pointer must allow for
    // that.
    EXPECT_NE(h, nullptr) << "no visitor came";
    if (h) h->WantToBuy = std::move(order);
    return h;
  }
  SceneObject* Panel() { return scene->Find("Panel"); }
  bool PanelShown() { return Panel()->activeSelf(); }
  float Alpha() { return Panel()->GetComponent<CanvasGroup>()->alpha(); }
  // Reads the label whether or not the panel is shown. The last text stays in it after the fade,
  // which lets tests check that nothing new was written while the panel was hidden.
  std::string Words() { return scene->Find("Words")->GetComponent<Text>()->text(); }
  // Not the opposite of ButtonsHidden: with just one button up, both return false, so a
  // half-finished change fails either check.
  bool ButtonsShown() { return scene->Find("Agree")->activeSelf() && scene->Find("Refuse")->activeSelf(); }
  bool ButtonsHidden() { return !scene->Find("Agree")->activeSelf() && !scene->Find("Refuse")->activeSelf(); }
  // Presses the button directly, with no pointer involved, so a test can also press one that is
  // already hidden.
  void Click(const char* name) { scene->Find(name)->GetComponent<Button>()->Click(); }
};

// A marker rather than an expected value: the test compares with it exactly and then accepts
// anything between 0.05 and 0.95. An alpha of exactly 0.5 can therefore not be asked for.
constexpr float PART = 0.5f;

// A moment of an order conversation, counted from StartDialog.
struct Moment {
  // Must rise from row to row, since the test steps only the difference to the row before.
  float at;
  bool shown;
  const char* words;  // null: not checked
  float alpha;        // < 0: not checked; PART: partly faded, on its way in or out
};

// Each line has a 3 s slot: it fades in for 0.5 s, holds until 2 s, fades out until 2.5 s and
// leaves the panel hidden until the next slot. The second line therefore starts at 3 s and the
// third at 6 s, where 6.5 s finds it fully visible.
TEST_F(DialogsFixture, AnOrderConversationShowsALineEveryThreeSecondsEachFadingInAndOut) {
  VisitorWanting({"Cola", "Shawarma"});
  manager->StartDialog(false);
  const Moment moments[] = {
      {0.25f, true, "Customer: Evening.", PART},
      {0.5f, true, "Customer: Evening.", 1.0f},
      {1.9f, true, "Customer: Evening.", 1.0f},
      {2.25f, true, "Customer: Evening.", PART},  // the fade out began at 2 s
      {2.6f, false, nullptr, -1},                 // gone at 2.5 s, half a second before the next line
      {3.25f, true, "You: What'll it be?", PART},
      {5.6f, false, nullptr, -1},
      {6.5f, true, "Customer: I'll take: Cola, Shawarma", 1.0f},
      {8.6f, false, nullptr, -1},
      {12.0f, false, "Customer: I'll take: Cola, Shawarma", -1},  // nothing more is said
  };
  float now = 0;
  for (const Moment& m : moments) {
    // The gaps in the table are whole frames, so rounding adds no drift: 0.25 s is 15 frames, and
    // the ten gaps add up to 720 frames, the 12 s of the last row.
    Seconds(m.at - now);
    now = m.at;
    EXPECT_EQ(PanelShown(), m.shown) << "at " << m.at << " s";
    if (m.words) EXPECT_EQ(Words(), m.words) << "at " << m.at << " s";
    if (m.alpha == PART) {
      EXPECT_GT(Alpha(), 0.05f) << "at " << m.at << " s";
      EXPECT_LT(Alpha(), 0.95f) << "at " << m.at << " s";
    } else if (m.alpha >= 0) {
      EXPECT_NEAR(Alpha(), m.alpha, 0.01f) << "at " << m.at << " s";
    }
  }
}

struct OrderLine {
  const char* language;
  // Item keys, not display names: "Cola" is looked up in TABLE and comes out as "Kola" in Turkish.
  std::vector<std::string> order;
  const char* expected;
};

class OrderLines : public DialogsFixture, public ::testing::WithParamInterface<OrderLine> {};

TEST_P(OrderLines, TheLastLineListsTheVisitorsOrderLocalisedInItsOwnOrder) {
  const OrderLine& c = GetParam();
  engine.GetSubsystem<Localization>().SetLanguage(c.language);
  VisitorWanting(c.order);
  manager->StartDialog(false);
  // The third line starts at 6 s and its text is set at once, so there is no need to wait for the
  // fade.
  Seconds(6.1f);
  EXPECT_EQ(Words(), c.expected);
}

// One, two and three items check the comma between names and their order. The empty order checks
// that nothing, not even a space, follows the spoken line.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, OrderLines,
    ::testing::Values(OrderLine{"English", {"Shawarma"}, "Customer: I'll take: Shawarma"},
                      OrderLine{"English", {"Cola", "Shawarma"}, "Customer: I'll take: Cola, Shawarma"},
                      OrderLine{
                          "English", {"Cola", "Coffee", "Shawarma"}, "Customer: I'll take: Cola, Coffee, Shawarma"},
                      OrderLine{"Russian", {"Coffee", "Shawarma"}, "Клиент: Мне: Кофе, Шаурма"},
                      OrderLine{"Turkish", {"Cola"}, "Müşteri: Bana: Kola"},
                      OrderLine{"English", {}, "Customer: I'll take:"}));

// The visitor is given an order so that there is something to list by mistake. Both pools hold two
// lines, so the second starts at 3 s, and the wait up to 6.1 s lets the first conversation finish
// before the next one begins.
TEST_F(DialogsFixture, AfterSaleAndAfterShutterConversationsNeverListTheOrder) {
  VisitorWanting({"Cola"});
  manager->PlayDialogAfterBuyShawarma();
  Seconds(0.1f);
  EXPECT_EQ(Words(), "You: Bye.");
  Seconds(3.0f);
  EXPECT_EQ(Words(), "Customer: Thanks.");
  Seconds(3.0f);
  manager->PlayDialogAfterCloseShutter();
  Seconds(3.1f);
  EXPECT_EQ(Words(), "Customer: Open up!");
}

TEST_F(DialogsFixture, AgreeingHidesTheQuestionAndStartsTheOrderConversationThreeSecondsLater) {
  VisitorWanting({"Coffee"});
  manager->StartDialog(true);
  Seconds(0.6f);
  EXPECT_EQ(Words(), "Still open?");  // a question carries no speaker label
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(ButtonsShown());
  EXPECT_TRUE(manager->questionOpen());
  Seconds(10);  // no time limit
  EXPECT_TRUE(ButtonsShown());

  Click("Agree");
  // The question closes within the click itself, before a frame runs, although its buttons stay up
  // a little longer.
  EXPECT_FALSE(manager->questionOpen());
  Seconds(0.4f);
  EXPECT_TRUE(ButtonsShown()) << "the buttons go half a second after the answer";
  Seconds(0.2f);
  EXPECT_TRUE(ButtonsHidden());
  EXPECT_FALSE(PanelShown());
  Seconds(2.3f);  // 2.9 s after the click
  EXPECT_FALSE(PanelShown());
  Seconds(0.2f);  // 3.1 s
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Words(), "Customer: Evening.");
  // Now 9.1 s after the click: 3 s of delay, then two lines of 3 s each, so the third has just
  // begun.
  Seconds(6.0f);
  EXPECT_EQ(Words(), "Customer: I'll take: Coffee");
  EXPECT_EQ(refusals, 0);
}

TEST_F(DialogsFixture, RefusingSendsTheVisitorAwayAndNothingElseIsSaid) {
  manager->StartDialog(true);
  Seconds(0.6f);
  Click("Refuse");
  // The refuse event is raised inside the click, so the count is right without stepping a frame.
  EXPECT_EQ(refusals, 1);
  Seconds(0.6f);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(ButtonsHidden());
  // Runs well past the 3 s after which an agreed question would start talking. The unchanged text
  // below shows that no line was set even behind the hidden panel.
  Seconds(8);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(Words(), "Still open?");
}

TEST_F(DialogsFixture, TheAnswersOnlyWorkWhileTheQuestionIsOpen) {
  manager->StartDialog(true);
  Seconds(0.6f);
  Click("Agree");
  Click("Refuse");  // the buttons are still up for half a second, but answered
  Click("Agree");
  EXPECT_EQ(refusals, 0);
  Seconds(3.1f);
  EXPECT_EQ(Words(), "Customer: Evening.");
  Seconds(3.0f);
  EXPECT_EQ(Words(), "You: What'll it be?") << "one conversation, not two";
}

// If the first question's answers stayed subscribed, one click would count two refusals.
TEST_F(DialogsFixture, ASecondQuestionReplacesTheFirstsAnswers) {
  manager->StartDialog(true);
  manager->StartDialog(true);
  Seconds(0.6f);
  Click("Refuse");
  EXPECT_EQ(refusals, 1);
}

TEST_F(DialogsFixture, AConversationWaitsWhileTimeStands) {
  manager->StartDialog(false);
  Seconds(1);
  Time::SetTimeScale(0);
  // These 300 frames advance no game time. If they did, the first line would have faded at 2 s and
  // the conversation moved on.
  Seconds(5);
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Words(), "Customer: Evening.");
  Time::SetTimeScale(1);
  Seconds(2.2f);  // 3.2 s of game time
  EXPECT_EQ(Words(), "You: What'll it be?");
}

TEST_F(DialogsFixture, ASecondManagerRemovesItselfAndTheFirstStays) {
  SceneObject* second = scene->CreateObject("Second");
  auto* newcomer = second->AddComponent<DialogManager>();
  newcomer->Init();
  // The removal is checked after a frame, not straight after Init.
  engine.Frame(DT);
  EXPECT_EQ(DialogManager::Instance(), manager);
  EXPECT_EQ(scene->Find("Second"), nullptr);
}

TEST_F(DialogsFixture, AnEmptyPoolSaysSoAndShowsNothing) {
  SceneObject* obj = scene->CreateObject("Empty");
  auto* empty = obj->AddComponent<DialogManager>();
  empty->SetDialogsUI(scene->Find("DialogCanvas")->GetComponent<DialogsUI>());
  // Starts before the four calls so that it catches their errors. Each call draws from a different
  // pool and names it in its message.
  LogCapture log;
  empty->StartDialog(false);
  empty->StartDialog(true);
  empty->PlayDialogAfterBuyShawarma();
  empty->PlayDialogAfterCloseShutter();
  Seconds(0.5f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "_dialogs is empty"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "_questionDialogs is empty"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "_dialogsAfterBuySawarma is empty"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "_dialogsAfterCloseShutter is empty"));
  EXPECT_FALSE(PanelShown());
}

// The visitor who asked leaves another way (here a wrong sale at the card
// reader; the shutter sends it off the same way) or is simply gone.
TEST_F(DialogsFixture, AQuestionEndsWithItsVisitorAndALateAnswerDoesNothing) {
  // Both endings run in one scene, so each pass has to leave the spawner able to bring a new
  // visitor for the next.
  for (bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "visitor gone" : "visitor leaving");
    Human* visitor = VisitorWanting({"Cola"});
    ASSERT_NE(visitor, nullptr);
    manager->StartDialog(true);
    Seconds(0.6f);
    ASSERT_TRUE(ButtonsShown());
    if (destroyed)
      SceneObject::Destroy(&visitor->gameObject());
    else
      visitor->OnBuy({});
    engine.Frame(DT);
    engine.Frame(DT);
    EXPECT_FALSE(manager->questionOpen());
    EXPECT_TRUE(ButtonsHidden()) << "the buttons go with the question";
    Seconds(0.6f);
    EXPECT_FALSE(PanelShown()) << "the question fades with its visitor";
    Click("Refuse");
    Click("Agree");
    EXPECT_EQ(refusals, 0) << "a late refuse sends nobody away";
    // Longer than the 3 s between an agree and its first line, so a conversation started by the
    // late click would be on screen by now.
    Seconds(3.5f);
    EXPECT_FALSE(PanelShown()) << "and a late agree orders nothing";
    // The next visitor is not sent off by the old question.
    scene->Find("Spawner")->GetComponent<HumansSpawner>()->RemoveHuman();
    // Time for the spawner to bring someone new before the next pass asks for a visitor.
    Seconds(15);
  }
}

TEST_F(DialogsFixture, TheOrderTicketStaysWhileItsVisitorWaitsInThePlayersLanguage) {
  Human* visitor = VisitorWanting({"Cola", "Shawarma"});
  auto* ticket = scene->Find("DialogCanvas/Ticket")->GetComponent<OrderTicket>();
  manager->StartDialog(false);
  // Stops just before the third line at 6 s; the next 0.2 s crosses it.
  Seconds(5.9f);
  EXPECT_FALSE(ticket->isShown()) << "not before the order is said";
  Seconds(0.2f);
  EXPECT_TRUE(ticket->isShown());
  Seconds(20);
  EXPECT_FALSE(PanelShown()) << "the order line is long gone";
  EXPECT_TRUE(ticket->isShown());
  EXPECT_TRUE(scene->Find("DialogCanvas/Ticket/Card")->activeSelf());
  EXPECT_EQ(scene->Find("DialogCanvas/Ticket/Card/Items")->GetComponent<Text>()->text(),
            "\u2022 Cola\n\u2022 Shawarma");
  // The open ticket follows a language change at once: its text is read back with no frame in
  // between.
  engine.GetSubsystem<Localization>().SetLanguage("Russian");
  EXPECT_EQ(ticket->itemsText(), "\u2022 Кола\n\u2022 Шаурма");
  visitor->OnBuy({"Cola", "Shawarma"});
  engine.Frame(DT);
  // isShown drops as soon as the visitor is served, while the card object stays active for its
  // fade, so the card is checked half a second later.
  EXPECT_FALSE(ticket->isShown()) << "it goes with its visitor";
  Seconds(0.5f);
  EXPECT_FALSE(scene->Find("DialogCanvas/Ticket/Card")->activeSelf());
}

}  // namespace
