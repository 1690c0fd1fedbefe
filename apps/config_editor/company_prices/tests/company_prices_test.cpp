// The frame "Empresas y tablas de precios:" with real widgets: the company
// list and its file, the service choices, the price rows and their file.
#include "apps/config_editor/company_prices/company_prices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <memory>

#include "apps/config_editor/company_prices/logic/company_list.h"
#include "apps/reports_admin/logic/price_assignment.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "suite_data/suite_config.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"

using namespace tessardo;
using ui::Q;
using ui::S;
namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// One record of Empresas.dbs: Rec("000", "Alfa") is 000, the byte F4, Alfa, F4 and F5. The files
// that the tests lay down and the ones they expect are both built with it.
std::string Rec(const std::string& code, const std::string& name) {
  return code + "\xF4" + name + "\xF4\xF5";
}

// Runs the real panel inside a frame and a window, over files in a temporary folder. A test lays
// down files, calls Make and Empresas_Load, works the controls by their object names and then
// looks at the controls and the files. The answers to questions are set beforehand, and the
// questions asked are recorded.
class CompanyPricesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    folder_ = ospath::SuiteForm(dir_.string()) + "\\";
    window_ = std::make_unique<QWidget>();
    window_->setObjectName("wnConfigurador");
    frame_ = new QGroupBox(window_.get());
    frame_->setObjectName("Frame_6");
  }
  void TearDown() override {
    // The frame owns the panel and the window owns the frame, so resetting the window deletes all
    // of them and panel_ must not be used afterwards. The controls go before the base class takes
    // down the folder they work on.
    panel_ = nullptr;
    window_.reset();
    TempDirTest::TearDown();
  }
  // The frame's controls with scripted answers to the name questions.
  CompanyPrices& Make(Strings initial = {"Traslado", "Asistencia"}, Strings final = {"Remolque F/de Zona"}) {
    CompanyPricesContext c;
    c.programFolder = folder_;
    // Prompt and default are recorded as one text, "Nueva Empresa:|" for an empty default. With no
    // answer left the function returns an empty text, which is how a test plays a cancelled
    // question.
    c.inputText = [this](const std::string& prompt, const std::string& def) {
      prompts_.push_back(prompt + "|" + def);
      if (answers_.empty()) return std::string();
      std::string a = answers_.front();
      answers_.pop_front();
      return a;
    };
    c.confirm = [this](const std::string& q) {
      questions_.push_back(q);
      return yes_;
    };
    // The service lists are captured by value because the panel calls these functions after Make
    // has returned, when its parameters are gone.
    c.initialServices = [initial] { return initial; };
    c.finalServices = [final] { return final; };
    // The panel is put into the current frame_, so a test that calls Make a second time needs a
    // fresh frame first; otherwise two sets of controls would share the same names.
    panel_ = new CompanyPrices(frame_, std::move(c));
    return *panel_;
  }
  template <class T>
  T* Get(const char* name) const {
    // A missing control is reported but the null pointer is still returned, so a test that goes on
    // to use it will crash.
    T* w = frame_->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QListWidget* List() const { return Get<QListWidget>("Empresas"); }
  QComboBox* Combo(const char* name) const { return Get<QComboBox>(name); }
  void Click(const char* name) const { Get<QPushButton>(name)->click(); }
  Strings Items(const QListWidget* l) const {
    Strings s;
    for (int i = 0; i < l->count(); ++i) s.push_back(S(l->item(i)->text()));
    return s;
  }
  Strings Items(const QComboBox* c) const {
    Strings s;
    for (int i = 0; i < c->count(); ++i) s.push_back(S(c->itemText(i)));
    return s;
  }
  std::string Read(const std::string& rel) const {
    std::string s;
    osfile::ReadAll(Path(rel), s);
    return s;
  }
  void Put(const std::string& rel, const std::string& content) const {
    ASSERT_TRUE(osfile::WriteAtomic(Path(rel), content));
  }
  std::string Box(const char* name) const { return S(Get<QLineEdit>(name)->text()); }
  void Type(const char* name, const std::string& text) const { Get<QLineEdit>(name)->setText(Q(text)); }
  bool Ticked(const char* name) const { return Get<QCheckBox>(name)->isChecked(); }
  // The list may hold a name twice, in which case the first entry is taken. setCurrentRow also
  // selects the row, and the selection is what the panel counts as a pick.
  void Pick(const std::string& company) const {
    QListWidget* l = List();
    for (int i = 0; i < l->count(); ++i)
      if (S(l->item(i)->text()) == company) return l->setCurrentRow(i);
    ADD_FAILURE() << "no company " << company;
  }
  void Choose(const char* combo, const std::string& text) const {
    QComboBox* c = Combo(combo);
    // findText gives -1 for a text that is not offered. The combo is then left without a choice,
    // and the check below reports it here instead of in some later comparison.
    c->setCurrentIndex(c->findText(Q(text)));
    ASSERT_EQ(S(c->currentText()), text);
  }
  static std::string Localised(std::string text) {
    const std::string sep = AddsCore::Win_LocaleDecimalSeparator();
    for (size_t at = text.find("{d}"); at != std::string::npos; at = text.find("{d}", at))
      text.replace(at, 3, sep);
    return text;
  }
  // The state of the ten boxes, first the six flags as 0/1.
  std::string Shown() const {
    // Six flags come first, then five pairs of inside/outside prices, both in the order of
    // PriceConcepts; the tolls have no boxes and therefore no pair. "001000 0/9,5 0/0 0/0 0/0 0/0"
    // means tolls ticked and a base price of 9,5 outside the area.
    std::string s;
    for (const PriceConcept& c : PriceConcepts()) s += Ticked(c.checkBox) ? '1' : '0';
    for (const PriceConcept& c : PriceConcepts())
      if (c.insideBox) s += " " + Box(c.insideBox) + "/" + Box(c.outsideBox);
    return s;
  }

  std::string folder_;
  std::unique_ptr<QWidget> window_;
  QGroupBox* frame_ = nullptr;
  CompanyPrices* panel_ = nullptr;
  // Used from the front, one for each name question. An answer that was not asked for stays in the
  // queue and serves the next question, also after a refused click.
  std::deque<std::string> answers_;
  Strings prompts_, questions_;
  bool yes_ = true;
};

}  // namespace

TEST_F(CompanyPricesTest, ControlsStandByNameCaptionAndPlaceInTheFrame) {
  Make();
  struct Placed {
    const char* name;
    int left, top, width, height;
  } placed[] = {
      {"Empresas", 60, 180, 2115, 1875},
      {"Empresas_Agregar", 60, 2070, 705, 285},
      {"Empresas_Modificar", 780, 2070, 795, 285},
      {"Empresas_Quitar", 1590, 2070, 585, 285},
      {"Empresas_ServIniciales", 2310, 150, 1710, 315},
      {"Empresas_ServFinales", 4035, 150, 1710, 315},
      {"Precios_Restablecer", 2310, 480, 1035, 255},
      {"Precios_Guardar", 3360, 480, 765, 255},
      {"Precios_Movida", 2310, 765, 2250, 195},
      {"Precios_Peajes", 2310, 1305, 2250, 195},
      {"Precios_Rescate", 2310, 2115, 2250, 195},
      {"Precios_MovidaArea", 4575, 735, 585, 255},
      {"Precios_MovidaFuera", 5175, 735, 585, 255},
      {"Precios_CaminoArea", 4575, 1545, 585, 255},
      {"Precios_RescateFuera", 5175, 2085, 585, 255},
  };
  // Places are given in twips but widgets stand on whole pixels, so a difference of up to one
  // pixel is allowed. At 96 dpi that is 15 twips.
  const double tx = ui::TwipsPerPixelX(), ty = ui::TwipsPerPixelY();
  for (const Placed& p : placed) {
    QWidget* w = Get<QWidget>(p.name);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(ui::FormLeft(w), p.left, tx) << p.name;
    EXPECT_NEAR(ui::FormTop(w), p.top, ty) << p.name;
    EXPECT_NEAR(ui::FormWidth(w), p.width, tx) << p.name;
    EXPECT_NEAR(ui::FormHeight(w), p.height, ty) << p.name;
  }
  EXPECT_EQ(S(Get<QPushButton>("Empresas_Agregar")->text()), "Agregar");
  EXPECT_EQ(S(Get<QPushButton>("Empresas_Modificar")->text()), "Modificar");
  EXPECT_EQ(S(Get<QPushButton>("Empresas_Quitar")->text()), "Quitar");
  EXPECT_EQ(S(Get<QPushButton>("Precios_Restablecer")->text()), "Restablecer");
  EXPECT_EQ(S(Get<QPushButton>("Precios_Guardar")->text()), "Guardar");
  EXPECT_EQ(S(Get<QCheckBox>("Precios_Adicional")->text()), "Precio por Km.adicional::");
  EXPECT_EQ(S(Get<QCheckBox>("Precios_Peajes")->text()), "Peajes");
  // Five concepts with a price, two boxes for each; the tolls have a check box only.
  EXPECT_EQ(frame_->findChildren<QLineEdit*>().size(), 10);
  // Asked of the frame directly, since Get would report the missing control as a failure.
  EXPECT_EQ(frame_->findChild<QLineEdit*>("Precios_PeajesArea"), nullptr);
  EXPECT_EQ(Get<QLineEdit>("Precios_DemoraArea")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_FALSE(Combo("Empresas_ServIniciales")->isEditable());
  EXPECT_EQ(S(frame_->title()), "Empresas y tablas de precios:");
  bool heading = false;
  // The heading is looked up by its text among all labels of the frame, as the test relies on no
  // object name for it.
  for (QLabel* l : frame_->findChildren<QLabel*>()) heading |= S(l->text()) == "En area| Fuera";
  EXPECT_TRUE(heading);
}

TEST_F(CompanyPricesTest, FirstStartPutsInParticularAndWritesIt) {
  CompanyPrices& p = Make();
  // There is no Empresas.dbs yet. That is the one case in these tests where loading writes the
  // file: a missing one gets "Particular", an existing one is left alone.
  p.Empresas_Load();
  EXPECT_EQ(Items(List()), Strings{"Particular"});
  EXPECT_EQ(Read("Empresas.dbs"), Rec("000", "Particular"));
  EXPECT_EQ(List()->currentRow(), -1);
  // Make hands over Traslado before Asistencia; the choices come out sorted, with "*" at the head.
  EXPECT_EQ(Items(Combo("Empresas_ServIniciales")), (Strings{"*", "Asistencia", "Traslado"}));
  EXPECT_EQ(Items(Combo("Empresas_ServFinales")), (Strings{"*", "Remolque F/de Zona"}));
  EXPECT_EQ(Combo("Empresas_ServIniciales")->currentIndex(), -1);
  EXPECT_EQ(Combo("Empresas_ServFinales")->currentIndex(), -1);
  EXPECT_TRUE(prompts_.empty());
}

TEST_F(CompanyPricesTest, AddTakesItsPlaceIsSelectedShowsItsTableAndRecodesTheFile) {
  // The record without a name is left out of the list but stays in the file until something is
  // saved. The next save recodes by position, so Beta can take 001.
  Put("Empresas.dbs", Rec("000", "Alfa") + Rec("001", "") + Rec("002", "Gamma"));
  CompanyPrices& p = Make();
  p.Empresas_Load();
  EXPECT_EQ(Items(List()), (Strings{"Alfa", "Gamma"}));
  EXPECT_EQ(Read("Empresas.dbs"),
            Rec("000", "Alfa") + Rec("001", "") + Rec("002", "Gamma"));  // not rewritten

  // The table exists before the company does. Adding Beta has to select the new entry and show
  // this table, as a pick by hand would.
  Put("Beta.def", "[Valido]\r\nPeajes=1\r\n[Fuera Radio Movida Urbana]\r\nPrecio Movida Urbana=9.5\r\n");
  answers_ = {"Beta"};
  Click("Empresas_Agregar");
  EXPECT_EQ(prompts_, Strings{"Nueva Empresa:|"});
  EXPECT_EQ(Items(List()), (Strings{"Alfa", "Beta", "Gamma"}));
  EXPECT_EQ(List()->currentRow(), 1);
  EXPECT_EQ(Read("Empresas.dbs"), Rec("000", "Alfa") + Rec("001", "Beta") + Rec("002", "Gamma"));
  EXPECT_EQ(S(Combo("Empresas_ServIniciales")->currentText()), "*");
  EXPECT_EQ(S(Combo("Empresas_ServFinales")->currentText()), "*");
  EXPECT_EQ(Shown(), Localised("001000 0/9{d}5 0/0 0/0 0/0 0/0"));

  // Names are not tested otherwise: blanks only, and a second Alfa.
  answers_ = {"  ", "Alfa"};
  // The two clicks take the two answers in turn. The blanks sort before the letters and so go to
  // the top, and the second Alfa is placed after the first.
  Click("Empresas_Agregar");
  Click("Empresas_Agregar");
  EXPECT_EQ(Items(List()), (Strings{"  ", "Alfa", "Alfa", "Beta", "Gamma"}));
  EXPECT_EQ(Read("Empresas.dbs"), Rec("000", "  ") + Rec("001", "Alfa") + Rec("002", "Alfa") +
                                      Rec("003", "Beta") + Rec("004", "Gamma"));
}

TEST_F(CompanyPricesTest, ChangeKeepsThePlaceUntilTheNextLoad) {
  Put("Empresas.dbs", Rec("000", "Alfa") + Rec("001", "Beta"));
  CompanyPrices& p = Make();
  p.Empresas_Load();
  Click("Empresas_Modificar");  // nothing selected: nothing asked
  EXPECT_TRUE(prompts_.empty());
  Pick("Alfa");
  answers_ = {"Zeta"};
  Click("Empresas_Modificar");
  // The old name appears twice: in brackets in the prompt and, after the bar, as the text to start
  // from.
  EXPECT_EQ(prompts_, Strings{"Modificar Empresa (Alfa):|Alfa"});
  // A rename changes the entry where it stands, so list and file are out of order for now: Zeta
  // before Beta. Only the next load sorts the list again.
  EXPECT_EQ(Items(List()), (Strings{"Zeta", "Beta"}));
  EXPECT_EQ(Read("Empresas.dbs"), Rec("000", "Zeta") + Rec("001", "Beta"));
  p.Empresas_Load();
  EXPECT_EQ(Items(List()), (Strings{"Beta", "Zeta"}));
  // Loading sorted the list but did not touch the file; it takes this save to bring the new order
  // and codes to the disk.
  ASSERT_TRUE(p.Empresas_Save());
  EXPECT_EQ(Read("Empresas.dbs"), Rec("000", "Beta") + Rec("001", "Zeta"));
}

TEST_F(CompanyPricesTest, AChangedNameGetsACopyOfThePriceTableAndNeverReplacesOne) {
  const std::string alfa = "[Valido]\r\nMovida Urbana=1\r\n";
  const std::string zeta = "[Valido]\r\nPeajes=1\r\n";
  struct Case {
    const char* name;
    Strings companies;  // in the file; the first one is renamed
    std::vector<std::pair<std::string, std::string>> tables;
    const char* answer;
    Strings listed;                                          // after the change
    std::vector<std::pair<std::string, std::string>> after;  // files and contents ("" gone)
    const char* told;
  } cases[] = {
      // The old name keeps its table: the services closed under it are
      // priced by the name they hold.
      {"copied",
       {"Alfa", "Beta"},
       {{"Alfa.def", alfa}},
       "Zeta",
       {"Zeta", "Beta"},
       {{"Zeta.def", alfa}, {"Alfa.def", alfa}},
       ""},
      {"a table of the new name is kept",
       {"Alfa"},
       {{"Alfa.def", alfa}, {"Zeta.def", zeta}},
       "Zeta",
       {"Alfa"},
       {{"Alfa.def", alfa}, {"Zeta.def", zeta}},
       "Ya existe la tabla de precios {f}Zeta.def: el nombre de la empresa no se cambió, para no "
       "reemplazarla."},
      {"no table of its own takes the one of the new name",
       {"Alfa"},
       {{"Zeta.def", zeta}},
       "Zeta",
       {"Zeta"},
       {{"Zeta.def", zeta}, {"Alfa.def", ""}},
       ""},
      {"a second company of the old name keeps the table",
       {"Alfa", "Alfa"},
       {{"Alfa.def", alfa}},
       "Zeta",
       {"Zeta", "Alfa"},
       {{"Zeta.def", alfa}, {"Alfa.def", alfa}},
       ""},
      {"the general table stays",
       {"GenPrecios"},
       {{"GenPrecios.def", alfa}},
       "General",
       {"General"},
       {{"General.def", alfa}, {"GenPrecios.def", alfa}},
       ""},
      {"a change of case keeps the one file",
       {"alfa"},
       {{"alfa.def", alfa}},
       "ALFA",
       {"ALFA"},
       {{"alfa.def", alfa}},
       ""},
      {"the rule's characters",
       {"A/B"},
       {{"A_B.def", alfa}},
       "C:D",
       {"C:D"},
       {{"C_D.def", alfa}, {"A_B.def", alfa}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tables of the case before must be gone, because an existing table under the new name decides
    // whether a rename is refused.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    // Qt takes a deleted child off its parent, so resetting the window later does not delete this
    // frame again.
    delete frame_;  // a fresh frame: its controls and the panel go with it
    frame_ = new QGroupBox(window_.get());
    frame_->setObjectName("Frame_6");
    std::string file;
    for (size_t i = 0; i < c.companies.size(); ++i) file += Rec(CompanyCode(i), c.companies[i]);
    Put("Empresas.dbs", file);
    for (const auto& [name, text] : c.tables) Put(name, text);
    CompanyPrices& p = Make();
    p.Empresas_Load();
    // The entry is chosen by row because one case has the same name twice. The check below makes
    // sure that sorting has left the company to be renamed at the top.
    List()->setCurrentRow(0);
    ASSERT_EQ(S(List()->currentItem()->text()), c.companies[0]);
    answers_ = {c.answer};
    // Stands ready before the click, so that a message box raised by it is recorded.
    ui::MessageScript script;
    Click("Empresas_Modificar");
    std::string told = W(c.told);
    // The folder is known only at run time, so the table of cases writes {f} for it.
    if (told.find("{f}") != std::string::npos) told.replace(told.find("{f}"), 3, folder_);
    if (told.empty()) {
      EXPECT_TRUE(script.shown().empty());
    } else {
      ASSERT_EQ(script.shown().size(), 1u);
      EXPECT_EQ(script.shown()[0].text, told);
    }
    Strings listed = Items(List());
    EXPECT_EQ(listed, c.listed);
    // The expected file is built from the names now listed, which ties list and file together in
    // refused cases as well as in successful ones.
    std::string saved;
    for (size_t i = 0; i < listed.size(); ++i) saved += Rec(CompanyCode(i), listed[i]);
    EXPECT_EQ(Read("Empresas.dbs"), saved);
    for (const auto& [name, text] : c.after) {
      // A missing file and an empty one would both read as an empty text, so absence is checked on
      // the disk itself.
      if (text.empty()) {
        EXPECT_FALSE(fs::exists(Path(name))) << name;
      } else {
        EXPECT_EQ(Read(name), text) << name;
      }
    }
  }
}

TEST_F(CompanyPricesTest, ServicesClosedUnderTheOldNameKeepTheirPricesAfterARename) {
  Put("Empresas.dbs", Rec("000", "Mutua Levante"));
  Put("GenPrecios.def", "[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=60\r\n");
  // Own table and general table hold different amounts, 70 and 60. If the old name lost its table
  // in the rename, the lookup would fall back on the general one and give 60.
  Put("Mutua Levante.def",
      "[Valido]\r\nMovida Urbana=1\r\n[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=70\r\n");
  // The pricing finds the tables through this global folder. It is emptied again at the end, as it
  // outlives the test.
  ModOstrevo::SetProgramFolder(ospath::SuiteForm(dir_.string()));
  CompanyPrices& p = Make();
  p.Empresas_Load();
  Pick("Mutua Levante");
  answers_ = {"Mutua Levante Seguros"};
  Click("Empresas_Modificar");
  EXPECT_EQ(Items(List()), Strings{"Mutua Levante Seguros"});
  // Pellamar prices a service by the company name stored in it.
  EXPECT_EQ(pellamar::LookupPrices("Mutua Levante", "*", "*", false).movidaUrbana, "70");
  EXPECT_EQ(pellamar::LookupPrices("Mutua Levante Seguros", "*", "*", false).movidaUrbana, "70");
  // The copy is the new name's own table from now on.
  Pick("Mutua Levante Seguros");
  Type("Precios_MovidaArea", "75");
  Click("Precios_Guardar");
  EXPECT_EQ(pellamar::LookupPrices("Mutua Levante Seguros", "*", "*", false).movidaUrbana, "75");
  // Saving 75 under the new name leaves 70 under the old one, so the two names have separate files
  // after the rename.
  EXPECT_EQ(pellamar::LookupPrices("Mutua Levante", "*", "*", false).movidaUrbana, "70");
  ModOstrevo::SetProgramFolder("");
}

TEST_F(CompanyPricesTest, ANameChangeThatCannotBeSavedLeavesTheTableWhereItWas) {
  Put("Empresas.dbs", Rec("000", "Alfa"));
  Put("Alfa.def", "[Valido]\r\nPeajes=1\r\n");
  CompanyPrices& p = Make();
  p.Empresas_Load();
  // The list is loaded while the file is still good and the file is spoiled afterwards, so the
  // failure comes from the save and not from the load.
  fs::remove(Path("Empresas.dbs"));
  fs::create_directories(Path("Empresas.dbs/x"));  // cannot be replaced
  Pick("Alfa");
  answers_ = {"Zeta"};
  ui::MessageScript script;
  Click("Empresas_Modificar");
  ASSERT_EQ(script.shown().size(), 1u);
  // The failed save is undone as a whole: the entry has its old name again and no Zeta.def is left
  // behind.
  EXPECT_EQ(Items(List()), Strings{"Alfa"});
  EXPECT_EQ(Read("Alfa.def"), "[Valido]\r\nPeajes=1\r\n");
  EXPECT_FALSE(fs::exists(Path("Zeta.def")));
}

TEST_F(CompanyPricesTest, CancelledQuestionsAndNoWriteNothing) {
  // A record with a third field: any save would drop it.
  const std::string file =
      "000\xF4"
      "Alfa\xF4x\xF4\xF5" +
      Rec("001", "Beta");
  Put("Empresas.dbs", file);
  CompanyPrices& p = Make();
  p.Empresas_Load();
  // No answers are queued, so both name questions of this test come back empty, which counts as
  // cancelled.
  Click("Empresas_Agregar");  // cancelled
  Pick("Beta");
  Click("Empresas_Modificar");  // cancelled
  yes_ = false;
  Click("Empresas_Quitar");
  EXPECT_EQ(questions_, Strings{W("Está seguro de eliminar la Empresa Beta?")});
  EXPECT_EQ(Items(List()), (Strings{"Alfa", "Beta"}));
  EXPECT_EQ(Read("Empresas.dbs"), file);
}

TEST_F(CompanyPricesTest, RemoveOnYesLeavesNoSelectionAndThePricesAsShown) {
  Put("Empresas.dbs", Rec("000", "Alfa") + Rec("001", "Beta") + Rec("002", "Gamma"));
  Put("Beta.def",
      "[Valido]\r\nMovida Urbana=1\r\n[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=7\r\n");
  CompanyPrices& p = Make();
  p.Empresas_Load();
  Pick("Beta");
  // Taken before the removal to compare with afterwards: the boxes go on showing Beta's prices
  // although no company is selected any more.
  const std::string shown = Shown();
  EXPECT_EQ(shown, "100000 7/0 0/0 0/0 0/0 0/0");
  Click("Empresas_Quitar");
  EXPECT_EQ(Items(List()), (Strings{"Alfa", "Gamma"}));
  EXPECT_EQ(List()->currentRow(), -1);
  EXPECT_EQ(Read("Empresas.dbs"), Rec("000", "Alfa") + Rec("001", "Gamma"));
  EXPECT_EQ(Shown(), shown);
  EXPECT_TRUE(fs::exists(Path("Beta.def")));  // the table stays
  Click("Empresas_Quitar");                   // nothing selected: nothing asked
  EXPECT_EQ(questions_.size(), 1u);
}

TEST_F(CompanyPricesTest, TheProgramsMessageBoxAsksWhenTheWindowGivesNoQuestion) {
  Put("Empresas.dbs", Rec("000", "Alfa"));
  // The context sets neither confirm nor the two service functions, so the panel has to fall back
  // on the message box and on the window's own lists.
  CompanyPricesContext c;
  c.programFolder = folder_;
  // The service lists of the frame's window.
  auto* ini = new QListWidget(window_.get());
  ini->setObjectName("ServiciosIniciales");
  ini->addItems({"Traslado", "Asistencia"});
  auto* fin = new QListWidget(window_.get());
  fin->setObjectName("ServiciosFinales");
  fin->addItem("Cancelado por Error");
  // This panel lives on the stack and goes out of scope before TearDown deletes the window, so it
  // is not deleted twice.
  CompanyPrices p(frame_, std::move(c));
  p.Empresas_Load();
  EXPECT_EQ(Items(Combo("Empresas_ServIniciales")), (Strings{"*", "Asistencia", "Traslado"}));
  EXPECT_EQ(Items(Combo("Empresas_ServFinales")), (Strings{"*", "Cancelado por Error"}));
  Pick("Alfa");
  {
    ui::MessageScript script({ui::MsgResult::Yes});
    Click("Empresas_Quitar");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, W("Está seguro de eliminar la Empresa Alfa?"));
    EXPECT_EQ(script.shown()[0].title, "Tessardo");
    EXPECT_EQ(script.shown()[0].buttons, ui::MsgButtons::YesNo);
    EXPECT_EQ(script.shown()[0].icon, ui::MsgIcon::Question);
  }
  // Removing the last company leaves no record at all; "Particular" is not put back by a removal.
  EXPECT_EQ(Read("Empresas.dbs"), "");
}

TEST_F(CompanyPricesTest, A502ndCompanyIsRefusedWithAMessage) {
  std::string file;
  // The number in the name is padded to three digits, so alphabetical order is the same as code
  // order; "Empresa 10" would otherwise sort before "Empresa 2".
  for (size_t i = 0; i < kMaxCompanies; ++i) file += Rec(CompanyCode(i), "Empresa " + CompanyCode(i));
  Put("Empresas.dbs", file);
  CompanyPrices& p = Make();
  p.Empresas_Load();
  ASSERT_EQ(List()->count(), 501);
  answers_ = {"Otra"};
  {
    ui::MessageScript script;
    Click("Empresas_Agregar");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, W("No se pueden agregar más de 501 empresas."));
  }
  // The limit is checked before the name is asked for. "Otra" therefore stays in the queue and is
  // used by the second click on Agregar further down.
  EXPECT_TRUE(prompts_.empty());
  EXPECT_EQ(List()->count(), 501);
  EXPECT_EQ(Read("Empresas.dbs"), file);

  // Removing one makes room again.
  Pick("Empresa 000");
  Click("Empresas_Quitar");
  Click("Empresas_Agregar");
  EXPECT_EQ(List()->count(), 501);
  // "Otra" sorts after all the "Empresa" names, so it is the last record in the file.
  EXPECT_EQ(ReadCompanies(folder_).names.back(), "Otra");
}

TEST_F(CompanyPricesTest, AnUnreadableCompanyFileIsNeitherReplacedNorEdited) {
  // A directory of that name is there but cannot be read as a file. If it were taken for a missing
  // file, the load would put in "Particular" and try to write it.
  fs::create_directory(Path("Empresas.dbs"));
  CompanyPrices& p = Make();
  {
    ui::MessageScript script;
    p.Empresas_Load();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_NE(script.shown()[0].text.find("No se pudo leer el archivo de empresas"), std::string::npos);
  }
  EXPECT_TRUE(p.CompaniesLocked());
  EXPECT_EQ(List()->count(), 0);
  // Queued although no question is expected: if the lock did not hold, "Nueva" would turn up in
  // the list and the checks below would fail.
  answers_ = {"Nueva"};
  {
    ui::MessageScript script;
    Click("Empresas_Agregar");
    EXPECT_EQ(script.shown().size(), 1u);
  }
  EXPECT_TRUE(prompts_.empty());
  EXPECT_EQ(List()->count(), 0);
  EXPECT_TRUE(osfile::IsDir(Path("Empresas.dbs")));

  // Readable again: the next load (cmdRestablecer) takes it.
  fs::remove(Path("Empresas.dbs"));
  Put("Empresas.dbs", Rec("000", "Alfa"));
  // The lock is not for good. A load that can read the file lifts it, and the list is filled as
  // usual.
  p.Empresas_Load();
  EXPECT_FALSE(p.CompaniesLocked());
  EXPECT_EQ(Items(List()), Strings{"Alfa"});
}

TEST_F(CompanyPricesTest, NamesThatWouldBreakTheRecordOrTheTableNameAreRefused) {
  Put("Empresas.dbs", Rec("000", "Alfa"));
  CompanyPrices& p = Make();
  p.Empresas_Load();
  // The first answer is for Agregar, the second for Modificar. The "ô" is byte F4, which ends a
  // field in the file; the second name is 13 characters long and ends in a NUL, written with its
  // length because the bare literal would stop before it.
  answers_ = {W("Assurance Côte"), std::string("Travesol.ini\0", 13)};
  {
    ui::MessageScript script;
    Click("Empresas_Agregar");
    Pick("Alfa");
    Click("Empresas_Modificar");
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].text,
              W("El nombre de la empresa no puede contener los caracteres \"ô\" ni \"õ\"."));
    EXPECT_EQ(script.shown()[1].text, W("El nombre de la empresa no puede contener caracteres de control."));
  }
  EXPECT_EQ(Items(List()), Strings{"Alfa"});
  EXPECT_EQ(Read("Empresas.dbs"), Rec("000", "Alfa"));
}

TEST_F(CompanyPricesTest, PickingACompanyOrAQualificationShowsItsTable) {
  Put("Empresas.dbs", Rec("000", "Norte") + Rec("001", "Sur"));
  // Each qualification has different keys set, and many are left out, so the text from Shown tells
  // which sections were read. Missing keys show as unticked or "0".
  Put("Norte.def",
      "[Valido]\r\nMovida Urbana=1\r\n"
      "[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=10\r\n"
      "[Valido Traslado]\r\nPeajes=1\r\n"
      "[Fuera Radio Movida Urbana Traslado]\r\nPrecio Hora Adicional Rescate=30.25\r\n"
      "[Valido Traslado/Remolque F/de Zona]\r\nHoras Rescate=1\r\n");
  CompanyPrices& p = Make();
  p.Empresas_Load();

  Choose("Empresas_ServIniciales", "Traslado");  // no company: cleared
  // "00.00" in all boxes means that nothing was read. A table taken from the disk would show "0"
  // for its missing prices.
  EXPECT_EQ(Shown(), "000000 00.00/00.00 00.00/00.00 00.00/00.00 00.00/00.00 00.00/00.00");

  Pick("Norte");  // both choices back to "*"
  EXPECT_EQ(S(Combo("Empresas_ServIniciales")->currentText()), "*");
  EXPECT_EQ(Shown(), "100000 10/0 0/0 0/0 0/0 0/0");
  Choose("Empresas_ServIniciales", "Traslado");
  EXPECT_EQ(Shown(), Localised("001000 0/0 0/0 0/0 0/0 0/30{d}25"));
  // The pair has a section of its own with the rescue flag alone. The tolls ticked under Traslado
  // must not shine through from the table shown before.
  Choose("Empresas_ServFinales", "Remolque F/de Zona");
  EXPECT_EQ(Shown(), "000001 0/0 0/0 0/0 0/0 0/0");
  Choose("Empresas_ServIniciales", "*");  // a final type alone: its own sections
  EXPECT_EQ(Shown(), "000000 0/0 0/0 0/0 0/0 0/0");

  // Edits are dropped by "Restablecer" and by a new pick.
  Choose("Empresas_ServIniciales", "Traslado");
  Type("Precios_MovidaArea", "99");
  // Reads the sections of Traslado again. They have no inside price for the base service, so the
  // box goes from 99 to "0" and not to "00.00".
  Click("Precios_Restablecer");
  EXPECT_EQ(Box("Precios_MovidaArea"), "0");
  Type("Precios_MovidaArea", "99");
  Pick("Sur");
  // Sur has no table file; it is read as a table of zeros, and the 99 typed for Norte is gone.
  EXPECT_EQ(Shown(), "000000 0/0 0/0 0/0 0/0 0/0");
}

TEST_F(CompanyPricesTest, GuardarWritesTheTableThePricingReads) {
  Put("Empresas.dbs", Rec("000", "Norte/Sur"));
  ModOstrevo::SetProgramFolder(ospath::SuiteForm(dir_.string()));
  CompanyPrices& p = Make();
  p.Empresas_Load();
  Pick("Norte/Sur");
  Choose("Empresas_ServIniciales", "Traslado");
  Get<QCheckBox>("Precios_Movida")->setChecked(true);
  // The four boxes cover a point, the zero form of a cleared box, a comma with more than four
  // decimals and an empty box.
  Type("Precios_MovidaArea", "12.5");
  Type("Precios_MovidaFuera", "00.00");
  Type("Precios_CaminoFuera", "1,23456");
  Type("Precios_DemoraArea", "");
  Click("Precios_Guardar");
  EXPECT_EQ(Box("Precios_MovidaArea"), "12.5");  // the boxes keep what was typed

  // The table was saved for Traslado with any final service. A lookup with Remolque F/de Zona has
  // no sections of its own and must arrive at it.
  pellamar::UnitPrices in = pellamar::LookupPrices("Norte/Sur", "Traslado", "Remolque F/de Zona", false);
  EXPECT_EQ(in.movidaUrbana, Localised("12{d}5"));
  EXPECT_EQ(in.horaDemora, "0");
  pellamar::UnitPrices out = pellamar::LookupPrices("Norte/Sur", "Traslado", "*", true);
  EXPECT_EQ(out.movidaUrbana, "0");
  EXPECT_EQ(out.kmAdicionalCamino, Localised("1{d}2346"));
  clsINI ini;
  // The slash in the company name is an underscore in the file name.
  ini.ReadIniFile(Path("Norte_Sur.def"));
  std::string key = "Movida Urbana";
  EXPECT_EQ(ini.ReadFrom("Valido Traslado", key, "-"), "1");
  key = "Peajes";
  EXPECT_EQ(ini.ReadFrom("Valido Traslado", key, "-"), "0");

  Click("Precios_Restablecer");
  // Read back from the file, the amounts have the stored form: the point of "12.5" is now the
  // locale's separator, "00.00" and the empty box are "0", and 1,23456 is rounded to 1.2346.
  EXPECT_EQ(Shown(), Localised("100000 12{d}5/0 0/0 0/1{d}2346 0/0 0/0"));
  ModOstrevo::SetProgramFolder("");
}

TEST_F(CompanyPricesTest, APriceThatIsNoAmountIsRefusedNamedAndGivenTheFocus) {
  const std::string table =
      "[Valido]\r\nMovida Urbana=1\r\n[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=70\r\n";
  Put("Empresas.dbs", Rec("000", "Norte"));
  Put("Norte.def", table);
  CompanyPrices& p = Make();
  window_->show();
  window_->activateWindow();
  // Qt gives no focus widget while the window is inactive, so the focus checks below depend on
  // this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  p.Empresas_Load();
  Pick("Norte");
  // A letter, an exponent, too many digits, a thousands point, an amount just above the largest
  // one, two signs and a blank inside the number. The largest amount itself, 922337203685477,5807,
  // is accepted further down.
  struct Case {
    const char* box;
    const char* text;
    const char* named;  // the concept and column the message names
  } refused[] = {
      {"Precios_MovidaArea", "1o5", "\"Movida\" (En area)"},
      {"Precios_MovidaFuera", "1e30", "\"Movida\" (Fuera)"},
      {"Precios_AdicionalArea", "12345678901234567890", "\"Precio por Km.adicional\" (En area)"},
      {"Precios_CaminoFuera", "1.234,50", "\"Precio por Km. camino\" (Fuera)"},
      {"Precios_DemoraArea", "922337203685478", "\"Precio por Hora demora\" (En area)"},
      {"Precios_RescateFuera", "--5", "\"Precio por Hora rescate\" (Fuera)"},
      {"Precios_RescateArea", "12 5", "\"Precio por Hora rescate\" (En area)"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.text);
    // Brings the table back into the boxes, so that the wrong text of the case before does not
    // cause this refusal.
    Click("Precios_Restablecer");
    // If the save wrote box by box until it met the wrong one, this 80 would reach the file. The
    // file staying as it was shows that all boxes are checked before the first write.
    Type("Precios_MovidaArea", "80");  // a good box before the bad one
    Type(c.box, c.text);
    ui::MessageScript script;
    Click("Precios_Guardar");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text,
              W("El precio ") + c.named + W(" no es un importe: \"") + c.text +
                  Localised(W("\". Escriba un número, como 12{d}5; la tabla de precios no se grabó.")));
    EXPECT_EQ(Read("Norte.def"), table);  // not one of the sixteen writes
    EXPECT_EQ(QApplication::focusWidget(), Get<QLineEdit>(c.box));
    EXPECT_EQ(Box(c.box), c.text);  // left as typed, to be mended
  }

  // Blanks around, either separator, a sign, more decimals than four, an
  // empty box, the largest amount: all are amounts.
  Click("Precios_Restablecer");
  Type("Precios_MovidaArea", " 12,5 ");
  Type("Precios_MovidaFuera", "-3");
  Type("Precios_AdicionalArea", "+4");
  Type("Precios_AdicionalFuera", "");
  Type("Precios_CaminoArea", "1.23456");
  Type("Precios_CaminoFuera", "   ");
  Type("Precios_DemoraArea", "922337203685477,5807");
  ui::MessageScript script;
  Click("Precios_Guardar");
  EXPECT_TRUE(script.shown().empty());
  // Read from the disk, not from the boxes: " 12,5 " has lost its blanks and "+4" its sign. The
  // empty third text is the toll slot, which has no price, and the last one is the "0" that
  // Restablecer brought back.
  EXPECT_EQ(p.Prices().Load(folder_, "Norte", "*", "*").inside,
            (std::array<std::string, kPriceConcepts>{Localised("12{d}5"), "4", "", Localised("1{d}2346"),
                                                     Localised("922337203685477{d}5807"), "0"}));
  EXPECT_EQ(p.Prices().Load(folder_, "Norte", "*", "*").outside,
            (std::array<std::string, kPriceConcepts>{"-3", "0", "", "0", "0", "0"}));
}

TEST_F(CompanyPricesTest, GuardarAndRestablecerNeedAllThreeSelections) {
  Put("Empresas.dbs", Rec("000", "Norte"));
  Put("Norte.def", "[Valido]\r\nMovida Urbana=1\r\n");
  CompanyPrices& p = Make();
  p.Empresas_Load();
  Click("Precios_Guardar");  // nothing selected
  Pick("Norte");
  EXPECT_TRUE(Ticked("Precios_Movida"));
  p.Empresas_Load();  // cmdRestablecer: no selection, the prices keep what they show
  EXPECT_TRUE(Ticked("Precios_Movida"));
  EXPECT_EQ(List()->currentRow(), -1);
  // The flag is still ticked on the screen, but no company is selected, so there is no table to
  // write to. A save would have added the other keys to the file.
  Click("Precios_Guardar");
  EXPECT_EQ(Read("Norte.def"), "[Valido]\r\nMovida Urbana=1\r\n");
  Click("Precios_Restablecer");  // a selection missing: cleared, nothing read
  EXPECT_EQ(Shown(), "000000 00.00/00.00 00.00/00.00 00.00/00.00 00.00/00.00 00.00/00.00");
  Click("Precios_Guardar");
  EXPECT_EQ(Read("Norte.def"), "[Valido]\r\nMovida Urbana=1\r\n");
  EXPECT_FALSE(fs::exists(Path("Sur.def")));

  // Cleared and saved: every flag and price "0".
  Pick("Norte");
  // Clears the boxes while company and services stay selected, so the save that follows goes to
  // Norte's table.
  p.Precios_Clear();
  Click("Precios_Guardar");
  PriceTable t = p.Prices().Load(folder_, "Norte", "*", "*");
  for (size_t i = 0; i < kPriceConcepts; ++i) EXPECT_FALSE(t.charged[i]);
  // The boxes keep their "00.00" while the file holds "0": a save does not read the table back
  // into the window.
  EXPECT_EQ(Shown(), "000000 00.00/00.00 00.00/00.00 00.00/00.00 00.00/00.00 00.00/00.00");
}

TEST_F(CompanyPricesTest, AnEntryThatIsCurrentButNotSelectedIsNoCompany) {
  // The keyboard focus makes the first entry current without selecting it.
  Put("Empresas.dbs", Rec("000", "Norte") + Rec("001", "Sur"));
  Put("Norte.def", "[Valido]\r\nMovida Urbana=1\r\n");
  CompanyPrices& p = Make();
  p.Empresas_Load();
  QListWidget* l = List();
  // NoUpdate moves the current entry and leaves the selection as it is, which is the state the two
  // checks below confirm before the test goes on.
  l->selectionModel()->setCurrentIndex(l->model()->index(0, 0), QItemSelectionModel::NoUpdate);
  ASSERT_EQ(l->currentRow(), 0);
  ASSERT_TRUE(l->selectedItems().isEmpty());
  EXPECT_EQ(Combo("Empresas_ServIniciales")->currentIndex(), -1);
  EXPECT_FALSE(Ticked("Precios_Movida"));

  // Waits in the queue so that a wrongly asked question would really rename Norte.
  answers_ = {"Oeste"};
  Click("Empresas_Modificar");
  Click("Empresas_Quitar");
  EXPECT_TRUE(prompts_.empty());
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(Items(l), (Strings{"Norte", "Sur"}));
  // With both services chosen, the company is the one selection still missing. The ticked tolls
  // would change Norte.def if the save went through.
  Choose("Empresas_ServIniciales", "*");
  Choose("Empresas_ServFinales", "*");
  Get<QCheckBox>("Precios_Peajes")->setChecked(true);
  Click("Precios_Guardar");
  EXPECT_EQ(Read("Norte.def"), "[Valido]\r\nMovida Urbana=1\r\n");

  // Selecting that same entry picks the company.
  l->item(0)->setSelected(true);
  // The current row was 0 before and stays 0, so the panel has to react to the change of
  // selection; a reaction to the current row alone would miss this pick.
  EXPECT_EQ(S(Combo("Empresas_ServIniciales")->currentText()), "*");
  EXPECT_TRUE(Ticked("Precios_Movida"));
  // The tick set by hand is gone because the pick has loaded Norte's table, which has no entry for
  // the tolls.
  EXPECT_FALSE(Ticked("Precios_Peajes"));
}

TEST_F(CompanyPricesTest, FailedWritesAreToldToTheUser) {
  Put("Empresas.dbs", Rec("000", "Norte"));
  fs::create_directory(Path("Norte.def"));
  CompanyPrices& p = Make();
  p.Empresas_Load();
  Pick("Norte");
  {
    ui::MessageScript script;
    Click("Precios_Guardar");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, W("No se pudo grabar la tabla de precios ") + folder_ + "Norte.def.");
  }
  // The company file turned into something that cannot be written.
  fs::remove(Path("Empresas.dbs"));
  fs::create_directory(Path("Empresas.dbs"));
  // With an entry in it, the directory cannot be removed by a plain delete, so it cannot make room
  // for the new file.
  fs::create_directory(Path("Empresas.dbs/x"));
  answers_ = {"Sur"};
  {
    ui::MessageScript script;
    Click("Empresas_Agregar");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text,
              W("No se pudo grabar el archivo de empresas ") + folder_ + "Empresas.dbs.");
  }
}

TEST_F(CompanyPricesTest, PriceSavesLeaveTheConfigurationFileCurrent) {
  Put("Empresas.dbs", Rec("000", "Norte"));
  Adds& shared = Adds::Shared();
  shared.INI_SetFileName(folder_ + "Travesol.ini");
  CompanyPrices& p = Make();
  p.Empresas_Load();
  Pick("Norte");
  Click("Precios_Guardar");
  Pick("Norte");
  // Names no file, so the setting goes to whichever one the shared instance has current. Had the
  // price saves switched it, the setting would land in Norte.def.
  shared.INI_PutString("General", "Acceso por usuarios", "NO");
  EXPECT_EQ(shared.INI_FileName, folder_ + "Travesol.ini");
  EXPECT_NE(Read("Travesol.ini").find("Acceso por usuarios=NO"), std::string::npos);
  EXPECT_EQ(Read("Norte.def").find("Acceso"), std::string::npos);
  // The shared instance outlives the test and its folder, so it must not keep pointing at the file
  // in it.
  shared.INI_SetFileName("");
}

// The frame's boxes and buttons reached as a keyboard-first user reaches
// them, the keys and clicks sent to the focused widget: a click into a
// price box and typing replace the amount, and Enter on a focused button
// presses it.
TEST_F(CompanyPricesTest, AClickedPriceBoxTakesWhatIsTypedAndEnterPressesAFocusedButton) {
  Put("Empresas.dbs", Rec("000", "Alfa"));
  Put("Alfa.def",
      "[Valido]\r\nMovida Urbana=1\r\n[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=10\r\n");
  CompanyPrices& p = Make();
  p.Empresas_Load();
  window_->resize(800, 300);
  frame_->setGeometry(0, 0, 800, 300);
  window_->show();
  // Makes the window the active one for Qt, without which the click could not give the box the
  // focus that is checked below.
  QApplication::setActiveWindow(window_.get());
  Pick("Alfa");
  auto* box = Get<QLineEdit>("Precios_MovidaArea");
  // The box must hold an amount, or the test could not tell replacing it from typing into an empty
  // box.
  ASSERT_FALSE(box->text().isEmpty());
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
  ASSERT_EQ(QApplication::focusWidget(), box);
  // The box holds "10". The click has to leave that text selected, for otherwise the keys would be
  // added to it and give something like "1012,5".
  QTest::keyClicks(box, "12,5");
  EXPECT_EQ(Box("Precios_MovidaArea"), "12,5");

  auto* quitar = Get<QPushButton>("Empresas_Quitar");
  quitar->setFocus();
  yes_ = false;
  // By default Qt lets Enter press a push button only inside a dialog. This window is a plain
  // QWidget, so the button has to be set up for it.
  QTest::keyClick(quitar, Qt::Key_Return);
  EXPECT_EQ(questions_, Strings{W("Está seguro de eliminar la Empresa Alfa?")});
}
