// The UCI options, each declared once: its name, type, default, range and
// what setting it does. The table answers uci and drives setoption.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uci/uci_state.h"

enum class OptionType { SPIN, CHECK, STRING, BUTTON };

struct UciOption {
  const char* name;  // as declared to the client
  OptionType type;
  int64_t defaultValue, min, max;  // spin: the range values are brought into; check: 0 or 1
  const char* defaultText;         // string
  // What setting does; a spin value arrives already in range, a check as 0 or 1.
  std::function<void(UciState&, int64_t)> applyNumber;
  std::function<void(UciState&, const std::string&)> applyText;
  std::function<void(UciState&)> press;
};

// The options every build declares, then, in the tuning build, every search number.
const std::vector<UciOption>& uciOptions();

// The option line of the uci reply.
std::string declarationOf(const UciOption& option);

// The option of that name, compared without regard to case; none if unknown.
const UciOption* findOption(const std::string& name);
