// setoption: change one of the options that uci declares. Only dispatched
// while no search runs, so nothing changes under a running search.
#include <algorithm>

#include "board/output.h"
#include "uci/command_loop.h"
#include "uci/commands.h"
#include "uci/numbers.h"
#include "uci/options.h"

namespace {

// The option's name: the words after name, up to value or the end of the line.
std::string optionName(const std::vector<std::string>& words, size_t end) {
  std::string name;
  for (size_t i = 2; i < end; ++i) name += (i > 2 ? " " : "") + words[i];
  return name;
}

void setValue(UciState& state, const UciOption& option, const std::string& word, size_t valueAt) {
  switch (option.type) {
    case OptionType::SPIN: {
      int64_t value;
      if (!parseInteger(word, value)) {
        writeLine(std::string("info string Option ") + option.name + " needs a number.");
        return;
      }
      option.applyNumber(state, std::clamp(value, option.min, option.max));
      return;
    }
    case OptionType::CHECK:
      if (word != "true" && word != "false") {
        writeLine(std::string("info string Option ") + option.name + " needs true or false.");
        return;
      }
      option.applyNumber(state, word == "true");
      return;
    case OptionType::STRING:
      // The whole rest of the line, inner spaces and case as sent: a directory name may hold spaces.
      option.applyText(state, textFrom(state, valueAt));
      return;
    case OptionType::BUTTON: option.press(state); return;
  }
}

}  // namespace

void setoptionCommand(UciState& state) {
  const std::vector<std::string>& words = state.words;
  const size_t valueAt = size_t(std::find(words.begin() + 1, words.end(), "value") - words.begin());
  const bool named = words.size() >= 2 && words[1] == "name";

  // A button has no value.
  const UciOption* option = named ? findOption(optionName(words, valueAt)) : nullptr;
  if (option && option->type == OptionType::BUTTON) return option->press(state);
  if (!named || valueAt < 3) return writeLine("info string Invalid option format.");
  // A string option's empty value clears it; every other option needs one.
  if (valueAt + 1 >= words.size() && option && option->type == OptionType::STRING) return option->applyText(state, "");
  if (valueAt + 1 >= words.size()) return writeLine("info string Invalid option format.");
  if (!option) return writeLine("info string Invalid option.");
  // Words after a number or a check value are ignored.
  std::string word = words[valueAt + 1];
  for (char& c : word) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  setValue(state, *option, option->type == OptionType::STRING ? words[valueAt + 1] : word, valueAt + 1);
}
