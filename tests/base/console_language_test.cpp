#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

using ConsoleTest = CONSOLE_TEST;

int changes = 0;
void count_change() { ++changes; }

struct STORAGE {
  int16_t i16;
  uint16_t u16;
  int32_t i32;
  uint32_t u32;
  int8_t i8;
  uint8_t flag;
  int32_t sv_port;
  char name[32];
  char target[128];
};

class ConsoleVarsTest : public CONSOLE_TEST {
 protected:
  void SetUp() override
  {
    CONSOLE_TEST::SetUp();
    reset();
    ASSERT_TRUE(console->add_var_i16("i16", &s.i16, count_change));
    ASSERT_TRUE(console->add_var_u16("u16", &s.u16, count_change));
    ASSERT_TRUE(console->add_var_i32("i32", &s.i32, count_change));
    ASSERT_TRUE(console->add_var_u32("u32", &s.u32, count_change));
    ASSERT_TRUE(console->add_var_i8("i8", &s.i8, count_change));
    ASSERT_TRUE(console->add_var_bool("flag", &s.flag, count_change));
    ASSERT_TRUE(console->add_var_i32("sv_port", &s.sv_port, count_change));
    ASSERT_TRUE(console->add_var_text("name", s.name, sizeof s.name, count_change));
    ASSERT_TRUE(console->add_var_text("target", s.target, sizeof s.target, count_change));
  }

  void reset()
  {
    s = STORAGE{7, 7, 7, 7, 7, 1, 14200, "Default", ""};
    changes = 0;
  }

  STORAGE s;
};

struct VAR_CASE {
  const char* line;
  const char* name;
  long long stored;    // integers and bools
  const char* text;    // text variables; null for the others
  const char* printed;
  bool assigned;       // false: the line only prints the variable, or is refused
  const char* refused = nullptr;  // the warning line of a refused value
};

const std::string forty(40, 'n');

// Registered without a range, an integer keeps to what its storage holds.
const VAR_CASE var_cases[] = {
    {"i16 70000", "i16", 7, nullptr, "i16 7", false, "! WARNING: i16: 70000 is out of range (-32768..32767), kept 7"},
    {"i16 -32768", "i16", -32768, nullptr, "i16 -32768", true},
    {"u16 -1", "u16", 7, nullptr, "u16 7", false, "! WARNING: u16: -1 is out of range (0..65535), kept 7"},
    {"u16 65535", "u16", 65535, nullptr, "u16 65535", true},
    {"i8 200", "i8", 7, nullptr, "i8 7", false, "! WARNING: i8: 200 is out of range (-128..127), kept 7"},
    {"i8 -128", "i8", -128, nullptr, "i8 -128", true},
    // Printed as it is stored, so that it reads back.
    {"u32 4294967295", "u32", 4294967295LL, nullptr, "u32 4294967295", true},
    {"u32 4294967296", "u32", 7, nullptr, "u32 7", false,
     "! WARNING: u32: 4294967296 is out of range (0..4294967295), kept 7"},
    {"i32 12abc", "i32", 12, nullptr, "i32 12", true},
    {"i32 +5", "i32", 5, nullptr, "i32 5", true},
    {"i32 abc", "i32", 7, nullptr, "i32 7", false,
     "! WARNING: i32: abc is out of range (-2147483648..2147483647), kept 7"},
    {"i32 -", "i32", 7, nullptr, "i32 7", false, "! WARNING: i32: - is out of range (-2147483648..2147483647), kept 7"},
    {"i32 -42", "i32", -42, nullptr, "i32 -42", true},
    {"i32 7", "i32", 7, nullptr, "i32 7", true},  // unchanged still counts
    // Word 1 is the empty word, which is no number.
    {"i32  5", "i32", 7, nullptr, "i32 7", false, "! WARNING: i32:  is out of range (-2147483648..2147483647), kept 7"},
    {"i32 5 6", "i32", 5, nullptr, "i32 5", true},
    // strtoll saturates: too long for the storage is out of its range.
    {"sv_port 99999999999", "sv_port", 14200, nullptr, "sv_port 14200", false,
     "! WARNING: sv_port: 99999999999 is out of range (-2147483648..2147483647), kept 14200"},
    {"sv_port 999999999999999999999999", "sv_port", 14200, nullptr, "sv_port 14200", false,
     "! WARNING: sv_port: 999999999999999999999999 is out of range (-2147483648..2147483647), kept 14200"},
    {"flag true", "flag", 1, nullptr, "flag true", true},
    {"flag TRUE", "flag", 1, nullptr, "flag true", true},
    {"flag 1x", "flag", 1, nullptr, "flag true", true},
    {"flag yes", "flag", 0, nullptr, "flag false", true},
    {"flag 0", "flag", 0, nullptr, "flag false", true},
    {"flag FaLsE", "flag", 0, nullptr, "flag false", true},
    {"sv_port", "sv_port", 14200, nullptr, "sv_port 14200", false},
    {"  sv_port ", "sv_port", 14200, nullptr, "sv_port 14200", false},
    {"name VRN2 Server", "name", 0, "VRN2 Server", "name VRN2 Server", true},
    {"name  x", "name", 0, "x", "name x", true},
    {"name x y  ", "name", 0, "x y  ", "name x y  ", true},
    // The name alone asks; followed by blanks and nothing else it sets the
    // empty text, the form an empty text is saved in.
    {"name", "name", 0, "Default", "name Default", false},
    {"name    ", "name", 0, "", "name ", true},
    {"target ", "target", 0, "", "target ", true},
};

long long stored_value(const STORAGE& s, const std::string& name)
{
  if (name == "i16") return s.i16;
  if (name == "u16") return s.u16;
  if (name == "i32") return s.i32;
  if (name == "u32") return s.u32;
  if (name == "i8") return s.i8;
  if (name == "flag") return s.flag;
  if (name == "sv_port") return s.sv_port;
  return 0;
}

}  // namespace

TEST_F(ConsoleVarsTest, LinesAssignOrPrintByType)
{
  for (const VAR_CASE& c : var_cases) {
    SCOPED_TRACE(c.line);
    reset();
    LINES out = run(c.line);
    CONSOLE_VAR* var = console->find_var(c.name);
    ASSERT_NE(var, nullptr);
    if (c.text)
      EXPECT_STREQ(static_cast<char*>(var->value), c.text);
    else
      EXPECT_EQ(stored_value(s, c.name), c.stored);
    EXPECT_STREQ(console->format_var(var, false), c.printed);
    EXPECT_EQ(changes, c.assigned ? 1 : 0);
    EXPECT_EQ(out, c.assigned ? LINES{} : c.refused ? LINES{c.refused} : LINES{c.printed});
  }
}

// A range given at registration is checked alike whether the value comes in
// a line or from a form's field through set_var, which takes the field's
// text whole.
TEST_F(ConsoleVarsTest, RangedValuesAreCheckedAlikeFromLinesAndFields)
{
  uint8_t players = 8;
  uint32_t rate = 0;
  ASSERT_TRUE(console->add_var_u8("players", &players, {1, 16}, count_change));
  ASSERT_TRUE(console->add_var_u32("rate", &rate, {0, 4294967295LL}, count_change));
  const struct {
    const char* value;
    long long stored;  // -1: refused, 8 kept
  } cases[] = {
      {"16", 16},   {"1", 1},      {"  12x", 12}, {"+5", 5},   {"0", -1},  {"17", -1},
      {"-7", -1},   {"256", -1},   {"264", -1},   {"abc", -1}, {"", -1},   {"-", -1},
      {"99999999999999999999", -1}, {"3 4", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.value + "'");
    const std::string warning = std::string("! WARNING: players: ") + c.value + " is out of range (1..16), kept 8";
    for (bool typed : {true, false}) {
      // A typed line's value is its second word: blanks split it, and a
      // line without one shows the value.
      if (typed && (!*c.value || std::strchr(c.value, ' ')))
        continue;
      players = 8;
      changes = 0;
      const int before = console->get_line_count();
      if (typed)
        console->execute((std::string("players ") + c.value).c_str());
      else
        EXPECT_EQ(console->set_var("players", c.value), c.stored >= 0);
      EXPECT_EQ(players, c.stored >= 0 ? c.stored : 8);
      EXPECT_EQ(changes, c.stored >= 0 ? 1 : 0);
      EXPECT_EQ(lines_from(before), c.stored >= 0 ? LINES{} : LINES{warning});
    }
  }
  EXPECT_TRUE(console->set_var("rate", "4294967295"));
  EXPECT_EQ(rate, 4294967295u);
  EXPECT_EQ(run("rate -1"), LINES{"! WARNING: rate: -1 is out of range (0..4294967295), kept 4294967295"});
  EXPECT_FALSE(console->set_var("nosuch", "1"));
  EXPECT_FALSE(console->set_var("players", nullptr));

  // A range beyond what the storage holds is refused at registration.
  uint8_t wide = 0;
  EXPECT_FALSE(console->add_var_u8("wide", &wide, {0, 256}));
  EXPECT_FALSE(console->add_var_u8("upside", &wide, {5, 4}));
  EXPECT_EQ(console->find_var("wide"), nullptr);
}

TEST_F(ConsoleVarsTest, TextThatMayNotBeBlankKeepsTheOldValue)
{
  char pilot[32] = "Pilot";
  ASSERT_TRUE(console->add_var_text("pilot", pilot, sizeof pilot, CONSOLE_NOT_BLANK, count_change));
  for (const char* blank : {"", " ", "    "}) {
    SCOPED_TRACE(std::string("'") + blank + "'");
    const int before = console->get_line_count();
    EXPECT_FALSE(console->set_var("pilot", blank));
    EXPECT_STREQ(pilot, "Pilot");
    EXPECT_EQ(lines_from(before), LINES{"! WARNING: pilot: a blank value is refused, kept Pilot"});
  }
  EXPECT_EQ(changes, 0);
  // Blanks after the name are a blank value; the name alone asks.
  EXPECT_EQ(run("pilot   "), LINES{"! WARNING: pilot: a blank value is refused, kept Pilot"});
  EXPECT_EQ(run("pilot"), LINES{"pilot Pilot"});
  EXPECT_TRUE(console->set_var("pilot", " Ace "));
  EXPECT_STREQ(pilot, " Ace ");
  EXPECT_EQ(run("pilot Top Gun"), LINES{});
  EXPECT_STREQ(pilot, "Top Gun");
  EXPECT_EQ(changes, 2);
  // Without the rule, set_var stores a blank text as it is.
  EXPECT_TRUE(console->set_var("name", ""));
  EXPECT_STREQ(s.name, "");
}

namespace {

struct OWNER {
  std::vector<std::string> heard;
  int16_t volume = 0;
};

void owner_command(void* context, const char* args)
{
  static_cast<OWNER*>(context)->heard.push_back(args ? args : "(null)");
}

void owner_changed(void* context)
{
  OWNER* owner = static_cast<OWNER*>(context);
  owner->heard.push_back("volume " + std::to_string(owner->volume));
}

}  // namespace

// Commands and change callbacks get the owner they were registered with.
// An owner that goes takes its variables with it and leaves its commands
// doing nothing, in the place a key binding holds, until another owner
// registers them.
TEST_F(ConsoleTest, OwnersGetTheirContextAndTakeTheirNamesBack)
{
  OWNER first, second;
  ASSERT_TRUE(console->add_command("first", owner_command, &first, true));
  ASSERT_TRUE(console->add_command("second", owner_command, &second, false));
  ASSERT_TRUE(console->add_var_i16("volume", &first.volume, owner_changed, &first));
  console->execute("first a b");
  console->execute("second");
  console->execute("volume 12");
  EXPECT_EQ(first.heard, (LINES{"a b", "volume 12"}));
  EXPECT_EQ(second.heard, LINES{"(null)"});

  const CONSOLE_COMMAND* bound = console->find_command("first");
  console->remove_context(&first);
  EXPECT_EQ(console->find_var("volume"), nullptr);
  EXPECT_EQ(run("first c"), LINES{});
  bound->run("d");
  EXPECT_EQ(first.heard, (LINES{"a b", "volume 12"}));
  console->execute("second again");
  EXPECT_EQ(second.heard, (LINES{"(null)", "again"}));

  // A new owner takes the command over where it stands; the variable's name
  // is free again.
  ASSERT_TRUE(console->add_command("first", owner_command, &second, true));
  EXPECT_EQ(console->find_command("first"), bound);
  bound->run("e");
  EXPECT_EQ(second.heard, (LINES{"(null)", "again", "e"}));
  EXPECT_TRUE(console->add_var_i16("volume", &second.volume, owner_changed, &second));
  EXPECT_EQ(run("second x"), LINES{});
  EXPECT_FALSE(console->add_command("second", owner_command, &first, true));
}

TEST_F(ConsoleVarsTest, TextIsCutToItsBuffer)
{
  std::string line = "name " + forty;
  console->execute(line.c_str());
  EXPECT_EQ(std::string(s.name), forty.substr(0, 31));

  // Longer than a word may be: the value is read from the line itself.
  std::string long_target(150, 't');
  console->execute(("target " + long_target).c_str());
  EXPECT_EQ(std::string(s.target), long_target.substr(0, 127));
  EXPECT_EQ(std::string(console->format_var(console->find_var("target"), false)),
            "target " + long_target.substr(0, 127));
}

TEST_F(ConsoleVarsTest, FloatsAndHugePrintedFormsStayInTheirBuffer)
{
  float f = 0;
  double d = 0;
  ASSERT_TRUE(console->add_var_float("f", &f));
  ASSERT_TRUE(console->add_var_double("d", &d));
  console->execute("f 1.5e1x");
  EXPECT_FLOAT_EQ(f, 15.0f);
  EXPECT_STREQ(console->format_var(console->find_var("f"), false), "f 15.000000");
  console->execute("f 1e300");  // beyond float: infinity, never undefined
  console->execute("d 1e300");
  EXPECT_DOUBLE_EQ(d, 1e300);
  std::string printed = console->format_var(console->find_var("d"), true);
  EXPECT_EQ(printed.size(), 199u);
  EXPECT_EQ(printed.rfind("d 1000000000", 0), 0u);
  EXPECT_EQ(std::string(console->get_line(console->get_line_count() - 1)), printed);
}

namespace {

struct WORD_CASE {
  const char* line;
  int n;
  const char* word;  // null: absent
};

const std::string x90(90, 'x');
const std::string r90 = "a " + std::string(90, 'r');

const WORD_CASE word_cases[] = {
    {"  a b", 0, "a"},
    {"  a b", 1, "b"},
    {"a  b", 1, ""},  // two blanks make an empty word
    {"a  b", 2, "b"},
    {"a b ", 1, "b"},
    {"a b ", 2, nullptr},  // a trailing blank makes no word
    {"a b  ", 2, ""},
    {"a\tb c", 0, "a\tb"},  // tabs are ordinary characters
    {"a b", 5, nullptr},
    {"", 0, nullptr},
    {"   ", 0, nullptr},
    {nullptr, 0, nullptr},
    {x90.c_str(), 0, nullptr},  // checked apart: cut to 80
    {"a", -1, nullptr},
    {"a ", -1, ""},
    {"a  b c", -1, " b c"},
    {"  a b c ", -1, "b c "},
    {"   ", -1, nullptr},
    {"a b", -2, nullptr},
};

}  // namespace

TEST_F(ConsoleTest, GetWordSplitsAtSingleBlanks)
{
  for (const WORD_CASE& c : word_cases) {
    if (c.line == x90.c_str())
      continue;
    SCOPED_TRACE(testing::Message() << "'" << (c.line ? c.line : "(null)") << "' word " << c.n);
    std::unique_ptr<char[]> word(console->get_word(c.line, c.n));
    if (c.word) {
      ASSERT_NE(word, nullptr);
      EXPECT_STREQ(word.get(), c.word);
    } else {
      EXPECT_EQ(word, nullptr);
    }
  }
  std::unique_ptr<char[]> longword(console->get_word(x90.c_str(), 0));
  EXPECT_EQ(std::string(longword.get()), std::string(80, 'x'));
  std::unique_ptr<char[]> rest(console->get_word(r90.c_str(), -1));
  EXPECT_EQ(std::string(rest.get()), std::string(80, 'r'));

  EXPECT_EQ(console->get_word_int("x 42", 1), 42);
  EXPECT_EQ(console->get_word_int("x -7z", 1), -7);
  EXPECT_EQ(console->get_word_int("x", 1), -1);
  EXPECT_EQ(console->get_word_int("x abc", 1), 0);
}

TEST(ConsoleWords, RestOfLineSkipsWholeWordsAtSingleBlanks)
{
  struct CASE {
    const char* line;
    int words;
    const char* rest;  // null when absent
  };
  const CASE cases[] = {
      {"bind k cmd a b", 2, "cmd a b"}, {"  bind k cmd", 2, "cmd"}, {"bind k", 2, nullptr},
      {"bind k ", 2, ""},               {"bind  k cmd", 2, "k cmd"}, {"a b", 0, "a b"},
      {"a b", 1, "b"},                  {"   ", 1, nullptr},         {nullptr, 1, nullptr},
      {"a b", -1, nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << (c.line ? c.line : "(null)") << "' after " << c.words);
    const char* rest = CONSOLE::rest_of_line(c.line, c.words);
    if (c.rest) {
      ASSERT_NE(rest, nullptr);
      EXPECT_STREQ(rest, c.rest);
    } else {
      EXPECT_EQ(rest, nullptr);
    }
  }
}

namespace {

std::vector<std::string> handed;
void record_args(const char* args) { handed.push_back(args ? args : "(null)"); }

}  // namespace

TEST_F(ConsoleTest, CommandsGetTheRestOfTheLine)
{
  handed.clear();
  ASSERT_TRUE(console->add_command("cmd", record_args, true));
  ASSERT_TRUE(console->add_command("+go", record_args, true));
  console->execute("cmd");
  console->execute("cmd a  b ");
  console->execute("  cmd x");
  console->execute("+go");
  console->execute("+go 1");
  EXPECT_EQ(handed, (LINES{"(null)", "a  b ", "x", "(null)", "1"}));
  EXPECT_EQ(run("nosuch 1"), LINES{"<nosuch> is not a known command/variable/alias"});
  EXPECT_EQ(run(""), LINES{});
  EXPECT_EQ(run("   "), LINES{});
}

TEST_F(ConsoleTest, NamesAreUniqueAcrossKindsAfterCutting)
{
  int32_t v = 0;
  ASSERT_TRUE(console->add_var_i32("taken", &v));
  ASSERT_TRUE(console->add_command("cmd", record_args, true));
  ASSERT_TRUE(console->add_alias("al", "cmd 1"));

  int before = console->get_line_count();
  EXPECT_FALSE(console->add_command("taken", record_args, true));
  EXPECT_FALSE(console->add_alias("taken", "x"));
  EXPECT_FALSE(console->add_var_i32("cmd", &v));
  EXPECT_FALSE(console->add_alias("cmd", "x"));
  EXPECT_FALSE(console->add_var_i32("al", &v));
  EXPECT_FALSE(console->add_command("list", record_args, true));  // a built-in
  EXPECT_EQ(lines_from(before), (LINES{"<taken> already exists", "<taken> already exists", "<cmd> already exists",
                                       "<cmd> already exists", "<al> already exists", "<list> already exists"}));
  EXPECT_EQ(console->find_alias("al")->command, std::string("cmd 1"));
  EXPECT_EQ(console->find_var("taken")->type, CVAR_I32);

  // Two long names that share their first 20 characters are one name.
  const char* first = "abcdefghijklmnopqrstuvwxy";
  const char* second = "abcdefghijklmnopqrstZZZZZ";
  EXPECT_TRUE(console->add_alias(first, "cmd 2"));
  EXPECT_FALSE(console->add_alias(second, "cmd 3"));
  EXPECT_EQ(console->get_line(console->get_line_count() - 1), std::string("<abcdefghijklmnopqrst> already exists"));
  handed.clear();
  console->execute("abcdefghijklmnopqrst");
  EXPECT_EQ(handed, LINES{"2"});
}

// A runaway line says so once, as a warning, so the log of a dedicated
// server shows it too; however it branches, the rest of the line is skipped.
TEST_F(ConsoleTest, RunawayAliasesAndFilesStopAtTheNestingLimitWithOneWarning)
{
  write_file("self.cfg", "exec self.cfg\n");
  write_file("four.cfg", "exec four.cfg\nexec four.cfg\nexec four.cfg\nexec four.cfg\n");
  write_file("back.cfg", "viafile\n");
  console->execute("alias loop loop");
  console->execute("alias p q");
  console->execute("alias q p");
  console->execute("alias viafile exec back.cfg");
  const struct {
    const char* line;
    const char* runaway;  // the alias or file named in the warning
  } cases[] = {
      {"loop", "loop"},
      {"p", "p"},
      {"exec self.cfg", "self.cfg"},
      {"exec four.cfg", "four.cfg"},
      {"viafile", "viafile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::remove("system.log");
    logging_enabled = 1;
    const LINES out = run(c.line);
    logging_enabled = 0;
    const std::string warning = std::string("! WARNING: <") + c.runaway + ">: alias/exec nesting too deep";
    EXPECT_EQ(std::count(out.begin(), out.end(), warning), 1) << testing::PrintToString(out);
    EXPECT_EQ(out.back(), warning);
    const LINES log = read_lines("system.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), warning), 1);
  }

  // The console still works afterwards, and an alias nested just under the
  // limit still runs.
  handed.clear();
  ASSERT_TRUE(console->add_command("cmd", record_args, true));
  console->execute("alias n0 cmd deep");
  for (int i = 1; i < CONSOLE::MAX_NESTING; ++i)
    console->execute(("alias n" + std::to_string(i) + " n" + std::to_string(i - 1)).c_str());
  EXPECT_EQ(run(("n" + std::to_string(CONSOLE::MAX_NESTING - 1)).c_str()), LINES{});
  EXPECT_EQ(handed, LINES{"deep"});
}

TEST_F(ConsoleTest, WideTreeOfFilesStopsAtTheLinesBudget)
{
  // Ten lines in each of four files, each running the next: 10^4 runs of
  // the last without a budget, and wider trees run for hours, all within
  // the nesting limit. The counts below show the budget.
  for (int level = 0; level < 4; ++level) {
    std::string lines;
    for (int i = 0; i < 10; ++i)
      lines += "exec wide" + std::to_string(level + 1) + ".cfg\n";
    write_file("wide" + std::to_string(level) + ".cfg", lines);
  }
  write_file("wide4.cfg", "cmd leaf\n");
  ASSERT_TRUE(console->add_command("cmd", record_args, true));
  const std::string spent = "! WARNING: exec: too many nested commands";
  auto count = [](const LINES& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
  auto executed = [&count]() {
    const LINES log = read_lines("system.log");
    long n = 0;
    for (int level = 0; level <= 4; ++level)
      n += count(log, "executing 'wide" + std::to_string(level) + ".cfg'...");
    return n;
  };

  logging_enabled = 1;
  console->execute("exec wide0.cfg");
  logging_enabled = 0;
  EXPECT_EQ(count(all_lines(), spent), 1);
  EXPECT_EQ(executed(), CONSOLE::MAX_EXPANSIONS);
  EXPECT_LT(handed.size(), size_t(CONSOLE::MAX_EXPANSIONS));

  // The next line has a budget of its own.
  handed.clear();
  console->execute("alias again cmd ran");
  EXPECT_EQ(run("again"), LINES{});
  EXPECT_EQ(handed, LINES{"ran"});

  // A file the program runs itself, outside any line, counts each of its
  // lines apart.
  write_file("start.cfg", "exec wide0.cfg\ncmd after\nexec wide0.cfg\n");
  std::remove("system.log");
  handed.clear();
  logging_enabled = 1;
  EXPECT_TRUE(console->exec("start.cfg"));
  logging_enabled = 0;
  EXPECT_EQ(executed(), 2 * CONSOLE::MAX_EXPANSIONS);
  EXPECT_EQ(count(handed, "after"), 1);
}

TEST_F(ConsoleTest, AliasThatRemovesItselfWhileRunning)
{
  console->execute("alias x alias x");
  EXPECT_EQ(run("x"), LINES{"alias removed"});
  EXPECT_EQ(console->find_alias("x"), nullptr);
  EXPECT_EQ(run("x"), LINES{"<x> is not a known command/variable/alias"});
}

TEST_F(ConsoleTest, PrintWrapsLongTextsAndKeepsTwoHundredLines)
{
  std::string words;
  for (int i = 0; i < 30; ++i)
    words += "word" + std::to_string(i % 10) + "xxxxxxxxxx ";  // 16 characters each
  int before = console->get_line_count();
  console->print(words.c_str());
  LINES out = lines_from(before);
  ASSERT_EQ(out.size(), 3u);
  std::string joined;
  for (const std::string& l : out) {
    EXPECT_LE(l.size(), 200u);
    EXPECT_NE(l.front(), ' ');
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, words);

  std::string solid(450, 's');
  before = console->get_line_count();
  console->print(solid.c_str());
  EXPECT_EQ(lines_from(before), (LINES{std::string(200, 's'), std::string(200, 's'), std::string(50, 's')}));
  // A text that splits exactly at its end leaves no empty line behind.
  for (const std::string& exact : {std::string(400, 'e'), std::string(200, 'e') + " "}) {
    before = console->get_line_count();
    console->print(exact.c_str());
    EXPECT_EQ(lines_from(before), LINES(exact.size() / 200, std::string(200, 'e')));
  }

  for (int i = 0; i < 250; ++i)
    console->printf("line %d", i);
  EXPECT_EQ(console->get_line_count(), CONSOLE::MAX_LINES);
  EXPECT_STREQ(console->get_line(0), "line 50");
  EXPECT_STREQ(console->get_line(199), "line 249");
}
