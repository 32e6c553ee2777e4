/*
 * Maps each Network to its interface name and back; the reverse lookup reuses the forward switch,
 * so the two stay consistent.
 */
#include "corvane/network.h"

namespace corvane {

std::string_view rawValue(Network network) {
  switch (network) {
    case Network::wifi:
      return "en0";
    case Network::cellular:
      return "pdp_ip0";
  }
  return "";
}

std::optional<Network> networkFromRawValue(std::string_view rawValue) {
  // Tries each case in turn: "en0" gives wifi, and any other text, "" included, gives nothing.
  for (Network network : {Network::wifi, Network::cellular}) {
    if (corvane::rawValue(network) == rawValue) return network;
  }
  return std::nullopt;
}

}  // namespace corvane
