#include "ui_helpers/base/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ButtonTexts(const QWidget& w) {
  std::vector<std::string> out;
  for (auto* b : w.findChildren<QPushButton*>()) out.push_back(b->text().toStdString());
  return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

// Qt's own dialogs speak Spanish, like the programs, also for a user whose
// locale is English: the folder dialog that Mirlento and Tessardo open, and
// the standard buttons.
TEST(QtTexts, QtsOwnDialogsAndButtonsAreInSpanish) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  ASSERT_TRUE(ui::UseSpanishQtTexts());
  EXPECT_TRUE(ui::UseSpanishQtTexts());  // once is enough; again changes nothing

  QFileDialog folder(nullptr, "Grabar planilla en:");
  folder.setFileMode(QFileDialog::Directory);
  folder.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  auto* lookIn = folder.findChild<QLabel*>("lookInLabel");
  ASSERT_NE(lookIn, nullptr);
  EXPECT_EQ(lookIn->text().toStdString(), "Ver en:");  // "Look in:"
  const auto folderButtons = ButtonTexts(folder);
  EXPECT_TRUE(Has(folderButtons, "&Seleccionar"));  // "&Choose"
  EXPECT_TRUE(Has(folderButtons, "Cancelar"));      // "Cancel"

  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                       QDialogButtonBox::No);
  struct Case {
    QDialogButtonBox::StandardButton button;
    const char* text;
  };
  for (const Case& c : {Case{QDialogButtonBox::Ok, "Aceptar"}, Case{QDialogButtonBox::Cancel, "Cancelar"},
                        Case{QDialogButtonBox::Yes, "&Sí"}, Case{QDialogButtonBox::No, "&No"}})
    EXPECT_EQ(box.button(c.button)->text().toStdString(), c.text);

  // The other tests of this program see Qt as it was.
  for (auto* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
  QLocale::setDefault(before);
}
