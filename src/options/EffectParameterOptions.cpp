#include "options/EffectParameterOptions.h"

#include "dsp/clsDSP.h"
#include "effectparameters/EffectParameterTable.h"
#include "options/CommandLine.h"
#include "options/OptionRange.h"

#include <string>
#include <vector>

namespace corbelle::options {

namespace {

// What the command line says of an effect beyond its parameters' rows: the words of --help
// before and after the rows' own, and whether the option may come without values, the chain's
// defaults then.
struct EffectOption {
  const char* name;
  const char* before;
  const char* after;
  bool bare;
};
constexpr EffectOption kEffectOptions[] = {
    {"--amplify", "amplifier", "", false},
    {"--echo", "echo", "", false},
    {"--phase-shift", "phase shifter", "", true},
    {"--eq", "seven-band equalizer", ", band 0 (80 Hz) first", false},
};

// One field of an option's value: a row, and the band for a row of one value per band.
struct Field {
  std::size_t row;
  std::int32_t band;
};

const EffectParameter& RowOf(const Field& field) { return EffectParameterTable::Rows()[field.row]; }

OptionRange RangeOf(const EffectParameter& p) { return {p.min, p.max, p.unit, p.Whole()}; }

// A band's field names its band: "G2" in the usage, "band 2" in a refusal.
std::string WithBand(const char* text, const Field& field, const char* gap) {
  if (!RowOf(field).PerBand()) return text;
  return text + std::string(gap) + std::to_string(field.band);
}

// The fields of the option's value, in the rows' order.
std::vector<Field> FieldsOf(const EffectOption& option) {
  std::vector<Field> fields;
  const auto rows = EffectParameterTable::Rows();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (std::string_view(rows[r].option) != option.name) continue;
    const std::int32_t bands = rows[r].PerBand() ? EffectParameterOptions::kBands : 1;
    for (std::int32_t band = 0; band < bands; ++band)
      fields.push_back({r, band});
  }
  return fields;
}

char SeparatorOf(const std::vector<Field>& fields) {
  return RowOf(fields[0]).PerBand() ? ',' : ':';
}

// "MS:FACTOR", "G0,G1,G2,G3,G4,G5,G6"
std::string ValueNameOf(const std::vector<Field>& fields) {
  std::string text;
  for (const Field& field : fields) {
    if (!text.empty()) text += SeparatorOf(fields);
    text += WithBand(RowOf(field).valueName, field, "");
  }
  return text;
}

// The row's words of --help with its range in place of "{}": "feedback factor, 0.1 to 0.9".
std::string HelpOf(const EffectParameter& p) {
  std::string text = p.help;
  const auto at = text.find("{}");
  return text.replace(at, 2, RangeOf(p).Text());
}

// "phase shifter, 1:1:0.5:1:4:100 unless given: dry -1 to 1, ..., and lowest frequency -10 to
// 150 Hz": each row's words once, a band's row's too.
std::string HelpOf(const EffectOption& option, const std::vector<Field>& fields) {
  std::string text = option.before;
  if (option.bare) {
    std::string defaults;
    for (const Field& field : fields) {
      if (!defaults.empty()) defaults += ':';
      defaults += EffectParameter::Number(RowOf(field).Default());
    }
    text += ", " + defaults + " unless given:";
  }
  std::vector<std::string> words;
  for (const Field& field : fields)
    if (field.band == 0) words.push_back(HelpOf(RowOf(field)));
  for (std::size_t i = 0; i < words.size(); ++i) {
    text += i == 0 ? " " : i + 1 == words.size() ? ", and " : ", ";
    text += words[i];
  }
  return text + option.after;
}

// Reads value, the fields of option in their order, into read; "" or why it is refused.
std::string Read(const EffectOption& option, const std::vector<Field>& fields,
                 std::string_view value,
                 std::map<std::pair<std::size_t, std::int32_t>, double>& read) {
  if (option.bare && value.empty()) return "";
  const auto parts = fields.size() == 1 ? std::vector<std::string_view>{value}
                                        : CommandLine::Parts(value, SeparatorOf(fields));
  if (parts.size() != fields.size()) return "takes " + ValueNameOf(fields);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const EffectParameter& p = RowOf(fields[i]);
    const auto v = RangeOf(p).Read(parts[i]);
    const std::string title = WithBand(p.title, fields[i], " ");
    if (!v) return (title.empty() ? std::string() : title + " ") + "takes " + RangeOf(p).Expected();
    read[{fields[i].row, fields[i].band}] = *v;
  }
  return "";
}

} // namespace

void EffectParameterOptions::Declare(CommandLine& line) {
  for (const EffectOption& option : kEffectOptions) {
    const std::vector<Field> fields = FieldsOf(option);
    auto handler = [this, option, fields](std::string_view, std::string_view value) {
      std::map<std::pair<std::size_t, std::int32_t>, double> read;
      std::string why = Read(option, fields, value, read);
      if (!why.empty()) return why;
      effects_ |= RowOf(fields[0]).effect;
      // An option given again replaces the values it gave before.
      read.merge(values_);
      values_ = std::move(read);
      return why;
    };
    const std::string help = HelpOf(option, fields);
    if (!option.bare) {
      line.Value({option.name}, ValueNameOf(fields), help, handler);
      continue;
    }
    // A bare option leaves the next argument a file unless it has the shape of the values.
    line.OptionalValue(
        {option.name}, ValueNameOf(fields), help, handler, [fields](std::string_view argument) {
          return CommandLine::Parts(argument, SeparatorOf(fields)).size() == fields.size();
        });
  }
}

void EffectParameterOptions::ApplyTo(clsDSP& chain) const {
  const auto rows = EffectParameterTable::Rows();
  for (const auto& [at, value] : values_)
    rows[at.first].set(chain, at.second, value);
  chain.SetEffectsUsed(effects_);
}

std::optional<double> EffectParameterOptions::Given(std::string_view name,
                                                    std::int32_t band) const {
  const auto found = values_.find({EffectParameterTable::IndexOf(name), band});
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

} // namespace corbelle::options
