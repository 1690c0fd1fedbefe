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

 private:
  void CargarComentarios();
  std::string Observaciones() const;

  wnPrincipalList* main_;
  QListWidget* lista_ = nullptr;
  QComboBox* tipo_ = nullptr;
  QComboBox* subTipo_ = nullptr;
  QLineEdit* texto_ = nullptr;
  QLineEdit* valor_ = nullptr;
  bool lastSaved_ = true;
};
