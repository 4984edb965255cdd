#pragma once
#include "tools/JsonFields.h"
#include <iosfwd>
#include <string>
#include <vector>

// The reference of the show's vocabulary, made from the code itself: every
// registered class, the JSON fields its fields() names (with the defaults of
// a default-constructed instance) and the variables its constructor
// declares. Nothing here is written by hand but the family introductions,
// the spaces and the drawing modes' blending, so the reference follows the
// code as it changes.
namespace ClassReference {

// What a JSON field holds, as the JSON reader takes it.
enum class FieldKind {
    Integer,   // u8, u16, i32, u32: `bits` and `isSigned` give the range
    Boolean,
    Number,
    Numbers,   // `count` numbers (vectors, colours)
    String,
    Tag,       // four characters
    Bytes,     // {"file": ...} or {"hex": ...}
    Enum,      // one of `names` (or its integer)
    Object,    // an object of a class accepted by `objectType`
    ObjectList,// a list of such objects
    List,      // a list of items, each with the fields named "<name>[].<field>"
    Variables, // the declared variables, keyed by name
};

struct Field {
    std::string name; // "<list>[].<field>" inside the items of a plain list
    FieldKind kind = FieldKind::Integer;
    std::string type;         // for people: "integer (u8)", "3 numbers", "object Core::Function"
    Core::Json defaultValue;  // null where there is none (lists, objects)
    int count = 0;
    int bits = 32;
    bool isSigned = true;
    std::vector<std::string> names; // enumeration names (empty entries for unnamed values)
    std::string objectType;   // the required class, qualified ("Core::Function")
    std::vector<std::string> classes; // the registered classes it accepts
    // Met more than once in one body (one per item of a count the body
    // gives itself): JSON holds the list of its values.
    bool repeated = false;
};

struct Variable {
    std::string name;
    std::string kind;         // "integer", "float", "string", "vector2", "vector3", "vector4"
    Core::Json defaultValue;
    std::string description;
    bool constant = false;
    bool hidden = false;
    bool rebuild = false;
};

struct Family {
    const char* id;
    const char* title;
    const char* intro; // hand-written: what the family is for
    const char* space; // where positions of its variables lie, null where none applies
};

struct Class {
    std::string name;
    const Family* family = nullptr;
    std::vector<Field> fields;
    bool hasVariables = false;
    std::vector<Variable> variables;
};

// One drawing mode of "DrawMode": its name from the variable's description
// (empty for the unnamed modes) and its blending.
struct DrawMode {
    int mode;
    std::string name;
    const char* singleDraw;
    const char* firstPass;  // empty unless the mode draws twice
    const char* secondPass;
};

// The families in reference order.
const std::vector<Family>& families();
// Every registered class (registerAllClasses first), in family order and
// within a family in registration order.
std::vector<Class> describeAll();
// One registered class; throws std::runtime_error for an unknown name.
Class describe(const std::string& className);
// An object of a class that is not registered (the package itself); its
// tree is released afterwards.
Class describeObject(const Ref<Core::Streamable>& object);
// The drawing modes, names taken from Effect's "DrawMode" description.
std::vector<DrawMode> drawModes();

// `zorvo-dump --classes`: one line per family, "family<TAB>class class ...".
void printClasses(std::ostream& out);
// `zorvo-dump --describe CLASS`: fields, variables, space, drawing modes.
void printClass(const Class& description, std::ostream& out);
// docs/reference.md.
std::string referenceMarkdown();

} // namespace ClassReference
