/*
 * Tests the console's file commands: exec, which runs a file line by line; save, which writes
 * aliases and then variables; and the built-in alias, list, save and exec answers. The fixture
 * registers five variables that share one change counter. Tests write files in the fixture's
 * temporary folder and compare the console lines they produce. exec refuses anything that is not a
 * regular file and logs why. save writes CRLF line ends and reads back to the same values.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "console_fixture.h"

namespace {

int changes = 0;
// Every variable's change callback; SetUp resets the count, so each test counts from zero.
void count_change() { ++changes; }

class ConsoleFilesTest : public CONSOLE_TEST {
 protected:
  void SetUp() override
  {
    CONSOLE_TEST::SetUp();
    changes = 0;
    ASSERT_TRUE(console->add_var_bool("flag", &flag, count_change));
    ASSERT_TRUE(console->add_var_i16("speed", &speed, count_change));
    ASSERT_TRUE(console->add_var_text("sv_name", sv_name, sizeof sv_name, count_change));
    ASSERT_TRUE(console->add_var_text("long", long_text, sizeof long_text, count_change));
    ASSERT_TRUE(console->add_var_text("target", target, sizeof target, count_change));
  }

  // These starting values are what the saved files show: "flag true", "speed 32", "sv_name VRN2
  // Server".
  uint8_t flag = 1;
  int16_t speed = 32;
  char sv_name[32] = "VRN2 Server";
  char long_text[256] = "";
  char target[128] = "";
};

}  // namespace

TEST_F(ConsoleFilesTest, ExecRunsEachPieceOfEachLine)
{
  // "long " plus 194 characters is 199, where the line is cut; the 51 'b' characters after it run
  // as a line of their own and are no known name.
  std::string piece1 = std::string(194, 'a');  // "long " + 194 = 199 characters
  std::string piece2 = std::string(51, 'b');
  // Lines end in LF, CR, CRLF, CR CR LF, or nothing at the end of the file. Leading blanks are
  // skipped, and blank and ';' lines run nothing.
  write_file("cmds.cfg",
             "; speed 1\n"
             "   speed 5\n"
             "\n"
             "long " + piece1 + piece2 + "\n"
             "flag false\r"
             "sv_name cr lf\r\n"
             "speed 6\r\r\n"
             "target last line");
  int before = console->get_line_count();
  EXPECT_TRUE(console->exec("cmds.cfg"));
  EXPECT_EQ(lines_from(before), LINES{"<" + piece2 + "> is not a known command/variable/alias"});
  EXPECT_EQ(std::string(long_text), piece1);
  EXPECT_EQ(flag, 0);
  EXPECT_STREQ(sv_name, "cr lf");
  EXPECT_EQ(speed, 6);
  EXPECT_STREQ(target, "last line");
  // Six assignments: speed 5, long, flag, sv_name, speed 6 and target.
  EXPECT_EQ(changes, 6);  // the ";" line ran nothing
}

// Only regular files run: a FIFO (here with a writer that never closes it),
// a device or a folder would block the reader or never end. A file that
// doesn't run is one log line saying why (on the console too while logging
// is on), whether the program or the "exec" command ran it; the command
// answers "unable to execute" on the console besides.
TEST_F(ConsoleFilesTest, WhatIsNoRegularFileIsLoggedWithWhyAndFails)
{
  ASSERT_EQ(mkdir("folder", 0700), 0);
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  // Opening the FIFO read-write doesn't wait for a reader, and it keeps a writer open for the
  // whole test, so a reader would never reach the end.
  const int writer = open("fifo", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  // If exec read the FIFO, this line would set speed to 7; the final check expects 32.
  ASSERT_EQ(write(writer, "speed 7\n", 8), 8);
  const struct {
    const char* file;
    const char* why;
  } cases[] = {
      {"missing.cfg", "no such file"},
      {"folder/missing.cfg", "no such file"},
      {"fifo", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {"folder", "not a regular file"},
  };
  // With logging on, the reason goes to stderr and also appears as a console line.
  logging_enabled = 1;
  for (const auto& c : cases) {
    const std::string expected = std::string("unable to execute <") + c.file + ">: " + c.why;
    // Each file is tried both from the program and as a typed "exec" command.
    for (bool typed : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (typed ? " typed" : ""));
      // Captured so the log line can be compared exactly, newline included.
      testing::internal::CaptureStderr();
      const int before = console->get_line_count();
      if (typed)
        console->execute((std::string("exec ") + c.file).c_str());
      else
        EXPECT_FALSE(console->exec(c.file));
      EXPECT_EQ(testing::internal::GetCapturedStderr(), expected + "\n");
      if (typed)
        EXPECT_EQ(lines_from(before), (LINES{expected, std::string("unable to execute '") + c.file + "'"}));
      else
        EXPECT_EQ(lines_from(before), LINES{expected});
    }
  }
  close(writer);
  // None of the refused files ran anything, the FIFO's "speed 7" included.
  EXPECT_EQ(speed, 32);
}

TEST_F(ConsoleFilesTest, SaveWritesAliasesThenVariablesAndExecRestoresThem)
{
  console->execute("alias go speed 99");
  console->execute("alias hi sv_name hello there");
  // The value is the rest of the line, so the double blank and the trailing blank are kept.
  console->execute("sv_name A  B ");
  console->execute("long x");
  ASSERT_TRUE(console->save("all.cfg", true));
  // Variables appear in the order they were registered; the empty target is written as "target "
  // followed by the line end.
  const std::string vars =
      "flag true\r\n"
      "speed 32\r\n"
      "sv_name A  B \r\n"
      "long x\r\n"
      "target \r\n";
  EXPECT_EQ(read_file("all.cfg"), "alias go speed 99\r\nalias hi sv_name hello there\r\n" + vars);
  ASSERT_TRUE(console->save("vars.cfg", false));
  EXPECT_EQ(read_file("vars.cfg"), vars);

  // Everything off its saved value; one alias redefined.
  console->execute("alias go");
  // "go" is removed and then redefined, so exec's "alias go speed 99" finds it already there and
  // keeps "speed 1".
  console->execute("alias go speed 1");
  console->execute("alias hi");
  console->execute("flag 0");
  console->execute("speed 3");
  console->execute("sv_name other");
  console->execute("target somewhere");
  int before = console->get_line_count();
  EXPECT_TRUE(console->exec("all.cfg"));
  EXPECT_EQ(lines_from(before), (LINES{"<go> already exists"}));
  // The saved "target " line sets target back to the empty text.
  EXPECT_STREQ(target, "");
  EXPECT_STREQ(console->find_alias("go")->command, "speed 1");
  EXPECT_STREQ(console->find_alias("hi")->command, "sv_name hello there");
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(speed, 32);
  EXPECT_STREQ(sv_name, "A  B ");

  // Written again, the variables are byte for byte what was read.
  ASSERT_TRUE(console->save("again.cfg", false));
  // The read-back values save to exactly the same bytes.
  EXPECT_EQ(read_file("again.cfg"), vars);
}

TEST_F(ConsoleFilesTest, UnwritableFileFailsWithAConsoleLine)
{
  ASSERT_EQ(mkdir("adir", 0700), 0);
  // A folder can't be written as a file, and save says so on the console.
  EXPECT_EQ(run("save adir"), LINES{"unable to write to <adir>"});
  EXPECT_FALSE(console->save("nodir/x.cfg", false));
  EXPECT_EQ(all_lines().back(), "unable to write to <nodir/x.cfg>");
  // A failed save creates no file.
  EXPECT_FALSE(file_exists("nodir/x.cfg"));
}

namespace {

struct BUILTIN_CASE {
  const char* line;
  LINES printed;
};

void quiet(const char*) {}

}  // namespace

TEST_F(ConsoleFilesTest, BuiltInsAnswerEachForm)
{
  // "shown" appears in the CMDS list and "hidden" does not.
  ASSERT_TRUE(console->add_command("shown", quiet, true));
  ASSERT_TRUE(console->add_command("hidden", quiet, false));
  const std::string use = "use: <list> alias <name> to show contents of an alias";
  // The cases run in order and depend on one another: a1 is created, listed and removed; out.cfg
  // is saved and then run.
  const BUILTIN_CASE cases[] = {
      {"alias", {"syntax<create>: alias <name> <command>", "syntax<delete>: alias <name>"}},
      {"list alias", {use, "ALIASES:  "}},
      {"alias a1 speed 5", {}},
      {"alias a1 speed 6", {"<a1> already exists"}},
      {"alias a2 sv_name two words", {}},
      {"list alias a1", {"alias<a1>: speed 5"}},
      {"list alias zz", {"alias<zz>: not found"}},
      {"list alias", {use, "ALIASES:   a1 a2"}},
      {"list var", {"VARS:   flag speed sv_name long target"}},
      {"list cmd", {"CMDS:   alias list save exec shown"}},
      {"list other", {}},
      {"list", {use, "VARS:   flag speed sv_name long target", "CMDS:   alias list save exec shown", "ALIASES:   a1 a2"}},
      {"alias a1", {"alias removed"}},
      {"alias a1", {"could not remove: alias not found"}},
      {"save", {"save <filename>: writes all variables/aliases to <filename>"}},
      {"save out.cfg", {"data saved to <out.cfg>"}},
      {"save no/such/dir.cfg", {"unable to write to <no/such/dir.cfg>"}},
      {"exec", {"exec <filename>: executes a file written by <save>"}},
      // Logging is off: the command's answer alone.
      {"exec missing.cfg", {"unable to execute 'missing.cfg'"}},
      // Empty texts read back as empty, printing nothing.
      {"exec out.cfg", {"<a2> already exists"}},
  };
  for (const BUILTIN_CASE& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case compares exactly the lines its command printed, nothing printed included.
    EXPECT_EQ(run(c.line), c.printed);
  }
  // Saved after a1 was removed, out.cfg holds only the a2 alias, then the variables.
  EXPECT_EQ(read_file("out.cfg"),
            "alias a2 sv_name two words\r\nflag true\r\nspeed 32\r\nsv_name VRN2 Server\r\nlong \r\ntarget \r\n");
}

TEST_F(ConsoleFilesTest, ListingSplitsBeforeFourThousandNinetySixCharacters)
{
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) {
    char name[21];
    // "alias_name_" plus nine digits: 20 characters, sorting in the order they were added.
    std::snprintf(name, sizeof name, "alias_name_%09d", i);  // 20 characters
    names.push_back(name);
    ASSERT_TRUE(console->add_alias(name, "speed 1"));
  }
  // "ALIASES:  " and 194 names of " " + 20 reach 4084; one more would reach 4096.
  std::string first = "ALIASES:  ";
  // 10 + 194 * 21 = 4084 characters in the first part of the listing.
  for (int i = 0; i < 194; ++i)
    first += " " + names[i];
  // The second part starts with a name and no leading blank.
  std::string second = names[194];
  for (int i = 195; i < 200; ++i)
    second += " " + names[i];

  LINES out = run("list alias");
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out.front(), "use: <list> alias <name> to show contents of an alias");
  EXPECT_EQ(out.back(), second);
  std::string joined;
  // Printing may wrap the first part at blanks over several lines, so the middle lines are joined
  // with blanks before they are compared.
  for (size_t i = 1; i + 1 < out.size(); ++i)
    joined += (i == 1 ? "" : " ") + out[i];
  EXPECT_EQ(joined, first);
}
