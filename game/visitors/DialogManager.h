#pragma once
// Picks the visitor's conversation and paces it through the message panel.
// The conversation pools are scene data (localisation keys only).
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Fields.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SingleInstance.h"

enum class WordsSpeaker { Player = 0, Client = 1 };
LO_ENUM_NAMES(WordsSpeaker, "Player", "Client");

struct Dialog {
  WordsSpeaker Speaker = WordsSpeaker::Player;
  std::string Words;
  void Fields(engine::FieldVisitor& v) {
    v("Speaker", Speaker);
    v("Words", Words);
  }
};

struct AllDialogWords {
  std::vector<Dialog> dialogs;
  void Fields(engine::FieldVisitor& v) { v("dialogs", dialogs); }
};

class DialogsUI;
class Human;

class DialogManager : public engine::Component, public engine::SingleInstance<DialogManager> {
  LO_COMPONENT(DialogManager)
 public:
  // Lines of one conversation start this many seconds apart.
  static constexpr float LINE_INTERVAL = 3;
  // After agreeing to a question, the order conversation starts this much later.
  static constexpr float AFTER_AGREE_DELAY = 3;

  void Fields(engine::FieldVisitor& v) override;
  void OnDestroy() override;

  // Called once by the bootstrap before the player is spawned: a second manager
  // (while the first still exists) removes itself.
  void Init();

  // The visitor at the window has been looked at: a question when it has one,
  // otherwise an order conversation whose last line lists its order.
  void StartDialog(bool haveQuestion);
  void StartQuestionDialog();
  void PlayDialogAfterBuyShawarma();
  void PlayDialogAfterCloseShutter();

  // A question is on screen and waits for one of the two answers. It ends
  // with its visitor too: once that visitor leaves (the shutter, the card
  // reader) or is gone, the question closes without an answer.
  bool questionOpen() const { return _agreeId != 0 || _refuseId != 0; }

  engine::Event<> PlayerRefuseQuestionHandler;

  // For scenes built in code.
  void SetDialogsUI(DialogsUI* ui);

 private:
  engine::Sequence PlayDialog(AllDialogWords dialog, bool isBuyDialigs);
  void ShowQuestion(const std::string& questionKey);
  void OnAgree();
  void OnRefuse();
  engine::Sequence StartDialogAfterAgree();
  void RemoveQuestionHandlers();
  // The visitor who asked has left (or was never there to watch: false).
  bool QuestionVisitorLeft() const;
  engine::Sequence WatchQuestionVisitor();
  // Ends the question of a visitor who left: no answer is raised.
  void EndQuestionWithoutAnswer();
  // Plays one conversation drawn from `pool`; false (with an error) when it is empty.
  bool PlayFrom(const std::vector<AllDialogWords>& pool, const char* poolName, bool isBuyDialigs);

  std::vector<AllDialogWords> _dialogs;
  std::vector<AllDialogWords> _dialogsAfterBuySawarma;
  std::vector<AllDialogWords> _dialogsAfterCloseShutter;
  std::vector<std::string> _questionDialogs;
  engine::Ref<DialogsUI> _dialogsUI;

  engine::SubscriptionId _agreeId = 0;
  engine::SubscriptionId _refuseId = 0;
  // The visitor at the window when the question was asked (none in scenes
  // without visitors) and whether there was one to follow.
  engine::Ref<Human> _questionVisitor;
  bool _questionHasVisitor = false;
  engine::SequenceHandle _watch;
};
