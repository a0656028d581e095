#pragma once
// Picks the visitor's conversation and paces it through the message panel.
// The conversation pools are scene data (localisation keys only).
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Fields.h"
#include "engine/scene/Component.h"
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

class DialogManager : public engine::Component, public engine::SingleInstance<DialogManager> {
  LO_COMPONENT(DialogManager)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void OnDestroy() override;

  // Called once by the bootstrap before the player is spawned: a second manager
  // (while the first still exists) removes itself.
  void Init();

  engine::Event<> PlayerRefuseQuestionHandler;

 private:
  std::vector<AllDialogWords> _dialogs;
  std::vector<AllDialogWords> _dialogsAfterBuySawarma;
  std::vector<AllDialogWords> _dialogsAfterCloseShutter;
  std::vector<std::string> _questionDialogs;
};
