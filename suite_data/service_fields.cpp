/*
 * Describes each field of a service record by one row of a constant table, which the readers,
 * writers and windows consult instead of naming the fields themselves. The numeric columns are
 * positions: FieldsInOrder picks the rows with a number in one column and sorts them by it,
 * LineFields keeps that result for the service line, and ReportField goes the other way, from a
 * number to its row. Rows are handed out by reference or pointer into the table, which lives as
 * long as the program, and the checks at compile time tie each row's place to its id.
 */
#include "suite_data/service_fields.h"

#include <algorithm>
#include <array>

namespace ModOstrevo {
namespace {

using Id = ServiceFieldId;
using K = FieldKind;
using V = ViewForm;

// A text or a date-time member: its id, its name and the member itself.
#define TEXT(m) Id::m, #m, &ServiceRecord::m, nullptr
// Each row sets one of the two member pointers and leaves the other nullptr, so code walking the
// rows must test which one it has before using it. A TIME row must keep 0 in the file column:
// PutRecord in service_file.cpp writes every row numbered there through its text pointer, which is
// nullptr here.
#define TIME(m) Id::m, #m, nullptr, &ServiceRecord::m

// clang-format off
constexpr ServiceField kFields[] = {
//  member                               kind         control                    section       key                              default  file line  write  read   view            pos tip    tmpl report
  {TEXT(FileName),                     K::Text,     nullptr,                   nullptr,      nullptr,                         "",       0,  0, false, false, V::None,         0, false,  0,  0},
  {TIME(FileTime),                     K::Time,     nullptr,                   nullptr,      nullptr,                         "",       0,  0, false, false, V::None,         0, false,  0,  0},
  {TEXT(Reservado),                    K::Text,     nullptr,                   nullptr,      nullptr,                         "",       0,  0, false, false, V::None,         0, false,  0,  0},
  {TEXT(Numero),                       K::Text,     "FrameEvento",             "Servicio",   "Numero",                        "",       0, 27, false, false, V::Special,      1, false, 14,  6},
  {TEXT(Empresa),                      K::Text,     "Empresa",                 "Cliente",    "Nombre",                        "",       1,  6, false, false, V::Text,         2, true,   6,  2},
  {TEXT(Denunciante),                  K::Text,     "Denunciante",             "Cliente",    "Denunciante",                   "",       2,  3, false, false, V::Text,         4, true,   3,  3},
  {TEXT(Vehiculo),                     K::Text,     "Vehiculo",                "Vehiculo",   "Modelo",                        "",       7, 35, false, false, V::Text,         5, true,  22,  9},
  {TEXT(Color),                        K::Text,     "Color",                   "Vehiculo",   "Color",                         "",       8,  2, false, false, V::Text,         6, true,   2, 10},
  {TEXT(Patente),                      K::Text,     "Patente",                 "Vehiculo",   "Patente",                       "",       6, 29, false, false, V::Special,      7, true,  16,  8},
  {TEXT(Titular),                      K::Text,     "Titular",                 "Vehiculo",   "Titular",                       "",       5, 33, false, false, V::Text,         8, true,  20,  7},
  {TEXT(Telefono),                     K::Text,     "Telefono",                "Cliente",    "Telefono",                      "",       3, 30, false, false, V::Text,         3, true,  17,  4},
  {TEXT(Ubicacion),                    K::Text,     "Ubicacion",               "Servicio",   "Ubicacion",                     "",       9, 34, false, false, V::Text,         9, true,  21, 11},
  {TEXT(Localidad),                    K::Text,     "Localidad",               "Servicio",   "Localidad",                     "",      10, 25, false, false, V::Text,        12, true,  12, 12},
  {TEXT(Desperfecto),                  K::Text,     "Desperfecto",             "Servicio",   "Desperfecto",                   "",      11,  4, false, false, V::Text,        13, true,   4, 14},
  {TEXT(Destino),                      K::Text,     "Destino",                 "Servicio",   "Destino",                       "",      12,  5, false, false, V::Text,        14, true,   5, 13},
  {TEXT(IDOrigen),                     K::Text,     "IDOrigen",                nullptr,      nullptr,                         "",       0,  0, false, false, V::Text,        10, true,   0,  0},
  {TEXT(IDDestino),                    K::Text,     "IDDestino",               nullptr,      nullptr,                         "",       0,  0, false, false, V::Text,        11, true,   0,  0},
  {TEXT(CodAutorizacion),              K::Text,     "CodAutorizacion",         "Cliente",    "Codigo de Autorizacion",        "",       4,  1, false, false, V::Special,     15, true,   1,  5},
  {TIME(HoraInicio),                   K::Time,     "HoraInicio",              "Evento",     "Hora de Inicio",                "",       0, 22, false, false, V::Special,     17, true,   9,  0},
  {TIME(HoraActivacionInicial),        K::Time,     nullptr,                   "Evento",     "Hora Activacion Inicial",       "",       0, 20, false, false, V::None,         0, false,  7, 20},
  {TIME(HoraPasadoMovil),              K::Time,     "HoraAsignadoMovil",       "Evento",     "Hora Ultima Asignacion",        "",       0, 24, false, false, V::HourMinute,  20, true,  11,  0},
  {TIME(HoraLlegada),                  K::Time,     "HoraLlegada",             "Evento",     "Hora Llegada",                  "",       0, 23, false, false, V::Special,     21, true,  10,  0},
  {TIME(HoraFinal),                    K::Time,     "HoraFinalizado",          "Finalizado", "Hora Finalizacion",             "",       0, 21, false, false, V::Special,     22, true,   8,  0},
  {TEXT(Movil),                        K::Text,     "Movil",                   "Evento",     "Movil Asignado",                "",      14, 26, false, false, V::Listed,      18, true,  13, 21},
  {TEXT(Historico),                    K::Text,     "Historico",               "Evento",     "Antecedentes",                  "",      15, 19, false, false, V::Special,     24, true,  23, 17},
  {TEXT(Observaciones),                K::Text,     "Observaciones",           "Finalizado", "Comentario",                    "",      33, 28, false, false, V::Special,     25, true,  15, 18},
  {TEXT(TipoServicioInicial),          K::Text,     "TipoServicioInicial",     "Servicio",   "Tipo de Servicio Inicial",      "",      13, 32, false, false, V::Listed,      16, true,  19, 15},
  {TEXT(TipoServicioFinal),            K::Text,     "TipoServicioFinal",       "Finalizado", "Tipo de Servicio",              "",      16, 31, false, false, V::Listed,      23, false, 18, 16},
  {TEXT(FinalPrecioMovidaUrbana),      K::Amount,   "PrecioMovidaUrbana",      "Finalizado", "Precio Movida Urbana",          "00.00", 18,  7, true,  true,  V::Money,       31, false, 32, 27},
  {TEXT(FinalRadioCobertura),          K::Text,     "OpcionMovidaUrbana",      "Finalizado", "Radio Cobertura",               "",      17,  8, false, false, V::Special,     30, false, 35, 26},
  {TEXT(FinalKmsAdicionales),          K::Quantity, "KmsAdicionales",          "Finalizado", "Precio Cant.Kms Adicionales",   "00.00", 19,  9, true,  true,  V::Money,       32, false, 26, 33},
  {TEXT(FinalPrecioKmAdicional),       K::Amount,   "PrecioKmAdicional",       "Finalizado", "Precio Km.Adicional",           "00.00", 20, 10, true,  true,  V::Money,       33, false, 30, 32},
  {TEXT(FinalPrecioPeajes),            K::Amount,   "PrecioPeajes",            "Finalizado", "Precio Peajes",                 "00.00", 23, 11, true,  true,  V::Money,       36, false, 33, 36},
  {TEXT(FinalKmsAdicionalesCamino),    K::Quantity, "KmsAdicionalesCamino",    "Finalizado", "Precio Cant.Kms Adic.Camino",   "00.00", 21, 12, true,  true,  V::Money,       34, false, 27, 35},
  {TEXT(FinalPrecioKmAdicionalCamino), K::Amount,   "PrecioKmAdicionalCamino", "Finalizado", "Precio Km.Adic.Camino",         "00.00", 22, 13, true,  true,  V::Money,       35, false, 31, 34},
  {TEXT(FinalHsAdicionalDemora),       K::Quantity, "HsAdicionalDemora",       "Finalizado", "Precio Cant.Hs.Demora",         "00.00", 24, 14, false, true,  V::Money,       37, false, 24, 29},
  {TEXT(FinalPrecioHAdicionalDemora),  K::Amount,   "PrecioHAdicionalDemora",  "Finalizado", "Precio H.Demora",               "00.00", 25, 15, true,  true,  V::Money,       38, false, 28, 28},
  {TEXT(FinalHsRescate),               K::Quantity, "HsRescate",               "Finalizado", "Precio Cant.Hs.Rescate",        "00.00", 26, 16, false, true,  V::Money,       39, false, 25, 31},
  {TEXT(FinalPrecioHRescate),          K::Amount,   "PrecioHRescate",          "Finalizado", "Precio H.Rescate",              "00.00", 27, 17, true,  true,  V::Money,       40, false, 29, 30},
  {TEXT(FinalPrecioTotal),             K::Amount,   "PrecioTotal",             "Finalizado", "Precio Total",                  "",      28, 18, true,  true,  V::Money,       41, false, 34, 37},
  {TEXT(UsuarioCarga),                 K::Text,     "NombreCargo",             "Servicio",   "Usuario Carga",                 "",      29, 36, false, false, V::Text,        26, false,  0,  0},
  {TEXT(UsuarioAsigna),                K::Text,     "NombreAsigno",            "Servicio",   "Usuario Asigna",                "",      30, 37, false, false, V::Text,        27, false,  0,  0},
  {TEXT(UsuarioFin),                   K::Text,     "NombreFinalizo",          "Servicio",   "Usuario Fin",                   "",      31, 38, false, false, V::Text,        28, false,  0,  0},
  {TEXT(UsuarioPrecio),                K::Text,     "NombreCerro",             "Servicio",   "Usuario Precio",                "",      32, 39, false, false, V::Text,        29, false,  0,  0},
  {TEXT(Chofer),                       K::Text,     "Chofer",                  nullptr,      nullptr,                         "",       0,  0, false, false, V::Special,     19, true,   0,  0},
};
// clang-format on

#undef TEXT
#undef TIME

// Compares each row's id with its index while compiling, so the check costs nothing when the
// program runs.
constexpr bool RowsInIdOrder() {
  for (size_t i = 0; i < std::size(kFields); ++i)
    if (static_cast<size_t>(kFields[i].id) != i) return false;
  return true;
}
// Field() indexes the table by id, and RecordFromText in service_file.cpp keeps the texts it reads
// by the same numbers. A new field therefore needs its enumerator and its row at the same place in
// both lists.
static_assert(RowsInIdOrder(), "row i holds the field of id i");
// The order check alone would pass a table that lacks its last rows, since those present would
// still match; Field() would then read past the end for the missing ids.
static_assert(std::size(kFields) == kServiceFieldCount, "one row per id");

// A row's section must be spelt exactly as one of these: the reader in service_file.cpp gathers
// its keys by comparing the two texts, and a row that matches none would get neither its value nor
// its default. That reader also has room for five sections, so a sixth needs kFileSectionCount
// raised there. One of these sections in a file is enough for it to count as a service file.
constexpr const char* kSections[] = {"Cliente", "Vehiculo", "Servicio", "Evento", "Finalizado"};

}  // namespace

std::span<const ServiceField> ServiceFields() { return kFields; }

// The id is not checked, so it must be one of the enumerators; a number cast from elsewhere has to
// be tested first.
const ServiceField& Field(ServiceFieldId id) { return kFields[static_cast<size_t>(id)]; }

// The column is given as a pointer to member, so one function serves every position column. With
// filePos the result begins Empresa (1), Denunciante (2), Telefono (3), CodAutorizacion (4),
// although Telefono stands well below Vehiculo in the table. Rows with 0 are left out, not sorted
// first.
std::vector<const ServiceField*> FieldsInOrder(uint8_t ServiceField::*column) {
  std::vector<const ServiceField*> out;
  for (const ServiceField& f : kFields)
    if (f.*column != 0) out.push_back(&f);
  // Rows that shared a number would keep their table order, so the result stays the same from run
  // to run.
  std::stable_sort(out.begin(), out.end(), [column](const ServiceField* a, const ServiceField* b) {
    return a->*column < b->*column;
  });
  return out;
}

// Sorted once, at the first call, and shared by all callers afterwards. The index equals the
// position less one only because linePos runs from 1 to 39 without a gap or a repeat: Color, at
// position 2, is item [1]. A number left out would move every later field one place forward.
const std::vector<const ServiceField*>& LineFields() {
  static const std::vector<const ServiceField*> fields = FieldsInOrder(&ServiceField::linePos);
  return fields;
}

std::span<const char* const> ServiceFileSections() { return kSections; }

// Takes any int and gives nullptr for a number no row has, such as 19. The row found may be a
// date-time: 20 gives HoraActivacionInicial, whose text pointer is nullptr, so the caller must
// look at which member is set.
const ServiceField* ReportField(int field) {
  // Filled at the first call. The 256 slots cover every value a uint8_t can hold, so storing by
  // reportField cannot leave the array, and slots without a row stay nullptr. Were two rows to
  // share a number, the later one would be kept.
  static const std::array<const ServiceField*, 256> byNumber = [] {
    std::array<const ServiceField*, 256> a{};
    for (const ServiceField& f : kFields)
      if (f.reportField != 0) a[f.reportField] = &f;
    return a;
  }();
  // The range is tested before the look-up because the argument is wider than the column: a
  // negative number or 256 would fall outside the array.
  return field > 0 && field < static_cast<int>(byNumber.size()) ? byNumber[field] : nullptr;
}

}  // namespace ModOstrevo
