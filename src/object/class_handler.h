#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/list.h"
#include "object/go_class.h"
#include "object/object_class.h"

// The built-in behaviours in registration order, which is the order of the
// class listing and decides which of two classes with one ID survives.
const std::vector<GO_CREATE_FUNC>& builtin_behaviours();

// The one registry of object classes: registers the built-in behaviours at
// start-up, drops classes that failed, writes the class listing and finds
// classes by ID. Records are made only by init and live until shutdown, so
// objects keep pointers to them.
class CLASS_HANDLER {
 public:
  CLASS_HANDLER() = default;
  ~CLASS_HANDLER() { shutdown(); }
  CLASS_HANDLER(const CLASS_HANDLER&) = delete;
  CLASS_HANDLER& operator=(const CLASS_HANDLER&) = delete;

  // Registers one prototype (subclass 0) of each behaviour of the table, in
  // order, drops every invalid record and writes "classes.txt" into dir.
  void init(const std::string& dir, const std::vector<GO_CREATE_FUNC>& behaviours = builtin_behaviours());
  // One record per subclass of the prototype's behaviour; takes the
  // prototype and deletes it. A class whose ID is registered already is
  // dropped with a log line: the first keeps the ID.
  void register_class(GO_CLASS* prototype);
  // Writes the listing of the registered classes; false when the file can't
  // be made.
  bool write_listing(const std::string& dir) const;

  // The first record registered with that ID; null when none.
  OBJECT_CLASS* find_class(uint32_t id) const;
  OBJECT_CLASS* get_class(int32_t index) const;
  int32_t get_class_count() const { return classes.get_count(); }

  // Deletes every record.
  void shutdown();

 private:
  LIST<OBJECT_CLASS> classes;
};

// Made by SCRIPT::init, deleted by SCRIPT::shutdown; null outside.
extern CLASS_HANDLER* class_handler;
