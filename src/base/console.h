#pragma once
#include <cstddef>
#include <cstdint>

#include "base/drawer.h"
#include "base/list.h"

struct EVENT;
struct FONT;
class EVENT_LIST;
class TEXTURE;
class TFONT;

// The console: the program's command language and configuration system, and
// its text display. Settings are typed variables bound by pointer to their
// owner's storage; commands are handlers that get the rest of the line; aliases
// name a console line. The language lives in console.cpp and console_*.cpp,
// the display half in console_display.cpp.

// Called after every assignment from a console line or set_var, also when the
// value did not change; not when the value was refused.
typedef void (*CONSOLE_CHANGE_FN)();
// The same, handed the context it was registered with (its owner).
typedef void (*CONSOLE_CONTEXT_CHANGE_FN)(void* context);
// Gets the rest of the line after the command's name (at most 80 characters)
// or null when nothing follows; the text is gone once the handler returns.
// A "+" command is called with null like a key going down and with "1" like a
// key going up.
typedef void (*CONSOLE_COMMAND_FN)(const char* args);
// The same, handed the context it was registered with (its owner) first.
typedef void (*CONSOLE_CONTEXT_COMMAND_FN)(void* context, const char* args);

enum CONSOLE_VAR_TYPE : uint16_t {
  CVAR_I16 = 1,
  CVAR_U16 = 2,
  CVAR_I32 = 3,
  CVAR_U32 = 4,
  CVAR_I8 = 5,
  CVAR_FLOAT = 6,
  CVAR_DOUBLE = 7,
  CVAR_TEXT = 8,
  CVAR_BOOL = 9,
  CVAR_U8 = 10,
};

// The values an integer variable may take, both ends included; with
// zero_too, 0 as well (a setting whose 0 means "off").
struct CONSOLE_RANGE {
  int64_t min;
  int64_t max;
  bool zero_too = false;
};

// What a text variable refuses.
enum CONSOLE_TEXT_RULE {
  CONSOLE_ANY_TEXT,
  // A value that is empty or only blanks.
  CONSOLE_NOT_BLANK,
};

struct CONSOLE_VAR {
  char name[24];
  void* value;  // the owner's storage, not ours
  uint16_t type;
  int16_t size;  // bytes of storage; for text the buffer size
  // At most one of the two is set.
  CONSOLE_CHANGE_FN on_change;
  CONSOLE_CONTEXT_CHANGE_FN on_context_change;
  void* context;
  // Integers: the range registered, or what the storage holds.
  CONSOLE_RANGE range;
  CONSOLE_TEXT_RULE text_rule;
};

struct CONSOLE_COMMAND {
  char name[24];
  // At most one of the two is set; the second gets the context. Neither once
  // the owner has gone (CONSOLE::remove_context).
  CONSOLE_COMMAND_FN handler;
  CONSOLE_CONTEXT_COMMAND_FN context_handler;
  void* context;
  uint8_t listed;

  void run(const char* args) const
  {
    if (context_handler)
      context_handler(context, args);
    else if (handler)
      handler(args);
  }
};

struct CONSOLE_ALIAS {
  char name[21];
  char command[81];
};

class CONSOLE : public DRAWER {
 public:
  static constexpr int MAX_LINES = 200;
  static constexpr int MAX_LINE_LENGTH = 200;
  static constexpr int MAX_NAME = 20;
  static constexpr int MAX_WORD = 80;
  static constexpr int MAX_ALIAS_COMMAND = 80;
  // Alias expansions and command files running inside each other.
  static constexpr int MAX_NESTING = 16;
  // Alias expansions and command files one line may set off in all: a file
  // that runs itself from several lines would otherwise branch at every level
  // of nesting and run for hours.
  static constexpr int MAX_EXPANSIONS = 1000;

  CONSOLE();
  ~CONSOLE() override;
  CONSOLE(const CONSOLE&) = delete;
  CONSOLE& operator=(const CONSOLE&) = delete;

  bool init(int width, int height);

  // Registration. A name is unique across variables, commands and aliases and
  // is cut to 20 characters; a used name prints "<name> already exists" and
  // fails. Storage and contexts must outlive the console, or be taken back
  // with remove_context; nothing else is unregistered but aliases.
  //
  // An integer variable keeps to its range: to what its storage holds, or to
  // the range it is registered with. A value outside it, or a text that is no
  // number, keeps the old value with the one warning line
  // "<name>: <value> is out of range (<min>..<max>), kept <old>", the range
  // shown as "0 or <min>..<max>" where 0 is taken too.
  bool add_var_i16(const char* name, int16_t* value, CONSOLE_CHANGE_FN on_change = nullptr);
  bool add_var_i16(const char* name, int16_t* value, CONSOLE_CONTEXT_CHANGE_FN on_change, void* context);
  bool add_var_u16(const char* name, uint16_t* value, CONSOLE_CHANGE_FN on_change = nullptr);
  bool add_var_i32(const char* name, int32_t* value, CONSOLE_CHANGE_FN on_change = nullptr);
  bool add_var_u32(const char* name, uint32_t* value, CONSOLE_CHANGE_FN on_change = nullptr);
  bool add_var_u32(const char* name, uint32_t* value, CONSOLE_RANGE range, CONSOLE_CHANGE_FN on_change = nullptr);
  bool add_var_i8(const char* name, int8_t* value, CONSOLE_CHANGE_FN on_change = nullptr);
  bool add_var_u8(const char* name, uint8_t* value, CONSOLE_RANGE range, CONSOLE_CHANGE_FN on_change = nullptr);
  bool add_var_float(const char* name, float* value, CONSOLE_CHANGE_FN on_change = nullptr);
  bool add_var_double(const char* name, double* value, CONSOLE_CHANGE_FN on_change = nullptr);
  // Stores 1 or 0 in one byte.
  bool add_var_bool(const char* name, uint8_t* value, CONSOLE_CHANGE_FN on_change = nullptr);
  bool add_var_bool(const char* name, bool* value, CONSOLE_CHANGE_FN on_change = nullptr);
  // size: the buffer's size in bytes, 1 to 32767; the text is kept terminated.
  // A value the rule refuses keeps the old one with the warning line
  // "<name>: a blank value is refused, kept <old>".
  bool add_var_text(const char* name, char* buffer, int size, CONSOLE_CHANGE_FN on_change = nullptr);
  bool add_var_text(const char* name, char* buffer, int size, CONSOLE_TEXT_RULE rule,
                    CONSOLE_CHANGE_FN on_change = nullptr);
  bool add_command(const char* name, CONSOLE_COMMAND_FN handler, bool listed);
  bool add_command(const char* name, CONSOLE_CONTEXT_COMMAND_FN handler, void* context, bool listed);
  bool add_alias(const char* name, const char* command);
  bool remove_alias(const char* name);
  // For an owner that goes before the console: its variables are removed and
  // its commands do nothing until a new owner registers them again (a key
  // bound to one keeps the binding).
  void remove_context(const void* context);

  // Exact, case-sensitive lookups.
  bool name_exists(const char* name) const;
  CONSOLE_VAR* find_var(const char* name) const;
  CONSOLE_COMMAND* find_command(const char* name) const;
  CONSOLE_ALIAS* find_alias(const char* name) const;

  // Runs one console line: a variable (assigned or printed), a command, or an
  // alias. There is no separator, quoting or escape.
  void execute(const char* line);
  // Sets a variable from the text of its value as a console line does, with
  // the same checks (for the menu's forms, whose fields hold the text); a
  // text is taken whole, blanks and all. False when the value was refused or
  // no variable has the name.
  bool set_var(const char* name, const char* value);
  // Whether set_var would take the value, without setting it (for a form
  // that takes all its values or none). When not, `why` says so in the words
  // of set_var's warning line before its ", kept <old>", or "<name> is not a
  // known command/variable/alias".
  bool check_var(const char* name, const char* value, char* why, size_t size) const;
  // Runs a command file from the working directory; false when it can't be
  // opened (logged with the reason) or didn't run because the running line
  // was cut short (line_cut_short).
  bool exec(const char* file);
  // Whether the line running now has been cut short by a runaway alias or
  // command file; its one warning has said so.
  bool line_cut_short() const { return in_line && cut_short; }
  // Writes every variable (and first every alias, when asked) as console
  // lines ending CR LF. False, with a console line, when any write fails.
  bool save(const char* file, bool with_aliases);
  // "name value"; the text lives in the console and is overwritten by the next
  // call.
  const char* format_var(const CONSOLE_VAR* var, bool print);

  // The one way a line is split into words, for the console's own commands
  // and for every command that parses its arguments: leading blanks are
  // skipped, then every single blank ends a word (so two blanks in a row
  // make an empty word).
  //
  // Word n of a line (0 first), at most 80 characters, in a new buffer the
  // caller releases with delete[]; null when absent. n = -1 gives the rest of
  // the line after the first word.
  char* get_word(const char* line, int n);
  // Word n as a decimal integer; -1 when absent.
  int32_t get_word_int(const char* line, int n);
  // The text after the blank that ends word words - 1 (after the first word
  // by default), blanks and all; null when the line has fewer words or
  // nothing, not even a blank, follows them.
  static const char* rest_of_line(const char* line, int words = 1);
  // Where word n starts in the line and how long it is; false when absent.
  static bool locate_word(const char* line, int n, const char** start, size_t* length);

  // Lines printed before init or once the console is being deleted are
  // dropped. Texts longer than a line are wrapped at a blank.
  void print(const char* text);
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The scroll-back, oldest first.
  int get_line_count() const { return lines.get_count(); }
  const char* get_line(int index) const;
  // Lines added to the scroll-back so far (wrapping): a screen that shows the
  // console sees from it whether there is more to show.
  uint32_t get_lines_added() const { return lines_added; }

  // Registries in registration order, for listing and saving.
  LIST<CONSOLE_VAR>& get_vars() { return vars; }
  LIST<CONSOLE_COMMAND>& get_commands() { return commands; }
  LIST<CONSOLE_ALIAS>& get_aliases() { return aliases; }

  // Display half.
  void load_graphics();
  void update();
  void draw() override;
  void toggle();
  void open_instantly();
  bool is_open() const { return open != 0; }
  bool is_message_mode() const { return message_mode != 0; }
  // Typed characters, while the console has the keyboard.
  void receive_input(const EVENT& e);
  void set_message(const char* text);
  void set_message_time(int ticks);
  const char* get_message() const { return message; }
  int get_message_time() const { return message_time; }

  // ---- Display and line editing (console_display.cpp, console_edit.cpp) ----
  static constexpr int INPUT_MAX = 78;
  static constexpr int MAX_HISTORY = 40;

  // Makes the console's font once; the line height follows the font.
  void set_font(FONT* font);
  // A panel already open further than the new height shrinks with it.
  void resize(int width, int height);
  // Chat: the input line alone, with its own history, while the panel is
  // closed.
  void set_message_mode(bool on);
  // Ends a chat that nobody will send (its game is over): message mode off,
  // also where opening the panel put it aside to come back on closing, and
  // the unsent line emptied. Without a chat the input line is left alone.
  void leave_message_mode();
  void clear_message();
  // Cut to INPUT_MAX characters.
  void set_input(const char* text);
  // Every printed line is drawn at once (the session's load screen).
  void set_immediate_output(bool on) { immediate_output = on ? 1 : 0; }

  const char* get_input() const { return input; }
  int get_cursor() const { return cursor; }
  int get_width() const { return width; }
  int get_height() const { return height; }
  int get_slide() const { return slide; }
  int get_scroll() const { return scroll; }
  int get_line_height() const { return line_height; }
  TFONT* get_font() const { return font; }
  // History 0 is the console's, 1 the chat's; line 0 is the oldest.
  int get_history_count(int which) const;
  const char* get_history_line(int which, int index) const;

 private:
  // The name is given apart; the rest of entry is the variable.
  bool add_var(const char* name, const CONSOLE_VAR& entry, const char* log_format);
  template <class T>
  bool add_typed_var(const char* name, T* value, uint16_t type, CONSOLE_RANGE range, CONSOLE_CHANGE_FN on_change,
                     CONSOLE_CONTEXT_CHANGE_FN on_context_change = nullptr, void* context = nullptr);
  bool claim_name(const char* name, char* out) const;
  bool add_command(const char* name, const CONSOLE_COMMAND& entry);
  void assign_var(CONSOLE_VAR* var, const char* line);
  // The one place a value is checked and stored; false, with the warning
  // line, when it is refused.
  bool assign_value(CONSOLE_VAR* var, const char* value);
  // The check: true, with why, when the variable refuses the value.
  static bool refuses(const CONSOLE_VAR* var, const char* value, char* why, size_t size);
  // The value as format_var prints it, into out.
  static void format_value(const CONSOLE_VAR* var, char* out, size_t size);
  void print_line(const char* text, int length);

  // Display hooks, in console_display.cpp.
  void init_display();
  void shutdown_display();
  // Where a text must be cut to fit the panel's width, or -1 when it fits.
  int width_cut(const char* text, int length) const;
  // One line's work; execute adds the count of what a line sets off.
  void run_line(const char* line);
  // Before an alias expansion or a command file runs: counts it, or, once it
  // would nest deeper than MAX_NESTING or the line has set off
  // MAX_EXPANSIONS, cuts the line short; false when it must not run.
  bool enter_nested(const char* name);
  // Skips the rest of the running line, with the one warning that says why;
  // false.
  bool cut_line(const char* format, ...) __attribute__((format(printf, 2, 3)));

  bool initialised;
  LIST<CONSOLE_VAR> vars;
  LIST<CONSOLE_COMMAND> commands;
  LIST<CONSOLE_ALIAS> aliases;
  LIST<char> lines;
  int nesting;
  // Whether a line is running, what it has set off so far, and whether it
  // was cut short.
  bool in_line;
  int expansions;
  bool cut_short;
  char var_text[200];
  int16_t width;
  int16_t height;
  uint8_t open;
  uint8_t message_mode;
  char message[200];
  int message_time;

  // ---- Display and line editing ----
  struct HISTORY {
    LIST<char> lines;
    LIST_NODE<char>* recall = nullptr;
  };
  // Called for every line added to the scroll-back.
  void line_added();
  void handle_key(const EVENT& e);
  void insert_char(char c, bool advance);
  void delete_char(int at);
  void show_cursor();
  void recall_line(LIST_NODE<char>* node);
  void enter_line();
  void scroll_by(int lines);

  TEXTURE* background = nullptr;
  TEXTURE* overlay = nullptr;
  float drift_x = 0, drift_y = 0;
  float drift_speed_x = 0.1f, drift_speed_y = -0.1f;
  TFONT* font = nullptr;
  int16_t char_width[256] = {};
  int16_t scroll = 0;
  int16_t top = 0;
  int16_t page = 0;
  HISTORY histories[2];
  HISTORY* history = &histories[0];
  int16_t cursor = 0;
  char input[INPUT_MAX + 2] = "";
  uint8_t cursor_shown = 0;
  int32_t blink = 25;
  uint8_t locked = 0;
  int16_t slide = 0;
  int16_t line_height = 0;
  uint8_t saved_message_mode = 0;
  uint8_t immediate_output = 0;
  uint32_t lines_added = 0;
  EVENT_LIST* system_queue = nullptr;
  EVENT_LIST* input_queue = nullptr;
};
