/*
 * Holds three fixed lists of default texts and hands each out as a span over static storage, so a
 * caller may keep the view for the whole run.
 */
#include "suite_data/config_defaults.h"

namespace ModOstrevo::config_defaults {
namespace {

constexpr const char* kInitialTypes[] = {"Traslado", "Asistencia"};
constexpr const char* kFinalTypes[] = {"Puesta en Marcha",   "Remolque en Zona",  "Remolque F/de Zona",
                                       "Mov. Grua c/Cargo",  "Mov. Grua s/Cargo", "UML no reparo",
                                       "Cancelado por Error"};
constexpr const char* kColours[] = {"Blanco", "Amarillo", "Naranja", "Rojo", "Violeta", "Celeste",
                                    "Azul",   "Gris",     "Negro",   "Taxi", "Verde",   "Bordo"};

}  // namespace

// The span takes its length from the array, 2 here, so a new entry needs no count changed.
std::span<const char* const> InitialServiceTypes() { return kInitialTypes; }
std::span<const char* const> FinalServiceTypes() { return kFinalTypes; }
std::span<const char* const> Colours() { return kColours; }

}  // namespace ModOstrevo::config_defaults
