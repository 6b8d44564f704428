/*
 * Settings are read with Open, Load, Close and written with Open, Save, Close; the ini variant
 * creates its TIniFile in Open and writes it in Close. WriteBackToStore acts once, saves only with
 * SaveOnDestroy, and logs failures instead of throwing.
 */
#include "store/uDefaultValue.h"

#include "platform/uLog.h"
#include "store/uIniFile.h"

TDefaultValue::TDefaultValue() = default;

TDefaultValue::~TDefaultValue() = default;

void TDefaultValue::ReadFromStore() {
  Open();
  Load();
  Close();
}

void TDefaultValue::WriteBackToStore() noexcept {
  if (WrittenBack) return;
  WrittenBack = true;
  if (!SaveOnDestroy) return;
  try {
    Open();
    Save();
    Close();
  } catch (...) {
    // A settings file that cannot be written must not stop the program.
    LogSwallowed(lcStore(), "writing a settings file");
  }
}

TDefaultIniValue::TDefaultIniValue(const QString& fileName) : FileName(fileName) {}

TDefaultIniValue::~TDefaultIniValue() = default;

void TDefaultIniValue::Open() { IniFile = std::make_unique<TIniFile>(FileName); }

void TDefaultIniValue::Close() {
  if (!IniFile) return;
  // Moved out first, so IniFile is already empty even if UpdateFile throws.
  std::unique_ptr<TIniFile> file = std::move(IniFile);
  file->UpdateFile();
}
