/*
 * Builds the texts the program prints about itself from the constants in identity.h. The version
 * line is the base: the banner adds the author to it, and the help text opens with it. Nothing
 * here reads engine state, so main can answer --help and --version before it calls initEngine.
 */
#include "uci/identity.h"

std::string versionLine() { return std::string(ENGINE_NAME) + " " + ENGINE_VERSION; }

std::string bannerLine() { return versionLine() + " by " + ENGINE_AUTHOR; }

std::string helpText(const std::string& program) {
  // The two leading spaces indent the usage lines, and their length counts in the column sum
  // below.
  const std::string p = "  " + program;
  // Descriptions start 14 characters after p, so each argument text is padded to 14 and the
  // datagen continuation line gets p.size() + 14 spaces: 23 for a seven-letter program name. The
  // option names are typed by hand; a change to the table in options.cpp does not reach them.
  return versionLine() +
         ", a chess engine that speaks the Universal Chess Interface (UCI).\n"
         "\n"
         "Usage:\n" +
         p + "              read UCI commands on standard input\n" + p +
         " bench [N]    search the built-in positions to depth N (13 by default), report the speed\n" + p +
         " datagen --threads N --games G --out FILE [--nodes K] [--hard-nodes H] [--seed S] [--frc] [--syzygy DIR]\n" +
         std::string(p.size() + 14, ' ') + "play self-play games, append training records to FILE\n" + p +
         " --help       print this text\n" + p + " --version    print the name and version\n" +
         "\n"
         "A chess GUI or tournament manager starts the engine and talks UCI to it:\n"
         "uci, isready, ucinewgame, setoption, position, go, stop, ponderhit, quit.\n"
         "Options: Threads, Hash, Clear Hash, Ponder, MultiPV, BufferTime, Move Overhead,\n"
         "SyzygyPath, SyzygyProbeDepth, Syzygy50MoveRule, SyzygyProbeLimit, ScaleMaterial,\n"
         "ScaleKingSafety, UCI_Chess960, UCI_ShowWDL, UCI_LimitStrength, UCI_Elo,\n"
         "Skill Level, Use NNUE, EvalFile\n"
         "(the uci command lists their ranges).\n"
         "\n"
         "Commands for people, reporting on standard error:\n"
         "  board           draw the current position\n"
         "  perft N         count the leaf nodes of the legal move tree to depth N\n"
         "  eval            break the static evaluation down by term\n"
         "  bench [N]       the benchmark, as on the command line\n"
         "\n"
         "Korvane is free software under the GNU General Public License, version 3 or later\n"
         "(GPL-3.0-or-later): https://www.gnu.org/licenses/gpl-3.0.txt";
}
