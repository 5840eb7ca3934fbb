#include "platform/window/dialog_answers.h"

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window_impl.h"

namespace platform {
namespace {
DialogAnswers* current = nullptr;
}

DialogAnswer& DialogAnswer::SetText(int id, std::string text) {
  steps_.push_back([id, text](TDialog& d) {
    if (TWindow* c = WindowFromHandle(d.GetDlgItem(id))) c->SetWindowText(text.c_str());
  });
  return *this;
}

DialogAnswer& DialogAnswer::Check(int id, UINT state) {
  steps_.push_back([id, state](TDialog& d) {
    auto* box = dynamic_cast<TCheckBox*>(WindowFromHandle(d.GetDlgItem(id)));
    if (!box || !box->IsWindowEnabled()) return;
    box->SetCheck(state);
    if (auto* radio = dynamic_cast<TRadioButton*>(box); radio && state == BF_CHECKED) radio->UncheckGroupSiblings();
    detail::NotifyParent(*box, BN_CLICKED);
  });
  return *this;
}

DialogAnswer& DialogAnswer::Select(int id, int index) {
  steps_.push_back([id, index](TDialog& d) {
    TWindow* w = WindowFromHandle(d.GetDlgItem(id));
    if (auto* combo = dynamic_cast<TComboBox*>(w)) {
      combo->SetSelIndex(index);
      detail::NotifyParent(*combo, CBN_SELCHANGE);
    } else if (auto* list = dynamic_cast<TListBox*>(w)) {
      if (list->IsMultipleSelection()) list->SetSel(index, true);
      else list->SetSelIndex(index);
      if (list->Attr.Style & LBS_NOTIFY) detail::NotifyParent(*list, LBN_SELCHANGE);
    }
  });
  return *this;
}

DialogAnswer& DialogAnswer::SelectString(int id, std::string prefix) {
  steps_.push_back([id, prefix](TDialog& d) {
    TWindow* w = WindowFromHandle(d.GetDlgItem(id));
    if (auto* combo = dynamic_cast<TComboBox*>(w)) {
      if (combo->SetSelString(prefix.c_str()) >= 0) detail::NotifyParent(*combo, CBN_SELCHANGE);
    } else if (auto* list = dynamic_cast<TListBox*>(w)) {
      if (list->SetSelString(prefix.c_str()) >= 0 && (list->Attr.Style & LBS_NOTIFY))
        detail::NotifyParent(*list, LBN_SELCHANGE);
    }
  });
  return *this;
}

DialogAnswer& DialogAnswer::Press(int id) {
  steps_.push_back([id](TDialog& d) {
    const HWND button = d.GetDlgItem(id);
    if (button) {
      if (IsWindowEnabled(button)) SendMessage(button, BM_CLICK);
      return;
    }
    d.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
  });
  return *this;
}

DialogAnswer& DialogAnswer::Do(std::function<void(TDialog&)> step) {
  steps_.push_back(std::move(step));
  return *this;
}

void DialogAnswer::Run(TDialog& dialog) const {
  const HWND h = dialog.GetHandle();
  for (const auto& step : steps_) {
    if (!IsWindow(h) || dialog.Ended()) break;
    step(dialog);
    PumpWaitingMessages();
  }
}

DialogAnswers::DialogAnswers() : previous_(current) { current = this; }
DialogAnswers::~DialogAnswers() { current = previous_; }
DialogAnswers* DialogAnswers::Current() { return current; }

DialogAnswer& DialogAnswers::Answer(std::string name) {
  answers_.emplace_back(std::move(name));
  return answers_.back();
}

std::optional<DialogAnswer> DialogAnswers::TakeAnswer() {
  if (answers_.empty()) return std::nullopt;
  DialogAnswer a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

void DialogAnswers::AnswerFile(std::string path) {
  CommonDialogAnswer a;
  a.kind = CommonDialogKind::File;
  a.ok = true;
  a.path = std::move(path);
  common_.push_back(std::move(a));
}

void DialogAnswers::AnswerFolder(std::string path) {
  CommonDialogAnswer a;
  a.kind = CommonDialogKind::Folder;
  a.ok = true;
  a.path = std::move(path);
  common_.push_back(std::move(a));
}

void DialogAnswers::AnswerColor(COLORREF color, std::vector<std::pair<int, COLORREF>> custom) {
  CommonDialogAnswer a;
  a.kind = CommonDialogKind::Color;
  a.ok = true;
  a.color = color;
  a.customColors = std::move(custom);
  common_.push_back(std::move(a));
}

void DialogAnswers::AnswerFont(const LOGFONT& font, int pointSize, COLORREF color) {
  CommonDialogAnswer a;
  a.kind = CommonDialogKind::Font;
  a.ok = true;
  a.font = font;
  a.pointSize = pointSize;
  a.color = color;
  common_.push_back(std::move(a));
}

void DialogAnswers::CancelCommon(CommonDialogKind kind) {
  CommonDialogAnswer a;
  a.kind = kind;
  common_.push_back(std::move(a));
}

void DialogAnswers::FailCommon(CommonDialogKind kind) {
  CommonDialogAnswer a;
  a.kind = kind;
  a.failWithError = true;
  common_.push_back(std::move(a));
}

std::optional<CommonDialogAnswer> DialogAnswers::TakeCommon(CommonDialogKind kind) {
  for (auto it = common_.begin(); it != common_.end(); ++it)
    if (it->kind == kind) {
      CommonDialogAnswer a = std::move(*it);
      common_.erase(it);
      return a;
    }
  return std::nullopt;
}

}  // namespace platform
