#pragma once
// wnComentario, "Comentario": adds a timed text comment or an expense,
// charge or service item to the notes of the service shown in the main
// window, saves them into its service file and refreshes its list entries.
#include <QDialog>
#include <string>

class wnPrincipalList;
class QComboBox;
class QLineEdit;
class QListWidget;
class QStackedWidget;

class wnComentario : public QDialog {
  Q_OBJECT
 public:
  explicit wnComentario(wnPrincipalList* main);

  void TipoNewComentario_Click();
  void cmdAceptar_Click();
  // False when the last "&Agregar" could not write the service file.
  bool LastSaved() const { return lastSaved_; }

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CargarComentarios();
  // Enter in the kind list: on to the concept of a typed kind, or to the
  // text of a text comment.
  void TipoNewComentario_KeyEnter();
  std::string Observaciones() const;

  wnPrincipalList* main_;
  QListWidget* lista_ = nullptr;
  QComboBox* tipo_ = nullptr;
  QComboBox* subTipo_ = nullptr;
  QLineEdit* texto_ = nullptr;
  QLineEdit* valor_ = nullptr;
  QStackedWidget* entry_ = nullptr;
  QWidget* typed_ = nullptr;
  bool lastSaved_ = true;
};
