/*
 * Puts localized lines and questions on one shared message panel and fades it in and out.
 * ShowWords keeps a line up for TimeView seconds; ShowQuestion leaves its text and two answer
 * buttons up until DisableQuestion or EndQuestion closes them or a spoken line takes the panel.
 * Both open the panel through ShowPanel and close it through DeactivateMessage. _questionShown
 * tells whether the panel belongs to a question at the moment, and _tweenMessage holds the latest
 * fade. An order line also reads the current visitor's wishes from the spawner and hands that
 * visitor to the order ticket.
 */
#include "game/visitors/DialogsUI.h"

#include "engine/core/Log.h"
#include "engine/data/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/visitors/Human.h"
#include "game/visitors/HumansSpawner.h"
#include "game/visitors/OrderTicket.h"

LO_REGISTER_COMPONENT(DialogsUI);

namespace {
constexpr const char* TAG = "DialogsUI";
constexpr const char* PLAYER_LABEL_KEY = "Dialogs.You";
constexpr const char* CLIENT_LABEL_KEY = "Dialogs.Client";

std::string Localized(const std::string& key) {
  return engine::Engine::Get().GetSubsystem<engine::Localization>().Translate(key);
}
}  // namespace

void DialogsUI::Fields(engine::FieldVisitor& v) {
  v("QuestionAgreeButton", QuestionAgreeButton);
  v("QuestionRefuseButton", QuestionRefuseButton);
  v("_humansSpawner", _humansSpawner);
  v("_words", _words);
  v("MessageCanvasGroup", MessageCanvasGroup);
  v("TimeView", TimeView);
  v("_orderTicket", _orderTicket);
}

void DialogsUI::SetHumansSpawner(HumansSpawner* spawner) { _humansSpawner = spawner; }
void DialogsUI::SetOrderTicket(OrderTicket* ticket) { _orderTicket = ticket; }

Human* DialogsUI::currentClient() const {
  HumansSpawner* spawner = _humansSpawner.Get();
  return spawner ? spawner->curClient() : nullptr;
}
void DialogsUI::SetWords(engine::Text* words) { _words = words; }

std::string DialogsUI::ComposeMessage(const std::string& label, const std::string& body,
                                      const std::vector<std::string>& localisedOrder) {
  std::string text = body;
  for (size_t i = 0; i < localisedOrder.size(); ++i) {
    text += " " + localisedOrder[i];
    if (i + 1 < localisedOrder.size()) text += ",";
  }
  return label + ": " + text;
}

// A missing spawner is logged, while having no visitor is a normal case; both give an empty list,
// and the line is then shown without products.
std::vector<std::string> DialogsUI::CurrentOrder() const {
  HumansSpawner* spawner = _humansSpawner.Get();
  if (!spawner) {
    engine::Log::Error(TAG, name() + ": no _humansSpawner, the order line cannot list the order");
    return {};
  }
  Human* client = spawner->curClient();
  return client ? client->WantToBuy : std::vector<std::string>{};
}

std::string DialogsUI::LoadTextMessage(const Dialog& dialog, bool isInfoAboutOrder) {
  std::string label = Localized(dialog.Speaker == WordsSpeaker::Player ? PLAYER_LABEL_KEY : CLIENT_LABEL_KEY);
  std::vector<std::string> order;
  // The entries of WantToBuy serve as localization keys, so each one is translated before it joins
  // the message.
  if (isInfoAboutOrder)
    for (const std::string& product : CurrentOrder()) order.push_back(Localized(product));
  return ComposeMessage(label, Localized(dialog.Words), order);
}

bool DialogsUI::ShowPanel(const std::string& text) {
  engine::CanvasGroup* group = MessageCanvasGroup.Get();
  if (!group) {
    engine::Log::Error(TAG, name() + ": no MessageCanvasGroup to show \"" + text + "\"");
    return false;
  }
  group->SetAlpha(0);
  _tweenMessage = engine::DoFade(*group, 1, FADE_TIME);
  // A missing text is logged but the panel still opens; only a missing CanvasGroup makes the
  // method return false.
  if (_words)
    _words->SetText(text);
  else
    engine::Log::Error(TAG, name() + ": no _words text to show \"" + text + "\"");
  // The panel is activated after its alpha and text are set, so the previous message does not
  // flash up.
  group->gameObject().SetActive(true);
  return true;
}

void DialogsUI::ShowWords(const Dialog& dialog, bool isInfoAboutOrder) {
  StartSequence(ShowWordsSequence(dialog, isInfoAboutOrder));
}

// The line is taken by value, since the sequence goes on after ShowWords has returned and the
// caller's object may be gone by then.
engine::Sequence DialogsUI::ShowWordsSequence(Dialog dialog, bool isInfoAboutOrder) {
  if (!ShowPanel(LoadTextMessage(dialog, isInfoAboutOrder))) co_return;
  // A line that takes the panel ends the question that was on it: its
  // buttons must not stay under somebody else's words.
  if (_questionShown) {
    _questionShown = false;
    SetButtonsActive(false);
  }
  if (isInfoAboutOrder)
    if (OrderTicket* ticket = _orderTicket.Get()) ticket->Show(currentClient());
  // The wait starts together with the fade-in, so TimeView includes the time the panel takes to
  // appear.
  co_await engine::Wait(static_cast<float>(TimeView));
  DeactivateMessage();
}

void DialogsUI::DeactivateMessage() {
  engine::CanvasGroup* group = MessageCanvasGroup.Get();
  if (!group) return;
  // The fade completes later, when the panel or this component may already be destroyed; the
  // callback holds Refs and tests them instead of using raw pointers.
  engine::Ref<engine::CanvasGroup> panel(group);
  engine::Ref<DialogsUI> self(this);
  _tweenMessage = engine::DoFade(*group, 0, FADE_TIME).OnComplete([self, panel] {
    if (panel) panel->gameObject().SetActive(false);
    if (self) self->_tweenMessage.Kill();
  });
}

void DialogsUI::ShowQuestion(const std::string& dialogKey) {
  // Without a panel the buttons stay as they are, so no answers are offered to a question that
  // cannot be seen.
  if (!ShowPanel(Localized(dialogKey))) return;
  _questionShown = true;
  SetButtonsActive(true);
}

void DialogsUI::DisableQuestion() {
  // Cleared at once although the buttons stay a little longer: from here on the question no longer
  // owns the panel.
  _questionShown = false;
  StartSequence(DisableQuestionSequence());
}

void DialogsUI::EndQuestion() {
  SetButtonsActive(false);
  // If a spoken line has taken the panel over, it must not be faded out from under that line;
  // hiding the buttons is enough.
  if (!_questionShown) return;
  _questionShown = false;
  DeactivateMessage();
}

engine::Sequence DialogsUI::DisableQuestionSequence() {
  DeactivateMessage();
  // The panel is already fading during this delay, and the buttons go after it rather than at the
  // moment of the click.
  co_await engine::Wait(BUTTONS_HIDE_DELAY);
  SetButtonsActive(false);
}

void DialogsUI::SetButtonsActive(bool active) {
  if (engine::Button* b = QuestionAgreeButton.Get()) b->gameObject().SetActive(active);
  if (engine::Button* b = QuestionRefuseButton.Get()) b->gameObject().SetActive(active);
}
