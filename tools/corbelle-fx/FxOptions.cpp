/*
 * Reads the command line of corbelle-fx and writes its help and error texts. One declaration of
 * the options serves both parsing and help: each builds it over an FxOptions, and the handlers
 * write what they read straight into that object. Parsing then checks what the declaration does
 * not, that exactly two file names remain, unless help was asked for.
 */
#include "corbelle-fx/FxOptions.h"

#include "options/CommandLine.h"

namespace corbelle::fx {

namespace {

// Used both by the full declaration and by UsageMessage, so the two name the program and its
// arguments alike.
constexpr const char* kProgram = "corbelle-fx";
constexpr const char* kSynopsis = "INPUT OUTPUT.wav [options]";

// The tool's options into options, the shared effect options first.
options::CommandLine Declare(FxOptions& options) {
  // The handlers added below capture options by reference, so the returned CommandLine must not be
  // used after that object is gone.
  options::CommandLine line(kProgram, kSynopsis);
  options.effects.Declare(line);
  line.Flag({"--stats"}, "print samples processed, seconds and real-time factor to stderr",
            [&options](std::string_view, std::string_view) {
              options.stats = true;
              return std::string();
            });
  line.Flag({"-h", "--help"}, "show this text", [&options](std::string_view, std::string_view) {
    options.help = true;
    return std::string();
  });
  return line;
}

} // namespace

std::optional<FxOptions> FxOptions::Parse(std::span<const char* const> args, std::string& error) {
  FxOptions options;
  const auto files = Declare(options).Parse(args, error);
  if (!files) return std::nullopt;
  // Help is checked before the file names are counted, so "--help" alone is accepted; a command
  // line that failed to parse has already been refused above.
  if (options.help) return options;
  if (files->size() != 2) {
    error = "expected INPUT and OUTPUT.wav";
    return std::nullopt;
  }
  options.input = (*files)[0];
  options.output = (*files)[1];
  return options;
}

std::string FxOptions::HelpText() {
  // Nothing is parsed here; the object exists because the declaration needs a target to refer to,
  // and it must outlive line.
  FxOptions unused;
  const auto line = Declare(unused);
  // The option list comes from the same declaration the parser uses and follows it by itself. The
  // prose around it is fixed text: the block of 5120 samples, the 1 to 8 channels and the exit
  // statuses must be edited by hand when the program changes.
  return line.UsageLine() +
         "\n\n"
         "Runs a sound file (WAV of any sample format, FLAC, Ogg Vorbis, AIFF, ...) as 16-bit\n"
         "samples through the recorder's effect chain, in blocks of 5120 samples as a recording\n"
         "would, and writes a WAV file through the recorder's encoder: 16-bit PCM of the same\n"
         "rate and channels unless --format, --rate or --mono/--stereo say otherwise.\n"
         "It takes 1 to 8 channels, and keeps them (an MP3 file holds one or two).\n"
         "A file of 24 or 32 bits or float runs as float samples and keeps its depth: a WAV\n"
         "file of the same sample format unless --format says otherwise, a FLAC file of 24\n"
         "bits (dithered from more) unless --bits does, the float samples for the lossy types.\n"
         "Each option switches its effect on; the chain applies amplifier, echo, phase shift and\n"
         "equalizer in that order. A value outside its range below is refused.\n"
         "OUTPUT's extension chooses its type; a device or a pipe (/dev/null, a FIFO) is\n"
         "written in place, as a WAV stream when it has no extension; a file is replaced only\n"
         "once the output is complete.\n"
         "\n"
         "Options:\n" +
         line.OptionsHelp() +
         "\n"
         "Exit status: 0 done, 1 a file could not be read or written, the input holds no\n"
         "frame or the chain refused a value (the output is then left as it was), 2 bad\n"
         "command line (nothing is written).\n";
}

std::string FxOptions::UsageMessage(const std::string& error) {
  // No options are declared on this CommandLine, as the message is built from the name, the
  // synopsis and the error.
  return options::CommandLine(kProgram, kSynopsis).UsageMessage(error);
}

} // namespace corbelle::fx
