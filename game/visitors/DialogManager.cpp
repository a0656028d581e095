/*
 * Draws conversations at random from the scene's pools and hands them line by line to DialogsUI in
 * timed sequences. StartDialog either plays an order conversation or asks a question; a question
 * puts handlers on the two answer buttons and, when there is a visitor, starts a watcher on them.
 * Agreeing leads to an order conversation after a delay, refusing raises
 * PlayerRefuseQuestionHandler, and a visitor's departure closes the question with neither. The two
 * subscription ids are the record of an open question, so each way of ending it goes through
 * RemoveQuestionHandlers.
 */
#include "game/visitors/DialogManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/visitors/DialogsUI.h"
#include "game/visitors/Human.h"

LO_REGISTER_COMPONENT(DialogManager);

namespace {
constexpr const char* TAG = "DialogManager";
}

void DialogManager::Fields(engine::FieldVisitor& v) {
  v("_dialogs", _dialogs);
  v("_dialogsAfterBuySawarma", _dialogsAfterBuySawarma);
  v("_dialogsAfterCloseShutter", _dialogsAfterCloseShutter);
  v("_questionDialogs", _questionDialogs);
  v("_dialogsUI", _dialogsUI);
}

void DialogManager::SetDialogsUI(DialogsUI* ui) { _dialogsUI = ui; }

void DialogManager::Init() {
  if (!TryRegister(this)) engine::SceneObject::Destroy(&gameObject());
}

void DialogManager::OnDestroy() {
  // The answer handlers capture this object while the buttons belong to the UI, so they have to
  // come off before the manager is gone.
  RemoveQuestionHandlers();
  Unregister(this);
}

void DialogManager::StartDialog(bool haveQuestion) {
  if (haveQuestion)
    StartQuestionDialog();
  else
    PlayFrom(_dialogs, "_dialogs", true);
}

void DialogManager::StartQuestionDialog() {
  if (_questionDialogs.empty()) {
    engine::Log::Error(TAG, name() + ": _questionDialogs is empty, no question to ask");
    return;
  }
  // This relies on the upper bound being exclusive: with three questions, Range(0, 3) has to give
  // 0, 1 or 2.
  ShowQuestion(_questionDialogs[engine::Random::Range(0, static_cast<int>(_questionDialogs.size()))]);
}

void DialogManager::PlayDialogAfterBuyShawarma() {
  PlayFrom(_dialogsAfterBuySawarma, "_dialogsAfterBuySawarma", false);
}

void DialogManager::PlayDialogAfterCloseShutter() {
  PlayFrom(_dialogsAfterCloseShutter, "_dialogsAfterCloseShutter", false);
}

bool DialogManager::PlayFrom(const std::vector<AllDialogWords>& pool, const char* poolName, bool isBuyDialigs) {
  if (pool.empty()) {
    engine::Log::Error(TAG, name() + ": " + poolName + " is empty, nothing to say");
    return false;
  }
  // The conversation runs on after this call, so true means that it was started, not that it has
  // finished.
  StartSequence(PlayDialog(pool[engine::Random::Range(0, static_cast<int>(pool.size()))], isBuyDialigs));
  return true;
}

// The conversation is taken by value because the sequence outlives the call that starts it; a
// reference into the pool could go stale between two lines.
engine::Sequence DialogManager::PlayDialog(AllDialogWords dialog, bool isBuyDialigs) {
  for (size_t i = 0; i < dialog.dialogs.size(); ++i) {
    bool last = i + 1 == dialog.dialogs.size();
    if (DialogsUI* ui = _dialogsUI.Get())
      ui->ShowWords(dialog.dialogs[i], isBuyDialigs && last);
    else
      engine::Log::Error(TAG, name() + ": no _dialogsUI to show \"" + dialog.dialogs[i].Words + "\"");
    // The wait follows the last line too: three lines appear at about 0, 3 and 6 seconds, and the
    // sequence ends at about 9. A missing UI does not change the pace.
    co_await engine::Wait(LINE_INTERVAL);
  }
}

void DialogManager::ShowQuestion(const std::string& questionKey) {
  DialogsUI* ui = _dialogsUI.Get();
  if (!ui) {
    engine::Log::Error(TAG, name() + ": no _dialogsUI to ask \"" + questionKey + "\"");
    return;
  }
  ui->ShowQuestion(questionKey);
  // One pair of answers at a time: a second question replaces the first one's
  // handlers instead of answering twice.
  RemoveQuestionHandlers();
  if (engine::Button* agree = ui->QuestionAgreeButton.Get()) _agreeId = agree->onClick.Subscribe([this] { OnAgree(); });
  if (engine::Button* refuse = ui->QuestionRefuseButton.Get())
    _refuseId = refuse->onClick.Subscribe([this] { OnRefuse(); });
  _questionVisitor = ui->currentClient();
  // A Ref reads as null both when there was no visitor and when the visitor has since been
  // destroyed; the flag keeps the two apart for QuestionVisitorLeft.
  _questionHasVisitor = _questionVisitor.Get() != nullptr;
  // The previous watcher reads the same members, which now describe the new question, so it has to
  // stop before another one starts.
  StopSequence(_watch);
  if (_questionHasVisitor) _watch = StartSequence(WatchQuestionVisitor());
}

bool DialogManager::QuestionVisitorLeft() const {
  if (!_questionHasVisitor) return false;
  Human* visitor = _questionVisitor.Get();
  return !visitor || visitor->isLeaving();
}

engine::Sequence DialogManager::WatchQuestionVisitor() {
  co_await engine::WaitUntil([this] { return !questionOpen() || QuestionVisitorLeft(); });
  // The wait also ends when the question has been answered, and then there is nothing left to
  // close.
  if (questionOpen()) EndQuestionWithoutAnswer();
}

void DialogManager::EndQuestionWithoutAnswer() {
  RemoveQuestionHandlers();
  if (DialogsUI* ui = _dialogsUI.Get()) ui->EndQuestion();
}

void DialogManager::RemoveQuestionHandlers() {
  if (DialogsUI* ui = _dialogsUI.Get()) {
    if (_agreeId)
      if (engine::Button* agree = ui->QuestionAgreeButton.Get()) agree->onClick.Unsubscribe(_agreeId);
    if (_refuseId)
      if (engine::Button* refuse = ui->QuestionRefuseButton.Get()) refuse->onClick.Unsubscribe(_refuseId);
  }
  // The ids are cleared even when the UI or a button is gone, because questionOpen reads them and
  // would otherwise stay true.
  _agreeId = 0;
  _refuseId = 0;
}

void DialogManager::OnAgree() {
  // A click in the frame the visitor turned away answers nobody.
  if (QuestionVisitorLeft()) return EndQuestionWithoutAnswer();
  if (DialogsUI* ui = _dialogsUI.Get()) ui->DisableQuestion();
  // The buttons stay visible for a moment after DisableQuestion; with the handlers gone, a second
  // click does nothing.
  RemoveQuestionHandlers();
  StartSequence(StartDialogAfterAgree());
}

void DialogManager::OnRefuse() {
  // Refusing a visitor who already left must not send the next one away.
  if (QuestionVisitorLeft()) return EndQuestionWithoutAnswer();
  if (DialogsUI* ui = _dialogsUI.Get()) ui->DisableQuestion();
  RemoveQuestionHandlers();
  // Raised last, so a listener that asks a new question at once keeps the handlers it has just set
  // up.
  PlayerRefuseQuestionHandler.Raise();
}

engine::Sequence DialogManager::StartDialogAfterAgree() {
  // _questionVisitor is kept after the answer, so the check below still follows the visitor who
  // asked, unless a newer question has replaced it.
  co_await engine::Wait(AFTER_AGREE_DELAY);
  // The visitor who agreed may have been sent off meanwhile: nobody is left to order.
  if (QuestionVisitorLeft()) co_return;
  PlayFrom(_dialogs, "_dialogs", true);
}
