// SMS blocks: a message cut into blocks of a fixed length, optionally with
// the header "#id#<number><count>#" that the receiving side reads.
#include <cmath>

#include "comms/serial/adds_serial.h"
#include "comms/serial/serial_detail.h"
#include "core/adds_core.h"

std::vector<std::string> AddsSerial::Mensajes_GenerarBloques(const std::string& MensajeCompleto,
                                                             double pLargoBloque, std::string& IDColeccion,
                                                             bool DataHeaders) {
  // A length below one character would never end the cutting.
  if (!(pLargoBloque >= 1) || !std::isfinite(pLargoBloque)) return {};
  const size_t cut = static_cast<size_t>(std::nearbyint(pLargoBloque));

  if (IDColeccion.empty()) {
    AddsCore& core = Core();
    const double stored = serial_detail::LeadingNumber(core.Var_VariableGet("Last msg ID", "Rinvosa"));
    const int code = (stored < 65 || stored >= 90) ? 65 : static_cast<int>(stored) + 1;
    core.Var_VariableSet("Last msg ID", serial_detail::Digits(code), "Rinvosa");
    IDColeccion = std::string(1, static_cast<char>(code));
  }

  std::vector<std::string> pieces;
  size_t pos = 0;
  while (static_cast<double>(MensajeCompleto.size() - pos) > pLargoBloque) {
    pieces.push_back(MensajeCompleto.substr(pos, cut));
    pos += cut;
  }
  if (pos < MensajeCompleto.size()) pieces.push_back(MensajeCompleto.substr(pos));
  if (!DataHeaders) return pieces;

  // The headers are written once the count is known, so the message's own
  // text is never searched or changed.
  const std::string count = serial_detail::Digits(static_cast<long long>(pieces.size()));
  std::vector<std::string> blocks;
  blocks.reserve(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i)
    blocks.push_back("#" + IDColeccion + "#" + serial_detail::Digits(static_cast<long long>(i + 1)) + count +
                     "#" + pieces[i] + "#");
  return blocks;
}
