#pragma once
// The window side of a file operation, scripted for tests: answers its
// questions in order (No once the script is spent), and records what it
// was asked and shown.
#include <string>
#include <vector>

#include "core/shell/adds_shell.h"

struct ScriptedUi {
  std::vector<FileOperationAnswer> answers;
  std::vector<FileOperationQuestion> asked;
  std::vector<std::string> texts, errors;
  std::vector<FileOperationProgress> progress;
  int cancelAfter = -1;

  FileOperationUi Ui() {
    FileOperationUi ui;
    ui.confirm = [this](FileOperationQuestion q, const std::string& t) {
      asked.push_back(q);
      texts.push_back(t);
      if (answers.empty()) return FileOperationAnswer::No;
      auto a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
    ui.error = [this](const std::string& m) { errors.push_back(m); };
    ui.progress = [this](const FileOperationProgress& p) {
      progress.push_back(p);
      return cancelAfter < 0 || static_cast<int>(progress.size()) <= cancelAfter;
    };
    return ui;
  }
};
