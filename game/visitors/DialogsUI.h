#pragma once
// The message panel of the conversations: one line at a time, faded in and out,
// with the speaker's label; the line in which the visitor orders ends with the
// order of the visitor at the window. A question shows with its two answers.
//
// Put this component on an object that stays active (the panel's canvas): the
// panel object itself is hidden between lines, and a hidden owner would stop
// the lines' sequences.
#include <string>
#include <vector>

#include "engine/core/TweenHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/visitors/DialogManager.h"

namespace engine {
class Button;
class CanvasGroup;
class Text;
}  // namespace engine
class HumansSpawner;
class Human;
class OrderTicket;

class DialogsUI : public engine::Component {
  LO_COMPONENT(DialogsUI)
 public:
  static constexpr float FADE_TIME = 0.5f;
  // The buttons of a question go this long after the answer.
  static constexpr float BUTTONS_HIDE_DELAY = 0.5f;

  engine::Ref<engine::Button> QuestionAgreeButton;
  engine::Ref<engine::Button> QuestionRefuseButton;
  engine::Ref<engine::CanvasGroup> MessageCanvasGroup;
  // Seconds a line stays up before it starts to fade out.
  int TimeView = 2;

  void Fields(engine::FieldVisitor& v) override;

  // Shows one line; with isInfoAboutOrder the current visitor's order follows it.
  void ShowWords(const Dialog& dialog, bool isInfoAboutOrder);
  // Shows a question (no speaker label) with both answer buttons.
  void ShowQuestion(const std::string& dialogKey);
  // Fades the question out and hides its buttons half a second later.
  void DisableQuestion();
  // The question's visitor left without an answer: the buttons go at once, and
  // the panel fades out unless a line has taken it meanwhile.
  void EndQuestion();
  // The question (not a line) is what the panel shows.
  bool questionShown() const { return _questionShown; }

  // The visitor at the window, or none.
  Human* currentClient() const;

  // The text a line gets: label, ": ", body and, for the order line, the
  // localised names of `order`, each after a space, separated by commas.
  static std::string ComposeMessage(const std::string& label, const std::string& body,
                                    const std::vector<std::string>& localisedOrder);

  const engine::TweenHandle& tweenMessage() const { return _tweenMessage; }
  // For scenes built in code.
  void SetWords(engine::Text* words);
  void SetHumansSpawner(HumansSpawner* spawner);
  void SetOrderTicket(OrderTicket* ticket);

 private:
  engine::Sequence ShowWordsSequence(Dialog dialog, bool isInfoAboutOrder);
  engine::Sequence DisableQuestionSequence();
  std::string LoadTextMessage(const Dialog& dialog, bool isInfoAboutOrder);
  void DeactivateMessage();
  // Fades the panel in from nothing and shows it with `text`.
  bool ShowPanel(const std::string& text);
  void SetButtonsActive(bool active);
  // The order of the visitor at the window, in its own order; empty without one.
  std::vector<std::string> CurrentOrder() const;

  engine::Ref<HumansSpawner> _humansSpawner;
  engine::Ref<engine::Text> _words;
  // Keeps the order in view after its line has faded (may be empty).
  engine::Ref<OrderTicket> _orderTicket;
  engine::TweenHandle _tweenMessage;
  bool _questionShown = false;
};
