// Pellamar's boxes typed into through the X server (xdotool, real key
// codes) on the Spanish and on the US keyboard, on screens of 1366x768 and
// 1024x768, without a window manager and under openbox.  One table: every
// box of each window the program opens that takes free text (the search
// row, the prices, the service while editing, the word search, the
// comments, the listing's file name, the login and the users' forms) holds
// the signs of Shift and AltGr, the dead keys' letters, "ñ" and "ç", the
// keypad's digits and signs with Num Lock on and off, with Shift, Caps Lock
// and Num Lock pressed alone between two characters, and nothing else of
// its window changes; the dates "De:" and "A:" take the dates typed with
// "/", "-", "." and the keypad's "/", the day part chosen by Home, whatever
// lone modifier or lock is pressed on the way, or show a wrong one as
// typed and say so at the search; and Alt+B then searches the range typed,
// which is the period the company window's programs are given.  A login,
// a name or a password with a letter that Windows-1252 cannot hold, typed
// with AltGr on the Spanish keyboard, is refused in a real box that names
// the letter, Enter gives the keys back to the form with what was typed
// still in it, and the user list keeps its bytes; a password is checked as
// typed, never in its lossy form.
#include "test_support/gui/typing_sweep.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apps/reports_admin/access_control.h"
#include "apps/reports_admin/access_dialogs.h"
#include "apps/reports_admin/logic/user_database.h"
#include "apps/reports_admin/wn_listing.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/os_file.h"
#include "pellamar_on_x.h"
#include "suite_data/service_line.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/modal_steps.h"
#include "test_support/gui/next_modal.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/controls/date_picker.h"
#include "ui_helpers/x11/x11_windows.h"

namespace {

using testing_support::HoldsTheKeyboard;
using testing_support::Keyboard;
using testing_support::ModalHoldingTheKeys;
using testing_support::NameOf;
using testing_support::PressXKeys;
using testing_support::TypingKeepsWhatWasTyped;
using testing_support::TypingKeepsWhatWasTypedInNextModal;
using testing_support::WaitFor;
using testing_support::XStep;
using userdb::Result;

// The user list of the suite, and its bytes ("<none>" before it is made).
std::string UsersBytes(const std::string& list) {
  return std::filesystem::exists(list) ? ReadBytes(list) : "<none>";
}
QString U8(const char* utf8) { return QString::fromUtf8(utf8); }
// The keys of a text typed as the keyboard types it.
std::vector<std::string> Typed(const QString& text) { return {"type:" + text.toStdString()}; }
// Keys pressed one after the other.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
QLineEdit* BoxOf(const QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }

std::string Day(const DateTime& d) {
  const DateTime::Parts p = d.Split();
  return QDate(p.year, p.month, p.day).toString("dd/MM/yyyy").toStdString();
}

// While each of the ten prices is typed, the total is worked out anew.
std::vector<testing_support::Follows> PricesAndTheirTotal() {
  std::vector<testing_support::Follows> f;
  for (const char* box : {"PrecioMovidaUrbana", "KmsAdicionales", "PrecioKmAdicional", "KmsAdicionalesCamino",
                          "PrecioKmAdicionalCamino", "PrecioPeajes", "HsAdicionalDemora",
                          "PrecioHAdicionalDemora", "HsRescate", "PrecioHRescate"})
    f.push_back({box, "PrecioTotal"});
  return f;
}

// The keys of a date typed with `sep` between its parts: a sign typed as
// the keyboard types it, or a key ("KP_Divide").
std::vector<std::string> DateKeys(const std::string& day, const std::string& month, const std::string& year,
                                  const std::string& sep) {
  const bool key = sep.rfind("KP_", 0) == 0;
  std::vector<std::string> keys = {"Home", "type:" + day};
  for (const std::string& part : {month, year}) {
    keys.push_back(key ? sep : "type:" + sep);
    keys.push_back("type:" + part);
  }
  return keys;
}

class PellamarTyping : public x_input::PellamarOnX {
 protected:
  void SetUp() override {
    PellamarOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    from_ = window_->findChild<ui::DatePicker*>("SeekFechaIni");
    to_ = window_->findChild<ui::DatePicker*>("SeekFechaFin");
  }

  std::string UsersList() const { return Path("OstrevoUsuarios.db"); }

  // Every free box of every window the program opens, typed into on `k`.
  std::string EveryWindowsBoxes(Keyboard k) {
    std::string failures;
    int swept = 0;
    failures += TypingKeepsWhatWasTyped(window_.get(), k, PricesAndTheirTotal(), &swept);
    EXPECT_GE(swept, 14) << "too few boxes of the main window typed into";
    // Editing makes the service's boxes free ones.
    auto* modificar = window_->findChild<QPushButton*>("cmdModificarServicio");
    modificar->click();
    swept = 0;
    failures += TypingKeepsWhatWasTyped(window_.get(), k, {}, &swept);
    // The search row's three and the service's thirteen.
    EXPECT_GE(swept, 16) << "too few boxes of the service typed into";
    modificar->click();

    window_->findChild<QPushButton*>("cmdBuscarDentro")->click();
    auto* search = window_->findChild<wnSearchReportes*>();
    if (!search || !WaitFor([&] { return HoldsTheKeyboard(search); })) {
      failures += "the word search holds no keyboard\n";
    } else {
      failures += TypingKeepsWhatWasTyped(search, k);
      search->hide();
    }
    EXPECT_TRUE(WaitFor([&] { return HoldsTheKeyboard(window_.get()); }));

    // The comments, for a text and for an expense.
    for (const char* kind : {"Texto", "Gasto"}) {
      failures += TypingKeepsWhatWasTypedInNextModal(
          [&] { window_->findChild<QPushButton*>("cmdCambia")->click(); }, k,
          [kind](QWidget* w) {
            auto* kinds = w->findChild<QComboBox*>("TipoNewComentario");
            kinds->setCurrentIndex(kinds->findText(kind));
          });
    }
    // The listing's file name.
    {
      ui::RealMessageBoxes real;
      auto* listing = window_->findChild<ListadoEventos*>();
      failures += TypingKeepsWhatWasTypedInNextModal([&] { listing->GuardarListadoRTF(); }, k);
    }
    // The login and the users' forms.
    userdb::UserDatabase db;
    EXPECT_EQ(db.Open(Path("OstrevoUsuarios.db")), userdb::Result::Ok);
    db.AddUser("jefe", "Ana Jefa", "clave", {"admin"});
    {
      LoginDialog login(window_.get(), "Pellamar", "Usuario:", "jefe");
      failures += Shown(&login, [&] { return TypingKeepsWhatWasTyped(&login, k); });
    }
    {
      UserAdminDialog admin(window_.get(), db, "jefe");
      failures += Shown(&admin, [&] { return TypingKeepsWhatWasTyped(&admin, k); });
    }
    {
      UserFormDialog form(window_.get(), "Usuario", nullptr);
      swept = 0;
      failures += Shown(&form, [&] { return TypingKeepsWhatWasTyped(&form, k, {}, &swept); });
      EXPECT_GE(swept, 4) << "too few boxes of the user's form typed into";
    }
    return failures;
  }

  // A form shown beside the main window, holding the keyboard.
  std::string Shown(QWidget* w, const std::function<std::string()>& sweep) {
    w->show();
    w->activateWindow();
    std::string out =
        WaitFor([&] { return HoldsTheKeyboard(w); }) ? sweep() : NameOf(w) + " holds no keyboard\n";
    w->hide();
    EXPECT_TRUE(WaitFor([&] { return HoldsTheKeyboard(window_.get()); }));
    return out;
  }

  // The keys typed into a date box that held 17/12/2026, the focus come
  // from the other one: what is wrong ("" when it holds `date`, or shows
  // the text typed as no date when `date` is null).
  std::string TypeDate(ui::DatePicker* box, const std::vector<std::string>& keys, const QDate& date,
                       const QString& wrongText = {}) {
    ui::DatePicker* other = box == from_ ? to_ : from_;
    other->setFocus(Qt::OtherFocusReason);
    WaitFor([&] { return other->hasFocus(); }, 2000);
    box->setDate(QDate(2026, 12, 17));
    return testing_support::AfterTypingInBox(window_.get(), box, keys, false, nullptr, [&]() -> std::string {
      if (date.isValid())
        return box->HoldsDate() && box->date() == date
                   ? ""
                   : "the box shows " + box->text().toStdString() + ", not " +
                         date.toString("dd/MM/yyyy").toStdString() + "; ";
      return !box->HoldsDate() && box->text() == wrongText
                 ? ""
                 : "the box shows " + box->text().toStdString() + (box->HoldsDate() ? " as a date" : "") +
                       ", not " + wrongText.toStdString() + " as no date; ";
    });
  }

  // The dates typed into "De:" and "A:", then Alt+B: the services of the
  // range found.  What is wrong, "" when nothing.
  std::string SearchTyped(const std::vector<std::string>& fromKeys, const std::vector<std::string>& toKeys,
                          const QDate& first, const QDate& last, int found) {
    std::string out = TypeDate(from_, fromKeys, first) + TypeDate(to_, toKeys, last);
    int searches = 0;
    const QMetaObject::Connection counted =
        QObject::connect(window_.get(), &wnPrincipalList::searchStarted, [&] { ++searches; });
    testing_support::TypingMarks marks;
    const bool served = testing_support::TypeServed({"alt+b"}, marks);
    const bool searched = WaitFor([&] { return searches == 1 && list_->isVisible(); }, 10000);
    QObject::disconnect(counted);
    if (!served) return out + "Alt+B never reached the program; ";
    if (!searched) return out + std::to_string(searches) + " searches, not one; ";
    if (list_->count() != found)
      out += "the search found " + std::to_string(list_->count()) + ", not " + std::to_string(found) + "; ";
    if (from_->date() != first || to_->date() != last)
      out += "the search left " + from_->text().toStdString() + " - " + to_->text().toStdString() + "; ";
    return out;
  }

  ui::DatePicker* from_ = nullptr;
  ui::DatePicker* to_ = nullptr;
};

// A date as the operators type it, in each box, with each separator.
TEST_P(PellamarTyping, TheDatesHoldTheDateTypedWhateverModifierOrLockOnTheWay) {
  for (const Keyboard k : {Keyboard::Spanish, Keyboard::Us}) {
    ASSERT_TRUE(testing_support::UseKeyboard(k));
    const struct {
      const char* day;
      const char* month;
      const char* year;
      QDate date;
    } dates[] = {{"1", "3", "26", {2026, 3, 1}},
                 {"15", "11", "2026", {2026, 11, 15}},
                 {"1", "12", "26", {2026, 12, 1}},
                 {"9", "1", "26", {2026, 1, 9}},
                 {"2", "3", "2026", {2026, 3, 2}}};
    for (ui::DatePicker* box : {from_, to_}) {
      for (const auto& d : dates) {
        for (const char* sep : {"/", "-", ".", "KP_Divide"}) {
          const std::string wrong = TypeDate(box, DateKeys(d.day, d.month, d.year, sep), d.date);
          EXPECT_EQ(wrong, "") << NameOf(k) << " " << NameOf(box) << " " << d.day << sep << d.month << sep
                               << d.year;
        }
      }
      // A key alone inside the day, and around the separator.
      const struct {
        const char* what;
        std::vector<std::string> keys;
        QDate date;
      } lone[] = {
          {"Shift alone", {"Home", "type:1", "Shift_L", "type:5/11/2026"}, {2026, 11, 15}},
          {"Caps Lock alone", {"Home", "type:1", "Caps_Lock", "type:5/11/2026", "Caps_Lock"}, {2026, 11, 15}},
          {"Num Lock alone",
           {"Home", "type:1", "Num_Lock", "type:5", "Num_Lock", "type:/11/2026"},
           {2026, 11, 15}},
          {"AltGr, Ctrl and Alt alone",
           {"Home", "type:1", "ISO_Level3_Shift", "Control_L", "Alt_L", "type:/12/26"},
           {2026, 12, 1}},
          {"the keypad's digits",
           {"Num_Lock", "Home", "KP_End", "KP_Divide", "KP_End", "KP_Down", "KP_Divide", "KP_Down",
            "KP_Right", "Num_Lock"},
           {2026, 12, 1}},
      };
      for (const auto& l : lone)
        EXPECT_EQ(TypeDate(box, l.keys, l.date), "") << NameOf(k) << " " << NameOf(box) << " " << l.what;
      // Scroll Lock, and the keys the Spanish keyboard has besides: the
      // fifth level's shift and Compose (twice: once begins a sign).
      std::vector<std::string> others = {"Home", "type:1", "Scroll_Lock", "Scroll_Lock"};
      if (k == Keyboard::Spanish) others.insert(others.end(), {"ISO_Level5_Shift", "Multi_key", "Multi_key"});
      others.push_back("type:5/11/2026");
      EXPECT_EQ(TypeDate(box, others, {2026, 11, 15}), "")
          << NameOf(k) << " " << NameOf(box) << " the others";
      // No such date: shown as typed, as no date.
      EXPECT_EQ(TypeDate(box, {"Home", "type:31/4/26"}, QDate(), "31/4/26"), "")
          << NameOf(k) << " " << NameOf(box);
      box->setDate(QDate(2026, 12, 17));
    }
  }
}

// The range typed is the range searched, and the one the company window
// hands to its programs (ToCalvaro's "Desde ... hasta ...").
TEST_P(PellamarTyping, AltBSearchesTheRangeTypedAndTheCompanyWindowGetsIt) {
  for (const Keyboard k : {Keyboard::Spanish, Keyboard::Us}) {
    ASSERT_TRUE(testing_support::UseKeyboard(k));
    const struct {
      std::vector<std::string> from, to;
      QDate first, last;
      int found;
    } searches[] = {
        {DateKeys("1", "12", "26", "/"), DateKeys("17", "12", "26", "/"), {2026, 12, 1}, {2026, 12, 17}, 2},
        {DateKeys("1", "3", "26", "-"), DateKeys("15", "11", "2026", "-"), {2026, 3, 1}, {2026, 11, 15}, 2},
        {DateKeys("1", "3", "26", "."), DateKeys("1", "12", "26", "."), {2026, 3, 1}, {2026, 12, 1}, 4},
        {DateKeys("15", "11", "2026", "KP_Divide"),
         DateKeys("18", "12", "26", "/"),
         {2026, 11, 15},
         {2026, 12, 18},
         5},
        {{"Home", "type:1", "Shift_L", "type:5/11/2026"},
         {"Home", "type:1", "Caps_Lock", "type:/12/26", "Caps_Lock"},
         {2026, 11, 15},
         {2026, 12, 1},
         3},
    };
    for (const auto& s : searches) {
      const std::string what = std::string(NameOf(k)) + " " + s.first.toString("dd/MM/yyyy").toStdString() +
                               " - " + s.last.toString("dd/MM/yyyy").toStdString();
      EXPECT_EQ(SearchTyped(s.from, s.to, s.first, s.last, s.found), "") << what;
      // The company window writes the range searched into the list its
      // programs read their period from.
      const std::string listFile = Path("Cias/" + window_->TmpFileUnique);
      std::filesystem::remove(listFile);
      EXPECT_TRUE(testing_support::OnNextModal(
          [&] { window_->findChild<QPushButton*>("cmdDisketteCia")->click(); }, [](QWidget*) {}))
          << what;
      std::string text;
      ASSERT_EQ(osfile::ReadAll(listFile, text), osfile::ReadStatus::Ok) << what;
      const ModOstrevo::SummaryList list = ModOstrevo::ParseSummaryList(text);
      EXPECT_EQ(Day(list.periodStart), s.first.toString("dd/MM/yyyy").toStdString()) << what;
      EXPECT_EQ(Day(list.periodEnd), s.last.toString("dd/MM/yyyy").toStdString()) << what;
      EXPECT_EQ(list.lines.size(), size_t(s.found)) << what;
      EXPECT_TRUE(WaitFor([&] { return HoldsTheKeyboard(window_.get()); }))
          << what << ": X input focus on " << x11::InputFocus() << ", the main window " << window_->winId()
          << ", active " << NameOf(QApplication::activeWindow());
    }
  }
}

// A date that is none is not searched: the search says which box to mend
// and gives it the keys back.
TEST_P(PellamarTyping, ADateTypedThatIsNoneIsShownAsTypedAndTheSearchSaysSo) {
  for (const Keyboard k : {Keyboard::Spanish, Keyboard::Us}) {
    ASSERT_TRUE(testing_support::UseKeyboard(k));
    for (ui::DatePicker* box : {from_, to_}) {
      const std::string caption = box == from_ ? "De:" : "A:";
      SCOPED_TRACE(std::string(NameOf(k)) + " " + caption);
      EXPECT_EQ(TypeDate(box, {"Home", "type:29/2/2026"}, QDate(), "29/2/2026"), "");
      const size_t before = quiet_.shown().size();
      testing_support::TypingMarks marks;
      ASSERT_TRUE(testing_support::TypeServed({"alt+b"}, marks));
      ASSERT_TRUE(WaitFor([&] { return quiet_.shown().size() > before; }, 5000));
      EXPECT_EQ(quiet_.shown().back().text,
                "La fecha de \"" + caption + W("\" no es válida: corríjala para buscar."));
      EXPECT_TRUE(WaitFor([&] { return box->hasFocus(); }, 3000)) << NameOf(QApplication::focusWidget());
      box->setDate(QDate(2026, 12, 17));
    }
  }
}

// The open list of "Empresa:" takes a prefix typed with a lone Shift and a
// lone Caps Lock among its letters: the company it begins is chosen.
TEST_P(PellamarTyping, TheCompanysOpenListTakesAPrefixTypedWithLoneModifiersAmongIt) {
  auto* company = window_->findChild<QComboBox*>("SeekEmpresa");
  ASSERT_GE(company->count(), 1) << "no company listed";
  for (const Keyboard k : {Keyboard::Spanish, Keyboard::Us}) {
    ASSERT_TRUE(testing_support::UseKeyboard(k));
    SCOPED_TRACE(NameOf(k));
    company->setEditText(QString());
    // Enter in "A:" opens the company's list.
    ASSERT_TRUE(testing_support::FocusOn(window_.get(), to_));
    testing_support::TypingMarks marks;
    ASSERT_TRUE(testing_support::TypeServed({"Return"}, marks));
    ASSERT_TRUE(WaitFor([&] { return company->view()->isVisible(); }, 3000));
    ASSERT_TRUE(testing_support::TypeServed(
        {"type:t", "Shift_L", "Caps_Lock", "Caps_Lock", "type:o", "Num_Lock", "Num_Lock", "type:r"}, marks));
    // What is typed, and the rest of the name it begins offered after it.
    auto* edit = company->lineEdit();
    EXPECT_EQ(edit->text().left(edit->selectionStart()).toStdString(), "tor") << edit->text().toStdString();
    EXPECT_EQ(edit->text().toStdString(), "torvesa");
    EXPECT_TRUE(company->view()->isVisible()) << "a lone key closed the list";
    ASSERT_TRUE(testing_support::TypeServed({"Return"}, marks));
    EXPECT_TRUE(WaitFor([&] { return company->currentText() == "Torvesa"; }, 3000))
        << company->currentText().toStdString();
    EXPECT_TRUE(WaitFor([&] { return window_->findChild<QLineEdit*>("SeekPatente")->hasFocus(); }, 3000));
  }
}

TEST_P(PellamarTyping, EveryBoxOfEachWindowHoldsWhatTheSpanishKeyboardTyped) {
  EXPECT_EQ(EveryWindowsBoxes(Keyboard::Spanish), "");
}

TEST_P(PellamarTyping, EveryBoxOfEachWindowHoldsWhatTheUsKeyboardTyped) {
  EXPECT_EQ(EveryWindowsBoxes(Keyboard::Us), "");
}

// "&Nuevo..." of the users window: the login, the full name and the
// password typed box after box with Tab.
TEST_P(PellamarTyping, ANewUserIsStoredAsTypedOrRefusedInTheForm) {
  ASSERT_TRUE(testing_support::UseKeyboard(Keyboard::Spanish));
  ui::RealMessageBoxes real;  // the refusals are real boxes, answered by keys
  {
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(UsersList()), Result::Ok);
    ASSERT_EQ(db.DefineRight("admsistema", "admsistema"), Result::Ok);
    ASSERT_EQ(db.GrantGroupRight("admin", "admsistema"), Result::Ok);
    ASSERT_EQ(db.AddUser("jefe", "Jefe", "uno", {"admin"}), Result::Ok);
  }
  userdb::UserDatabase db;
  ASSERT_EQ(db.Open(UsersList()), Result::Ok);
  UserAdminDialog admin(window_.get(), db, "jefe");
  admin.show();
  admin.activateWindow();
  const auto adminHolds = [&] { return testing_support::HoldsTheKeyboard(&admin); };
  ASSERT_TRUE(testing_support::WaitFor(adminHolds));
  const struct {
    const char* login;
    const char* fullName;
    const char* password;
    const char* named;  // nullptr: stored
    const char* box;    // the box the refusal gives the focus
  } users[] = {
      {"\xC5\x81ucja", "Lucja", "clave", "U+0141", "txtUsuario"},  // Łucja
      {"\xC4\xA6ugo", "Hugo", "clave", "U+0126", "txtUsuario"},    // Ħugo
      {"lucia",
       "Luc\xC3\xAD"
       "a \xC5\x82",
       "clave", "U+0142", "txtNombre"},  // Lucía ł
      {"hugo", "Hugo",
       "\xE2\x82\xAC\xC3\xB1\xC4\xA7"
       "1A\xC5\x8B",
       "U+0127", "txtClave"},  // €ñħ1Aŋ
      {"luc\xC3\xAD"
       "a",
       "Luc\xC3\xAD"
       "a P\xC3\xA9rez",
       "\xE2\x82\xAC\xC3\xB1"
       "1A\xC3\xA6\xC2\xA2",
       nullptr, ""},
  };
  for (const auto& u : users) {
    SCOPED_TRACE(u.login);
    const std::string before = UsersBytes(UsersList());
    std::vector<QString> told;
    QString focus;
    std::vector<QString> kept;
    const auto form = [] { return ModalHoldingTheKeys<UserFormDialog>(); };
    std::vector<XStep> steps = {
        {"the users window holds the keys", adminHolds, [] { PressXKeys({"alt+n"}); }},
        {"the form holds the keys in its login",
         [&] { return form() && BoxOf(form(), "txtUsuario")->hasFocus(); },
         [&] {
           PressXKeys(Join({Typed(U8(u.login)),
                            {"Tab"},
                            Typed(U8(u.fullName)),
                            {"Tab", "Tab"},
                            Typed(U8(u.password)),
                            {"Tab"},
                            Typed(U8(u.password))}));
         }},
        {"the form filled", [&] { return form() && BoxOf(form(), "txtRepetir")->text() == U8(u.password); },
         [] { PressXKeys({"Return"}); }},
    };
    if (u.named) {
      steps.push_back(testing_support::RefusalAnswered(told));
      steps.push_back({"the form holds the keys again", [&] { return form() && form()->focusWidget(); },
                       [&] {
                         focus = form()->focusWidget()->objectName();
                         for (const char* b : {"txtUsuario", "txtNombre", "txtClave", "txtRepetir"})
                           kept.push_back(BoxOf(form(), b)->text());
                         PressXKeys({"Escape"});
                       }});
    }
    steps.push_back({"the users window holds the keys again", adminHolds, {}});
    testing_support::XSteps run(std::move(steps));
    ASSERT_TRUE(testing_support::WaitFor([&] { return run.done(); }, 120000)) << run.waitingFor();
    if (u.named) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].indexOf(U8(u.named)), -1) << told[0].toStdString();
      EXPECT_EQ(focus, u.box);
      EXPECT_EQ(kept, (std::vector<QString>{U8(u.login), U8(u.fullName), U8(u.password), U8(u.password)}));
      EXPECT_EQ(UsersBytes(UsersList()), before);
      continue;
    }
    EXPECT_TRUE(told.empty());
    userdb::UserDatabase after;
    ASSERT_EQ(after.Open(UsersList()), Result::Ok);
    const userdb::User* stored = after.FindUser(W(u.login));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->fullName, W(u.fullName));
    EXPECT_TRUE(after.CheckPassword(W(u.login), W(u.password)));
  }
  EXPECT_EQ(UsersBytes(UsersList()).find('?'), std::string::npos);
}

// The first administrator's password set through its form, then the login:
// "€ñł1Aŧæ¢" cannot be set; "€ñ?1A?æ¢" can, and then "€ñł1Aŧæ¢" and
// "€ñħ1Aŋæ¢" (the same lossy form) are denied, the letter named, and only
// the password as set lets the operator in.
TEST_P(PellamarTyping, APasswordIsSetAndCheckedAsTyped) {
  ASSERT_TRUE(testing_support::UseKeyboard(Keyboard::Spanish));
  ui::RealMessageBoxes real;  // the refusals are real boxes, answered by keys
  const QString altGr =
      U8("\xE2\x82\xAC\xC3\xB1\xC5\x82"
         "1A\xC5\xA7\xC3\xA6\xC2\xA2");  // €ñł1Aŧæ¢
  const QString otherAltGr =
      U8("\xE2\x82\xAC\xC3\xB1\xC4\xA7"
         "1A\xC5\x8B\xC3\xA6\xC2\xA2");                                 // €ñħ1Aŋæ¢
  const QString held = U8("\xE2\x82\xAC\xC3\xB1?1A?\xC3\xA6\xC2\xA2");  // €ñ?1A?æ¢
  std::vector<QString> told;
  const auto form = [] { return ModalHoldingTheKeys<UserFormDialog>(); };
  {
    AccessControl access;
    ASSERT_TRUE(access.OpenUserDatabase(UsersList()));
    testing_support::XSteps run({
        {"no users yet: the box holds the keys", [] { return ModalHoldingTheKeys<QMessageBox>() != nullptr; },
         [] { PressXKeys({"Return"}); }},
        {"the administrator's form holds the keys",
         [&] { return form() && BoxOf(form(), "txtUsuario")->hasFocus(); },
         [&] {
           PressXKeys(Join({Typed(QString("jefe")),
                            {"Tab"},
                            Typed(QString("Jefe")),
                            {"Tab"},
                            Typed(altGr),
                            {"Tab"},
                            Typed(altGr)}));
         }},
        {"the form filled", [&] { return form() && BoxOf(form(), "txtRepetir")->text() == altGr; },
         [] { PressXKeys({"Return"}); }},
        testing_support::RefusalAnswered(told),
        {"the password's box holds the keys again, as typed",
         [&] {
           return form() && BoxOf(form(), "txtClave")->hasFocus() &&
                  BoxOf(form(), "txtClave")->text() == altGr;
         },
         [&] {
           PressXKeys(Join({{"ctrl+a"}, Typed(held), {"Tab", "ctrl+a"}, Typed(held)}));
         }},
        {"the password mended", [&] { return form() && BoxOf(form(), "txtRepetir")->text() == held; },
         [] { PressXKeys({"Return"}); }},
    });
    EXPECT_TRUE(access.Login("Pellamar", "Ingrese", true));
    EXPECT_TRUE(run.done()) << run.waitingFor();
    EXPECT_EQ(access.CurrentUser(), "jefe");
  }
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].indexOf(U8("\"\xC5\x82\" (U+0142)")), -1) << told[0].toStdString();
  const std::string stored = UsersBytes(UsersList());

  AccessControl access;
  ASSERT_TRUE(access.OpenUserDatabase(UsersList()));
  std::vector<QString> denied;
  const auto login = [] { return ModalHoldingTheKeys<LoginDialog>(); };
  const auto tried = [&](size_t n) {
    return [&, n] {
      return login() && denied.size() == n - 1 &&
             !login()->findChild<QLabel*>("lblMensaje")->text().isEmpty() &&
             BoxOf(login(), "txtClave")->hasFocus() && BoxOf(login(), "txtClave")->text().isEmpty();
    };
  };
  const auto note = [&] { denied.push_back(login()->findChild<QLabel*>("lblMensaje")->text()); };
  testing_support::XSteps run({
      {"the login holds the keys", [&] { return login() && BoxOf(login(), "txtUsuario")->hasFocus(); },
       [&] {
         PressXKeys(Join({Typed(QString("jefe")), {"Tab"}, Typed(altGr), {"Return"}}));
       }},
      {"the first try denied", tried(1),
       [&] {
         note();
         PressXKeys(Join({Typed(otherAltGr), {"Return"}}));
       }},
      {"the second try denied", tried(2),
       [&] {
         note();
         PressXKeys(Join({Typed(held), {"Return"}}));
       }},
  });
  EXPECT_TRUE(access.Login("Pellamar", "Ingrese", true));
  EXPECT_TRUE(run.done()) << run.waitingFor();
  EXPECT_EQ(access.CurrentUser(), "jefe");
  ASSERT_EQ(denied.size(), 2u);
  EXPECT_NE(denied[0].indexOf(U8("\"\xC5\x82\" (U+0142)")), -1) << denied[0].toStdString();
  EXPECT_NE(denied[1].indexOf(U8("\"\xC4\xA7\" (U+0127)")), -1) << denied[1].toStdString();
  EXPECT_EQ(UsersBytes(UsersList()), stored);

  // A login that no user can have is mended in its own box: the refusal
  // gives the keys back to "Usuario", as typed, the password cleared.
  const QString lostUser = U8("\xC5\x81ucja");  // Łucja
  QString userRefused;
  AccessControl again;
  ASSERT_TRUE(again.OpenUserDatabase(UsersList()));
  testing_support::XSteps mend({
      {"the login holds the keys", [&] { return login() && BoxOf(login(), "txtUsuario")->hasFocus(); },
       [&] {
         PressXKeys(Join({Typed(lostUser), {"Tab"}, Typed(held), {"Return"}}));
       }},
      {"the login's box holds the keys again, as typed",
       [&] {
         return login() && !login()->findChild<QLabel*>("lblMensaje")->text().isEmpty() &&
                BoxOf(login(), "txtUsuario")->hasFocus() &&
                BoxOf(login(), "txtUsuario")->text() == lostUser &&
                BoxOf(login(), "txtClave")->text().isEmpty();
       },
       [&] {
         userRefused = login()->findChild<QLabel*>("lblMensaje")->text();
         PressXKeys(Join({{"ctrl+a"}, Typed(QString("jefe")), {"Tab"}, Typed(held), {"Return"}}));
       }},
  });
  EXPECT_TRUE(again.Login("Pellamar", "Ingrese", true));
  EXPECT_TRUE(mend.done()) << mend.waitingFor();
  EXPECT_EQ(again.CurrentUser(), "jefe");
  EXPECT_NE(userRefused.indexOf(U8("\"\xC5\x81\" (U+0141)")), -1) << userRefused.toStdString();
  EXPECT_EQ(UsersBytes(UsersList()), stored);
}

INSTANTIATE_TEST_SUITE_P(Desktop, PellamarTyping, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
