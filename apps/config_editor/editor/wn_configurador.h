#pragma once
// wnConfigurador: Tessardo's one window.  It edits the suite's folders,
// alternative destinations, colours, service types, message templates and
// general settings of Travesol.ini (in the program's folder), and holds
// Frame(6), which the company list and the price tables fill.
//
// Control arrays are widgets named "<name>_<index>" ("Directorios_0",
// "Mensajes_1", "Frame_6"), as the window layer finds them.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
namespace tessardo {
class CompanyPrices;
}

class wnConfigurador : public QWidget {
  Q_OBJECT
 public:
  explicit wnConfigurador(QWidget* parent = nullptr);
  ~wnConfigurador() override;

  // The folder of the program file as the platform gives it (no final "\"
  // but for a root).  Tests set another one; an empty text restores it.
  static void SetProgramFolderText(const std::string& folder);
  static std::string ProgramFolderText();

  // The start: caption with the version, saved position, no Close item,
  // LoadAll.  With a non-empty command line the configuration is written
  // back and false is returned: the program ends without showing the
  // window.  Otherwise the window is shown and true returned.
  bool Start(const std::string& commandLine);

  // The program folder with its final "\", set by LoadAll.
  const std::string& ProgramFolder() const { return programFolder_; }

  // False where the program's own folder is unknown (the user was told).
  bool LoadAll();
  void LoadConfig();
  void SaveConfig();
  // The one-line input box with the program's title; "" when cancelled or
  // confirmed empty.
  std::string InputText(const std::string& prompt, const std::string& def);

  // Frame(6): refills the company list and the two service choices, by
  // the procedure that the company list hands in (nothing until then).
  void Empresas_Load();
  void SetEmpresasLoad(std::function<void()> load) { empresasLoad_ = std::move(load); }
  // The company list and price tables that fill Frame(6).
  tessardo::CompanyPrices* CompanyPrices() const { return companyPrices_; }

  void Mensajes_LoadCampos();
  // A drop of `source` on Mensajes(index): the list's selected placeholder
  // replaces the box's selection, or goes in at its caret.
  void Mensajes_DragDrop(int index, QWidget* source);

  // Buttons of Frame(7).
  void cmdRestablecer_Click();
  void cmdGuardar_Click();
  void cmdSalir_Click();
  // True once cmdSalir ended the program.
  bool Ended() const { return ended_; }
  // The program's exit status after the command-line rewrite: non-zero
  // when something it had to read or write was not (the reason went to
  // the error output).
  int ExitCode() const { return rewriteFailed_ ? 1 : 0; }

  // The list editors and the folder choice.
  void Colores_Agregar_Click();
  void Colores_Modificar_Click();
  void Colores_Quitar_Click();
  void ServiciosIniciales_Agregar_Click();
  void ServiciosIniciales_Modificar_Click();
  void ServiciosIniciales_Quitar_Click();
  void ServiciosFinales_Agregar_Click();
  void ServiciosFinales_Modificar_Click();
  void ServiciosFinales_Quitar_Click();
  void Destinos_Click();
  void Destinos_Agregar_Click();
  void Destinos_Modificar_Click();
  void Destinos_Quitar_Click();
  void Directorios_Browse_Click(int index);
  void Destinos_Browse_Click();

  // Texts of a list, in the order shown.
  static std::vector<std::string> ListItems(const QListWidget* list);
  // Adds an item at its alphabetical place (without regard to case) and
  // gives its row; items already there keep their order.
  static int AddSorted(QListWidget* list, const std::string& text);
  // A destination item shows its name, a TAB and its path.  The name is
  // kept with the item as well, so a name that holds a TAB itself comes
  // back apart from the path as it went in.
  struct Destination {
    std::string name, path;
  };
  static int AddDestination(QListWidget* list, const Destination& d);
  static void SetDestination(QListWidgetItem* item, const Destination& d);
  static Destination DestinationOf(const QListWidgetItem* item);

  QGroupBox* Frame[9] = {};  // Frame(0) to Frame(8); Frame(6) is "Frame_6"
  QGroupBox* Frame1 = nullptr;
  QLabel* Image1 = nullptr;
  QLineEdit* Directorios[4] = {};
  QPushButton* Directorios_Browse[4] = {};
  QCheckBox* Destinos_Check = nullptr;
  QListWidget* Destinos = nullptr;
  QLineEdit* Destinos_Nombre = nullptr;
  QLineEdit* Destinos_Ruta = nullptr;
  QPushButton* Destinos_Browse = nullptr;
  QPushButton* Destinos_Agregar = nullptr;
  QPushButton* Destinos_Modificar = nullptr;
  QPushButton* Destinos_Quitar = nullptr;
  QListWidget* Colores = nullptr;
  QListWidget* ServiciosIniciales = nullptr;
  QListWidget* ServiciosFinales = nullptr;
  QPlainTextEdit* Mensajes[2] = {};
  QListWidget* Mensajes_Campos = nullptr;
  QCheckBox* General_ServerSMS = nullptr;
  QCheckBox* General_AccesoUsuarios = nullptr;
  QLineEdit* General_Nombre = nullptr;
  QLineEdit* General_AlarmaMinutos = nullptr;
  QPushButton* cmdRestablecer = nullptr;
  QPushButton* cmdGuardar = nullptr;
  QPushButton* cmdSalir = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // One of the three plain list editors.
  struct PlainList {
    QListWidget* list;
    const char* addPrompt;
    const char* modifyStem;
    const char* removeStem;
    bool servicios;  // a change refills Frame(6)'s service choices
  };
  void BuildLayout();
  void BuildPlainList(int frame, const char* name, const char* title, double left);
  // Whether an answer cannot stand as an item of the list (nothing but
  // blanks; a service type that cannot name its price table's sections, a
  // control character in it or a "]" at its end, which is told).
  bool PlainRefused(const PlainList& p, const std::string& answer);
  void PlainAdd(const PlainList& p);
  void PlainModify(const PlainList& p);
  void PlainRemove(const PlainList& p);
  void LoadList(QListWidget* list, const char* section, const std::string& stem,
                const std::vector<std::string>& defaults);
  void ChooseFolder(QLineEdit* target);
  // Whether a folder, as a box shows it, cannot go into Travesol.ini: its
  // Windows-1252 text would lose letters, or would lead to a folder whose
  // name that text cannot spell or that holds "\" (read back as another
  // one by every program and every later start).  Refused, it is told.
  bool FolderRefused(const QString& shown);
  // Whether a typed text cannot go into the file as typed (a character the
  // code page cannot hold): told, naming it, and its box given the focus.
  bool TypedRefused(QWidget* box, const QString& typed, const std::string& refused);
  bool DestinationNameRefused();
  // A warning box, or a line on the error output in the rewrite without a
  // window.
  void Tell(const std::string& text);
  void SavePosition();

  std::function<void()> empresasLoad_;
  tessardo::CompanyPrices* companyPrices_ = nullptr;
  std::string programFolder_;
  // The folder boxes as the last load filled them: a folder the file or the
  // defaults gave is saved back as it was.
  QString loadedFolders_[4];
  bool ended_ = false;
  // The command-line rewrite shows no window: nobody could answer a box.
  bool silent_ = false;
  bool rewriteFailed_ = false;
  bool positionSaved_ = false;
  bool dragging_ = false;  // a placeholder is being dragged
};
