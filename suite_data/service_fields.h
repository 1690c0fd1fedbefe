#pragma once
// The fields of a service record, one row each: where the service file keeps
// it, where the service line carries it, which control shows it, and under
// which name the message templates, the found-services listing and the report
// program offer it.  Every consumer walks the rows in the order of its own
// column; what a consumer does with a field beyond that (the packed
// Localidad, the number, the times, the notes) stays named code in that
// consumer.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "suite_data/service_record.h"

namespace ModOstrevo {

// One value per row, named as the record's member.
enum class ServiceFieldId : uint8_t {
  FileName,
  FileTime,
  Reservado,
  Numero,
  Empresa,
  Denunciante,
  Vehiculo,
  Color,
  Patente,
  Titular,
  Telefono,
  Ubicacion,
  Localidad,
  Desperfecto,
  Destino,
  IDOrigen,
  IDDestino,
  CodAutorizacion,
  HoraInicio,
  HoraActivacionInicial,
  HoraPasadoMovil,
  HoraLlegada,
  HoraFinal,
  Movil,
  Historico,
  Observaciones,
  TipoServicioInicial,
  TipoServicioFinal,
  FinalPrecioMovidaUrbana,
  FinalRadioCobertura,
  FinalKmsAdicionales,
  FinalPrecioKmAdicional,
  FinalPrecioPeajes,
  FinalKmsAdicionalesCamino,
  FinalPrecioKmAdicionalCamino,
  FinalHsAdicionalDemora,
  FinalPrecioHAdicionalDemora,
  FinalHsRescate,
  FinalPrecioHRescate,
  FinalPrecioTotal,
  UsuarioCarga,
  UsuarioAsigna,
  UsuarioFin,
  UsuarioPrecio,
  Chofer,
};
constexpr size_t kServiceFieldCount = static_cast<size_t>(ServiceFieldId::Chofer) + 1;

// What the value is: a text, a money amount, a count (kilometres, hours) or
// a date-time.
enum class FieldKind : uint8_t { Text, Amount, Quantity, Time };

// How a service window shows the field (a consumer's own code for Special).
enum class ViewForm : uint8_t {
  None,        // not shown
  Text,        // as held
  Listed,      // a list's item, marked when it is none of the items
  HourMinute,  // a time as "HH:MM"
  Money,       // an amount or count in the money form
  Special,
};

struct ServiceField {
  ServiceFieldId id;
  const char* name;                  // the member's name
  std::string ServiceRecord::*text;  // the member, for texts
  DateTime ServiceRecord::*time;     // the member, for date-times
  FieldKind kind;
  const char* control;  // the windows' control; nullptr: none
  const char* section;  // service file key; nullptr: none of its own
  const char* key;
  const char* readDefault;   // when the file lacks the key
  uint8_t filePos;           // the file writer's order; 0: not written
  uint8_t linePos;           // 1..39 in the service line; 0: not carried
  bool lineWriteNormalizes;  // the amount form, written into a line
  bool lineReadNormalizes;   // the amount form, read from a line
  ViewForm view;
  uint8_t viewPos;         // the order a window is filled in; 0: not shown
  bool viewTip;            // the control's tooltip shows the value
  uint8_t placeholderPos;  // the template editor's list; 0: not offered
  uint8_t reportField;     // Mirlento's field number; 0: none, or computed
};

// Every row, in the record's member order (row i has the id of value i).
std::span<const ServiceField> ServiceFields();
const ServiceField& Field(ServiceFieldId id);

// The rows with a non-zero `column`, in the order of that column.
std::vector<const ServiceField*> FieldsInOrder(uint8_t ServiceField::*column);

// The service line's fields, [0] the field at position 1.
constexpr int kLineFieldCount = 39;
const std::vector<const ServiceField*>& LineFields();
// The line's fields before the users' names, which came later: the ones the
// found-services export names in its header.
constexpr int kLineFieldsBeforeUsers = 35;

// The sections of a service file, in the order a new file gets them.
std::span<const char* const> ServiceFileSections();

// The row for a field number of the report program, or nullptr.
const ServiceField* ReportField(int field);

}  // namespace ModOstrevo
