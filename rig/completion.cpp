/*
 * Turns the command-line definition held by CLI11 into a bash script at the moment the user asks
 * for it. The subcommand registered at the end calls bashCompletion from its parse callback; that
 * writes the script's frame and the top-level words, then hands each subcommand to subcommandCase
 * for a branch of its own. What may follow an option is judged from its type name and help text,
 * so rewording those in a definition changes the completion. The script is built whole in memory
 * before any of it goes to stdout.
 */
#include "rig/completion.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

namespace rig {
namespace {

// Words the script writes bare: anything else would need quoting, and the
// definition has no such names.
bool plainWord(const std::string& w) {
  if (w.empty()) return false;
  for (char c : w)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

// Drops words that are not plain without a word about it. The space goes in only once something
// has been kept, so {"a b", "on"} gives "on" with no leading blank.
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words)
    if (plainWord(w)) out += (out.empty() ? "" : " ") + w;
  return out;
}

// What follows an option or a positional: its choices ("TEXT:{on,off}"), a
// file where its help names one, else nothing to offer.
enum class Value { none, other, file, choices };

// A case-sensitive search for the word anywhere in the help, so the wording of an option's help
// decides whether file names are offered for it.
bool namesAPath(const std::string& help) {
  for (const char* word : {"file", "folder", "configuration", "trace"})
    if (help.find(word) != std::string::npos) return true;
  return false;
}

// `choices` is filled only where Value::choices is returned; the caller passes it in empty.
Value valueOf(const CLI::Option& o, std::vector<std::string>& choices) {
  if (o.get_items_expected_max() == 0) return Value::none;  // a flag
  const std::string type = o.get_type_name();
  const std::size_t open = type.find('{'), close = type.find('}');
  if (open != std::string::npos && close > open) {
    // For "TEXT:{on,off}" the braces stand at 5 and 12, so the list read is the six characters
    // "on,off", split at the comma.
    std::stringstream list(type.substr(open + 1, close - open - 1));
    for (std::string c; std::getline(list, c, ',');) choices.push_back(c);
    return Value::choices;
  }
  if (type.starts_with("TEXT") && namesAPath(o.get_description())) return Value::file;
  return Value::other;
}

// Long names first, then short ones; CLI11 keeps both without their dashes. A purely positional
// option gives an empty list.
std::vector<std::string> optionNames(const CLI::Option& o) {
  std::vector<std::string> names;
  for (const std::string& l : o.get_lnames()) names.push_back("--" + l);
  for (const std::string& s : o.get_snames()) names.push_back("-" + s);
  return names;
}

// One subcommand's branch: what follows each option that takes a value,
// its options after a dash, its positionals' values otherwise.
void subcommandCase(std::ostream& s, const CLI::App& sub) {
  std::vector<std::string> options, positionalChoices;
  bool positionalFiles = false;
  std::ostringstream values;
  for (const CLI::Option* o : sub.get_options()) {
    std::vector<std::string> choices;
    const Value v = valueOf(*o, choices);
    if (o->get_positional()) {
      // A positional has no option name before it for $prev to match, so its values serve the
      // branch as a whole, and the choices of several positionals are pooled in one list.
      if (v == Value::choices) positionalChoices.insert(positionalChoices.end(), choices.begin(), choices.end());
      else if (v == Value::file) positionalFiles = true;
      continue;
    }
    const std::vector<std::string> names = optionNames(*o);
    options.insert(options.end(), names.begin(), names.end());
    // A flag takes no value, so the word after it is completed like any other and needs no $prev
    // pattern.
    if (v == Value::none || names.empty()) continue;
    std::string pattern;
    for (const std::string& n : names)
      if (plainWord(n)) pattern += (pattern.empty() ? "" : "|") + n;
    values << "        " << pattern << ") ";
    if (v == Value::choices) values << "COMPREPLY=($(compgen -W \"" << joined(choices) << "\" -- \"$cur\"))";
    else if (v == Value::other) values << "COMPREPLY=()";
    else values << "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))";
    // The return leaves the whole bash function, so after an option that takes a value the dash
    // test below is not reached and no option names are offered.
    values << "; return 0;;\n";
  }
  s << "    " << sub.get_name() << ")\n";
  if (!values.str().empty())
    s << "      case \"$prev\" in\n" << values.str() << "      esac\n";
  s << "      if [[ \"$cur\" == -* ]]; then\n"
    << "        COMPREPLY=($(compgen -W \"" << joined(options) << "\" -- \"$cur\"))\n";
  // Choices win over file names where a subcommand has positionals of both kinds. The `if` opened
  // above is closed by the `fi` below, with or without this else.
  if (!positionalChoices.empty())
    s << "      else\n        COMPREPLY=($(compgen -W \"" << joined(positionalChoices) << "\" -- \"$cur\"))\n";
  else if (positionalFiles)
    s << "      else\n        compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))\n";
  s << "      fi;;\n";
}

}  // namespace

std::string bashCompletion(const CLI::App& app, const std::string& command) {
  std::vector<std::string> subcommands, top;
  // The empty filter asks CLI11 for all subcommands; the call without an argument would give just
  // those parsed on this command line.
  for (const CLI::App* sub : app.get_subcommands({})) subcommands.push_back(sub->get_name());
  for (const CLI::Option* o : app.get_options()) {
    const std::vector<std::string> names = optionNames(*o);
    top.insert(top.end(), names.begin(), names.end());
  }
  // A bash function name made from the command: "my-tool" becomes "_my_tool".
  std::string fn = "_" + command;
  for (char& c : fn)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  std::ostringstream s;
  // The loop in the script stops before the word under the cursor and takes the first earlier word
  // that names a subcommand. Until there is one, `sub` stays empty and the "" branch offers
  // subcommands and top-level options together.
  s << "# bash completion for " << command << ", written by `" << command << " completion bash`\n"
    << fn << "() {\n"
    << "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\" sub= i\n"
    << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
    << "    case \"${COMP_WORDS[i]}\" in\n"
    << "      " << [&] {
         std::string p;
         for (const std::string& n : subcommands)
           if (plainWord(n)) p += (p.empty() ? "" : "|") + n;
         return p;
       }() << ") sub=\"${COMP_WORDS[i]}\"; break;;\n"
    << "    esac\n"
    << "  done\n"
    << "  case \"$sub\" in\n"
    << "    \"\") COMPREPLY=($(compgen -W \"" << joined(subcommands) << " " << joined(top) << "\" -- \"$cur\"));;\n";
  for (const CLI::App* sub : app.get_subcommands({})) subcommandCase(s, *sub);
  s << "  esac\n"
    << "}\n"
    << "complete -F " << fn << " " << command << "\n";
  return s.str();
}

// `app` is captured by reference and must outlive the parse. As the script is built in the
// callback, subcommands added after this call are in it too.
void addCompletionCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand("completion", "print a shell completion script (bash) for the rig");
  // The option writes into this string during the parse, long after this function has returned;
  // the callback's copy of the pointer keeps it alive.
  auto shell = std::make_shared<std::string>();
  cmd->add_option("shell", *shell, "the shell: bash")->required()->check(CLI::IsMember({"bash"}));
  cmd->callback([&app, shell] {
    const std::string script = bashCompletion(app, "rig");
    // fwrite may only fill the buffer, so the flush is what brings out a full disk or a closed
    // pipe.
    if (std::fwrite(script.data(), 1, script.size(), stdout) != script.size() || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "rig: completion: the script cannot be written (%s)\n", std::strerror(errno));
      std::exit(1);
    }
    // Success is a CLI11 parse error with exit code 0: it leaves the parse at once, without
    // counting as a failure.
    throw CLI::Success();
  });
}

}  // namespace rig
