#pragma once
// One assistance service in memory, and the structured part of its notes.
// Texts are Windows-1252 bytes; a date-time of 0 (30 December 1899 00:00)
// stands for "no time".  Amounts and quantities stay texts, as the files
// hold them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/datetime/adds_datetime.h"

struct ServiceNotes {
  int16_t Demora = 0;  // delay in minutes
  bool Leido = false;  // read mark
  std::string Chofer;  // driver
  // Concept lists; each item is a name, "|" and the value ("Peaje|150").
  std::vector<std::string> Gastos;
  std::vector<std::string> Cobros;
  std::vector<std::string> Servicios;
  std::vector<std::string> Remotos;
  // Every notes line that is not a recognised key, each followed by CR LF.
  std::string Texto;
  int32_t OdometroInicial = 0;
  int32_t OdometroLlegada = 0;
  int32_t OdometroFinal = 0;

  bool operator==(const ServiceNotes&) const = default;
};

struct ServiceRecord {
  std::string FileName;  // path of the service file read; empty otherwise
  DateTime FileTime;     // last-modification time of that file
  std::string Reservado;
  std::string Numero;
  std::string Empresa;
  std::string Denunciante;
  std::string Vehiculo;
  std::string Color;
  std::string Patente;
  std::string Titular;
  std::string Telefono;
  std::string Ubicacion;
  std::string Localidad;
  std::string Desperfecto;
  std::string Destino;
  std::string IDOrigen;
  std::string IDDestino;
  std::string CodAutorizacion;
  DateTime HoraInicio;
  DateTime HoraActivacionInicial;
  DateTime HoraPasadoMovil;
  DateTime HoraLlegada;
  DateTime HoraFinal;
  std::string Movil;
  std::string Historico;      // may hold line breaks (CR LF or "/&&/")
  std::string Observaciones;  // the notes text
  ::ServiceNotes ServiceNotes;
  std::string TipoServicioInicial;
  std::string TipoServicioFinal;
  std::string FinalPrecioMovidaUrbana;
  std::string FinalRadioCobertura;  // "0" inside the urban radius, "1" outside
  std::string FinalKmsAdicionales;
  std::string FinalPrecioKmAdicional;
  std::string FinalPrecioPeajes;
  std::string FinalKmsAdicionalesCamino;
  std::string FinalPrecioKmAdicionalCamino;
  std::string FinalHsAdicionalDemora;
  std::string FinalPrecioHAdicionalDemora;
  std::string FinalHsRescate;
  std::string FinalPrecioHRescate;
  std::string FinalPrecioTotal;
  std::string UsuarioCarga;
  std::string UsuarioAsigna;
  std::string UsuarioFin;
  std::string UsuarioPrecio;
  std::string Chofer;  // mirrors ServiceNotes.Chofer in every record a reader made

  bool operator==(const ServiceRecord&) const = default;
};
