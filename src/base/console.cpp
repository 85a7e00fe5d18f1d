/*
 * Keeps the console's registries and its scroll-back. Variables, commands and aliases live in
 * three lists the console owns, and a name must be unique across all three. Each registration cuts
 * the name to MAX_NAME, checks it through claim_name, then copies the entry onto the heap. print
 * wraps text into lines of at most MAX_LINE_LENGTH, and print_line stores each one, dropping the
 * oldest beyond MAX_LINES. Lines are only stored once init has finished and until the destructor
 * starts.
 */
#include "base/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "base/system.h"
#include "base/system_control.h"

// Registers the alias, list, save and exec commands; init calls it after init_display.
void console_register_builtins(CONSOLE* c);

namespace {

// Entries are heap objects owned by the console, so each one is deleted before the nodes are
// cleared.
template <class T>
void free_all(LIST<T>& list)
{
  for (LIST_NODE<T>* n = list.first(); n; n = n->next)
    delete n->get_data();
  list.clear();
}

// Returns the first exact strcmp match in registration order. A null name finds nothing rather
// than reaching strcmp.
template <class T>
T* find_named(const LIST<T>& list, const char* name)
{
  if (!name)
    return nullptr;
  for (LIST_NODE<T>* n = list.get_nth(0); n; n = n->next)
    if (std::strcmp(n->get_data()->name, name) == 0)
      return n->get_data();
  return nullptr;
}

// The full range of T widened to int64_t: uint8_t gives 0..255, and uint32_t gives 0..4294967295,
// which still fits.
template <class T>
constexpr CONSOLE_RANGE storage_range()
{
  return {int64_t(std::numeric_limits<T>::min()), int64_t(std::numeric_limits<T>::max())};
}

// A range the storage can't hold would store values other than those it
// lets through.
template <class T>
bool within_storage(const char* name, CONSOLE_RANGE range)
{
  const CONSOLE_RANGE storage = storage_range<T>();
  // For example, with uint8_t the range {1, 300} fails because 300 > 255, and {5, 2} fails because
  // min > max.
  if (range.min <= range.max && range.min >= storage.min && range.max <= storage.max)
    return true;
  system_log_level(LOG_LEVEL_ERROR, "CONSOLE: range of '%s' is not one its storage holds", name ? name : "");
  return false;
}

}  // namespace

// initialised stays false until init, so print drops anything printed before then.
CONSOLE::CONSOLE()
    : initialised(false), nesting(0), in_line(false), expansions(0), cut_short(false), width(0), height(0), open(1), message_mode(0), message_time(-1)
{
  var_text[0] = 0;
  message[0] = 0;
}

CONSOLE::~CONSOLE()
{
  // From here on nothing reaches the scroll-back: the lines below only go to
  // the log file.
  initialised = false;
  system_log_level(LOG_LEVEL_INFO, "CONSOLE: shutting down...");
  // The display is shut down before the lists and lines it shows are freed.
  shutdown_display();
  free_all(aliases);
  system_log_level(LOG_LEVEL_INFO, "CONSOLE: aliases destroyed");
  free_all(commands);
  system_log_level(LOG_LEVEL_INFO, "CONSOLE: commands destroyed");
  free_all(vars);
  system_log_level(LOG_LEVEL_INFO, "CONSOLE: variables destroyed");
  // Scroll-back lines were made with new[] in print_line, so they are released with delete[].
  for (LIST_NODE<char>* n = lines.first(); n; n = n->next)
    delete[] n->get_data();
  lines.clear();
  if (system_control) {
    system_control->log_level(LOG_LEVEL_INFO, "CONSOLE: data destroyed");
    system_control->log_level(LOG_LEVEL_INFO, "CONSOLE: shutdown complete");
  }
}

bool CONSOLE::init(int w, int h)
{
  system_log_level(LOG_LEVEL_INFO, "CONSOLE: startup");
  // The panel size is narrowed to int16_t.
  width = int16_t(w);
  height = int16_t(h);
  system_log_level(LOG_LEVEL_INFO, "CONSOLE: all lists created");
  init_display();
  console_register_builtins(this);
  // This is set only after the builtins are registered. A console line printed during
  // registration, such as "already exists", is dropped, and only the log keeps a trace. init
  // always returns true.
  initialised = true;
  system_log_level(LOG_LEVEL_INFO, "CONSOLE: startup complete");
  return true;
}

// Copies the name, cut to its maximum, into out; false with a console line when
// the cut name is taken. Cutting first keeps a long name from registering twice
// under one reachable name.
bool CONSOLE::claim_name(const char* name, char* out) const
{
  // The name is cut to 20 characters, so a 25-character name keeps its first 20, and a null name
  // becomes the empty name. The const_cast is there because printf is not const.
  std::snprintf(out, MAX_NAME + 1, "%s", name ? name : "");
  if (name_exists(out)) {
    const_cast<CONSOLE*>(this)->printf("<%s> already exists", out);
    return false;
  }
  return true;
}

bool CONSOLE::add_var(const char* name, const CONSOLE_VAR& entry, const char* log_format)
{
  char cut[MAX_NAME + 1];
  // Null storage or a size below 1 is refused before the name is claimed.
  if (!entry.value || entry.size < 1)
    return false;
  if (!claim_name(name, cut))
    return false;
  CONSOLE_VAR* var = new (std::nothrow) CONSOLE_VAR(entry);
  // If allocation or append fails, the entry is deleted so nothing leaks; the name is copied only
  // once the entry is in the list.
  if (!var || !vars.append(var)) {
    delete var;
    system_log_level(LOG_LEVEL_ERROR, "CONSOLE: unable to create new handle");
    return false;
  }
  std::memcpy(var->name, cut, sizeof cut);
  system_log_level(LOG_LEVEL_INFO, log_format, var->name);
  return true;
}

template <class T>
bool CONSOLE::add_typed_var(const char* name, T* value, uint16_t type, CONSOLE_RANGE range, CONSOLE_CHANGE_FN on_change,
                            CONSOLE_CONTEXT_CHANGE_FN on_context_change, void* context)
{
  // size comes from sizeof(T), so int16_t gives 2. Float, double and bool variables are given a
  // zero range {}.
  CONSOLE_VAR entry = {};
  entry.value = value;
  entry.type = type;
  entry.size = int16_t(sizeof(T));
  entry.on_change = on_change;
  entry.on_context_change = on_context_change;
  entry.context = context;
  entry.range = range;
  return add_var(name, entry, "CONSOLE: variable created ('%s')");
}

bool CONSOLE::add_var_i16(const char* name, int16_t* value, CONSOLE_CHANGE_FN on_change)
{
  return add_typed_var(name, value, CVAR_I16, storage_range<int16_t>(), on_change);
}

bool CONSOLE::add_var_i16(const char* name, int16_t* value, CONSOLE_CONTEXT_CHANGE_FN on_change, void* context)
{
  return add_typed_var(name, value, CVAR_I16, storage_range<int16_t>(), nullptr, on_change, context);
}

bool CONSOLE::add_var_u16(const char* name, uint16_t* value, CONSOLE_CHANGE_FN on_change)
{
  return add_typed_var(name, value, CVAR_U16, storage_range<uint16_t>(), on_change);
}

bool CONSOLE::add_var_i32(const char* name, int32_t* value, CONSOLE_CHANGE_FN on_change)
{
  return add_typed_var(name, value, CVAR_I32, storage_range<int32_t>(), on_change);
}

bool CONSOLE::add_var_u32(const char* name, uint32_t* value, CONSOLE_CHANGE_FN on_change)
{
  return add_typed_var(name, value, CVAR_U32, storage_range<uint32_t>(), on_change);
}

bool CONSOLE::add_var_u32(const char* name, uint32_t* value, CONSOLE_RANGE range, CONSOLE_CHANGE_FN on_change)
{
  // The custom range is checked first. A range the storage can't hold logs an error and registers
  // nothing.
  return within_storage<uint32_t>(name, range) && add_typed_var(name, value, CVAR_U32, range, on_change);
}

bool CONSOLE::add_var_i8(const char* name, int8_t* value, CONSOLE_CHANGE_FN on_change)
{
  return add_typed_var(name, value, CVAR_I8, storage_range<int8_t>(), on_change);
}

bool CONSOLE::add_var_u8(const char* name, uint8_t* value, CONSOLE_RANGE range, CONSOLE_CHANGE_FN on_change)
{
  return within_storage<uint8_t>(name, range) && add_typed_var(name, value, CVAR_U8, range, on_change);
}

bool CONSOLE::add_var_float(const char* name, float* value, CONSOLE_CHANGE_FN on_change)
{
  return add_typed_var(name, value, CVAR_FLOAT, {}, on_change);
}

bool CONSOLE::add_var_double(const char* name, double* value, CONSOLE_CHANGE_FN on_change)
{
  return add_typed_var(name, value, CVAR_DOUBLE, {}, on_change);
}

bool CONSOLE::add_var_bool(const char* name, uint8_t* value, CONSOLE_CHANGE_FN on_change)
{
  return add_typed_var(name, value, CVAR_BOOL, {}, on_change);
}

bool CONSOLE::add_var_bool(const char* name, bool* value, CONSOLE_CHANGE_FN on_change)
{
  static_assert(sizeof(bool) == 1, "bool variables are stored in one byte");
  return add_typed_var(name, value, CVAR_BOOL, {}, on_change);
}

bool CONSOLE::add_var_text(const char* name, char* buffer, int size, CONSOLE_CHANGE_FN on_change)
{
  return add_var_text(name, buffer, size, CONSOLE_ANY_TEXT, on_change);
}

bool CONSOLE::add_var_text(const char* name, char* buffer, int size, CONSOLE_TEXT_RULE rule,
                           CONSOLE_CHANGE_FN on_change)
{
  // The limit comes from entry.size being int16_t; a size below 1 is refused later, in add_var.
  if (size > 32767)
    return false;
  CONSOLE_VAR entry = {};
  entry.value = buffer;
  entry.type = CVAR_TEXT;
  entry.size = int16_t(size);
  entry.on_change = on_change;
  entry.text_rule = rule;
  return add_var(name, entry, "CONSOLE: stringvariable created ('%s')");
}

bool CONSOLE::add_command(const char* name, const CONSOLE_COMMAND& entry)
{
  char cut[MAX_NAME + 1];
  // A command needs at least one of the two handlers.
  if (!entry.handler && !entry.context_handler)
    return false;
  std::snprintf(cut, sizeof cut, "%s", name ? name : "");
  // The lookup uses the cut name, so an orphan is found under the same 20 characters a new
  // registration would claim.
  CONSOLE_COMMAND* orphan = find_command(cut);
  // An orphan has had both handlers cleared by remove_context.
  if (orphan && !orphan->handler && !orphan->context_handler) {
    // Key bindings hold the entry, so it is taken over rather than replaced.
    *orphan = entry;
    std::memcpy(orphan->name, cut, sizeof cut);
    system_log_level(LOG_LEVEL_INFO, "CONSOLE: command created ('%s')", orphan->name);
    return true;
  }
  // A live command, variable or alias with this name makes the claim fail.
  if (!claim_name(name, cut))
    return false;
  CONSOLE_COMMAND* cmd = new (std::nothrow) CONSOLE_COMMAND(entry);
  if (!cmd || !commands.append(cmd)) {
    delete cmd;
    system_log_level(LOG_LEVEL_ERROR, "CONSOLE: unable to create new handle");
    return false;
  }
  std::memcpy(cmd->name, cut, sizeof cut);
  system_log_level(LOG_LEVEL_INFO, "CONSOLE: command created ('%s')", cmd->name);
  return true;
}

bool CONSOLE::add_command(const char* name, CONSOLE_COMMAND_FN handler, bool listed)
{
  CONSOLE_COMMAND entry = {};
  entry.handler = handler;
  entry.listed = listed ? 1 : 0;
  return add_command(name, entry);
}

bool CONSOLE::add_command(const char* name, CONSOLE_CONTEXT_COMMAND_FN handler, void* context, bool listed)
{
  CONSOLE_COMMAND entry = {};
  entry.context_handler = handler;
  entry.context = context;
  entry.listed = listed ? 1 : 0;
  return add_command(name, entry);
}

bool CONSOLE::add_alias(const char* name, const char* command)
{
  char cut[MAX_NAME + 1];
  if (!claim_name(name, cut))
    return false;
  CONSOLE_ALIAS* alias = new (std::nothrow) CONSOLE_ALIAS;
  if (!alias || !aliases.append(alias)) {
    delete alias;
    system_log_level(LOG_LEVEL_ERROR, "CONSOLE: unable to create new handle for alias");
    return false;
  }
  std::memcpy(alias->name, cut, sizeof cut);
  // The command is cut to fit command[81], so 80 characters plus the terminator. A null command
  // gives an empty alias.
  std::snprintf(alias->command, sizeof alias->command, "%s", command ? command : "");
  return true;
}

bool CONSOLE::remove_alias(const char* name)
{
  // Names are unique, so the first match is the only one. A null name or no match returns false.
  for (LIST_NODE<CONSOLE_ALIAS>* n = aliases.first(); n; n = n->next) {
    CONSOLE_ALIAS* alias = n->get_data();
    if (name && std::strcmp(alias->name, name) == 0) {
      system_log_level(LOG_LEVEL_INFO, "CONSOLE: alias removed ('%s')", alias->name);
      aliases.remove(n);
      delete alias;
      return true;
    }
  }
  return false;
}

void CONSOLE::remove_context(const void* context)
{
  // Variables registered without a context hold null, so a null context would remove every one of
  // them.
  if (!context)
    return;
  for (LIST_NODE<CONSOLE_VAR>* n = vars.first(); n;) {
    CONSOLE_VAR* var = n->get_data();
    if (var->context == context) {
      delete var;
      // The loop moves on through the node remove returns, so the deleted node is never read
      // again.
      n = vars.remove(n);
    } else {
      n = n->next;
    }
  }
  // Key bindings hold the commands: they stay, doing nothing.
  for (LIST_NODE<CONSOLE_COMMAND>* n = commands.first(); n; n = n->next) {
    CONSOLE_COMMAND* cmd = n->get_data();
    if (cmd->context == context) {
      cmd->context_handler = nullptr;
      cmd->context = nullptr;
    }
  }
}

bool CONSOLE::name_exists(const char* name) const
{
  // Searching all three lists keeps a name unique across variables, commands and aliases.
  return find_var(name) || find_command(name) || find_alias(name);
}

CONSOLE_VAR* CONSOLE::find_var(const char* name) const { return find_named(vars, name); }

CONSOLE_COMMAND* CONSOLE::find_command(const char* name) const { return find_named(commands, name); }

CONSOLE_ALIAS* CONSOLE::find_alias(const char* name) const { return find_named(aliases, name); }

void CONSOLE::print(const char* text)
{
  // Text printed before init or during destruction is dropped here.
  if (!initialised || !text)
    return;
  int length = int(std::strlen(text));
  // Long texts become several lines, each split at the last blank before the
  // cut when there is one (not at position 0, which would loop).
  for (;;) {
    int cut = width_cut(text, length);
    // width_cut gives -1 when the text fits the panel's width, and the length check covers the
    // line limit.
    if (cut < 0 && length <= MAX_LINE_LENGTH) {
      print_line(text, length);
      return;
    }
    if (cut < 0 || cut > MAX_LINE_LENGTH)
      cut = MAX_LINE_LENGTH;
    // A cut of at least 1 makes each pass consume at least one character.
    if (cut < 1)
      cut = 1;
    // Example: 250 characters with the cut at 200 and the last blank at 150. The first line holds
    // 150 characters, the blank is skipped, and the next pass starts on the remaining 99. With no
    // blank, the split falls hard at the cut.
    int split = cut;
    for (int i = cut; i >= 1; --i) {
      // Checking i < length keeps the scan from reading past the end of the text.
      if (i < length && text[i] == ' ') {
        split = i;
        break;
      }
    }
    print_line(text, split);
    // Only one blank is skipped, so further blanks start the next line.
    if (split < length && text[split] == ' ')
      ++split;
    text += split;
    length -= split;
    if (length <= 0)
      return;
  }
}

void CONSOLE::print_line(const char* text, int length)
{
  // Allocation failure drops the line silently.
  char* line = new (std::nothrow) char[length + 1];
  if (!line)
    return;
  std::memcpy(line, text, length);
  line[length] = 0;
  if (!lines.append(line)) {
    delete[] line;
    return;
  }
  // Beyond MAX_LINES (200), the oldest lines are freed first.
  while (lines.get_count() > MAX_LINES) {
    LIST_NODE<char>* oldest = lines.first();
    delete[] oldest->get_data();
    lines.remove(oldest);
  }
  // This is reached only for lines that were actually stored.
  line_added();
}

void CONSOLE::printf(const char* format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  // Output longer than 1023 characters is truncated here, before print wraps it.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  print(text);
}

const char* CONSOLE::get_line(int index) const
{
  // Index 0 is the oldest line. An index with no node gives null.
  LIST_NODE<char>* n = lines.get_nth(index);
  return n ? n->get_data() : nullptr;
}
