// The console's command language: splitting lines into words, running a line,
// typed assignment and the printed form of variables, command files.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <sys/stat.h>

#include "base/console.h"
#include "base/system.h"
#include "base/system_control.h"
#include "platform/regular_file.h"

namespace {

// The low bits of the value in the storage width, as a C cast would keep them.
void store_integer(void* storage, int size, long long value)
{
  unsigned long long bits = static_cast<unsigned long long>(value);
  if (size == 1) {
    uint8_t b = uint8_t(bits);
    std::memcpy(storage, &b, 1);
  } else if (size == 2) {
    uint16_t b = uint16_t(bits);
    std::memcpy(storage, &b, 2);
  } else {
    uint32_t b = uint32_t(bits);
    std::memcpy(storage, &b, 4);
  }
}

// A decimal integer after any leading blanks, with its sign; what follows
// the digits is ignored. False when no digit comes. strtoll saturates, so a
// number too long for any range stays out of it.
bool parse_integer(const char* text, long long* value)
{
  char* end = nullptr;
  *value = std::strtoll(text, &end, 10);
  return end != text;
}

bool is_blank(const char* text) { return text[std::strspn(text, " ")] == 0; }

// Why a command file didn't open, asked after the fact: only the message
// depends on it.
const char* why_unreadable(const char* file)
{
  struct stat st;
  if (stat(file, &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? "no such file" : "can't be read";
  return S_ISREG(st.st_mode) ? "can't be read" : "not a regular file";
}

// The types stored as whole numbers, each kept to a range.
bool is_integer(uint16_t type)
{
  return type == CVAR_I16 || type == CVAR_U16 || type == CVAR_I32 || type == CVAR_U32 || type == CVAR_I8 ||
         type == CVAR_U8;
}

// The variable's value, read from the owner's storage.
template <class T>
T stored(const CONSOLE_VAR* var)
{
  T value;
  std::memcpy(&value, var->value, sizeof value);
  return value;
}

uint8_t parse_bool(const char* word)
{
  if (strcasecmp(word, "true") == 0)
    return 1;
  if (strcasecmp(word, "false") == 0)
    return 0;
  return word[0] == '1' ? 1 : 0;
}

}  // namespace

const char* CONSOLE::rest_of_line(const char* line, int words)
{
  if (!line || words < 0)
    return nullptr;
  const char* p = line;
  while (*p == ' ')
    ++p;
  if (!*p)
    return nullptr;
  for (int k = 0; k < words; ++k) {
    const char* blank = std::strchr(p, ' ');
    if (!blank)
      return nullptr;
    p = blank + 1;
  }
  return p;
}

bool CONSOLE::locate_word(const char* line, int n, const char** start, size_t* length)
{
  const char* p = rest_of_line(line, n);
  if (!p || !*p)
    return false;
  const char* end = std::strchr(p, ' ');
  *start = p;
  *length = end ? size_t(end - p) : std::strlen(p);
  return true;
}

char* CONSOLE::get_word(const char* line, int n)
{
  if (!line)
    return nullptr;
  const char* start;
  size_t length;
  if (n == -1) {
    start = rest_of_line(line);
    if (!start)
      return nullptr;
    length = std::strlen(start);
  } else if (n < 0 || !locate_word(line, n, &start, &length)) {
    return nullptr;
  }
  if (length > size_t(MAX_WORD))
    length = MAX_WORD;
  char* word = new (std::nothrow) char[MAX_WORD + 1];
  if (!word) {
    printf("ERROR: CONSOLE failed in allocation of %d bytes", MAX_WORD + 1);
    return nullptr;
  }
  std::memcpy(word, start, length);
  word[length] = 0;
  return word;
}

int32_t CONSOLE::get_word_int(const char* line, int n)
{
  char* word = get_word(line, n);
  if (!word)
    return -1;
  long long parsed = 0;
  parse_integer(word, &parsed);
  delete[] word;
  int32_t value;
  store_integer(&value, 4, parsed);
  return value;
}

void CONSOLE::assign_var(CONSOLE_VAR* var, const char* line)
{
  if (var->type == CVAR_TEXT) {
    // A text takes everything after the name, so values with blanks survive
    // being saved and read back. The name alone asks for the value; the name
    // and a blank set it empty, as an empty text is saved.
    const char* p = rest_of_line(line);
    if (!p) {
      format_var(var, true);
      return;
    }
    while (*p == ' ')
      ++p;
    assign_value(var, p);
    return;
  }
  char* word = get_word(line, 1);
  if (word)
    assign_value(var, word);
  else
    format_var(var, true);
  delete[] word;
}

bool CONSOLE::set_var(const char* name, const char* value)
{
  CONSOLE_VAR* var = find_var(name);
  return var && value && assign_value(var, value);
}

bool CONSOLE::check_var(const char* name, const char* value, char* why, size_t size) const
{
  const CONSOLE_VAR* var = find_var(name);
  if (!var) {
    std::snprintf(why, size, "<%s> is not a known command/variable/alias", name ? name : "");
    return false;
  }
  if (!value) {
    std::snprintf(why, size, "%s: no value", var->name);
    return false;
  }
  return !refuses(var, value, why, size);
}

bool CONSOLE::refuses(const CONSOLE_VAR* var, const char* value, char* why, size_t size)
{
  if (is_integer(var->type)) {
    long long v = 0;
    const CONSOLE_RANGE& r = var->range;
    if (parse_integer(value, &v) && ((v >= r.min && v <= r.max) || (r.zero_too && v == 0)))
      return false;
    std::snprintf(why, size, "%s: %s is out of range (%s%lld..%lld)", var->name, value, r.zero_too ? "0 or " : "",
                  static_cast<long long>(r.min), static_cast<long long>(r.max));
    return true;
  }
  if (var->type == CVAR_TEXT && var->text_rule == CONSOLE_NOT_BLANK && is_blank(value)) {
    std::snprintf(why, size, "%s: a blank value is refused", var->name);
    return true;
  }
  return false;
}

bool CONSOLE::assign_value(CONSOLE_VAR* var, const char* value)
{
  char why[2 * MAX_LINE_LENGTH];
  if (refuses(var, value, why, sizeof why)) {
    char old[MAX_LINE_LENGTH];
    format_value(var, old, sizeof old);
    system_log_level(LOG_LEVEL_WARNING, "%s, kept %s", why, old);
    return false;
  }
  switch (var->type) {
    case CVAR_I16:
    case CVAR_U16:
    case CVAR_I32:
    case CVAR_U32:
    case CVAR_I8:
    case CVAR_U8: {
      long long v = 0;
      parse_integer(value, &v);
      store_integer(var->value, var->size, v);
      break;
    }
    case CVAR_TEXT:
      std::snprintf(static_cast<char*>(var->value), size_t(var->size), "%s", value);
      break;
    case CVAR_FLOAT: {
      float f = std::strtof(value, nullptr);
      std::memcpy(var->value, &f, sizeof f);
      break;
    }
    case CVAR_DOUBLE: {
      double d = std::strtod(value, nullptr);
      std::memcpy(var->value, &d, sizeof d);
      break;
    }
    case CVAR_BOOL: {
      uint8_t b = parse_bool(value);
      std::memcpy(var->value, &b, 1);
      break;
    }
    default:
      break;
  }
  if (var->on_change)
    var->on_change();
  if (var->on_context_change)
    var->on_context_change(var->context);
  return true;
}

void CONSOLE::format_value(const CONSOLE_VAR* var, char* out, size_t size)
{
  switch (var->type) {
    case CVAR_I16:
      std::snprintf(out, size, "%d", int(stored<int16_t>(var)));
      break;
    case CVAR_U16:
      std::snprintf(out, size, "%d", int(stored<uint16_t>(var)));
      break;
    case CVAR_I32:
      std::snprintf(out, size, "%d", int(stored<int32_t>(var)));
      break;
    case CVAR_U32:
      // Unsigned, so that what is saved reads back within the range.
      std::snprintf(out, size, "%u", unsigned(stored<uint32_t>(var)));
      break;
    case CVAR_I8:
      std::snprintf(out, size, "%d", int(stored<int8_t>(var)));
      break;
    case CVAR_U8:
      std::snprintf(out, size, "%d", int(stored<uint8_t>(var)));
      break;
    case CVAR_FLOAT:
      std::snprintf(out, size, "%f", double(stored<float>(var)));
      break;
    case CVAR_DOUBLE:
      std::snprintf(out, size, "%f", stored<double>(var));
      break;
    case CVAR_TEXT: {
      const char* text = static_cast<const char*>(var->value);
      std::snprintf(out, size, "%.*s", int(strnlen(text, size_t(var->size))), text);
      break;
    }
    case CVAR_BOOL:
      std::snprintf(out, size, "%s", stored<uint8_t>(var) ? "true" : "false");
      break;
    default:
      out[0] = 0;
      break;
  }
}

const char* CONSOLE::format_var(const CONSOLE_VAR* var, bool print_it)
{
  // A name is at most 20 characters: the value follows within the buffer.
  const int n = std::snprintf(var_text, sizeof var_text, "%s ", var->name);
  format_value(var, var_text + n, sizeof var_text - size_t(n));
  if (print_it)
    print(var_text);
  return var_text;
}

bool CONSOLE::enter_nested(const char* name)
{
  if (in_line && cut_short)
    return false;
  if (nesting >= MAX_NESTING)
    return cut_line("<%s>: alias/exec nesting too deep", name);
  if (in_line && expansions >= MAX_EXPANSIONS)
    return cut_line("exec: too many nested commands");
  if (in_line)
    ++expansions;
  return true;
}

bool CONSOLE::cut_line(const char* format, ...)
{
  cut_short = true;
  char text[MAX_LINE_LENGTH];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // A warning, so that it reaches the log as well: a dedicated server shows
  // nothing else.
  system_log_level(LOG_LEVEL_WARNING, "%s", text);
  return false;
}

void CONSOLE::execute(const char* line)
{
  if (in_line) {
    if (!cut_short)
      run_line(line);
    return;
  }
  // A line typed, bound to a key, or read from a start-up file: what it sets
  // off is counted afresh.
  expansions = 0;
  cut_short = false;
  in_line = true;
  run_line(line);
  in_line = false;
}

void CONSOLE::run_line(const char* line)
{
  char* name = get_word(line, 0);
  if (!name)
    return;

  if (CONSOLE_VAR* var = find_var(name)) {
    assign_var(var, line);
  } else if (CONSOLE_COMMAND* cmd = find_command(name)) {
    char* args = get_word(line, -1);
    cmd->run(args);
    delete[] args;
  } else if (CONSOLE_ALIAS* alias = find_alias(name)) {
    if (enter_nested(name)) {
      // The alias may redefine or remove itself while its line runs.
      char command[MAX_ALIAS_COMMAND + 1];
      std::snprintf(command, sizeof command, "%s", alias->command);
      ++nesting;
      execute(command);
      --nesting;
    }
  } else {
    printf("<%s> is not a known command/variable/alias", name);
  }
  delete[] name;
}

bool CONSOLE::exec(const char* file)
{
  if (!file)
    return false;
  // The program runs its start-up files outside any line; each of their
  // lines is then counted on its own.
  const bool inside_line = in_line;
  if (!enter_nested(file))
    return false;
  // A FIFO, a device or a directory would never end the loop below.
  FILE* f = platform_fopen_regular(file);
  if (!f) {
    system_log_level(LOG_LEVEL_INFO, "unable to execute <%s>: %s", file, why_unreadable(file));
    return false;
  }
  system_log_level(LOG_LEVEL_INFO, "executing '%s'...", file);

  ++nesting;
  // A piece ends at a line end or after 199 characters; CR, LF, CR LF and
  // CR CR LF all end lines, the empty pieces between them do nothing.
  char piece[200];
  int length = 0;
  bool at_end = false;
  while (!at_end && !(inside_line && cut_short)) {
    int c = std::fgetc(f);
    at_end = (c == EOF);
    bool line_end = at_end || c == '\r' || c == '\n';
    if (!line_end) {
      piece[length++] = char(c);
      if (length < int(sizeof piece) - 1)
        continue;
    }
    piece[length] = 0;
    if (length > 0 && piece[0] != ';')
      execute(piece);
    length = 0;
  }
  --nesting;
  std::fclose(f);
  return true;
}

bool CONSOLE::save(const char* file, bool with_aliases)
{
  if (!initialised || !file)
    return false;
  FILE* f = std::fopen(file, "wb");
  if (!f) {
    printf("unable to write to <%s>", file);
    return false;
  }
  bool ok = true;
  char line[200];
  if (with_aliases) {
    for (LIST_NODE<CONSOLE_ALIAS>* n = aliases.get_nth(0); n && ok; n = n->next) {
      std::snprintf(line, sizeof line, "alias %s %s\r\n", n->get_data()->name, n->get_data()->command);
      ok = std::fputs(line, f) >= 0;
    }
  }
  for (LIST_NODE<CONSOLE_VAR>* n = vars.get_nth(0); n && ok; n = n->next) {
    // Written apart from its line end, so a value cut to the buffer still
    // ends its line.
    ok = std::fputs(format_var(n->get_data(), false), f) >= 0 && std::fputs("\r\n", f) >= 0;
  }
  if (std::fflush(f) != 0 || std::ferror(f))
    ok = false;
  if (std::fclose(f) != 0)
    ok = false;
  if (!ok) {
    printf("unable to write to <%s>", file);
    return false;
  }
  return true;
}
